// quorvin-unpack's arguments read as getopt_long reads them.

#include "cli/CommandLine.h"

#include <gtest/gtest.h>

namespace quorvin {
namespace {

// Checks ParseCommandLine and DefaultFolderFor directly, without starting a program. Accepted
// lines go through ExpectLine, which copies the parsed entry ranges into TPick values, so that
// they can be compared and printed, and holds each field against a TWanted. Refused lines must
// throw TUsageError with the exact message. The folder names that DefaultFolderFor makes up are
// tested last, and also show through in the accepted lines that name no folder.
struct TPick {
    int First = 0, Last = 0;
    std::string Name = {};
    bool operator==(const TPick&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in TPick's namespace;
// without it a mismatch would be shown as raw bytes. A pick by name prints as "7-7 07.png".
void PrintTo(const TPick& Pick, std::ostream* Out) {
    *Out << Pick.First << "-" << Pick.Last << (Pick.Name.empty() ? "" : " " + Pick.Name);
}

// The cases fill this by position, so the order of the flags matters: a new one belongs at the
// end, or the existing rows would silently set other flags. In the --convert row, "false, true,
// false, false, true" sets CutHeaders and Convert.
struct TWanted {
    TCommand Command;
    std::string Archive, Folder;
    std::vector<TPick> Entries = {};
    bool Tsv = false, CutHeaders = false, Quiet = false, Verbose = false, Convert = false,
         Sync = false;
};

void ExpectLine(const std::vector<std::string>& Args, const TWanted& Want) {
    // The arguments in brackets, added to each failure because the cases have no names; the
    // brackets make empty arguments and spaces visible.
    std::string Shown;
    for (const auto& Arg : Args) {
        Shown += "[" + Arg + "]";
    }
    const TCommandLine Line = ParseCommandLine(Args);
    EXPECT_EQ(Line.Command, Want.Command) << Shown;
    EXPECT_EQ(Line.Archive, Want.Archive) << Shown;
    EXPECT_EQ(Line.Folder, Want.Folder) << Shown;
    std::vector<TPick> Entries;
    for (const auto& Range : Line.Entries) {
        Entries.push_back({Range.First, Range.Last, Range.Name});
    }
    EXPECT_EQ(Entries, Want.Entries) << Shown;
    EXPECT_EQ(Line.Tsv, Want.Tsv) << Shown;
    EXPECT_EQ(Line.CutHeaders, Want.CutHeaders) << Shown;
    EXPECT_EQ(Line.Convert, Want.Convert) << Shown;
    EXPECT_EQ(Line.Quiet, Want.Quiet) << Shown;
    EXPECT_EQ(Line.Verbose, Want.Verbose) << Shown;
    EXPECT_EQ(Line.Sync, Want.Sync) << Shown;
}

// Options may stand before, between or after the operands until "--", after which even "--list" is
// a folder's name; a lone "-" is an operand too. Long options may be shortened as far as they stay
// unique. Help wins over --version and over a bad range such as 9-7, and leaves the archive and
// folder empty.
TEST(ParseCommandLine, ReadsOptionsAndOperandsInAnyOrder) {
    using enum TCommand;
    // A single index is a range of one, so "3" gives {3, 3}, and "3-" runs to kToTheEnd. A name
    // such as "07.mp3" gives the index 7 and is also kept as typed, leading zero included.
    // 2147483647 is the largest index, the limit of a 32-bit int.
    const struct {
        std::vector<std::string> Args;
        TWanted Want;
    } Cases[] = {
        {{"a.pak", "out"}, {Unpack, "a.pak", "out"}},
        {{"--", "-a.pak", "--list"}, {Unpack, "-a.pak", "--list"}},
        {{"-", "out"}, {Unpack, "-", "out"}},
        {{"a.pak", "out", "3", "7-9", "12"}, {Unpack, "a.pak", "out", {{3, 3}, {7, 9}, {12, 12}}}},
        {{"a.pak", "out", "0-0", "2147483647"},
         {Unpack, "a.pak", "out", {{0, 0}, {2147483647, 2147483647}}}},
        {{"a.pak", "--cut-headers", "out", "1"}, {Unpack, "a.pak", "out", {{1, 1}}, false, true}},
        {{"--cut", "a.pak", "out"}, {Unpack, "a.pak", "out", {}, false, true}},
        // --convert cuts the headers off too, and a listing takes either.
        {{"--conv", "a.pak", "out", "07.png"},
         {Unpack, "a.pak", "out", {{7, 7, "07.png"}}, false, true, false, false, true}},
        {{"-l", "--cut-headers", "a.pak"}, {List, "a.pak", "", {}, false, true}},
        {{"-l", "--tsv", "--convert", "a.pak"},
         {List, "a.pak", "", {}, true, true, false, false, true}},
        {{"-l", "a.pak"}, {List, "a.pak", ""}},
        {{"a.pak", "--list", "--tsv"}, {List, "a.pak", "", {}, true}},
        {{"--li", "--ts", "a.pak"}, {List, "a.pak", "", {}, true}},
        {{"--test", "a.pak"}, {Test, "a.pak", ""}},
        {{"-t", "--", "-x.pak"}, {Test, "-x.pak", ""}},
        {{"-lh"}, {Help, "", ""}},
        {{"a.pak", "out", "--help", "9-7"}, {Help, "", ""}},
        {{"--vers"}, {Version, "", ""}},
        // Without a folder, one named after the archive, in the current folder.
        {{"sound.pak"}, {Unpack, "sound.pak", "sound"}},
        {{"-q", "/games/x/texture.pak"},
         {Unpack, "/games/x/texture.pak", "texture", {}, false, false, true}},
        {{"a.pak", "out", "3-", "07.mp3", "1.1A2"},
         {Unpack, "a.pak", "out", {{3, kToTheEnd}, {7, 7, "07.mp3"}, {1, 1, "1.1A2"}}}},
        {{"-v", "a.pak", "out"}, {Unpack, "a.pak", "out", {}, false, false, false, true}},
        {{"--test", "--verb", "a.pak"}, {Test, "a.pak", "", {}, false, false, false, true}},
        {{"-tq", "a.pak"}, {Test, "a.pak", "", {}, false, false, true}},
        {{"--version", "--help"}, {Help, "", ""}},
        {{"--sync", "a.pak", "out"},
         {Unpack, "a.pak", "out", {}, false, false, false, false, false, true}},
    };
    for (const auto& Case : Cases) {
        ExpectLine(Case.Args, Case.Want);
    }
}

// Despite its name a function, not a constant: it builds the message expected for an entry
// argument that cannot be read.
std::string kBadPick(const std::string& Arg) {
    return "not an entry index, range or name: \"" + Arg + "\" (give 7, 7-9, 7- or 07.wav)";
}

// Asking for help does not excuse an unknown option, though it does excuse a bad range. In a
// cluster such as -lx only the unknown letter is named. An ambiguous option is quoted as typed
// with its candidates, whereas "--cut=1", which is unique, is reported under its full name.
TEST(ParseCommandLine, NamesEveryMistake) {
    // 2147483648 is one more than an int holds, and is refused rather than wrapped. Of several
    // arguments the first bad one is reported: "7." here, before "7.mp3" is of interest. A
    // backward range is well formed, so it has a message of its own.
    const struct {
        std::vector<std::string> Args;
        std::string Error;
    } Cases[] = {
        {{}, "an archive is needed"},
        {{"-q"}, "an archive is needed"},
        {{"--frobnicate", "a.pak", "out"}, "unknown option --frobnicate"},
        {{"-x", "a.pak", "out"}, "unknown option -x"},
        {{"--help", "--frob"}, "unknown option --frob"},
        {{"-lx", "a.pak"}, "unknown option -x"},
        {{"--t", "a.pak"}, "option --t is ambiguous (--test, --tsv)"},
        {{"--list=yes", "a.pak"}, "option --list takes no value"},
        {{"--cut=1", "a.pak", "out"}, "option --cut-headers takes no value"},
        {{"-l", "-t", "a.pak"}, "--list and --test cannot be given together"},
        {{"-lt", "a.pak"}, "--list and --test cannot be given together"},
        {{"--tsv", "a.pak", "out"}, "--tsv goes with --list only"},
        {{"-t", "--tsv", "a.pak"}, "--tsv goes with --list only"},
        {{"-t", "--cut-headers", "a.pak"}, "--cut-headers goes with unpacking and --list only"},
        {{"-t", "--convert", "a.pak"}, "--convert goes with unpacking and --list only"},
        {{"-l", "--sync", "a.pak"}, "--sync goes with unpacking only"},
        {{"-t", "--sync", "a.pak"}, "--sync goes with unpacking only"},
        {{"--c", "a.pak"}, "option --c is ambiguous (--cut-headers, --convert)"},
        {{"-l"}, "an archive is needed"},
        {{"-t", "a.pak", "out"}, "too many arguments"},
        {{"-q", "-v", "a.pak"}, "--quiet and --verbose cannot be given together"},
        {{"-lq", "a.pak"}, "--quiet goes with unpacking and --test only"},
        {{"a.pak", "out", "x"}, kBadPick("x")},
        {{"a.pak", "out", "1-2-3"}, kBadPick("1-2-3")},
        {{"a.pak", "out", "+3"}, kBadPick("+3")},
        {{"a.pak", "out", "2147483648"}, kBadPick("2147483648")},
        {{"a.pak", "out", "7.", "7.mp3"}, kBadPick("7.")},
        {{"a.pak", "out", ".wav"}, kBadPick(".wav")},
        {{"a.pak", "out", "x7.wav"}, kBadPick("x7.wav")},
        {{"a.pak", "out", "7.tar.gz"}, kBadPick("7.tar.gz")},
        {{"a.pak", "out", "7-9.wav"}, kBadPick("7-9.wav")},
        {{"a.pak", "out", "9-7"}, "the range 9-7 runs backwards"},
    };
    for (const auto& Case : Cases) {
        try {
            ParseCommandLine(Case.Args);
            // Reached only if nothing was thrown. It records the failure without leaving the loop,
            // so the remaining cases still run; an exception of another type is not caught here
            // and would end the test.
            ADD_FAILURE() << "accepted: " << Case.Error;
        } catch (const TUsageError& Error) {
            EXPECT_EQ(Error.what(), Case.Error);
        }
    }
}

// The directories and a final .pak, in capitals or not, are dropped, and earlier dots stay:
// "archive.v2.pak" gives "archive.v2". Where there is no such ending, or nothing would be left
// before it, ".unpacked" is added instead, so "data" does not get a folder of its own name, which
// could not be made beside it.
TEST(DefaultFolderFor, NamesTheFolderAfterTheArchiveInTheCurrentFolder) {
    // The backslash and the drive letter part a path on Windows only; elsewhere a backslash is an
    // ordinary character of the name and has to survive.
    const struct {
        const char* Archive;
        const char* Folder;
    } Cases[] = {
        {"sound.pak", "sound"},
        {"games/x/models.pak", "models"},
        {"../texture.PAK", "texture"},
        {"archive.v2.pak", "archive.v2"},
        {"data", "data.unpacked"},
        {"dir/.pak", ".pak.unpacked"},
        {"звуки.pak", "звуки"},
#ifdef _WIN32
        {"C:\\games\\sound.pak", "sound"},
        {"D:texture.pak", "texture"},
#else
        {"back\\slash.pak", "back\\slash"},
#endif
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(DefaultFolderFor(Case.Archive), Case.Folder) << Case.Archive;
    }
}

} // namespace
} // namespace quorvin
