// quorvin-unpack's arguments read as getopt_long reads them.

#include "cli/CommandLine.h"

#include <gtest/gtest.h>

namespace quorvin {
namespace {

struct TWanted {
    TCommand Command;
    std::string Archive, Folder;
    std::vector<std::pair<int, int>> Entries = {};
    bool Tsv = false, CutHeaders = false;
};

void ExpectLine(const std::vector<std::string>& Args, const TWanted& Want) {
    std::string Shown;
    for (const auto& Arg : Args) {
        Shown += "[" + Arg + "]";
    }
    const TCommandLine Line = ParseCommandLine(Args);
    EXPECT_EQ(Line.Command, Want.Command) << Shown;
    EXPECT_EQ(Line.Archive, Want.Archive) << Shown;
    EXPECT_EQ(Line.Folder, Want.Folder) << Shown;
    std::vector<std::pair<int, int>> Entries;
    for (const auto& Range : Line.Entries) {
        Entries.emplace_back(Range.First, Range.Last);
    }
    EXPECT_EQ(Entries, Want.Entries) << Shown;
    EXPECT_EQ(Line.Tsv, Want.Tsv) << Shown;
    EXPECT_EQ(Line.CutHeaders, Want.CutHeaders) << Shown;
}

TEST(ParseCommandLine, ReadsOptionsAndOperandsInAnyOrder) {
    using enum TCommand;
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
        {{"-l", "a.pak"}, {List, "a.pak", ""}},
        {{"a.pak", "--list", "--tsv"}, {List, "a.pak", "", {}, true}},
        {{"--li", "--ts", "a.pak"}, {List, "a.pak", "", {}, true}},
        {{"--test", "a.pak"}, {Test, "a.pak", ""}},
        {{"-t", "--", "-x.pak"}, {Test, "-x.pak", ""}},
        {{"-lh"}, {Help, "", ""}},
        {{"a.pak", "out", "--help", "9-7"}, {Help, "", ""}},
        {{"--vers"}, {Version, "", ""}},
        {{"--version", "--help"}, {Help, "", ""}},
    };
    for (const auto& Case : Cases) {
        ExpectLine(Case.Args, Case.Want);
    }
}

TEST(ParseCommandLine, NamesEveryMistake) {
    const struct {
        std::vector<std::string> Args;
        const char* Error;
    } Cases[] = {
        {{}, "an archive and a folder are needed"},
        {{"a.pak"}, "an archive and a folder are needed"},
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
        {{"-l", "--cut-headers", "a.pak"}, "--cut-headers goes with unpacking only"},
        {{"-l"}, "an archive is needed"},
        {{"-t", "a.pak", "out"}, "too many arguments"},
        {{"a.pak", "out", "x"}, "not an entry index or range: \"x\" (give 7, or 7-9)"},
        {{"a.pak", "out", "7-"}, "not an entry index or range: \"7-\" (give 7, or 7-9)"},
        {{"a.pak", "out", "1-2-3"}, "not an entry index or range: \"1-2-3\" (give 7, or 7-9)"},
        {{"a.pak", "out", "+3"}, "not an entry index or range: \"+3\" (give 7, or 7-9)"},
        {{"a.pak", "out", "2147483648"},
         "not an entry index or range: \"2147483648\" (give 7, or 7-9)"},
        {{"a.pak", "out", "9-7"}, "the range 9-7 runs backwards"},
    };
    for (const auto& Case : Cases) {
        try {
            ParseCommandLine(Case.Args);
            ADD_FAILURE() << "accepted: " << Case.Error;
        } catch (const TUsageError& Error) {
            EXPECT_STREQ(Error.what(), Case.Error);
        }
    }
}

} // namespace
} // namespace quorvin
