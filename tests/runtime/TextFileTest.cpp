/*
 * Checks the exact bytes that repeated appends leave in a file, and the exception thrown when its
 * folder is missing.
 */
#include "runtime/TextFile.h"

#include "runtime/TError.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

namespace quorvin {
namespace {

using test::TTempDir;

TEST(AppendLine, CreatesThenAppendsLinesEndedByCrLf) {
    TTempDir Dir;
    // Taken before the first append, so a handle that a call leaves open raises the final count.
    const int OpenBefore = test::CountOpenFiles();
    AppendLine(Dir / "log", "one");
    // An empty line still adds its two ending bytes.
    AppendLine(Dir / "log", "");
    AppendLine(Dir / "log", "three");
    EXPECT_EQ(test::ReadFile(Dir / "log"), "one\r\n\r\nthree\r\n");
    EXPECT_EQ(test::CountOpenFiles(), OpenBefore);
}

TEST(AppendLine, AMissingFolderIsAnInvalidFilename) {
    TTempDir Dir;
    try {
        AppendLine(Dir / "missing/log", "line");
        FAIL() << "the line was written";
    } catch (const TInOutError& Error) {
        EXPECT_STREQ(Error.what(), "Invalid filename");
    }
}

} // namespace
} // namespace quorvin
