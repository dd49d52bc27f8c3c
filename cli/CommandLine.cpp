/*
 * Turns the program's arguments into a TCommandLine, or throws TUsageError with a translated
 * message. ReadOptions reports each option to a TSeen and hands back the operands;
 * CheckCombination then refuses options and operands that do not fit together, and only after that
 * are the fields filled in. For unpacking, the operands are the archive, the folder and then the
 * entries to take, each read by ParseIndexRange.
 */
#include "cli/CommandLine.h"

#include "cli/OptionReader.h"
#include "runtime/FileSystem.h"
#include "runtime/Translation.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace quorvin {

namespace {

// The values serve as indexes into the Flags array in TSeen::Set, so a new option needs its place
// in both, in the same order.
enum TOption {
    List,
    Test,
    Tsv,
    CutHeaders,
    Convert,
    KeepOldFiles,
    Sync,
    Quiet,
    Verbose,
    Help,
    Version
};

// An option with '\0' has no short letter and is given by its long name only.
constexpr TOptionName kOptions[] = {
    {"list", 'l', List},        {"test", 't', Test},
    {"tsv", '\0', Tsv},         {"cut-headers", '\0', CutHeaders},
    {"convert", '\0', Convert}, {"keep-old-files", 'k', KeepOldFiles},
    {"sync", '\0', Sync},       {"quiet", 'q', Quiet},
    {"verbose", 'v', Verbose},  {"help", 'h', Help},
    {"version", '\0', Version},
};

struct TSeen {
    bool List = false, Test = false, Tsv = false, CutHeaders = false, Convert = false,
         KeepOldFiles = false, Sync = false, Quiet = false, Verbose = false, Help = false,
         Version = false;

    // Giving an option twice is the same as giving it once, and the order of options is not kept.
    void Set(int Option) {
        // In the order of TOption.
        bool* const Flags[] = {&List, &Test,  &Tsv,     &CutHeaders, &Convert, &KeepOldFiles,
                               &Sync, &Quiet, &Verbose, &Help,       &Version};
        *Flags[Option] = true;
    }
};

// Accepts plain decimal digits only. The digit test comes first because from_chars would take a
// leading minus sign; from_chars then catches values too large for 32 bits, so 2147483647 is read
// and 2147483648 gives nullopt. Leading zeros are fine: "07" is 7.
std::optional<std::int32_t> ParseIndex(std::string_view Text) {
    std::int32_t Value = 0;
    const char* End = Text.data() + Text.size();
    if (Text.empty() ||
        !std::all_of(Text.begin(), Text.end(), [](char C) { return C >= '0' && C <= '9'; })) {
        return std::nullopt;
    }
    const auto [Stop, Error] = std::from_chars(Text.data(), End, Value);
    if (Error != std::errc() || Stop != End) {
        return std::nullopt;
    }
    return Value;
}

// Which operands the command takes, and the options that only go with some commands.
void CheckCombination(const TSeen& Seen, std::size_t Operands) {
    // The first rule broken is the one reported, so the order of these tests decides which message
    // a user sees when several apply.
    if (Seen.List && Seen.Test) {
        throw TUsageError(Tr("--list and --test cannot be given together"));
    }
    if (Seen.Tsv && !Seen.List) {
        throw TUsageError(Tr("--tsv goes with --list only"));
    }
    if (Seen.CutHeaders && Seen.Test) {
        throw TUsageError(Tr("--cut-headers goes with unpacking and --list only"));
    }
    if (Seen.Convert && Seen.Test) {
        throw TUsageError(Tr("--convert goes with unpacking and --list only"));
    }
    if (Seen.KeepOldFiles && (Seen.List || Seen.Test)) {
        throw TUsageError(Tr("--keep-old-files goes with unpacking only"));
    }
    if (Seen.Sync && (Seen.List || Seen.Test)) {
        throw TUsageError(Tr("--sync goes with unpacking only"));
    }
    if (Seen.Quiet && Seen.Verbose) {
        throw TUsageError(Tr("--quiet and --verbose cannot be given together"));
    }
    if (Seen.Quiet && Seen.List) {
        throw TUsageError(Tr("--quiet goes with unpacking and --test only"));
    }
    // ParseCommandLine reads Operands[0] without a test of its own and relies on this one.
    if (Operands == 0) {
        throw TUsageError(Tr("an archive is needed"));
    }
    if ((Seen.List || Seen.Test) && Operands > 1) {
        throw TUsageError(Tr("too many arguments"));
    }
}

// "07.mp3": digits, a dot and an extension of letters and digits, as the names of a run's files.
std::optional<TIndexRange> ParseEntryName(const std::string& Text) {
    // Splits at the first dot, and the extension may not hold another, so "07.tar.gz" is refused.
    // The whole text is kept beside the index: "07.mp3" gives 7, 7 and "07.mp3".
    const std::size_t Dot = Text.find('.');
    if (Dot == std::string::npos || Dot + 1 == Text.size()) {
        return std::nullopt;
    }
    const std::string_view Extension = std::string_view(Text).substr(Dot + 1);
    if (!std::all_of(Extension.begin(), Extension.end(), [](char C) {
            return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
        })) {
        return std::nullopt;
    }
    const auto Index = ParseIndex(std::string_view(Text).substr(0, Dot));
    if (!Index) {
        return std::nullopt;
    }
    return TIndexRange{*Index, *Index, Text};
}

} // namespace

// Tries the name form first; texts without a dot, such as "7-9", fall through to the range forms.
TIndexRange ParseIndexRange(const std::string& Text) {
    if (const auto Named = ParseEntryName(Text)) {
        return *Named;
    }
    const std::size_t Dash = Text.find('-');
    const std::string_view Whole(Text);
    // Without a dash, substr takes the whole text and Last copies First, so "7" is the range 7 to
    // 7. "7-" runs to kToTheEnd. "-7" leaves nothing before the dash, so First is empty and the
    // text is refused.
    const auto First = ParseIndex(Whole.substr(0, Dash));
    const auto Last = Dash == std::string::npos  ? First
                      : Dash + 1 == Whole.size() ? std::optional<std::int32_t>(kToTheEnd)
                                                 : ParseIndex(Whole.substr(Dash + 1));
    if (!First || !Last) {
        throw TUsageError(FormatText(
            Tr("not an entry index, range or name: \"{0}\" (give 7, 7-9, 7- or 07.wav)"), {Text}));
    }
    // kToTheEnd goes through this comparison too, so it must not be less than any index that may
    // start an open range.
    if (*Last < *First) {
        throw TUsageError(FormatText(Tr("the range {0} runs backwards"), {Text}));
    }
    return {*First, *Last};
}

std::string DefaultFolderFor(const std::string& Archive) {
    std::string Name = Archive.substr(NameStart(Archive));
    // Only the last extension goes: "a.tar.pak" becomes "a.tar". The name ".." needs its own test
    // below because its last dot is not at position 0.
    const std::size_t Dot = Name.rfind('.');
    // A name with no extension to take off ("data", ".pak", "..") would name the archive itself
    // or a folder that is there already.
    if (Dot == std::string::npos || Dot == 0 || Name == "..") {
        return Name + ".unpacked";
    }
    return Name.substr(0, Dot);
}

TCommandLine ParseCommandLine(const std::vector<std::string>& Args) {
    TSeen Seen;
    const std::vector<std::string> Operands =
        ReadOptions(Args, kOptions, [&](int Option) { Seen.Set(Option); });

    TCommandLine Line;
    // Comes before CheckCombination so that asking for help or the version needs no archive. Help
    // wins when both are given.
    if (Seen.Help || Seen.Version) {
        Line.Command = Seen.Help ? TCommand::Help : TCommand::Version;
        return Line;
    }
    CheckCombination(Seen, Operands.size());
    Line.Command = Seen.List ? TCommand::List : Seen.Test ? TCommand::Test : TCommand::Unpack;
    Line.Tsv = Seen.Tsv;
    // Converting implies cutting the headers, so later code can rely on CutHeaders whenever
    // Convert is set.
    Line.CutHeaders = Seen.CutHeaders || Seen.Convert;
    Line.Convert = Seen.Convert;
    Line.KeepOldFiles = Seen.KeepOldFiles;
    Line.Sync = Seen.Sync;
    Line.Quiet = Seen.Quiet;
    Line.Verbose = Seen.Verbose;
    Line.Archive = Operands[0];
    if (Line.Command == TCommand::Unpack) {
        Line.Folder = Operands.size() > 1 ? Operands[1] : DefaultFolderFor(Line.Archive);
        // Entries start at the third operand, so picking some means naming the folder as well.
        // With none given, Entries stays empty.
        for (std::size_t i = 2; i < Operands.size(); ++i) {
            Line.Entries.push_back(ParseIndexRange(Operands[i]));
        }
    }
    return Line;
}

} // namespace quorvin
