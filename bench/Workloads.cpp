#include "bench/Workloads.h"

#include "runtime/TFileHandle.h"
#include "tools/PakBuilder.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace quorvin {

namespace {

constexpr std::int32_t kHeaderSize = 256;
constexpr std::int32_t kRecordBytes = 12;
constexpr std::int32_t kWavSound = 0x20;
constexpr std::size_t kBlock = std::size_t{1} << 20;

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

// Bytes that do not repeat within a block, so that no entry is a run of one value.
std::vector<char> MakePattern() {
    std::vector<char> Bytes(kBlock);
    std::uint32_t State = 0x9E3779B9u;
    for (char& Byte : Bytes) {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        Byte = static_cast<char>(State);
    }
    return Bytes;
}

} // namespace

std::int64_t TWorkload::ArchiveBytes() const {
    return kHeaderSize + std::int64_t{kRecordBytes} * Count + std::int64_t{EntrySize} * Count;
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

    const std::int32_t TableEnd = kHeaderSize + kRecordBytes * Load.Count;
    std::string Head(kHeaderSize, '\0');
    Head.replace(0, 3, "SND");
    TPakBuilder::PutLE32(Head, 4, Load.Count);
    Head.reserve(static_cast<std::size_t>(TableEnd));
    for (std::int32_t i = 0; i < Load.Count; ++i) {
        TPakBuilder::PutLE32(Head, Head.size(), kWavSound);
        TPakBuilder::PutLE32(Head, Head.size(), TableEnd + i * Load.EntrySize);
        TPakBuilder::PutLE32(Head, Head.size(), Load.EntrySize);
    }
    WriteAll(File.Get(), Head.data(), Head.size(), Path);

    const std::vector<char> Pattern = MakePattern();
    std::int64_t Left = std::int64_t{Load.EntrySize} * Load.Count;
    while (Left > 0) {
        const auto Part = static_cast<std::size_t>(std::min<std::int64_t>(Left, kBlock));
        WriteAll(File.Get(), Pattern.data(), Part, Path);
        Left -= static_cast<std::int64_t>(Part);
    }
    if (const int Error = File.Close(); Error != 0) {
        throw std::system_error(Error, std::generic_category(), "Cannot close " + Path);
    }
}

} // namespace quorvin
