#include "archive/RunLengthSweep.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <limits>
#include <set>
#include <utility>

namespace quorvin {

namespace {

// The longest packet: its head and 128 raw pixels of 4 bytes. Every chain waits less than this
// ahead of the sweep's position, so a ring of positions a little longer holds them all.
constexpr std::int64_t kLongestPacket = 1 + 128 * 4;
constexpr std::int64_t kRing = 1024;
static_assert(kRing > kLongestPacket);
constexpr int kPixelSizes = 4;
constexpr std::size_t kBlock = 64 * 1024;

using TWaiting = std::pair<std::int64_t, std::size_t>; // (Passed when the image is whole, image)

// One chain of packets, walked once for every image whose packets go the same way from here on.
// Passed counts the pixels of the packets walked since the chain began; each image waits, in a
// heap with the nearest first, for Passed to reach its own number.
struct TChain {
    std::int64_t Passed = 0;
    std::vector<TWaiting> Waiting;
    // The heap's top, or none: most steps need look no further.
    std::int64_t Nearest = std::numeric_limits<std::int64_t>::max();

    void Push(std::int64_t Whole, std::size_t Image) {
        Waiting.emplace_back(Whole, Image);
        std::push_heap(Waiting.begin(), Waiting.end(), std::greater<>());
        Nearest = Waiting.front().first;
    }

    TWaiting Pop() {
        std::pop_heap(Waiting.begin(), Waiting.end(), std::greater<>());
        const TWaiting Top = Waiting.back();
        Waiting.pop_back();
        Nearest =
            Waiting.empty() ? std::numeric_limits<std::int64_t>::max() : Waiting.front().first;
        return Top;
    }
};

// Cost, for an entry of Size bytes and N images (N is below the search limit, 64 Ki):
//
// - The sweep's position only grows, one step at a time while any chain waits ahead of it, and it
//   stops at the latest one packet past the entry's end. Each position holds at most one chain of
//   each of the four pixel sizes: a chain that arrives where another of its size waits is merged
//   into it. So at most 4 x (Size + 513) packet heads are read and stepped over, each at a cost
//   that does not depend on N (a ring slot, an addition, a look at the heap's top).
// - The entry's bytes come in blocks as the position passes them, so each is read once.
// - Each image enters a heap once and leaves it once (decided), at log N each. A merge moves the
//   smaller heap into the larger, so an image moves at most log2 N times: N log^2 N at most,
//   whatever the entry's length or bytes.
//
// In all O(Size + N log^2 N): the entry is read once, each of its bytes costs at most four packet
// steps whatever the bytes are, and the rest depends on its first 64 KiB alone. Walking each
// image's packets on its own would cost up to N times the entry's length instead.
class TSweep {
public:
    TSweep(TEntryReader& Entry, std::vector<TRunLengthImage> Images)
        : FEntry(Entry), FImages(std::move(Images)), FBlock(kBlock) {
        std::stable_sort(FImages.begin(), FImages.end(),
                         [](const TRunLengthImage& A, const TRunLengthImage& B) {
                             return A.DataStart < B.DataStart;
                         });
        for (const TRunLengthImage& Image : FImages) {
            FUndecided.insert(Image.At);
        }
        FNextStart = FImages.empty() ? -1 : FImages.front().DataStart;
    }

    std::optional<std::int64_t> Run() {
        std::size_t Next = 0;
        std::int64_t At = 0;
        while (!Finished()) {
            if (FWaiting == 0) {
                if (Next == FImages.size()) {
                    break;
                }
                At = std::max(At, FImages[Next].DataStart);
            }
            if (At == FNextStart) {
                for (; Next < FImages.size() && FImages[Next].DataStart == At; ++Next) {
                    Begin(Next);
                }
                FNextStart = Next < FImages.size() ? FImages[Next].DataStart : -1;
            }
            // Most positions hold no chain, and are passed over at the cost of one look.
            if (FOccupied[Ring(At)] != 0) {
                Step(At);
            }
            ++At;
        }
        return FBest;
    }

private:
    static int SizeIndex(const TRunLengthImage& Image) {
        return static_cast<int>(std::clamp<std::int64_t>(Image.PixelBytes, 1, kPixelSizes)) - 1;
    }

    static std::size_t Ring(std::int64_t At) {
        return static_cast<std::size_t>(At) & static_cast<std::size_t>(kRing - 1);
    }

    // Nothing is left to decide, or nothing that could come before an image found whole.
    bool Finished() {
        if (!FDecided) {
            return false;
        }
        FDecided = false;
        return FUndecided.empty() || (FBest && *FUndecided.begin() > *FBest);
    }

    // The chain of that size waiting at At; only where its bit in FOccupied is set.
    std::int32_t& Slot(std::int64_t At, int Size) {
        return FRing[static_cast<std::size_t>(Size)][Ring(At)];
    }

    bool IsOccupied(std::int64_t At, int Size) const {
        return (FOccupied[Ring(At)] & (1U << Size)) != 0;
    }

    // The chain waits at At, as the only one of its size there.
    void Occupy(std::int32_t Index, std::int64_t At, int Size) {
        Slot(At, Size) = Index;
        FOccupied[Ring(At)] |= static_cast<std::uint8_t>(1U << Size);
        ++FWaiting;
    }

    // The image's packets begin here: it joins the chain that passes here, or starts one.
    void Begin(std::size_t Image) {
        const std::int64_t At = FImages[Image].DataStart;
        const int Size = SizeIndex(FImages[Image]);
        if (!IsOccupied(At, Size)) {
            Occupy(NewChain(), At, Size);
        }
        TChain& Chain = FChains[static_cast<std::size_t>(Slot(At, Size))];
        Chain.Push(Chain.Passed + FImages[Image].Pixels, Image);
    }

    // Walks the packet at At for each chain waiting there.
    void Step(std::int64_t At) {
        unsigned Sizes = std::exchange(FOccupied[Ring(At)], 0);
        const std::int32_t Head = ByteAt(At);
        if (Head < 0) {
            // The entry has ended: every image still waiting falls short.
            for (; Sizes != 0; Sizes &= Sizes - 1) {
                const std::int32_t Index = Slot(At, std::countr_zero(Sizes));
                TChain& Chain = FChains[static_cast<std::size_t>(Index)];
                while (!Chain.Waiting.empty()) {
                    Decide(Chain.Pop().second, false);
                }
                Release(Index);
            }
            return;
        }
        const std::int64_t Count = (Head & 0x7F) + 1;
        const std::int64_t Pixels = (Head & 0x80) != 0 ? 1 : Count; // the packet's pixel bytes
        for (; Sizes != 0; Sizes &= Sizes - 1) {
            const int Size = std::countr_zero(Sizes);
            const std::int32_t Index = Slot(At, Size);
            TChain& Chain = FChains[static_cast<std::size_t>(Index)];
            Chain.Passed += Count;
            const std::int64_t Next = At + 1 + Pixels * (Size + 1);
            if (Chain.Nearest <= Chain.Passed) {
                Settle(Chain, Next);
                if (Chain.Waiting.empty()) {
                    Release(Index);
                    continue;
                }
            }
            const unsigned Bit = 1U << Size;
            std::uint8_t& There = FOccupied[Ring(Next)];
            if ((There & Bit) == 0) {
                There = static_cast<std::uint8_t>(There | Bit);
                Slot(Next, Size) = Index;
            } else {
                Merge(Index, Slot(Next, Size));
            }
        }
    }

    // Decides every image of the chain whose pixels it has passed: whole where it passed exactly
    // their number and the packet ends where their data must end.
    void Settle(TChain& Chain, std::int64_t Next) {
        while (Chain.Nearest <= Chain.Passed) {
            const auto [Whole, Image] = Chain.Pop();
            Decide(Image, Whole == Chain.Passed &&
                              (Next == FEntry.Size() || Next == FImages[Image].OtherEnd));
        }
    }

    // The chain From arrives where Into waits: the one with fewer images joins the other, which
    // then waits there.
    void Merge(std::int32_t From, std::int32_t& Into) {
        if (FChains[static_cast<std::size_t>(Into)].Waiting.size() <
            FChains[static_cast<std::size_t>(From)].Waiting.size()) {
            std::swap(Into, From);
        }
        TChain& Target = FChains[static_cast<std::size_t>(Into)];
        TChain& Source = FChains[static_cast<std::size_t>(From)];
        for (const auto& [Whole, Image] : Source.Waiting) {
            Target.Push(Whole - Source.Passed + Target.Passed, Image);
        }
        Release(From);
    }

    void Release(std::int32_t Index) {
        FChains[static_cast<std::size_t>(Index)].Waiting.clear();
        FFree.push_back(Index);
        --FWaiting;
    }

    std::int32_t NewChain() {
        if (!FFree.empty()) {
            const std::int32_t Index = FFree.back();
            FFree.pop_back();
            FChains[static_cast<std::size_t>(Index)] = TChain();
            return Index;
        }
        FChains.emplace_back();
        return static_cast<std::int32_t>(FChains.size() - 1);
    }

    void Decide(std::size_t Image, bool Whole) {
        const std::int64_t At = FImages[Image].At;
        FUndecided.erase(FUndecided.find(At));
        FDecided = true;
        if (Whole && (!FBest || At < *FBest)) {
            FBest = At;
        }
    }

    // The entry's byte at At, or -1 past its end. The sweep asks in order, so each block of the
    // entry is read once.
    std::int32_t ByteAt(std::int64_t At) {
        if (static_cast<std::uint64_t>(At - FBlockStart) >=
            static_cast<std::uint64_t>(FBlockCount)) {
            if (At >= FEntry.Size()) {
                return -1;
            }
            FBlockStart = At;
            FBlockCount = FEntry.ReadAt(At, FBlock);
            if (FBlockCount == 0) {
                return -1;
            }
        }
        return std::to_integer<std::int32_t>(FBlock[static_cast<std::size_t>(At - FBlockStart)]);
    }

    TEntryReader& FEntry;
    std::vector<TRunLengthImage> FImages;
    std::vector<TChain> FChains;
    std::vector<std::int32_t> FFree;
    std::array<std::array<std::int32_t, kRing>, kPixelSizes> FRing;
    // Which sizes hold a chain at each position of the ring, a bit each.
    std::array<std::uint8_t, kRing> FOccupied{};
    std::int64_t FWaiting = 0;    // chains in the ring
    bool FDecided = true;         // since the last look at what is left
    std::int64_t FNextStart = -1; // where the next image's packets begin, or -1
    std::multiset<std::int64_t> FUndecided;
    std::optional<std::int64_t> FBest;
    std::vector<std::byte> FBlock;
    std::int64_t FBlockStart = 0;
    std::int64_t FBlockCount = 0;
};

} // namespace

std::optional<std::int64_t> FirstWholeRunLengthImage(TEntryReader& Entry,
                                                     std::vector<TRunLengthImage> Images) {
    return TSweep(Entry, std::move(Images)).Run();
}

} // namespace quorvin
