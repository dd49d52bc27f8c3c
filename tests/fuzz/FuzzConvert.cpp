// Fuzzing of the converters: the TGA reader and writer, the PNG codec, the 3D Studio reader with
// the glTF writer, and the checks quorvin-pack makes of a folder's file. The first byte of an input
// says what the rest is (ConvertInput.h); every converter that takes it either refuses it with its
// own error or gives what its header promises, held here against checks of this file's own:
//
// - A TGA image that reads has Width x Height pixels, no more than kMaxTgaPixels, and opaque ones
//   where its kind has no alpha; the PNG form of it holds those pixels, and so does the PNG file
//   made of that, read back; written in its own kind it reads back the same, and is a whole TGA
//   image to the unpacker's search. The walk a listing makes over a TGA image refuses it exactly
//   where reading it does, in the same words.
// - A PNG file that reads has Width x Height RGBA pixels, and written again it reads back the
//   same. The checksums of its chunks are mended before it is read, so that the fuzzer's changes
//   reach past them; the input as it was is read too.
// - A model that reads holds what Model.h promises, and its glTF file holds together (GlbCheck.h)
//   and is no longer than the writer's bound for the model's length; the look a listing takes at
//   a model refuses it exactly where reading it does, in the same words.
// - An image planned into an entry is one the unpacker would find again in it, of the entry's
//   kind and size, with the file's pixels as that kind holds them.

#include "archive/GltfWriter.h"
#include "archive/Model.h"
#include "archive/Model3ds.h"
#include "archive/PackTextures.h"
#include "archive/SoundFormat.h"
#include "archive/TgaCheck.h"
#include "archive/TgaPayload.h"
#include "runtime/PngCodec.h"
#include "tests/fuzz/ConvertInput.h"
#include "tests/fuzz/GlbCheck.h"
#include "tests/support/TgaFixtures.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvin::fuzz {

namespace {

using TBytes = std::span<const std::byte>;

[[noreturn]] void Fail(const std::string& What) {
    std::fprintf(stderr, "\nquorvin-fuzz-convert: check failed: %s\n", What.c_str());
    std::fflush(stderr);
    std::abort();
}

void Check(bool Condition, const char* What) {
    if (!Condition) {
        Fail(What);
    }
}

std::string SizeText(std::uint32_t Width, std::uint32_t Height) {
    return std::to_string(Width) + " x " + std::to_string(Height);
}

// A file's bytes as the unpacker's search reads an entry.
class TMemoryEntry final : public TEntryReader {
public:
    explicit TMemoryEntry(TBytes Bytes) : FBytes(Bytes) {}
    std::int64_t Size() const override { return static_cast<std::int64_t>(FBytes.size()); }
    std::int64_t ReadAt(std::int64_t At, std::span<std::byte> Into) override {
        if (At < 0 || At > Size()) {
            Fail("the search reads at " + std::to_string(At) + ", outside the entry");
        }
        const auto Count = std::min(Into.size(), FBytes.size() - static_cast<std::size_t>(At));
        if (Count > 0) {
            std::memcpy(Into.data(), FBytes.data() + At, Count);
        }
        return static_cast<std::int64_t>(Count);
    }

private:
    TBytes FBytes;
};

bool IsWholeTga(TBytes Bytes) {
    TMemoryEntry Entry(Bytes);
    return FindTgaPayload(Entry) == std::int64_t{0};
}

// ---- Pixels ----

// The RGBA pixels of Image, worked out from its format alone; its sizes checked on the way.
std::vector<std::uint8_t> ExpandToRgba(const TPixelImage& Image) {
    const std::size_t Total = std::size_t{Image.Width} * Image.Height;
    if (Image.Pixels.size() != Total * BytesPerPixel(Image.Format)) {
        Fail("a pixel image of " + SizeText(Image.Width, Image.Height) + " holds " +
             std::to_string(Image.Pixels.size()) + " bytes of pixels");
    }
    const bool Indexed = Image.Format == TPixelFormat::Indexed;
    Check(Indexed ? Image.Palette.size() % 4 == 0 && !Image.Palette.empty() &&
                        Image.Palette.size() <= 4 * 256
                  : Image.Palette.empty(),
          "a pixel image's palette does not fit its format");
    std::vector<std::uint8_t> Rgba;
    Rgba.reserve(4 * Total);
    const std::uint8_t* Pixel = Image.Pixels.data();
    for (std::size_t i = 0; i < Total; ++i) {
        switch (Image.Format) {
        case TPixelFormat::Grey:
            Rgba.insert(Rgba.end(), {Pixel[0], Pixel[0], Pixel[0], 255});
            break;
        case TPixelFormat::GreyAlpha:
            Rgba.insert(Rgba.end(), {Pixel[0], Pixel[0], Pixel[0], Pixel[1]});
            break;
        case TPixelFormat::Rgb:
            Rgba.insert(Rgba.end(), {Pixel[0], Pixel[1], Pixel[2], 255});
            break;
        case TPixelFormat::Rgba:
            Rgba.insert(Rgba.end(), Pixel, Pixel + 4);
            break;
        case TPixelFormat::Indexed: {
            const std::size_t At = std::size_t{Pixel[0]} * 4;
            Check(At < Image.Palette.size(), "an index of a pixel image lies past its palette");
            Rgba.insert(Rgba.end(), Image.Palette.begin() + static_cast<std::ptrdiff_t>(At),
                        Image.Palette.begin() + static_cast<std::ptrdiff_t>(At + 4));
            break;
        }
        }
        Pixel += BytesPerPixel(Image.Format);
    }
    return Rgba;
}

// The pixels of a PNG file, or nullopt where the codec refuses it.
std::optional<TPixelImage> ReadPng(TBytes File) {
    std::optional<TPixelImage> Image;
    try {
        Image = DecodePng(File);
    } catch (const TPngError&) {
        return std::nullopt;
    }
    Check(Image->Format == TPixelFormat::Rgba, "DecodePng gave pixels other than RGBA");
    Check(Image->Width > 0 && Image->Height > 0, "DecodePng gave an image without pixels");
    if (Image->Pixels.size() != std::size_t{Image->Width} * Image->Height * 4) {
        Fail("DecodePng gave " + std::to_string(Image->Pixels.size()) + " bytes for " +
             SizeText(Image->Width, Image->Height) + " pixels");
    }
    return Image;
}

// Image written as a PNG file reads back as Rgba, Width x Height.
void CheckPngHolds(const TPixelImage& Image, const std::vector<std::uint8_t>& Rgba,
                   const char* What) {
    std::vector<std::byte> Png;
    try {
        Png = EncodePng(Image);
    } catch (const TPngError& Error) {
        Fail(std::string("EncodePng refused ") + What + ": " + Error.what());
    }
    const std::optional<TPixelImage> Back = ReadPng(Png);
    Check(Back.has_value(), "DecodePng refused what EncodePng made");
    Check(Back->Width == Image.Width && Back->Height == Image.Height,
          "a PNG file reads back at another size than it was written");
    if (Back->Pixels != Rgba) {
        Fail(std::string("the PNG file of ") + What + " reads back with other pixels");
    }
}

// ---- TGA images ----

// What a listing's walk over the image says (its refusal, or none) is what reading it says.
std::string StreamedRefusal(TBytes File) {
    TMemoryEntry Entry(File);
    try {
        quorvin::CheckTga(Entry, 0);
    } catch (const TTgaError& Error) {
        return Error.what();
    }
    return "";
}

void CheckTga(TBytes File) {
    TTgaImage Image;
    try {
        Image = DecodeTga(File);
    } catch (const TTgaError& Error) {
        Check(StreamedRefusal(File) == Error.what(),
              "the walk over a TGA image refuses it otherwise than reading it does");
        return;
    }
    Check(StreamedRefusal(File).empty(), "the walk over a TGA image refuses one that reads");
    const std::int64_t Total = std::int64_t{Image.Width} * Image.Height;
    Check(Total > 0 && Total <= kMaxTgaPixels, "DecodeTga gave an image of no or too many pixels");
    Check(Image.Rgba.size() == static_cast<std::size_t>(Total) * 4,
          "DecodeTga gave other than Width x Height RGBA pixels");
    if (!Image.Kind.HasAlpha()) {
        for (std::size_t i = 3; i < Image.Rgba.size(); i += 4) {
            Check(Image.Rgba[i] == 255,
                  "DecodeTga gave a transparent pixel of a kind without alpha");
        }
    }

    const TPixelImage Pixels = ToPixelImage(Image);
    Check(Pixels.Width == Image.Width && Pixels.Height == Image.Height,
          "ToPixelImage changed the image's size");
    Check(ExpandToRgba(Pixels) == Image.Rgba, "ToPixelImage changed the image's pixels");
    CheckPngHolds(Pixels, Image.Rgba, "a TGA image's pixels");

    std::vector<std::byte> Again;
    try {
        Again = EncodeTga(Image, Image.Width, Image.Height, Image.Rgba);
    } catch (const TTgaError& Error) {
        Fail(std::string("EncodeTga refused an image's own pixels in its own kind: ") +
             Error.what());
    }
    TTgaImage Back;
    try {
        Back = DecodeTga(Again);
    } catch (const TTgaError& Error) {
        Fail(std::string("DecodeTga refused what EncodeTga made: ") + Error.what());
    }
    Check(Back.Kind == Image.Kind && Back.Width == Image.Width && Back.Height == Image.Height,
          "an image written in its own kind reads back of another kind or size");
    Check(Back.Id == Image.Id && Back.Map == Image.Map && Back.XOrigin == Image.XOrigin &&
              Back.YOrigin == Image.YOrigin,
          "an image written in its own kind reads back with other header fields");
    Check(Back.Rgba == Image.Rgba, "an image written in its own kind reads back with other pixels");
    Check(IsWholeTga(Again),
          "the search finds no whole TGA image at the start of EncodeTga's file");
}

// ---- Replacements ----

// A 5-bit channel as a kind of 5-bit channels stores and shows it: narrowed to the nearest of 31
// steps, widened back to the nearest of 255.
std::uint8_t Through5Bits(std::uint8_t Channel) {
    const unsigned Narrow = (Channel * 31u + 127) / 255;
    return static_cast<std::uint8_t>((Narrow * 255 + 15) / 31);
}

// The pixels of File as PlanTexture reads it; nullopt where it does not read.
std::optional<TPixelImage> FilePixels(TBytes File, TTextureForm Form) {
    if (Form == TTextureForm::Png) {
        return ReadPng(File);
    }
    try {
        const TTgaImage Image = DecodeTga(File);
        return TPixelImage{Image.Width, Image.Height, TPixelFormat::Rgba, Image.Rgba, {}};
    } catch (const TTgaError&) {
        return std::nullopt;
    }
}

void CheckPlan(TBytes Payload, TBytes File, TTextureForm Form, bool AllowNewSize) {
    TTextureReplacement Plan;
    try {
        Plan = PlanTexture(Payload, File, Form, AllowNewSize);
    } catch (const TReplacementRefused&) {
        return;
    }
    const TTgaImage Entry = DecodeTga(Payload);
    const std::optional<TPixelImage> Pixels = FilePixels(File, Form);
    Check(Pixels.has_value(), "PlanTexture took a file that does not read");
    const bool SameSize = Pixels->Width == Entry.Width && Pixels->Height == Entry.Height;
    Check(SameSize || AllowNewSize, "PlanTexture took an image of a new size unasked");
    if (Plan.Unchanged) {
        Check(Plan.Tga.empty() && SameSize && Pixels->Pixels == Entry.Rgba,
              "PlanTexture left an entry as it is for other pixels");
        return;
    }
    if (Plan.Tga.empty()) {
        Check(Form == TTextureForm::Tga && DecodeTga(File).Kind == Entry.Kind,
              "PlanTexture put a file in as it is that is no TGA image of the entry's kind");
        Check(IsWholeTga(File), "PlanTexture put a TGA file in that the search does not find");
        return;
    }
    TTgaImage Made;
    try {
        Made = DecodeTga(Plan.Tga);
    } catch (const TTgaError& Error) {
        Fail(std::string("PlanTexture made a TGA image that does not read: ") + Error.what());
    }
    Check(IsWholeTga(Plan.Tga), "PlanTexture made a TGA image the search does not find");
    Check(Made.Kind == Entry.Kind, "PlanTexture made a TGA image of another kind than the entry's");
    Check(Made.Width == Pixels->Width && Made.Height == Pixels->Height,
          "PlanTexture made a TGA image of another size than the file's");
    // A colour map holds the file's colours as they are, or the image is refused.
    const bool FiveBits = !Entry.Kind.Mapped() && !Entry.Kind.Grey() && Entry.Kind.Bits <= 16;
    std::vector<std::uint8_t> Expected = Pixels->Pixels;
    for (std::size_t i = 0; FiveBits && i < Expected.size(); ++i) {
        if (i % 4 != 3) {
            Expected[i] = Through5Bits(Expected[i]);
        }
    }
    Check(Made.Rgba == Expected, "PlanTexture made a TGA image of other pixels than the file's");
}

// The entries' images, one of each kind of kEntryKinds.
const std::vector<std::vector<std::byte>>& EntryPayloads() {
    static const std::vector<std::vector<std::byte>> Payloads = [] {
        std::vector<std::vector<std::byte>> Made;
        for (const TTgaKind& Kind : kEntryKinds) {
            const std::string File = test::MakeTgaFile(Kind, kEntryWidth, kEntryHeight);
            const TBytes Bytes = test::AsBytes(File);
            Made.emplace_back(Bytes.begin(), Bytes.end());
        }
        return Made;
    }();
    return Payloads;
}

// ---- PNG files ----

std::uint32_t Crc32(TBytes Bytes) {
    static const std::array<std::uint32_t, 256> Table = [] {
        std::array<std::uint32_t, 256> Made{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            Made[n] = c;
        }
        return Made;
    }();
    std::uint32_t Crc = 0xFFFFFFFFu;
    for (const std::byte Byte : Bytes) {
        Crc = Table[(Crc ^ std::to_integer<std::uint32_t>(Byte)) & 0xFF] ^ (Crc >> 8);
    }
    return Crc ^ 0xFFFFFFFFu;
}

// File with the checksum of every chunk it holds whole set right.
std::vector<std::byte> MendChecksums(TBytes File) {
    std::vector<std::byte> Mended(File.begin(), File.end());
    std::size_t At = 8; // past the signature
    while (Mended.size() >= At + 12) {
        std::uint32_t Length = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            Length = Length << 8 | std::to_integer<std::uint32_t>(Mended[At + i]);
        }
        if (Length > Mended.size() - At - 12) {
            break;
        }
        const std::uint32_t Crc = Crc32(TBytes(Mended).subspan(At + 4, Length + 4));
        for (std::size_t i = 0; i < 4; ++i) {
            Mended[At + 8 + Length + i] = static_cast<std::byte>(Crc >> (24 - 8 * i) & 0xFF);
        }
        At += Length + 12;
    }
    return Mended;
}

void CheckPng(TBytes File) {
    if (const std::optional<TPixelImage> Image = ReadPng(File)) {
        CheckPngHolds(*Image, Image->Pixels, "a PNG file's pixels");
    }
}

// ---- Models ----

// What Model.h promises of a model.
void CheckModelShape(const TModel& Model) {
    for (const TModelObject& Object : Model.FObjects) {
        const TModelMesh& Mesh = Object.FMesh;
        Check(Mesh.FTexCoords.empty() || Mesh.FTexCoords.size() == Mesh.FVertices.size(),
              "a mesh has texture coordinates of another number than its vertices");
        Check(Mesh.FFaceMaterials.size() == Mesh.FFaces.size(),
              "a mesh has materials of another number than its faces");
        Check(Mesh.FSmoothingGroups.empty() || Mesh.FSmoothingGroups.size() == Mesh.FFaces.size(),
              "a mesh has smoothing groups of another number than its faces");
        for (const auto& Face : Mesh.FFaces) {
            for (const std::uint32_t Index : Face) {
                Check(Index < Mesh.FVertices.size(), "a face uses a vertex past the mesh's");
            }
        }
        for (const std::uint32_t Material : Mesh.FFaceMaterials) {
            Check(Material == kNoMaterial || Material < Model.FMaterials.size(),
                  "a face has a material past the model's");
        }
    }
    for (std::size_t i = 0; i < Model.FNodes.size(); ++i) {
        const TModelNode& Node = Model.FNodes[i];
        Check(!Node.FObject || *Node.FObject < Model.FObjects.size(),
              "a node shows an object past the model's");
        Check(!Node.FParent || *Node.FParent < i, "a node's parent is not listed before it");
    }
}

void CheckModel(TBytes File) {
    static_cast<void>(NotAWholeModel(File));
    // What a listing's look at the model says (its refusal, or none) is what reading it says.
    std::string Checked;
    try {
        Check3ds(File);
    } catch (const TModelError& Error) {
        Checked = Error.what();
    }
    TModel Model;
    try {
        Model = Read3ds(File);
    } catch (const TModelError& Error) {
        Check(Checked == Error.what(),
              "the look at a model refuses it otherwise than reading it does");
        return;
    }
    Check(Checked.empty(), "the look at a model refuses one that reads");
    CheckModelShape(Model);
    std::vector<std::byte> Glb;
    try {
        Glb = WriteGlb(Model);
    } catch (const TModelError& Error) {
        Fail(std::string("a model of a few kilobytes makes no glTF file: ") + Error.what());
    }
    Check(Glb.size() <= kMaxGlbPerPayloadByte * File.size(),
          "a model's glTF file is longer than the writer's bound allows");
    if (const std::optional<std::string> Fault = GlbFault(Glb)) {
        Fail("the glTF file of a model is broken: " + *Fault);
    }
}

// The format a sound's header gives: read within the file, and the same as itself.
void CheckSound(const std::string& Extension, TBytes File) {
    TMemoryEntry Entry(File);
    const std::optional<TSoundFormat> Format = ReadSoundFormat(Extension, Entry);
    if (!Format) {
        return;
    }
    Check(Format->SampleRate > 0 && Format->Channels > 0,
          "a sound's format has no sample rate or no channels");
    Check(!SoundFormatText(*Format).empty(), "a sound's format has no words");
    Check(!SoundFormatMismatch(*Format, *Format), "a sound's format differs from itself");
}

void CheckInput(const TConvertChoice& Choice, TBytes File) {
    static_cast<void>(SoundLooksWrong(".wav", File));
    static_cast<void>(SoundLooksWrong(".mp3", File));
    CheckSound(".wav", File);
    CheckSound(".mp3", File);
    const TBytes Payload = EntryPayloads()[Choice.EntryKind];
    switch (Choice.Input) {
    case TConvertInput::Tga:
        CheckTga(File);
        CheckPng(File);
        CheckPlan(Payload, File, TTextureForm::Tga, Choice.AllowNewSize);
        CheckPlan(Payload, File, TTextureForm::Png, Choice.AllowNewSize);
        break;
    case TConvertInput::Model:
        CheckModel(File);
        CheckPng(File);
        break;
    case TConvertInput::Png: {
        const std::vector<std::byte> Mended = MendChecksums(File);
        if (!std::equal(Mended.begin(), Mended.end(), File.begin(), File.end())) {
            CheckPng(File);
        }
        CheckPng(Mended);
        CheckPlan(Payload, Mended, TTextureForm::Png, Choice.AllowNewSize);
        CheckPlan(Payload, Mended, TTextureForm::Tga, Choice.AllowNewSize);
        break;
    }
    }
}

} // namespace

} // namespace quorvin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    using namespace quorvin::fuzz;
    if (Size == 0) {
        return 0;
    }
    const std::span<const std::byte> File(reinterpret_cast<const std::byte*>(Data) + 1, Size - 1);
    try {
        CheckInput(ReadChoice(Data[0]), File);
    } catch (const std::exception& Error) {
        Fail(std::string("an exception no converter names escaped: ") + Error.what());
    }
    return 0;
}
