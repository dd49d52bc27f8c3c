#include "bench/Workloads.h"

#include "runtime/TFileHandle.h"
#include "tools/PakBuilder.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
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
    if (Load.ArchiveBytes() > std::numeric_limits<std::int32_t>::max()) {
        throw std::length_error("The archive of " + std::string(Load.Name) +
                                " does not fit 32-bit offsets");
    }
    TFileHandle File(::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!File) {
        throw std::system_error(errno, std::generic_category(), "Cannot create " + Path);
    }

    TPakBuilder Builder(Load.CutHeaders ? "TEX" : "SND");
    const std::string Texture = Load.CutHeaders ? TextureEntry(Load.EntrySize) : "";
    for (std::int32_t i = 0; i < Load.Count; ++i) {
        if (Load.CutHeaders) {
            Builder.Entry(kTexture, Texture);
        } else {
            Builder.Filled(kWavSound, Load.EntrySize);
        }
    }
    Builder.Write(
        [&](std::string_view Piece) { WriteAll(File.Get(), Piece.data(), Piece.size(), Path); });
    if (const int Error = File.Close(); Error != 0) {
        throw std::system_error(Error, std::generic_category(), "Cannot close " + Path);
    }
}

} // namespace quorvin
