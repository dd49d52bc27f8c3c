/*
 * Turns the arguments of quorvin-mount into a TMountCommandLine. The option table gives
 * ReadOptions the names and the numbers to report; the callback gathers those as flags, and the
 * operands come back for the checks on count and combination.
 */
#include "cli/mount/MountCommandLine.h"

#include "cli/CommandLine.h"
#include "cli/OptionReader.h"
#include "runtime/Translation.h"

namespace quorvin {

namespace {

enum TMountOption { CutHeaders, Convert, Foreground, Help, Version };

constexpr TOptionName kMountOptions[] = {
    {"cut-headers", '\0', CutHeaders}, {"convert", '\0', Convert},
    {"foreground", 'f', Foreground},   {"help", 'h', Help},
    {"version", '\0', Version},
};

} // namespace

TMountCommandLine ParseMountCommandLine(const std::vector<std::string>& Args) {
    TMountCommandLine Line;
    bool Cut = false, Convert = false, AskedHelp = false, AskedVersion = false;
    const std::vector<std::string> Operands = ReadOptions(Args, kMountOptions, [&](int Option) {
        Cut |= Option == CutHeaders;
        // The enumerator is qualified because the local bool Convert hides it here; the bare name
        // would compare Option with the flag.
        Convert |= Option == TMountOption::Convert;
        Line.Foreground |= Option == Foreground;
        AskedHelp |= Option == Help;
        AskedVersion |= Option == Version;
    });
    // Help or version is answered before the checks below, so --help works without operands.
    if (AskedHelp || AskedVersion) {
        Line.Command = AskedHelp ? TMountCommand::Help : TMountCommand::Version;
        return Line;
    }
    if (Cut && Convert) {
        throw TUsageError(Tr("--cut-headers and --convert cannot be given together"));
    }
    if (Operands.size() != 2) {
        throw TUsageError(Operands.size() < 2 ? Tr("an archive and a mount point are needed")
                                              : Tr("too many arguments"));
    }
    Line.Mode = Convert ? TFolderMode::Convert : Cut ? TFolderMode::CutHeaders : TFolderMode::Whole;
    Line.Archive = Operands[0];
    Line.MountPoint = Operands[1];
    return Line;
}

} // namespace quorvin
