// Files of kinds only POSIX systems make here: symbolic links and named pipes.

#include "runtime/FileSystem.h"
#include "runtime/TError.h"
#include "runtime/TFileStream.h"
#include "tests/support/TestFiles.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quorvin {
namespace {

using test::TTempDir;
namespace fs = std::filesystem;

// A link counts as what it leads to: a file passes, a folder fails, and so does the dangling link,
// whose target is never made though the link itself is there.
TEST(FileExists, FollowsLinks) {
    TTempDir Dir;
    test::WriteFile(Dir / "file", "x");
    fs::create_directory(Dir / "folder");
    fs::create_symlink(Dir / "file", Dir / "link");
    fs::create_symlink(Dir / "missing", Dir / "dangling");
    fs::create_directory_symlink(Dir / "folder", Dir / "folder-link");

    EXPECT_TRUE(FileExists(Dir / "link"));
    EXPECT_FALSE(FileExists(Dir / "dangling"));
    EXPECT_FALSE(FileExists(Dir / "folder-link"));
}

TEST(TFileStream, RefusesANamedPipeWithoutWaitingForAWriter) {
    TTempDir Dir;
    // Nothing ever opens this pipe to write, so a plain blocking open to read would hang the test
    // here instead of failing it. The stream has to find out what it has without waiting.
    ASSERT_EQ(mkfifo((Dir / "pipe").c_str(), 0600), 0);
    try {
        TFileStream Stream(Dir / "pipe");
        FAIL() << "the pipe was opened";
    } catch (const TError& Error) {
        EXPECT_EQ(std::string(Error.what()),
                  "Cannot open file \"" + (Dir / "pipe") + "\". It is not a regular file");
    }
}

} // namespace
} // namespace quorvin
