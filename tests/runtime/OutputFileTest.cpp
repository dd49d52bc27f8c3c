// A file under its name only once it is complete: over an unnamed file where the system makes
// them, and over a temporary name (made so here by refusing unnamed files on purpose) where it
// does not; temporary files left behind are cleared, those of a live writer are not, whether the
// writer looks for them itself or a reading of the folder found them.

#include "runtime/FileSystem.h"
#include "runtime/Sys.h"
#include "runtime/TError.h"
#include "runtime/TFileStream.h"
#include "runtime/TFolderTemporaries.h"
#include "runtime/TOutputFile.h"
#include "runtime/TemporaryFiles.h"
#include "tests/support/Faults.h"
#include "tests/support/TestFiles.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace quorvin {
namespace {

using test::ErrorOf;
using test::TFaultGuard;
using test::TTempDir;

// The two ways to a name: what a route arms, and what stands in the folder while "out" is written.
struct TRoute {
    const char* Name;
    std::vector<sys::TFault> Faults;
    const char* Writing; // the temporary file's name, or "" for none
};

std::vector<TRoute> Routes() {
    std::vector<TRoute> Routes = {
        {"temporary file", {{sys::TCall::OpenTemporary, EOPNOTSUPP}}, "out.partial"}};
#ifndef _WIN32
    Routes.insert(Routes.begin(), {"unnamed file", {}, ""});
#endif
    return Routes;
}

std::vector<std::string> Names(std::vector<std::string> Names) {
    std::erase(Names, "");
    std::sort(Names.begin(), Names.end());
    return Names;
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
                EXPECT_EQ(test::ListDir(Dir.Path()), Names({Taken ? "out" : "", Route.Writing}));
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

TEST(TOutputFile, LeavesNothingOfAFileThatIsNotCommitted) {
    for (const TRoute& Route : Routes()) {
        SCOPED_TRACE(Route.Name);
        TTempDir Dir;
        test::WriteFile(Dir / "old", "earlier run");
        {
            // Another writer's temporary file: live, so the next name is used.
            const TFileHandle Live = CreateTemporary(Dir / "old.partial");
            ASSERT_TRUE(Live);
            TFaultGuard Guard(Route.Faults);
            for (const char* Name : {"old", "new"}) {
                TOutputFile Output(Dir / Name);
                Output.Write("half", 4);
            }
            EXPECT_EQ(test::ListDir(Dir.Path()), (std::vector<std::string>{"old", "old.partial"}));
        }
        EXPECT_EQ(test::ReadFile(Dir / "old"), "earlier run");
    }
}

// A temporary file nobody holds was left by a writer that ended before its time; one that is held
// belongs to a writer at work (another run in the same folder, say). A writer looks for them
// itself, or a reading of the folder (TFolderTemporaries) tells it of them; one that fails leaves
// it to look for them itself.
TEST(TOutputFile, RemovesTheTemporaryFilesLeftBehindButNoneThatAWriterHolds) {
    const struct {
        const char* Name;
        bool FolderRead;
        std::vector<sys::TFault> ReadFaults;
    } Looks[] = {
        {"looked for by name", false, {}},
        {"found by a reading of the folder", true, {}},
        {"the folder unreadable", true, {{sys::TCall::ReadFolder, EACCES}}},
    };
    for (const TRoute& Route : Routes()) {
        for (const auto& Look : Looks) {
            for (const bool Taken : {false, true}) {
                SCOPED_TRACE(std::string(Route.Name) + ", " + Look.Name +
                             (Taken ? ", taken name" : ", new name"));
                TTempDir Dir;
                if (Taken) {
                    test::WriteFile(Dir / "out", "old");
                }
                test::WriteFile(Dir / "out.partial", "left by a killed run");
                test::WriteFile(Dir / "out.partial-2", "left by another");
                test::WriteFile(Dir / "other.partial", "not of a name written");
                const TFileHandle Live = CreateTemporary(Dir / "out.partial-3");
                ASSERT_TRUE(Live);
                std::optional<TFolderTemporaries> Found;
                if (Look.FolderRead) {
                    TFaultGuard Guard(Look.ReadFaults);
                    Found.emplace(Dir.Path());
                }
                {
                    TFaultGuard Guard(Route.Faults);
                    std::optional<TOutputFile> Output;
                    if (Found) {
                        Output.emplace(Dir / "out", *Found);
                    } else {
                        Output.emplace(Dir / "out");
                    }
                    Output->Write("new", 3);
                    Output->Commit();
                }
                EXPECT_EQ(test::ListDir(Dir.Path()),
                          (std::vector<std::string>{"other.partial", "out", "out.partial-3"}));
                EXPECT_EQ(test::ReadFile(Dir / "out"), "new");
            }
        }
    }
}

TEST(TemporaryFiles, TellTheNameATemporaryNameStandsFor) {
    for (const int Attempt : {1, 2, 1000}) {
        EXPECT_EQ(TemporaryOf(TemporaryName("0.wav", Attempt)), "0.wav");
    }
    EXPECT_EQ(TemporaryOf("a.partial.partial"), "a.partial");
    for (const char* Name : {"0.wav", ".partial", "0.wav.partial-", "0.wav.partial-2a",
                             "0.wav.partials", "0.wav.part"}) {
        EXPECT_EQ(TemporaryOf(Name), std::nullopt) << Name;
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
    const struct {
        const char* Name;
        std::vector<sys::TFault> Faults;
        std::string Error; // after "Cannot ACTION file "PATH". "
        bool Write;
        // Met only on the way to a taken name: a new one is linked at once, with no temporary.
        bool TakenOnly = false;
    } Cases[] = {
        {"unnamed file", {{TCall::OpenTemporary, EACCES, Sep + "out"}}, "Permission denied", false},
        {"temporary file",
         {{TCall::OpenTemporary, EOPNOTSUPP}, {TCall::Open, EACCES, "out.partial"}},
         "Permission denied",
         false},
        {"close", {{TCall::Close, EIO, Sep + "out"}}, "I/O error 5", true},
        {"rename of the temporary",
         {{TCall::OpenTemporary, EOPNOTSUPP}, {TCall::Rename, EACCES, Sep + "out"}},
         "Permission denied",
         false},
#ifndef _WIN32
        // A temporary file stays locked through a copy of its descriptor until it is renamed; on
        // Windows it is closed first, as a file that is open cannot be renamed there.
        {"copy of the temporary's descriptor",
         {{TCall::OpenTemporary, EOPNOTSUPP}, {TCall::Duplicate, EMFILE}},
         "Too many open files",
         false},
        {"link", {{TCall::Link, EACCES, Sep + "out", 0, {}, 1}}, "Permission denied", false},
        {"link of a temporary name",
         {{TCall::Link, ENOSPC, "out.partial"}},
         "Disk full",
         false,
         true},
        {"rename of the linked temporary",
         {{TCall::Rename, EACCES, Sep + "out"}},
         "Permission denied",
         false,
         true},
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
            std::string Error;
            {
                TFaultGuard Guard(Case.Faults);
                Error = ErrorOf([&] {
                    TOutputFile Output(Dir / "out");
                    Output.Write("new", 3);
                    Output.Commit();
                });
            }
            if (Case.TakenOnly && !Taken) {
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

} // namespace
} // namespace quorvin
