/*
 * Checks how names on disk are told apart, how folders are made and how error numbers become text.
 * Tests that touch the disk work in a TTempDir of their own, so none depends on what another left.
 * ForceDirectories is held to two ways of failing: a folder the system refuses comes back as a
 * TFolderFailure, while an empty name throws a TError.
 */
#include "runtime/FileSystem.h"

#include "runtime/TError.h"
#include "tests/support/TestFiles.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

namespace quorvin {
namespace {

using test::TTempDir;
namespace fs = std::filesystem;

// Links to files are followed: posix/SystemFilesTest.cpp.
TEST(FileExists, IsTrueOnlyForSomethingThatIsNotAFolder) {
    TTempDir Dir;
    test::WriteFile(Dir / "file", "x");
    fs::create_directory(Dir / "folder");

    EXPECT_TRUE(FileExists(Dir / "file"));
    // An empty name is simply not a file here, whereas ForceDirectories throws on one.
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(Dir / "folder"));
    EXPECT_FALSE(FileExists(Dir / "missing"));
}

TEST(ForceDirectories, MakesEveryMissingLevel) {
    TTempDir Dir;
    // The doubled and the trailing separator must add no level: the result is a/b/c/d.
    const std::string Deep = Dir / "a/b//c/d/";
    ForceDirectories(Deep);
    EXPECT_TRUE(fs::is_directory(Dir / "a/b/c/d"));
    ForceDirectories(Deep); // an existing folder is fine
}

TEST(ForceDirectories, LeavesAFailureToWhatIsWrittenNextAndSaysWhichFolderFailed) {
    TTempDir Dir;
    test::WriteFile(Dir / "file", "x");
    // Failed is the first level that could not be made, not the whole path: with "file" a plain
    // file, "file/sub/deeper" stops at "file/sub". Success is an empty folder name and 0.
    const struct {
        std::string Dir, Failed;
        int Errno;
    } Cases[] = {
#ifdef _WIN32
        {Dir / "file/sub/deeper", Dir / "file/sub", ENOENT}, // Windows finds no such path
#else
        {Dir / "file/sub/deeper", Dir / "file/sub", ENOTDIR},
#endif
        {Dir / "file", Dir / "file", EEXIST},
        {Dir / "made/anew", "", 0},
    };
    for (const auto& Case : Cases) {
        TFolderFailure Failure;
        EXPECT_NO_THROW(Failure = ForceDirectories(Case.Dir));
        EXPECT_EQ(Failure.Folder, Case.Failed) << Case.Dir;
        EXPECT_EQ(Failure.Errno, Case.Errno) << Case.Dir;
    }
    EXPECT_FALSE(fs::exists(Dir / "file/sub"));
}

TEST(ForceDirectories, RefusesAnEmptyName) {
    // Caught by hand because one error carries two texts, and both are checked.
    try {
        ForceDirectories("");
        FAIL() << "an empty name was taken";
    } catch (const TError& Error) {
        EXPECT_STREQ(Error.what(), "Unable to create directory");
        EXPECT_EQ(Error.ConsoleText(), "cannot create folder \"\": No such file or directory");
    }
}

TEST(IoErrorText, NamesTheCause) {
    const struct {
        int Errno;
        const char* Text;
    } Cases[] = {
        {EACCES, "File access denied"},
        {EPERM, "File access denied"},
        {EROFS, "File access denied"},
        {EWOULDBLOCK, "File access denied"}, // a file another program holds
        {ENOSPC, "Disk full"},
#ifdef EDQUOT
        {EDQUOT, "Disk full"},
#endif
        {ENOENT, "Invalid filename"},
        {ENOTDIR, "Invalid filename"},
        {EIO, "I/O error 5"},
#ifdef _WIN32
        {ENAMETOOLONG, "I/O error 38"}, // the C run-time's own number
#else
        {ENAMETOOLONG, "I/O error 36"},
#endif
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(IoErrorText(Case.Errno), Case.Text) << Case.Errno;
        // Several numbers share a text, as EACCES and EPERM do, so the exception must keep the
        // number itself.
        EXPECT_EQ(TInOutError(Case.Errno, "x").Code(), Case.Errno);
    }
}

} // namespace
} // namespace quorvin
