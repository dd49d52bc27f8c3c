#include "archive/PackTextures.h"

#include "archive/ModelPayload.h"
#include "archive/PayloadSearch.h"
#include "archive/TgaCheck.h"
#include "archive/TgaPayload.h"
#include "runtime/NumberText.h"
#include "runtime/PngCodec.h"
#include "runtime/Translation.h"

#include <algorithm>
#include <cstring>

namespace quorvin {

namespace {

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool StartsWith(std::span<const std::byte> Bytes, std::span<const std::uint8_t> Prefix) {
    return Bytes.size() >= Prefix.size() &&
           std::memcmp(Bytes.data(), Prefix.data(), Prefix.size()) == 0;
}

bool StartsWithText(std::span<const std::byte> Bytes, std::size_t At, const char* Text) {
    const std::size_t Length = std::strlen(Text);
    return Bytes.size() >= At + Length && std::memcmp(Bytes.data() + At, Text, Length) == 0;
}

// The size of an image, as its header gives it.
struct TImageSize {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    friend bool operator==(const TImageSize&, const TImageSize&) = default;
};

std::string SizeText(const TImageSize& Size) {
    return IntToStr(Size.Width) + "x" + IntToStr(Size.Height);
}

[[noreturn]] void RefuseTga(const TTgaError& Error) {
    throw TReplacementRefused(
        FormatText(Tr("its TGA image cannot be read: {0}"), {Error.ConsoleText()}));
}

[[noreturn]] void RefusePng(const TPngError& Error) {
    throw TReplacementRefused(
        FormatText(Tr("its PNG image cannot be read: {0}"), {Error.ConsoleText()}));
}

// Refuses an NN.tga that is no whole TGA image as the unpacker finds one.
void CheckWholeTga(std::span<const std::byte> File) {
    if (StartsWith(File, kPngSignature)) {
        throw TReplacementRefused(
            Tr("it is a PNG image saved under a .tga name: save it as a TGA image, or give it the "
               ".png name"));
    }
    TMemoryEntryReader Entry(File);
    if (FindTgaPayload(Entry) != std::int64_t{0}) {
        // The reader's own words where it finds fault with the image; otherwise the image is
        // whole but the file holds more (or less) than it.
        try {
            CheckTga(Entry, 0);
        } catch (const TTgaError& Error) {
            throw TReplacementRefused(
                FormatText(Tr("it is no whole TGA image: {0}"), {Error.ConsoleText()}));
        }
        throw TReplacementRefused(
            Tr("it is no whole TGA image: its image data does not end where the file does"));
    }
}

// The size of a whole NN.tga, as its header gives it.
TImageSize SizeOfTgaFile(std::span<const std::byte> File) {
    try {
        const TTgaHeader Header = ReadTgaHeader(File, File.size());
        return {Header.Width, Header.Height};
    } catch (const TTgaError& Error) {
        RefuseTga(Error);
    }
}

// Whether the entry's image can be read, found out without making a pixel.
bool EntryImageReads(std::span<const std::byte> Payload, const TStopCheck& Stop) {
    TMemoryEntryReader Entry(Payload);
    try {
        CheckTga(Entry, 0, Stop);
        return true;
    } catch (const TTgaError&) {
        return false;
    }
}

// The size an NN.png's header gives; nullopt where it has no header to read, which its codec
// refuses when it reads the file.
std::optional<TImageSize> SizeOfPngFile(std::span<const std::byte> File) {
    const std::optional<TPngHeader> Header = ReadPngHeader(File);
    if (!Header) {
        return std::nullopt;
    }
    return TImageSize{Header->Width, Header->Height};
}

// The pixels of the folder's file, as RGBA top row first, no larger than Limits.
struct TFilePixels {
    TImageSize Size;
    std::vector<std::uint8_t> Rgba;
    std::optional<TTgaImage> Tga; // the file's own TGA image, for an NN.tga
};

TFilePixels ReadFilePixels(std::span<const std::byte> File, TTextureForm Form,
                           const TPngLimits& Limits, const TStopCheck& Stop) {
    if (Form == TTextureForm::Png) {
        try {
            TPixelImage Image = DecodePng(File, Limits, Stop);
            return {{Image.Width, Image.Height}, std::move(Image.Pixels), std::nullopt};
        } catch (const TPngError& Error) {
            RefusePng(Error);
        }
    }
    TFilePixels Pixels;
    try {
        Pixels.Tga = DecodeTga(File, Stop);
    } catch (const TTgaError& Error) {
        RefuseTga(Error);
    }
    Pixels.Size = {Pixels.Tga->Width, Pixels.Tga->Height};
    Pixels.Rgba = std::move(Pixels.Tga->Rgba);
    return Pixels;
}

[[noreturn]] void RefuseEntryImage(const std::string& Why) {
    throw TReplacementRefused(FormatText(
        Tr("the entry's TGA image cannot be read ({0}): put it back as a TGA image"), {Why}));
}

} // namespace

TTextureReplacement PlanTexture(std::span<const std::byte> Payload, std::span<const std::byte> File,
                                TTextureForm Form, bool AllowNewSize, const TStopCheck& Stop) {
    if (Form == TTextureForm::Tga) {
        CheckWholeTga(File);
        // An image the unpacker could not convert either: it wrote it as NN.tga, which goes back
        // as it is, whether this reader reads it or not.
        if (!EntryImageReads(Payload, Stop)) {
            return {false, {}};
        }
    }
    // The two sizes are compared as their headers give them, before a pixel of either is read: a
    // file whose header asks for more than its entry's image takes nothing for it.
    const std::optional<TImageSize> FileSize =
        Form == TTextureForm::Png ? SizeOfPngFile(File) : SizeOfTgaFile(File);
    std::optional<TTgaHeader> EntryHeader;
    try {
        EntryHeader = ReadTgaHeader(Payload, Payload.size());
    } catch (const TTgaError& Error) {
        RefuseEntryImage(Error.ConsoleText());
    }
    const TImageSize EntrySize{EntryHeader->Width, EntryHeader->Height};
    const auto RefuseNewSize = [&](const TImageSize& Size) {
        throw TReplacementRefused(FormatText(
            Tr("it is {0} pixels, the entry's image {1}: the game's header in front of the image "
               "may describe its size (--allow-new-size puts it in all the same)"),
            {SizeText(Size), SizeText(EntrySize)}));
    };
    if (FileSize && *FileSize != EntrySize) {
        if (!AllowNewSize) {
            RefuseNewSize(*FileSize);
        }
        if (FileSize->Width > 0xFFFF || FileSize->Height > 0xFFFF) {
            throw TReplacementRefused(FormatText(
                Tr("it is {0} pixels, more than a TGA image holds"), {SizeText(*FileSize)}));
        }
    }
    // A file of the entry's size is read no larger than it; one of a new size no larger than a
    // TGA image holds and its reader reads.
    const TPngLimits Limits = AllowNewSize
                                  ? TPngLimits{0xFFFF, 0xFFFF, kMaxTgaPixels}
                                  : TPngLimits{EntrySize.Width, EntrySize.Height,
                                               std::uint64_t{EntrySize.Width} * EntrySize.Height};
    const TFilePixels Pixels = ReadFilePixels(File, Form, Limits, Stop);
    std::optional<TTgaImage> Entry;
    try {
        Entry = DecodeTga(Payload, Stop);
    } catch (const TTgaError& Error) {
        RefuseEntryImage(Error.ConsoleText());
    }
    const bool SameSize = Pixels.Size == EntrySize;
    if (SameSize && Pixels.Rgba == Entry->Rgba) {
        return {true, {}};
    }
    if (!SameSize && !AllowNewSize) {
        RefuseNewSize(Pixels.Size);
    }
    // A TGA of the entry's own kind goes in as it is, header fields and all.
    if (Pixels.Tga && Pixels.Tga->Kind == Entry->Kind) {
        return {false, {}};
    }
    // The entry's image is rewritten from its stored pixels: its own are not kept meanwhile.
    Entry.reset();
    try {
        return {false,
                RewriteTga(Payload, static_cast<std::uint16_t>(Pixels.Size.Width),
                           static_cast<std::uint16_t>(Pixels.Size.Height), Pixels.Rgba, Stop)};
    } catch (const TTgaError& Error) {
        throw TReplacementRefused(Error.ConsoleText());
    }
}

std::optional<std::string> NotAWholeModel(std::span<const std::byte> File) {
    TMemoryEntryReader Entry(File);
    if (Find3dsPayload(Entry) == std::int64_t{0}) {
        return std::nullopt;
    }
    if (File.size() < 6 || ReadLE16At(File, 0) != 0x4D4D) {
        return Tr("it is no 3D Studio model: it does not start with a main chunk");
    }
    const std::uint32_t Length = ReadLE32At(File, 2);
    if (Length != File.size()) {
        return FormatText(Tr("it is no whole 3D Studio model: its main chunk is {0} bytes long, "
                             "the file {1}"),
                          {IntToStr(Length), IntToStr(static_cast<std::int64_t>(File.size()))});
    }
    return Tr("it is no 3D Studio model: its main chunk holds neither a version nor editor data");
}

std::optional<std::string> SoundLooksWrong(const std::string& Extension,
                                           std::span<const std::byte> Start) {
    if (Extension == ".wav") {
        if (StartsWithText(Start, 0, "RIFF") && StartsWithText(Start, 8, "WAVE")) {
            return std::nullopt;
        }
        return Tr("it is no RIFF/WAVE file, and the game takes the entry for one");
    }
    const auto Byte = [&](std::size_t At) { return std::to_integer<unsigned>(Start[At]); };
    const bool Frame = Start.size() >= 2 && Byte(0) == 0xFF && (Byte(1) & 0xE0) == 0xE0;
    if (Frame || StartsWithText(Start, 0, "ID3")) {
        return std::nullopt;
    }
    return Tr("it starts with no MPEG frame (nor an ID3 tag), and the game takes the entry for an "
              "MP3 sound");
}

} // namespace quorvin
