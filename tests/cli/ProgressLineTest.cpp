// The progress bar of a terminal: it names what it counts, and draws nothing where it is off.

#include "cli/TProgressLine.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace quorvin {
namespace {

// The flush hands over what the stream still buffers, and the rewind lets the same stream, just
// written to, be read from its first byte.
std::string Drawn(std::FILE* File) {
    std::fflush(File);
    std::rewind(File);
    std::string Text;
    // Letter stays an int until it is compared, since a byte of 0xFF held in a char could pass for
    // EOF.
    for (int Letter; (Letter = std::fgetc(File)) != EOF;) {
        Text += static_cast<char>(Letter);
    }
    return Text;
}

// A unique_ptr calls its deleter for a non-null pointer only, so fclose never gets the null of a
// failed tmpfile.
struct TFileCloser {
    void operator()(std::FILE* File) const { std::fclose(File); }
};

TEST(ProgressLine, NamesWhatItCounts) {
    const std::unique_ptr<std::FILE, TFileCloser> File(std::tmpfile());
    ASSERT_NE(File, nullptr);
    TProgressLine Progress(File.get(), true);
    Progress.Reset(9, "MiB");
    Progress.Show(9);
    Progress.Redraw();
    Progress.Hide();
    const std::string Bar40(40, '#'), Empty40(40, '.');
    // The whole output is compared, so a bar drawn once more than expected fails too.
    EXPECT_EQ(Drawn(File.get()), "\r[" + Empty40 + "]   0%  0/9 MiB\033[K\r[" + Bar40 +
                                     "] 100%  9/9 MiB\033[K\r\033[K");
}

TEST(ProgressLine, DrawsNothingWhereItIsOff) {
    const std::unique_ptr<std::FILE, TFileCloser> File(std::tmpfile());
    ASSERT_NE(File, nullptr);
    TProgressLine Progress(File.get(), false);
    Progress.Reset(3, "entries");
    Progress.Show(2);
    Progress.Redraw();
    Progress.Hide();
    EXPECT_EQ(Drawn(File.get()), "");
    EXPECT_FALSE(Progress.Visible());
}

} // namespace
} // namespace quorvin
