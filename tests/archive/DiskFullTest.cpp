// A real full disk: a run into a tmpfs of 1 MiB, which the test mounts itself where it may. The
// run ends with "Disk full", keeps every file it completed, and leaves no partial one behind.

#include "tests/archive/RunFixture.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/mount.h>

namespace quorvin::test {
namespace {

namespace fs = std::filesystem;

class TSmallDisk {
public:
    explicit TSmallDisk(const std::string& Path) : FPath(Path) {
        fs::create_directory(FPath);
        if (mount("tmpfs", FPath.c_str(), "tmpfs", 0, "size=1m") == 0) {
            FMounted = true;
        } else {
            FWhyNot = std::strerror(errno);
        }
    }
    ~TSmallDisk() {
        if (FMounted) {
            umount2(FPath.c_str(), MNT_DETACH);
        }
    }
    bool Mounted() const { return FMounted; }
    const std::string& WhyNot() const { return FWhyNot; }

private:
    std::string FPath;
    bool FMounted = false;
    std::string FWhyNot;
};

using TDiskFull = TRunFixture;

TEST_F(TDiskFull, EndsTheRunWithDiskFullAndKeepsTheFilesBefore) {
    TSmallDisk Disk(Temp / "small");
    if (!Disk.Mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (" << Disk.WhyNot() << "); needs root";
    }
    const std::string Dir = Temp / "small";
    TPakBuilder Builder("SND");
    for (char Fill = 'a'; Fill < 'f'; ++Fill) {
        Builder.Entry(0x20, std::string(300 * 1024, Fill));
    }
    WriteArchive(Builder);

    const std::string Error = Run(Dir);
    EXPECT_EQ(Error, "Cannot write file \"" + Dir + "/3.wav\". Disk full");
    for (const char* Name : {"0.wav", "1.wav", "2.wav"}) {
        EXPECT_EQ(ReadFile(Dir + "/" + Name), std::string(300 * 1024, Name[0] - '0' + 'a')) << Name;
    }
    EXPECT_FALSE(ReadFile(LogPath(Dir)).ends_with("=== Finish ===\r\n"));
    // The file that did not fit is gone, not left half written.
    EXPECT_EQ(ListDir(Dir), (std::vector<std::string>{"0.wav", "1.wav", "2.wav", "Extract.log"}));
}

} // namespace
} // namespace quorvin::test
