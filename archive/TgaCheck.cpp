/*
 * Validates a TGA image inside an archive entry without holding the whole of it in memory.
 * CheckTga reads the front of the image in one piece for the header, then runs the pixel walk over
 * TWindowedData, which refills a 64 KiB window on demand. A normal return is the only sign of
 * success; problems leave as exceptions.
 */
#include "archive/TgaCheck.h"

#include "archive/TEntryReader.h"
#include "archive/TgaImage.h"
#include "archive/TgaWalk.h"

#include <algorithm>
#include <vector>

namespace quorvin {

using namespace tga;

namespace {

// The image data of an entry, from a start on, read through a window that slides forward as the
// walk goes. Bytes the entry no longer holds (an archive cut short meanwhile) read as zero.
class TWindowedData {
public:
    TWindowedData(TEntryReader& Entry, std::int64_t Start)
        : FEntry(Entry), FStart(Start),
          FSize(static_cast<std::size_t>(std::max<std::int64_t>(Entry.Size() - Start, 0))) {}

    std::size_t Size() const { return FSize; }

    unsigned Byte(std::size_t At) { return std::to_integer<unsigned>(Fetch(At, 1)[0]); }

    std::uint32_t Value(std::size_t At, std::size_t Count) {
        const std::byte* Bytes = Fetch(At, Count);
        std::uint32_t Value = 0;
        for (std::size_t i = 0; i < Count; ++i) {
            Value |= std::to_integer<std::uint32_t>(Bytes[i]) << (8 * i);
        }
        return Value;
    }

private:
    static constexpr std::size_t kWindow = 64 * 1024;

    // The pointer is good only until the next call, which may refill the window. Callers keep At +
    // Count within Size() and Count within kWindow, as neither is checked here. A miss starts the
    // new window at At itself: with bytes 0 to 65535 loaded, asking for 4 bytes at 65534 reloads
    // from 65534.
    const std::byte* Fetch(std::size_t At, std::size_t Count) {
        if (At < FWindowAt || At + Count > FWindowAt + FWindow.size()) {
            FWindowAt = At;
            FWindow.assign(std::min(kWindow, FSize - At), std::byte{0});
            FEntry.ReadAt(FStart + static_cast<std::int64_t>(At), FWindow);
        }
        return FWindow.data() + (At - FWindowAt);
    }

    TEntryReader& FEntry;
    std::int64_t FStart;
    std::size_t FSize;
    std::vector<std::byte> FWindow;
    std::size_t FWindowAt = 0;
};

} // namespace

void CheckTga(TEntryReader& Entry, std::int64_t Start, const TStopCheck& Stop) {
    const std::int64_t Size = std::max<std::int64_t>(Entry.Size() - Start, 0);
    std::vector<std::byte> Head(
        static_cast<std::size_t>(std::min<std::int64_t>(Size, kMaxTgaHeaderBytes)));
    if (!Head.empty()) {
        Entry.ReadAt(Start, Head);
    }
    const TTgaHeader Header = ReadTgaHeader(Head, static_cast<std::uint64_t>(Size));
    // Positions in Data count from the end of the colour map, so 0 is the first byte of image
    // data.
    TWindowedData Data(Entry, Start + static_cast<std::int64_t>(Header.MapEnd));
    CheckPixels(Data, Header.Kind, std::size_t{Header.Width} * Header.Height, Stop);
}

} // namespace quorvin
