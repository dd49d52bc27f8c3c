// A file under its name only once it is complete: over an unnamed file where the system makes
// them, and over a temporary name (made so here by refusing unnamed files on purpose) where it
// does not; temporary files left behind are cleared, those of a live writer are not, and no file
// of a user's is ever taken for one.

#include "runtime/FileSystem.h"
#include "runtime/Sys.h"
#include "runtime/TError.h"
#include "runtime/TFileStream.h"
#include "runtime/TOutputFile.h"
#include "runtime/TemporaryFiles.h"
#include "tests/support/Faults.h"
#include "tests/support/TestFiles.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace quorvin {
namespace {

using test::ErrorOf;
using test::TFaultGuard;
using test::TTempDir;

// The two ways to a name: what a route arms, and whether a temporary file stands in the folder
// while "out" is written.
struct TRoute {
    const char* Name;
    std::vector<sys::TFault> Faults;
    bool Temporary;
};

std::vector<TRoute> Routes() {
    return {
        {"unnamed file", {}, false},
        {"temporary file", {{sys::TCall::OpenTemporary, EOPNOTSUPP}}, true},
    };
}

// The names in Dir, each temporary name of this program's as "(temporary of NAME)".
std::vector<std::string> Seen(const std::string& Dir) {
    std::vector<std::string> Names;
    for (const std::string& Name : test::ListDir(Dir)) {
        if (IsTemporaryName(Name)) {
            const std::size_t Mark = Name.rfind(".quorvin-");
            Names.push_back("(temporary of " + Name.substr(1, Mark - 1) + ")");
        } else {
            Names.push_back(Name);
        }
    }
    std::sort(Names.begin(), Names.end());
    return Names;
}

std::vector<std::string> Names(std::vector<std::string> Names) {
    std::erase(Names, "");
    std::sort(Names.begin(), Names.end());
    return Names;
}

// The last part of Path.
std::string LastPart(const std::string& Path) {
    return Path.substr(Path.find_last_of("\\/") + 1);
}

// The error of writing "new" to Path and committing it with Faults armed, "(no error)" for none;
// BeforeCommit runs between the write and the commit.
std::string WriteNew(const std::string& Path, const std::vector<sys::TFault>& Faults,
                     TTakenName Taken = TTakenName::Replace, TFlush Flush = TFlush::Cached,
                     const std::function<void()>& BeforeCommit = {}) {
    TFaultGuard Guard(Faults);
    return ErrorOf([&] {
        TOutputFile Output(Path, Taken, Flush);
        Output.Write("new", 3);
        if (BeforeCommit) {
            BeforeCommit();
        }
        Output.Commit();
    });
}

TEST(TOutputFile, IsUnderItsNameOnlyOnceCommittedAndAnEarlierFileStaysTillThen) {
    for (const TRoute& Route : Routes()) {
        for (const bool Taken : {false, true}) {
            SCOPED_TRACE(std::string(Route.Name) + (Taken ? ", taken name" : ", new name"));
            TTempDir Dir;
            if (Taken) {
                test::WriteFile(Dir / "out", "old and longer contents");
            }
            {
                TFaultGuard Guard(Route.Faults);
                TOutputFile Output(Dir / "out");
                Output.Write("new", 3);
                // On Windows a new file is under its name, marked for removal, while it is
                // written, and a file whose name is taken under a temporary name.
                const bool Named = sys::kCreateHolds && !Route.Temporary;
                const bool Temporary = Route.Temporary || (sys::kCreateHolds && Taken);
                EXPECT_EQ(Seen(Dir.Path()), Names({Taken || Named ? "out" : "",
                                                   Temporary ? "(temporary of out)" : ""}));
#ifndef _WIN32
                // On Windows the file being replaced is held for no one else to open meanwhile.
                if (Taken) {
                    EXPECT_EQ(test::ReadFile(Dir / "out"), "old and longer contents");
                }
#endif
                Output.Commit();
            }
            EXPECT_EQ(test::ReadFile(Dir / "out"), "new");
            EXPECT_EQ(test::ListDir(Dir.Path()), std::vector<std::string>{"out"});
        }
    }
}

// A name of the longest the file system takes, 255 bytes, is made and made again over itself on
// every route: its temporary name is cut short where it must be, never within a character.
TEST(TOutputFile, MakesAndReplacesAFileOfTheLongestName) {
    std::string TwoByteLetters;
    while (TwoByteLetters.size() + 2 <= 254) {
        TwoByteLetters += "\xD1\x8F"; // я
    }
    TwoByteLetters += "x";
    for (const std::string& Name : {std::string(255, 'n'), TwoByteLetters}) {
        const std::string Temporary =
            LastPart(TemporaryNameFor(std::string("dir") + PathDelim + Name));
        EXPECT_LE(Temporary.size(), 255u);
        EXPECT_TRUE(IsTemporaryName(Temporary));
        const std::string Own = Temporary.substr(1, Temporary.size() - 18);
        EXPECT_EQ(Name.substr(0, Own.size()), Own);
        EXPECT_NE(static_cast<unsigned char>(Name[Own.size()]) & 0xC0, 0x80u) << "cut in a letter";
        for (const TRoute& Route : Routes()) {
            SCOPED_TRACE(std::string(Route.Name) + ", " + std::to_string(Name.size()) + " bytes");
            TTempDir Dir;
            TFaultGuard Guard(Route.Faults);
            for (const std::string Text : {"first", "second"}) {
                TOutputFile Output(Dir / Name);
                Output.Write(Text.data(), Text.size());
                Output.Commit();
            }
            EXPECT_EQ(test::ReadFile(Dir / Name), "second");
            EXPECT_EQ(test::ListDir(Dir.Path()), std::vector<std::string>{Name});
        }
    }
}

TEST(TOutputFile, LeavesNothingOfAFileThatIsNotCommitted) {
    for (const TRoute& Route : Routes()) {
        SCOPED_TRACE(Route.Name);
        TTempDir Dir;
        test::WriteFile(Dir / "old", "earlier run");
        {
            // Another writer's temporary file of the same name, held by its writer meanwhile.
            const std::string LiveName = TemporaryNameFor(Dir / "old");
            const TFileHandle Live = CreateTemporary(LiveName);
            ASSERT_TRUE(Live);
            TFaultGuard Guard(Route.Faults);
            for (const char* Name : {"old", "new"}) {
                TOutputFile Output(Dir / Name);
                Output.Write("half", 4);
            }
            EXPECT_EQ(test::ListDir(Dir.Path()), Names({"old", LastPart(LiveName)}));
        }
        EXPECT_EQ(test::ReadFile(Dir / "old"), "earlier run");
    }
}

// A temporary file nobody holds was left by a writer that ended before its time; one that is held
// belongs to a writer at work (another run in the same folder, say). A file of a user's, whatever
// its name, is neither.
TEST(TemporaryFiles, OnlyThoseLeftBehindAreRemoved) {
    TTempDir Dir;
    const std::vector<std::pair<std::string, std::string>> Users = {
        {"0.wav.partial", "a half-downloaded song"},
        {"0.wav.partial-2", "kept aside"},
        {".0.wav.tmp", "an editor's"},
        {"0.wav.quorvin-abcdefgh", "not hidden"},
        {".0.wav.quorvin-ABCDEFGH", "not a random part of ours"},
    };
    for (const auto& [Name, Bytes] : Users) {
        test::WriteFile(Dir / Name, Bytes);
    }
    const std::string LeftA = TemporaryNameFor(Dir / "0.wav");
    const std::string LeftB = TemporaryNameFor(Dir / "gone.wav");
    test::WriteLeftover(LeftA, "a killed run's");
    test::WriteLeftover(LeftB, "another killed run's");
    const std::string LiveName = TemporaryNameFor(Dir / "0.wav");
    const TFileHandle Live = CreateTemporary(LiveName);
    ASSERT_TRUE(Live);
    const std::string Folder = TemporaryNameFor(Dir / "folder");
    std::filesystem::create_directory(test::FsPath(Folder));

    EXPECT_EQ(RemoveLeftoverTemporaries(Dir.Path()), Names({LeftA, LeftB}));
    std::vector<std::string> Expected = {LastPart(LiveName), LastPart(Folder)};
    for (const auto& [Name, Bytes] : Users) {
        EXPECT_EQ(test::ReadFile(Dir / Name), Bytes) << Name;
        Expected.push_back(Name);
    }
    EXPECT_EQ(test::ListDir(Dir.Path()), Names(Expected));
    EXPECT_TRUE(RemoveLeftoverTemporaries(Dir / "missing").empty());
}

// A file under a temporary name that cannot be this user's is left alone: on POSIX systems one
// that another user owns, on Windows one that is not hidden, as none of the program's is.
TEST(TemporaryFiles, OnlyThoseOfTheUsersOwnAreRemoved) {
    TTempDir Dir;
    const std::string Theirs = TemporaryNameFor(Dir / "0.wav");
    test::WriteFile(Theirs, "another user's");
#ifndef _WIN32
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file away";
    }
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(::chown(Theirs.c_str(), kNobody, kNobody), 0);
#endif
    const std::string Ours = TemporaryNameFor(Dir / "1.wav");
    test::WriteLeftover(Ours, "a killed run's");
    EXPECT_EQ(RemoveLeftoverTemporaries(Dir.Path()), std::vector<std::string>{Ours});
    EXPECT_EQ(test::ReadFile(Theirs), "another user's");
    EXPECT_FALSE(RemoveStaleTemporary(Theirs));
}

TEST(TemporaryFiles, AreHiddenNamesOfTheProgramsOwnThatNoTwoWritersShare) {
    const std::string Name = LastPart(TemporaryNameFor(std::string("dir") + PathDelim + "0.wav"));
    EXPECT_TRUE(IsTemporaryName(Name)) << Name;
    EXPECT_EQ(Name.substr(0, 15), ".0.wav.quorvin-");
    std::set<std::string> Many;
    for (int i = 0; i < 1000; ++i) {
        Many.insert(TemporaryNameFor("0.wav"));
    }
    EXPECT_EQ(Many.size(), 1000u);
    for (const char* Other : {"0.wav", "0.wav.partial", ".0.wav.tmp", "0.wav.quorvin-abcdefgh",
                              ".0.wav.quorvin-abcdefg", ".0.wav.quorvin-abcdefgh1",
                              ".0.wav.quorvin-abcdEfgh", ".quorvin-abcdefgh"}) {
        EXPECT_FALSE(IsTemporaryName(Other)) << Other;
    }
}

// Writes a file under Path; the error, or "(no error)". A name that may not be replaced is
// refused when the file is made, or (an unnamed file's) when it is to have the name.
std::string ErrorOfWriting(const std::string& Path) {
    return ErrorOf([&] {
        TOutputFile Output(Path);
        Output.Write("new", 3);
        Output.Commit();
    });
}

TEST(TOutputFile, NeverEmptiesAFileAnotherHoldsOpen) {
    TTempDir Dir;
    test::WriteFile(Dir / "a.pak", "SND archive bytes");
    {
        TFileStream Archive(Dir / "a.pak");
        EXPECT_EQ(ErrorOfWriting(Dir / "a.pak"), "Cannot create file \"" + (Dir / "a.pak") +
                                                     "\". The file is in use by another program");
    }
    // Read once let go of: on Windows nobody else may read it while it is held.
    EXPECT_EQ(test::ReadFile(Dir / "a.pak"), "SND archive bytes");
}

TEST(TOutputFile, NamesThePathAndTheReasonWhenItCannotCreate) {
    TTempDir Dir;
    std::filesystem::create_directory(Dir / "folder");
    EXPECT_EQ(ErrorOfWriting(Dir / "missing/out"),
              "Cannot create file \"" + (Dir / "missing/out") + "\". No such file or directory");
    EXPECT_EQ(ErrorOfWriting(Dir / "folder"),
              "Cannot create file \"" + (Dir / "folder") + "\". Is a directory");
}

// Every call on the way to the name failing: the error names the file and the reason, an earlier
// file keeps its bytes, and nothing else is left in the folder.
TEST(TOutputFile, FailsWholeWhereverTheWayToTheNameFails) {
    using sys::TCall;
    const std::string Sep(1, PathDelim);
    // Which way to the name meets the call: a new name is linked at once, with no temporary; on
    // Windows a taken one is never linked, and its file is closed only once it has the name.
    enum class TMet { Always, TakenOnly, NewOnly };
    const struct {
        const char* Name;
        std::vector<sys::TFault> Faults;
        std::string Error; // after "Cannot ACTION file "PATH". "
        bool Write;
        TMet Met = TMet::Always;
    } Cases[] = {
        {"unnamed file", {{TCall::OpenTemporary, EACCES, Sep + "out"}}, "Permission denied", false},
        {"temporary file",
         {{TCall::OpenTemporary, EOPNOTSUPP}, {TCall::Open, EACCES, ".quorvin-"}},
         "Permission denied",
         false},
        {"rename of the temporary",
         {{TCall::OpenTemporary, EOPNOTSUPP}, {TCall::Rename, EACCES, Sep + "out"}},
         "Permission denied",
         false},
        {"close", {{TCall::Close, EIO, "out"}}, "I/O error 5", true},
#ifndef _WIN32
        // Renamed before it is closed, the file is flushed to its disk first.
        {"flush of the temporary",
         {{TCall::OpenTemporary, EOPNOTSUPP}, {TCall::Sync, EIO, "out"}},
         "I/O error 5",
         true},
#endif
        // A file whose name is taken is held through a copy of its descriptor while it is
        // renamed over the name.
        {"copy of the temporary's descriptor",
         {{TCall::Duplicate, EMFILE}},
         "Too many open files",
         false,
         TMet::TakenOnly},
#ifdef _WIN32
        {"link", {{TCall::Link, EACCES, Sep + "out"}}, "Permission denied", false, TMet::NewOnly},
#else
        {"link", {{TCall::Link, EACCES, Sep + "out", 0, {}, 1}}, "Permission denied", false},
        {"link of a temporary name",
         {{TCall::Link, ENOSPC, ".quorvin-"}},
         "Disk full",
         false,
         TMet::TakenOnly},
        {"rename of the linked temporary",
         {{TCall::Rename, EACCES, Sep + "out"}},
         "Permission denied",
         false,
         TMet::TakenOnly},
#endif
    };
    for (const auto& Case : Cases) {
        for (const bool Taken : {false, true}) {
            SCOPED_TRACE(std::string(Case.Name) + (Taken ? ", taken name" : ", new name"));
            TTempDir Dir;
            if (Taken) {
                test::WriteFile(Dir / "out", "old");
            }
            const auto Before = test::ListDir(Dir.Path());
            const std::string Error = WriteNew(Dir / "out", Case.Faults);
            if ((Case.Met == TMet::TakenOnly && !Taken) || (Case.Met == TMet::NewOnly && Taken)) {
                EXPECT_EQ(Error, "(no error)");
                continue;
            }
            EXPECT_EQ(Error, std::string("Cannot ") + (Case.Write ? "write" : "create") +
                                 " file \"" + (Dir / "out") + "\". " + Case.Error);
            EXPECT_EQ(test::ListDir(Dir.Path()), Before);
            if (Taken) {
                EXPECT_EQ(test::ReadFile(Dir / "out"), "old");
            }
        }
    }
}

// TFlush::ToDisk flushes the file before it has its name (an error leaves an earlier file as it
// was) and its folder after (an error says so, the file in place); a file written as every other
// is flushed only where it is renamed before it is closed.
TEST(TOutputFile, IsOnItsDiskBeforeItHasItsNameWhereAskedOrRenamedBeforeItsClose) {
    using sys::TCall;
    const bool RenamedBeforeClose = !sys::kCreateHolds;
    const struct {
        const char* Name;
        bool Temporary;
        TFlush Flush;
        int Skip; // flushes that go through before the one that fails
        bool Fails;
        bool InPlace; // the new file has its name all the same
    } Cases[] = {
        {"unnamed file, cached", false, TFlush::Cached, 0, false, true},
        {"unnamed file, to disk", false, TFlush::ToDisk, 0, true, false},
        {"unnamed file, to disk, its folder", false, TFlush::ToDisk, 1, true, true},
        {"temporary file, cached", true, TFlush::Cached, 0, RenamedBeforeClose,
         !RenamedBeforeClose},
        {"temporary file, to disk", true, TFlush::ToDisk, 0, true, false},
        {"temporary file, to disk, its folder", true, TFlush::ToDisk, 1, true, true},
    };
    for (const auto& Case : Cases) {
        for (const bool Taken : {false, true}) {
            SCOPED_TRACE(std::string(Case.Name) + (Taken ? ", taken name" : ", new name"));
            TTempDir Dir;
            if (Taken) {
                test::WriteFile(Dir / "out", "old");
            }
            std::vector<sys::TFault> Faults = {{TCall::Sync, EIO, "", Case.Skip}};
            if (Case.Temporary) {
                Faults.push_back({TCall::OpenTemporary, EOPNOTSUPP});
            }
            const std::string Error =
                WriteNew(Dir / "out", Faults, TTakenName::Replace, Case.Flush);
            EXPECT_EQ(Error, Case.Fails ? "Cannot write file \"" + (Dir / "out") + "\". I/O error 5"
                                        : "(no error)");
            EXPECT_EQ(test::ListDir(Dir.Path()), Names({Taken || Case.InPlace ? "out" : ""}));
            if (Taken || Case.InPlace) {
                EXPECT_EQ(test::ReadFile(Dir / "out"), Case.InPlace ? "new" : "old");
            }
        }
    }
}

#ifndef _WIN32
// Renamed before it is closed, and flushed before that, a file that replaced another keeps the
// name whatever its close says: nothing of it can be lost then, and the earlier file is gone.
TEST(TOutputFile, ACloseThatFailsAfterTheRenameTakesNothingAway) {
    TTempDir Dir;
    test::WriteFile(Dir / "out", "old");
    EXPECT_EQ(WriteNew(Dir / "out",
                       {{sys::TCall::OpenTemporary, EOPNOTSUPP}, {sys::TCall::Close, EIO, "out"}}),
              "(no error)");
    EXPECT_EQ(test::ListDir(Dir.Path()), Names({"out"}));
    EXPECT_EQ(test::ReadFile(Dir / "out"), "new");
}
#endif

// With TTakenName::Keep a name taken at the very moment the file is renamed to it stays with what
// took it, however the file system renames without replacing: renameat2, a hard link, or (on a
// file system that has neither) only a look just before, which leaves that moment open.
TEST(TOutputFile, KeepsANameTakenAtTheMomentOfItsRename) {
    using sys::TCall;
    const std::string Sep(1, PathDelim);
    const struct {
        const char* Name;
        std::vector<sys::TFault> Faults;
        bool SeesTheMoment;
        int RenamesBefore = 0; // calls of the rename kind before the one that moves the file
    } Ways[] = {
        {"a rename that replaces nothing", {}, true},
#ifndef _WIN32
        {"a hard link", {{TCall::Rename, EINVAL, Sep + "out", 0, {}, 1}}, true},
        {"a look, then a rename",
         {{TCall::Rename, EINVAL, Sep + "out", 0, {}, 1}, {TCall::Link, EPERM, Sep + "out"}},
         false,
         1},
#endif
    };
    for (const auto& Way : Ways) {
        for (const int When : {0, 1, 2}) { // nobody takes it, before the commit, at the rename
            SCOPED_TRACE(std::string(Way.Name) + ", taken " +
                         (When == 0   ? "by nobody"
                          : When == 1 ? "before"
                                      : "at the rename"));
            TTempDir Dir;
            const std::string Out = Dir / "out";
            std::vector<sys::TFault> Faults = {{TCall::OpenTemporary, EOPNOTSUPP}};
            if (When == 2) {
                Faults.push_back({TCall::Rename, 0, Sep + "out", Way.RenamesBefore, {}, 0, [&] {
                                      test::WriteFile(Out, "theirs");
                                  }});
            }
            Faults.insert(Faults.end(), Way.Faults.begin(), Way.Faults.end());
            const std::string Error = WriteNew(Out, Faults, TTakenName::Keep, TFlush::Cached, [&] {
                if (When == 1) {
                    test::WriteFile(Out, "theirs");
                }
            });
            if (When == 2 && !Way.SeesTheMoment) {
                EXPECT_EQ(test::ReadFile(Out), "new"); // the one moment it cannot see
                continue;
            }
            EXPECT_EQ(Error,
                      When == 0 ? "(no error)" : "Cannot create file \"" + Out + "\". File exists");
            EXPECT_EQ(test::ReadFile(Out), When == 0 ? "new" : "theirs");
            EXPECT_EQ(test::ListDir(Dir.Path()), Names({"out"}));
        }
    }
}

} // namespace
} // namespace quorvin
