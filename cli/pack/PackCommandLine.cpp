#include "cli/pack/PackCommandLine.h"

#include "runtime/Translation.h"

#include <array>
#include <string_view>

namespace quorvin {

namespace {

enum class TPackOption { DryRun, Help, Version };

struct TPackOptionName {
    std::string_view Long;
    char Short; // '\0' for none
    TPackOption Option;
};

constexpr std::array<TPackOptionName, 3> kPackOptions = {{
    {"dry-run", 'n', TPackOption::DryRun},
    {"help", 'h', TPackOption::Help},
    {"version", '\0', TPackOption::Version},
}};

// The long option Arg ("--name", no value) stands for: its whole name, or a prefix of one only.
const TPackOptionName& FindLong(const std::string& Arg) {
    const std::string_view Name = std::string_view(Arg).substr(2);
    const TPackOptionName* Found = nullptr;
    int Matches = 0;
    std::string Names;
    for (const TPackOptionName& Option : kPackOptions) {
        if (Option.Long == Name) {
            return Option;
        }
        if (Option.Long.starts_with(Name)) {
            Names += (Names.empty() ? "--" : ", --") + std::string(Option.Long);
            Found = &Option;
            ++Matches;
        }
    }
    if (Matches == 0) {
        throw TUsageError(FormatText(Tr("unknown option {0}"), {Arg}));
    }
    if (Matches > 1) {
        throw TUsageError(FormatText(Tr("option {0} is ambiguous ({1})"), {Arg, Names}));
    }
    return *Found;
}

const TPackOptionName& FindShort(char Letter) {
    for (const TPackOptionName& Option : kPackOptions) {
        if (Option.Short != '\0' && Option.Short == Letter) {
            return Option;
        }
    }
    throw TUsageError(FormatText(Tr("unknown option {0}"), {std::string{'-', Letter}}));
}

} // namespace

TPackCommandLine ParsePackCommandLine(const std::vector<std::string>& Args) {
    TPackCommandLine Line;
    bool Help = false, Version = false, OptionsEnd = false;
    std::vector<std::string> Operands;
    const auto Set = [&](TPackOption Option) {
        Line.DryRun |= Option == TPackOption::DryRun;
        Help |= Option == TPackOption::Help;
        Version |= Option == TPackOption::Version;
    };
    for (const std::string& Arg : Args) {
        if (OptionsEnd || Arg.size() < 2 || Arg[0] != '-') {
            Operands.push_back(Arg);
        } else if (Arg == "--") {
            OptionsEnd = true;
        } else if (Arg.starts_with("--")) {
            const std::size_t Equals = Arg.find('=');
            const TPackOptionName& Option = FindLong(Arg.substr(0, Equals));
            if (Equals != std::string::npos) {
                throw TUsageError(FormatText(Tr("option --{0} takes no value"), {Option.Long}));
            }
            Set(Option.Option);
        } else {
            for (const char Letter : std::string_view(Arg).substr(1)) {
                Set(FindShort(Letter).Option);
            }
        }
    }
    if (Help || Version) {
        Line.Command = Help ? TPackCommand::Help : TPackCommand::Version;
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
