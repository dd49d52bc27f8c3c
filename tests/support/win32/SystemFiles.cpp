// The parts of the test helpers that ask the system itself, on Windows (TestFiles.cpp has the
// POSIX ones).

#include "tests/support/TestFiles.h"

#include <random>
#include <stdexcept>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace quorvin::test {

namespace fs = std::filesystem;

// A name nobody has taken: making the folder is what claims it.
TTempDir::TTempDir() {
    std::random_device Seed;
    std::mt19937_64 Random((std::uint64_t{Seed()} << 32) ^ Seed() ^ GetCurrentProcessId());
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        const fs::path Folder =
            fs::temp_directory_path() / ("quorvin-test-" + std::to_string(Random() % 1000000000));
        if (fs::create_directory(Folder)) {
            FPath = Utf8Path(Folder);
            return;
        }
    }
    throw std::runtime_error("no temporary folder could be made");
}

void WriteLeftover(const std::string& Path, const std::string& Bytes) {
    WriteFile(Path, Bytes);
    if (!SetFileAttributesW(FsPath(Path).c_str(), FILE_ATTRIBUTE_HIDDEN)) {
        throw std::runtime_error("cannot hide " + Path);
    }
}

// The handles this process holds, counted by asking after each one: GetProcessHandleCount is
// always 0 under Wine. Handles are handed out from the bottom up, so the count ends after a long
// run of values that are no handle.
//
// The first exception a process throws makes the C++ run-time take a few handles for good; one is
// thrown before the first count, so that only what the code under test holds is counted.
int CountOpenFiles() {
    static const bool WarmedUp = [] {
        try {
            throw std::runtime_error("warming up");
        } catch (const std::runtime_error&) {
        }
        return true;
    }();
    static_cast<void>(WarmedUp);
    constexpr std::uintptr_t kStep = 4;
    constexpr std::uintptr_t kGapAfterLast = 4096;
    int Count = 0;
    std::uintptr_t Last = 0;
    for (std::uintptr_t Value = kStep; Value <= Last + kGapAfterLast; Value += kStep) {
        DWORD Flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(Value), &Flags)) {
            ++Count;
            Last = Value;
        }
    }
    return Count;
}

} // namespace quorvin::test
