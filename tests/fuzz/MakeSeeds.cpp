// Writes the seed corpus of the fuzz target: small archives of every kind, sound and broken.
//
//   build-fuzz/quorvin-fuzz-seeds tests/fuzz/corpus
//
// Byte 3 of the header, which a run does not read, chooses how the fuzz target's system answers
// file-to-file copies (its two low bits: 0 whole, 1 refused, 2 a few bytes at a time, 3 a few
// bytes once and then refused); some seeds set it.

#include "tools/PakBuilder.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace quorvin::fuzz {

namespace {

std::string WithCopyMode(std::string Bytes, char Mode) {
    Bytes[3] = Mode;
    return Bytes;
}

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
        Builder.Record(0x21, Builder.NextDataOffset() + 12, 1000).Entry(0x20, "short");
        Add("snd-data-past-end", Builder.Build());
    }
    Add("tex-negative-fields", TPakBuilder("TEX")
                                   .Entry(-1, "negative code")
                                   .Record(0x20, -5, 4)
                                   .Record(0x21, 0x100, -1)
                                   .Record(0x7F, -2147483647 - 1, 2147483647)
                                   .Build());
    Add("mdl-count-beyond-table",
        TPakBuilder("MDL").Count(1000).Entry(0x05, "first").Entry(0x06, "second").Build());
    Add("snd-largest-count", TPakBuilder("SND").Count(2147483647).Entry(0x20, "wav").Build());
    Add("snd-negative-count", TPakBuilder("SND").Count(-1).Entry(0x20, "never").Build());
    {
        std::string Bytes =
            TPakBuilder("TEX").Entry(0x0A, "ten").Entry(0x0B, "eleven").Entry(0x0C, "12").Build();
        Bytes.resize(256 + 12 + 12 + 5); // the third record is cut off
        Add("tex-truncated-table", Bytes);
    }
    Add("snd-lower-case", TPakBuilder("snd").Entry(0x20, "RIFF").Build());
    Add("tex-mixed-case", TPakBuilder("TeX").Entry(0x20, "RIFF").Build());
    Add("snd-signature-only", "SND");
    Add("mdl-count-cut-short", std::string("MDL?\x05", 5));
    Add("snd-points-into-header",
        TPakBuilder("SND").Record(0x20, 1, 255).Record(0x21, 4, 4).Record(0x99, 256, 24).Build());
    {
        TPakBuilder Builder("SND");
        for (int i = 0; i < 12; ++i) {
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
        std::ofstream Out(std::string(Argv[1]) + "/" + Name, std::ios::binary | std::ios::trunc);
        Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
        if (!Out) {
            std::fprintf(stderr, "quorvin-fuzz-seeds: cannot write %s\n", Name.c_str());
            return 1;
        }
    }
    return 0;
}
