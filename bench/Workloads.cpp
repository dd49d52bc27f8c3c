#include "bench/Workloads.h"

#include "runtime/TFileHandle.h"
#include "tools/PakBuilder.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

namespace quorvin {

namespace {

void WriteAll(int Fd, const char* Data, std::size_t Count, const std::string& Path) {
    while (Count > 0) {
        const ssize_t Written = ::write(Fd, Data, Count);
        if (Written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "Cannot write " + Path);
        }
        Data += Written;
        Count -= static_cast<std::size_t>(Written);
    }
}

constexpr std::int32_t kWavSound = 0x20;
constexpr std::int32_t kTexture = 0x10;
constexpr std::size_t kGameHeader = 32;
constexpr std::size_t kTgaHeader = 18;
constexpr std::size_t kFalseStarts = 64 * 1024;

// A texture entry of Size bytes: a made-up header of the game's kind, then an uncompressed 8-bit
// grey TGA image one row high whose pixels fill the rest.
std::string TextureEntry(std::int32_t Size) {
    const auto Width =
        static_cast<std::uint16_t>(static_cast<std::size_t>(Size) - kGameHeader - kTgaHeader);
    std::string Entry(kGameHeader, '\x5A');
    const unsigned char Tga[kTgaHeader] = {0,
                                           0,
                                           3, // no id, no map, grey
                                           0,
                                           0,
                                           0,
                                           0,
                                           0, // no colour map
                                           0,
                                           0,
                                           0,
                                           0, // origin
                                           static_cast<unsigned char>(Width & 0xFF),
                                           static_cast<unsigned char>(Width >> 8),
                                           1,
                                           0,
                                           8,
                                           0}; // 8 bits, bottom-up
    Entry.append(reinterpret_cast<const char*>(Tga), kTgaHeader);
    for (std::uint16_t i = 0; i < Width; ++i) {
        Entry += static_cast<char>(i * 7);
    }
    return Entry;
}

// The false starts: run-length TGA headers, in turn of each of the four pixel sizes, back to back
// over the first 64 KiB. Their images (65535 x 2000) are of a size that some chain of packets of
// the entry's length could hold, whatever the pixel size: nothing tells them from a real image
// before their packets have been walked.
std::string FalseStartHeaders() {
    std::string Bytes;
    for (int i = 0; Bytes.size() < kFalseStarts; ++i) {
        const auto Bits = static_cast<unsigned char>(8 * (1 + i % 4));
        const unsigned char Type = Bits == 8 ? 11 : 10;
        const unsigned char Header[kTgaHeader] = {0, 0, Type, 0,    0,    0,    0,    0,    0,
                                                  0, 0, 0,    0xFF, 0xFF, 0xD0, 0x07, Bits, 0};
        Bytes.append(reinterpret_cast<const char*>(Header), kTgaHeader);
    }
    Bytes.resize(kFalseStarts);
    return Bytes;
}

// An entry of Size bytes: the false starts, then zeros, which read as packets of one pixel each
// (a head and a pixel): every chain of packets goes on to the entry's end, and none holds its
// image's pixels. No payload is found; the entry is written whole.
void WriteFalseStartsEntry(std::int32_t Size, const std::function<void(std::string_view)>& Sink) {
    const std::string Head = FalseStartHeaders();
    Sink(Head);
    const std::string Zeros(1 << 20, '\0');
    for (std::int64_t Left = Size - std::ssize(Head); Left > 0;) {
        const auto Piece =
            static_cast<std::size_t>(std::min<std::int64_t>(Left, std::ssize(Zeros)));
        Sink(std::string_view(Zeros).substr(0, Piece));
        Left -= static_cast<std::int64_t>(Piece);
    }
}

} // namespace

std::int64_t TWorkload::ArchiveBytes() const {
    return 256 + std::int64_t{12} * Count + std::int64_t{EntrySize} * Count;
}

const TWorkload* FindWorkload(std::string_view Name) {
    const auto Found = std::find_if(kWorkloads.begin(), kWorkloads.end(),
                                    [&](const TWorkload& Load) { return Load.Name == Name; });
    return Found == kWorkloads.end() ? nullptr : &*Found;
}

void WriteBenchArchive(const std::string& Path, const TWorkload& Load) {
    if (Load.Convert != TConvertLoad::None) {
        throw std::invalid_argument("The archive of " + std::string(Load.Name) +
                                    " is written by WriteConvertArchive");
    }
    if (Load.ArchiveBytes() > std::numeric_limits<std::int32_t>::max()) {
        throw std::length_error("The archive of " + std::string(Load.Name) +
                                " does not fit 32-bit offsets");
    }
    TFileHandle File(::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!File) {
        throw std::system_error(errno, std::generic_category(), "Cannot create " + Path);
    }

    TPakBuilder Builder(Load.CutHeaders ? "TEX" : "SND");
    const std::string Texture =
        Load.CutHeaders && !Load.FalseStarts ? TextureEntry(Load.EntrySize) : "";
    // Entries of false starts are written after the table, one by one; their records are made
    // first, knowing where each will be.
    const std::int64_t FirstData = Builder.NextDataOffset() + std::int64_t{12} * Load.Count;
    for (std::int32_t i = 0; i < Load.Count; ++i) {
        if (Load.FalseStarts) {
            Builder.Record(kTexture,
                           static_cast<std::int32_t>(FirstData + std::int64_t{i} * Load.EntrySize),
                           Load.EntrySize);
        } else if (Load.CutHeaders) {
            Builder.Entry(kTexture, Texture);
        } else {
            Builder.Filled(kWavSound, Load.EntrySize);
        }
    }
    const auto Sink = [&](std::string_view Piece) {
        WriteAll(File.Get(), Piece.data(), Piece.size(), Path);
    };
    Builder.Write(Sink);
    for (std::int32_t i = 0; Load.FalseStarts && i < Load.Count; ++i) {
        WriteFalseStartsEntry(Load.EntrySize, Sink);
    }
    if (const int Error = File.Close(); Error != 0) {
        throw std::system_error(Error, std::generic_category(), "Cannot close " + Path);
    }
}

} // namespace quorvin
