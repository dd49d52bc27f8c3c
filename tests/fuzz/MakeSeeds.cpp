// Writes the seed corpus of the fuzz target: small archives of every kind, sound and broken.
//
//   build-fuzz/quorvin-fuzz-seeds tests/fuzz/corpus
//
// Byte 3 of the header, which a run does not read, chooses how the fuzz target's system answers
// file-to-file copies (its two low bits: 0 whole, 1 refused, 2 a few bytes at a time, 3 a few
// bytes once and then refused), whether the run cuts the game's headers off (bit 3) and whether it
// picks entries (bit 4, with the ranges from byte 8 on); some seeds set it.

#include "tools/PakBuilder.h"
#include "tools/samples/SampleFiles.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace quorvin::fuzz {

namespace {

// Replaces the whole of byte 3, so flags set there before are lost; a seed that needs a copy mode
// as well as kCutHeaders or kPick has to combine the bits. Bytes must hold at least four
// characters, which the bare "SND" seed does not.
std::string WithCopyMode(std::string Bytes, char Mode) {
    Bytes[3] = Mode;
    return Bytes;
}

constexpr char kCutHeaders = 0x08;
constexpr char kPick = 0x10;

// Picks the ranges, given as pairs of bytes, from byte 8 on.
std::string WithPick(std::string Bytes, const std::string& Ranges) {
    // Or-ed in, unlike the assignment in WithCopyMode, so a copy mode or kCutHeaders already in
    // the byte survives.
    Bytes[3] = static_cast<char>(Bytes[3] | kPick);
    // Stores the number of pairs less one: four bytes of Ranges are two pairs, and byte 8 becomes
    // 1.
    Bytes[8] = static_cast<char>(Ranges.size() / 2 - 1);
    // Swaps equal lengths, so the archive keeps its size and the offsets in its records still
    // hold.
    Bytes.replace(9, Ranges.size(), Ranges);
    return Bytes;
}

// A run-length encoded grey image of 6 x 2 pixels: a run packet and a raw packet a row.
std::string SmallRleTga() {
    // The 18-byte TGA header: type 11 (run-length encoded grey), width 6, height 2, 8 bits a
    // pixel, rows from the top. It is a list of characters because a string literal would end at
    // the first zero.
    std::string Tga = {0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 2, 0, 8, 0x20};
    for (int Row = 0; Row < 2; ++Row) {
        // 0x82 repeats 0x40 for three pixels (low seven bits plus one), and 0x02 announces three
        // raw ones, which fills the row of 6. Two rows of 6 bytes make the image 30 bytes long.
        Tga += {'\x82', '\x40', '\x02', '\x10', '\x20', '\x30'};
    }
    return Tga;
}

std::string TgaFooter(char Extension) {
    // The 26-byte TGA footer. Extension is the low byte of the extension area's offset, so only
    // small offsets fit. The length 18 keeps the closing zero, which is part of the signature.
    return std::string{Extension, 0, 0, 0, 0, 0, 0, 0} + std::string("TRUEVISION-XFILE.\0", 18);
}

// Each pair is a file name and its bytes. CorpusTest turns the dashes of corpus file names into
// underscores to make test names, so keep to unique names of letters, digits and dashes.
std::vector<std::pair<std::string, std::string>> MakeSeeds() {
    std::vector<std::pair<std::string, std::string>> Seeds;
    const auto Add = [&Seeds](std::string Name, std::string Bytes) {
        Seeds.emplace_back(std::move(Name), std::move(Bytes));
    };

    Add("snd-no-records", TPakBuilder("SND").Build());
    Add("snd-one-wav", TPakBuilder("SND").Entry(0x20, "RIFF....WAVEfmt ").Build());
    Add("snd-wav-and-mp3", TPakBuilder("SND").Entry(0x20, "RIFF").Entry(0x21, "ID3\x04").Build());
    Add("tex-several-codes", TPakBuilder("TEX")
                                 .Entry(0x01, "one")
                                 .Entry(0x10, "sixteen")
                                 .Entry(0xFF, "ff")
                                 .Entry(0x1234, "wide code")
                                 .Entry(0x20, "a wav in a texture archive")
                                 .Build());
    // Between the two good entries stand an empty record and three with one zero field each: the
    // offset, the code, then the size. The last entry is therefore number 5.
    Add("mdl-gaps", TPakBuilder("MDL")
                        .Entry(0x3D, "model 0")
                        .Empty()
                        .Record(0x3D, 0, 5)
                        .Record(0, 300, 5)
                        .Record(0x3D, 300, 0)
                        .Entry(0x3D, "model 5")
                        .Build());
    Add("snd-only-empty-records", TPakBuilder("SND").Empty().Empty().Empty().Build());
    {
        TPakBuilder Builder("SND");
        // The record claims 1000 bytes, while the only data added is the five bytes of "short".
        Builder.Record(0x21, Builder.NextDataOffset() + 12, 1000).Entry(0x20, "short");
        Add("snd-data-past-end", Builder.Build());
    }
    // The last record pairs the lowest offset with the largest size, which add up to -1. The
    // lowest int is written as a subtraction because 2147483648 does not fit an int.
    Add("tex-negative-fields", TPakBuilder("TEX")
                                   .Entry(-1, "negative code")
                                   .Record(0x20, -5, 4)
                                   .Record(0x21, 0x100, -1)
                                   .Record(0x7F, -2147483647 - 1, 2147483647)
                                   .Build());
    // A table of 1000 records of 12 bytes would end at byte 12256, far beyond this file.
    Add("mdl-count-beyond-table",
        TPakBuilder("MDL").Count(1000).Entry(0x05, "first").Entry(0x06, "second").Build());
    // At 12 bytes a record, this count gives a table size that overflows 32 bits.
    Add("snd-largest-count", TPakBuilder("SND").Count(2147483647).Entry(0x20, "wav").Build());
    // CorpusTest expects the unpacker to refuse a negative count, so there is no folder to pack
    // for this seed.
    Add("snd-negative-count", TPakBuilder("SND").Count(-1).Entry(0x20, "never").Build());
    {
        std::string Bytes =
            TPakBuilder("TEX").Entry(0x0A, "ten").Entry(0x0B, "eleven").Entry(0x0C, "12").Build();
        // Keeps 285 bytes: the 256-byte header, two whole records of 12 bytes and 5 bytes of the
        // third.
        Bytes.resize(256 + 12 + 12 + 5); // the third record is cut off
        Add("tex-truncated-table", Bytes);
    }
    Add("snd-lower-case", TPakBuilder("snd").Entry(0x20, "RIFF").Build());
    Add("tex-mixed-case", TPakBuilder("TeX").Entry(0x20, "RIFF").Build());
    Add("snd-signature-only", "SND");
    // Holds one of the four bytes of the count, which begins at byte 4.
    Add("mdl-count-cut-short", std::string("MDL?\x05", 5));
    // The ranges cover the header after its first byte (1 to 255), the count itself (4 to 7) and
    // the first two of the three records in the table (256 to 279).
    Add("snd-points-into-header",
        TPakBuilder("SND").Record(0x20, 1, 255).Record(0x21, 4, 4).Record(0x99, 256, 24).Build());
    {
        TPakBuilder Builder("SND");
        for (int i = 0; i < 12; ++i) {
            // Entry i holds i bytes, so the first is empty; numbers 10 and 11 give the names two
            // digits.
            Builder.Entry(i % 3 == 0 ? 0x20 : 0x21, std::string(static_cast<std::size_t>(i), 'x'));
        }
        Add("snd-two-digit-names-copies-refused", WithCopyMode(Builder.Build(), '\x01'));
    }
    Add("mdl-short-copies",
        WithCopyMode(
            TPakBuilder("MDL").Entry(0x3D, std::string(100, 'm')).Entry(0x3E, "tail").Build(),
            '\x02'));
    Add("tex-short-copy-then-refused",
        WithCopyMode(TPakBuilder("TEX").Entry(0x11, std::string(40, 't')).Entry(0x12, "x").Build(),
                     '\x03'));
    {
        const std::string Tga = MakeTga(4, 2, 24, TPattern::Gradient);
        // The entries vary what surrounds an image: a header before it, six stray bytes and a
        // footer after it, with no extension offset or one that points just past the pixels. The
        // last is cut to 20 bytes, the TGA header and one run packet, so 3 of its 12 pixels are
        // there.
        std::string Bytes = TPakBuilder("TEX")
                                .Entry(0x10, "game header " + SmallRleTga())
                                .Entry(0x10, "hdr" + Tga)
                                .Entry(0x10, Tga + std::string(6, 'x') + TgaFooter(0))
                                .Entry(0x10, "hdr" + Tga + std::string(6, 'x') +
                                                 TgaFooter(static_cast<char>(Tga.size())))
                                .Entry(0x10, "no image here")
                                .Entry(0x10, SmallRleTga().substr(0, 20))
                                .Build();
        Bytes[3] = kCutHeaders;
        Add("tex-cut-headers", Bytes);
    }
    {
        // Two images whose packets begin apart and meet, as the search for a TGA image must
        // follow them: the second one (at 18) is whole.
        const auto Header = [](char IdLength, char Width) {
            return std::string{IdLength, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, Width, 0, 1, 0, 8, 0};
        };
        // The first image skips 18 bytes of ID, which are the second header, and reads packets
        // from byte 36; the second skips 4 and reads from byte 40.
        std::string Entry = Header(18, static_cast<char>(133)) + Header(4, static_cast<char>(128));
        // From byte 36, 0x04 takes five raw pixels and 0x7E at byte 42 takes 127: 132, one short
        // of the width 133. From byte 40, 0x80 repeats one pixel and the same 0x7E follows:
        // exactly 128. Changing any byte here can break the meeting point or the count.
        Entry += "\x04\x40\x40\x40\x80\x40\x7E" + std::string(127, '\x40');
        std::string Bytes = TPakBuilder("TEX").Entry(0x10, Entry).Build();
        Bytes[3] = kCutHeaders;
        Add("tex-cut-packets-meet", Bytes);
    }
    {
        const std::string Model = Make3ds(MakePyramid(1, 2));
        // A 3DS file starts with "MM", so the "MM" ending the game header is a false start right
        // before the real one. The second model has a byte too many, and the last record claims
        // more data than the archive holds.
        std::string Bytes = TPakBuilder("MDL")
                                .Entry(0x3D, "game header MM" + Model)
                                .Entry(0x3D, Model + "!")
                                .Record(0x3D, 300, 99999)
                                .Build();
        Bytes[3] = kCutHeaders;
        Add("mdl-cut-headers", Bytes);
    }
    // The length 4 is needed because the ranges contain zeros: without it the string would end
    // after 0x03 and hold a single pair.
    Add("snd-pick", WithPick(TPakBuilder("SND")
                                 .Entry(0x20, "zero")
                                 .Empty()
                                 .Entry(0x21, "two")
                                 .Entry(0x20, "three")
                                 .Entry(0x21, "four")
                                 .Build(),
                             std::string("\x04\x03\x00\x00", 4)));
    Add("snd-pick-empty-record",
        WithPick(TPakBuilder("SND").Entry(0x20, "zero").Empty().Build(), std::string("\x01\x01")));
    Add("mdl-pick-past-the-end",
        WithPick(TPakBuilder("MDL").Entry(0x3D, "zero").Count(5).Build(), std::string("\x00\x03")));
    {
        std::string Bytes = WithPick(TPakBuilder("TEX")
                                         .Entry(0x10, "hdr" + SmallRleTga())
                                         .Entry(0x10, "skipped")
                                         .Entry(0x10, "xy" + SmallRleTga())
                                         .Build(),
                                     std::string("\x02\x02\x00\x00", 4));
        // Or-ed in because WithPick has already set kPick in this byte, and an assignment would
        // clear it.
        Bytes[3] = static_cast<char>(Bytes[3] | kCutHeaders);
        Add("tex-pick-and-cut", Bytes);
    }
    return Seeds;
}

} // namespace

} // namespace quorvin::fuzz

int main(int Argc, char** Argv) {
    if (Argc != 2) {
        std::fprintf(stderr, "usage: quorvin-fuzz-seeds FOLDER\n");
        return 2;
    }
    for (const auto& [Name, Bytes] : quorvin::fuzz::MakeSeeds()) {
        // The folder must exist, as opening a file does not create it. An older seed of the same
        // name is replaced. Binary mode keeps Windows from widening 0x0A bytes, which would shift
        // the data.
        std::ofstream Out(std::string(Argv[1]) + "/" + Name, std::ios::binary | std::ios::trunc);
        Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
        // A failed open leaves the stream in a failed state too, so this test catches it along
        // with a failed write. Seeds written earlier stay in the folder.
        if (!Out) {
            std::fprintf(stderr, "quorvin-fuzz-seeds: cannot write %s\n", Name.c_str());
            return 1;
        }
    }
    return 0;
}
