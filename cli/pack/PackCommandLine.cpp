/*
 * Turns the arguments of quorvin-pack into a TPackCommandLine: ReadOptions reports each option
 * through the callback, which sets flags, and returns the operands, which are then counted and
 * taken by position.
 */
#include "cli/pack/PackCommandLine.h"

#include "cli/OptionReader.h"
#include "runtime/Translation.h"

namespace quorvin {

namespace {

enum TPackOption { DryRun, AllowNewSize, AnyFolder, Help, Version };

constexpr TOptionName kPackOptions[] = {
    {"dry-run", 'n', DryRun},        {"allow-new-size", '\0', AllowNewSize},
    {"any-folder", '\0', AnyFolder}, {"help", 'h', Help},
    {"version", '\0', Version},
};

} // namespace

TPackCommandLine ParsePackCommandLine(const std::vector<std::string>& Args) {
    TPackCommandLine Line;
    bool AskedHelp = false, AskedVersion = false;
    const std::vector<std::string> Operands = ReadOptions(Args, kPackOptions, [&](int Option) {
        // Or-ing keeps a flag set once its option was seen, whatever options follow.
        Line.DryRun |= Option == DryRun;
        Line.AllowNewSize |= Option == AllowNewSize;
        Line.AnyFolder |= Option == AnyFolder;
        AskedHelp |= Option == Help;
        AskedVersion |= Option == Version;
    });
    // Returns before the operands are counted, with their fields left empty; help wins where both
    // are asked.
    if (AskedHelp || AskedVersion) {
        Line.Command = AskedHelp ? TPackCommand::Help : TPackCommand::Version;
        return Line;
    }
    if (Operands.size() != 3) {
        throw TUsageError(Operands.size() < 3
                              ? Tr("an archive, a folder and a new archive are needed")
                              : Tr("too many arguments"));
    }
    Line.Original = Operands[0];
    Line.Folder = Operands[1];
    Line.NewPak = Operands[2];
    return Line;
}

} // namespace quorvin
