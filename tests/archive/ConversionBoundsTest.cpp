// Conversions bounded by what their input holds: an image's pixels are made once and handed on,
// a listing walks an image without making them, the memory of a run's conversions is one budget,
// a conversion that finds no memory falls back for its entry alone, and a stop reaches the
// conversions under way.

#include "archive/ConversionBudget.h"
#include "archive/ConversionPool.h"
#include "archive/PayloadConvert.h"
#include "archive/TEntryReader.h"
#include "runtime/PngCodec.h"
#include "tests/support/PeakMemory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quorvin {
namespace {

using test::PeakGrowthKiB;

// A run-length 24-bit TGA image of Width x Height in full packets of 128 pixels, a colour a row:
// 2 MiB of file for 8192 x 8192 pixels, 192 MiB as RGB.
std::vector<std::byte> RunLengthBomb(std::uint16_t Width, std::uint16_t Height) {
    std::vector<std::byte> File(18, std::byte{0});
    File[2] = std::byte{10};
    File[12] = static_cast<std::byte>(Width & 0xFF);
    File[13] = static_cast<std::byte>(Width >> 8);
    File[14] = static_cast<std::byte>(Height & 0xFF);
    File[15] = static_cast<std::byte>(Height >> 8);
    File[16] = std::byte{24};
    for (std::uint32_t Row = 0; Row < Height; ++Row) {
        for (std::uint32_t Packet = 0; Packet < Width / 128u; ++Packet) {
            File.insert(File.end(), {std::byte{0xFF}, static_cast<std::byte>(Row),
                                     static_cast<std::byte>(Row >> 8), std::byte{0x40}});
        }
    }
    return File;
}

constexpr long kMiB = 1024; // in KiB

TEST(ConversionBounds, AListingWalksAnImageWithoutMakingItsPixels) {
    if (!test::kPeaksMeasured) {
        GTEST_SKIP() << "memory is not measured under AddressSanitizer";
    }
    const std::vector<std::byte> Bomb = RunLengthBomb(8192, 8192);
    TMemoryEntryReader Entry(Bomb);
    bool Converts = false;
    const long Grew =
        PeakGrowthKiB([&] { Converts = CanConvert(TArchiveKind::Texture, Entry, 0); });
    EXPECT_TRUE(Converts);
    EXPECT_LT(Grew, 8 * kMiB);
}

TEST(ConversionBounds, AnImagesPixelsAreMadeOnceAndHandedToThePngWriter) {
    if (!test::kPeaksMeasured) {
        GTEST_SKIP() << "memory is not measured under AddressSanitizer";
    }
    const std::vector<std::byte> Bomb = RunLengthBomb(8192, 8192);
    EXPECT_EQ(ConversionFootprint(TArchiveKind::Texture, Bomb),
              4 * 8192 * 8192 + static_cast<std::int64_t>(Bomb.size()));
    TConversion Png;
    const long Grew = PeakGrowthKiB([&] { Png = ConvertPayload(TArchiveKind::Texture, Bomb); });
    const std::optional<TPngHeader> Header = ReadPngHeader(Png.Bytes);
    ASSERT_TRUE(Header);
    EXPECT_EQ(Header->Width, 8192u);
    EXPECT_EQ(Header->Height, 8192u);
    // The pixels as read, 256 MiB, narrowed in place to RGB; a second copy would take 192 more.
    EXPECT_LT(Grew, 300 * kMiB);
}

struct TStopped {};

TEST(ConversionBounds, AConversionChecksForAStopAsItGoesAndLeavesByIt) {
    const std::vector<std::byte> Image = RunLengthBomb(1024, 512);
    int Checks = 0;
    ConvertPayload(TArchiveKind::Texture, Image, [&] { ++Checks; });
    // libpng is given the image a row at a time, and a stop is looked for before each; WIC a strip
    // of 4 MiB.
#ifdef _WIN32
    EXPECT_GE(Checks, 1);
#else
    EXPECT_GE(Checks, 512);
#endif
    for (const int StopAt : {1, std::max(1, Checks / 2), Checks}) {
        int Left = StopAt;
        EXPECT_THROW(ConvertPayload(TArchiveKind::Texture, Image,
                                    [&] {
                                        if (--Left == 0) {
                                            throw TStopped();
                                        }
                                    }),
                     TStopped)
            << "stopped at check " << StopAt;
    }
}

TEST(ConversionBudget, LetsAShareWaitUntilItFitsAndOneAlwaysGo) {
    TConversionBudget Budget(500);
    {
        // One share larger than the whole budget still goes, alone.
        const TConversionBudget::TShare Huge = Budget.Take(2000);
        EXPECT_EQ(Budget.HeldBytes(), 2000);
    }
    EXPECT_EQ(Budget.HeldBytes(), 0);
    std::optional<TConversionBudget::TShare> First(Budget.Take(300));
    std::atomic<bool> Waited = false;
    std::thread Second([&] {
        const TConversionBudget::TShare Share = Budget.Take(300, [&] { Waited = true; });
        EXPECT_EQ(Budget.HeldBytes(), 300);
    });
    while (!Waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(Budget.HeldBytes(), 300); // the second waits
    First.reset();
    Second.join();
    EXPECT_EQ(Budget.HeldBytes(), 0);

    // A stop while it waits: nothing is taken.
    const TConversionBudget::TShare Held = Budget.Take(400);
    EXPECT_THROW(Budget.Take(200, [] { throw TStopped(); }), TStopped);
    EXPECT_EQ(Budget.HeldBytes(), 400);
}

TEST(ConversionPool, ConvertsNothingOnceItsRunIsStopped) {
    for (const unsigned Threads : {0u, 2u}) {
        std::atomic<bool> Stopped = true;
        TConversionPool Pool(Threads, &Stopped);
        std::future<TConvertedPayload> Result =
            Pool.Convert(TArchiveKind::Texture, RunLengthBomb(1024, 64));
        EXPECT_THROW(Result.get(), TConversionStopped) << Threads << " threads";
    }
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// The bytes of address space this process holds.
std::uint64_t AddressSpace() {
    std::uint64_t Pages = 0;
    if (std::FILE* Statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(Statm, "%lu", &Pages) != 1) {
            Pages = 0;
        }
        std::fclose(Statm);
    }
    return Pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

TEST(ConversionBounds, AConversionWithoutMemoryFallsBackForItsEntryAlone) {
    const std::vector<std::byte> Bomb = RunLengthBomb(8192, 8192);
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        // 64 MiB more than the child holds: the image's 256 MiB cannot be had.
        const rlimit Limit{AddressSpace() + (64u << 20), RLIM_INFINITY};
        setrlimit(RLIMIT_AS, &Limit);
        TConversionBudget Budget(DefaultConversionBudget());
        const TConvertedPayload Result = ConvertRead(TArchiveKind::Texture, Bomb, Budget);
        const bool FellBack = !Result.Conversion &&
                              Result.NotConverted == "there was not enough memory for it" &&
                              Result.Bytes == Bomb && Budget.HeldBytes() == 0;
        _exit(FellBack ? 0 : 1);
    }
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "status " << Status;
}
#endif

} // namespace
} // namespace quorvin
