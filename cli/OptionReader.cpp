/*
 * Sorts arguments into options, reported through a callback, and operands, which are returned.
 * ReadOptions goes through them once from left to right and looks names up with FindLong and
 * FindShort, which throw TUsageError when no single option fits. Options ahead of a mistake have
 * already been reported by then.
 */
#include "cli/OptionReader.h"

#include "cli/CommandLine.h"
#include "runtime/Translation.h"

namespace quorvin {

namespace {

// The long option Name stands for: its whole name, or a prefix of one name only.
const TOptionName& FindLong(std::span<const TOptionName> Options, std::string_view Name,
                            std::string_view Arg) {
    std::vector<const TOptionName*> Matches;
    for (const TOptionName& Option : Options) {
        if (Option.Long == Name) {
            // A whole name wins at once, even when longer names start with it.
            return Option;
        }
        // Every name starts with the empty text, so without the first test "--=x" would match them
        // all.
        if (!Name.empty() && Option.Long.starts_with(Name)) {
            Matches.push_back(&Option);
        }
    }
    if (Matches.empty()) {
        throw TUsageError(FormatText(Tr("unknown option {0}"), {Arg}));
    }
    if (Matches.size() > 1) {
        std::string Names;
        for (const TOptionName* Match : Matches) {
            Names += (Names.empty() ? "--" : ", --") + std::string(Match->Long);
        }
        throw TUsageError(FormatText(Tr("option {0} is ambiguous ({1})"), {Arg, Names}));
    }
    return *Matches.front();
}

const TOptionName& FindShort(std::span<const TOptionName> Options, char Letter) {
    for (const TOptionName& Option : Options) {
        if (Option.Short != '\0' && Option.Short == Letter) {
            return Option;
        }
    }
    // Braces make a string of these two characters; parentheses would mean a count and a
    // character.
    throw TUsageError(FormatText(Tr("unknown option {0}"), {std::string{'-', Letter}}));
}

} // namespace

std::vector<std::string> ReadOptions(const std::vector<std::string>& Args,
                                     std::span<const TOptionName> Options,
                                     const std::function<void(int Id)>& Found) {
    std::vector<std::string> Operands;
    bool OptionsEnd = false;
    for (const std::string& Arg : Args) {
        // The length test makes operands of "-" and of an empty argument, and runs before Arg[0]
        // is looked at.
        if (OptionsEnd || Arg.size() < 2 || Arg[0] != '-') {
            Operands.push_back(Arg);
        } else if (Arg == "--") {
            OptionsEnd = true;
        } else if (Arg.starts_with("--")) {
            const std::size_t Equals = Arg.find('=');
            const std::string_view Given = std::string_view(Arg).substr(0, Equals);
            const TOptionName& Option = FindLong(Options, Given.substr(2), Given);
            // Tested after the look-up, so that an unknown name is reported as unknown and a
            // shortened one is given here in full.
            if (Equals != std::string::npos) {
                throw TUsageError(FormatText(Tr("option --{0} takes no value"), {Option.Long}));
            }
            Found(Option.Id);
        } else {
            for (const char Letter : std::string_view(Arg).substr(1)) {
                Found(FindShort(Options, Letter).Id);
            }
        }
    }
    return Operands;
}

} // namespace quorvin
