// Writes the seed corpus of the convert fuzz target: small TGA images of every kind the reader
// takes, PNG files of every colour type and depth, and 3D Studio models with materials, texture
// coordinates and a keyframer, each behind the byte that says what it is (ConvertInput.h).
//
//   build-fuzz/quorvin-fuzz-convert-seeds tests/fuzz/convert-corpus
//
// Most images are of the entries' size, so that the fuzz target's replacements get compared pixel
// by pixel and written into the entry's kind, not only refused for their size.

#include "tests/fuzz/ConvertInput.h"
#include "tests/support/Model3dsFixture.h"
#include "tests/support/TgaFixtures.h"

#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <png.h>
#include <string>
#include <utility>
#include <vector>

namespace quorvin::fuzz {

namespace {

using TSeeds = std::vector<std::pair<std::string, std::string>>;

std::string Slug(const std::string& Name) {
    std::string Made;
    for (const char Letter : Name) {
        if (std::isalnum(static_cast<unsigned char>(Letter))) {
            Made += static_cast<char>(std::tolower(static_cast<unsigned char>(Letter)));
        } else if (!Made.empty() && Made.back() != '-') {
            Made += '-';
        }
    }
    while (!Made.empty() && Made.back() == '-') {
        Made.pop_back();
    }
    return Made;
}

std::string WithChoice(TConvertInput Input, std::size_t Number, const std::string& File) {
    const TConvertChoice Choice = {Input, Number % 2 == 1, Number / 2 % kEntryKindCount};
    return std::string(1, static_cast<char>(MakeChoiceByte(Choice))) + File;
}

// ---- TGA images ----

void AddTgaSeeds(TSeeds& Seeds) {
    // Each kind of pixel raw and run-length encoded, with rows both bottom-up and top-down, now
    // left to right, now right to left: EveryTgaKind lists four orders for each.
    const std::vector<test::TNamedTgaKind> Kinds = test::EveryTgaKind();
    std::size_t Number = 0;
    for (std::size_t Pixel = 0; Pixel * 8 < Kinds.size(); ++Pixel) {
        for (const std::size_t RunLength : {0, 1}) {
            const std::size_t Order = RunLength + (Pixel % 2 == 0 ? 0 : 2);
            const test::TNamedTgaKind& Kind = Kinds[Pixel * 8 + RunLength * 4 + Order];
            Seeds.emplace_back("tga-" + Slug(Kind.Name),
                               WithChoice(TConvertInput::Tga, Number++,
                                          test::MakeTgaFile(Kind.Kind, kEntryWidth, kEntryHeight)));
        }
    }
    // The entries' own images, which a replacement leaves as they are, and each with one pixel
    // changed, which goes in as it is.
    for (std::size_t Kind = 0; Kind < kEntryKindCount; ++Kind) {
        test::TTgaPicture Picture =
            test::MakeTgaPicture(kEntryKinds[Kind], kEntryWidth, kEntryHeight);
        const std::string Name = "tga-entry-" + std::to_string(Kind);
        Seeds.emplace_back(Name,
                           WithChoice(TConvertInput::Tga, 2 * Kind, test::MakeTgaFile(Picture)));
        Picture.Values[0] = Picture.Values.back();
        Seeds.emplace_back(Name + "-changed",
                           WithChoice(TConvertInput::Tga, 2 * Kind, test::MakeTgaFile(Picture)));
    }
    {
        test::TTgaPicture Picture = test::MakeTgaPicture({10, 32, 0, 0, 0, 8}, 5, 3);
        Picture.Id = "an image id";
        Picture.XOrigin = 12;
        Picture.YOrigin = 300;
        Seeds.emplace_back("tga-id-and-origin",
                           WithChoice(TConvertInput::Tga, 1, test::MakeTgaFile(Picture)));
        Seeds.emplace_back("tga-packets-across-rows",
                           WithChoice(TConvertInput::Tga, 3,
                                      test::MakeTgaFile(Picture, test::TTgaPackets::AcrossRows)));
        Seeds.emplace_back("tga-packet-each-pixel",
                           WithChoice(TConvertInput::Tga, 5,
                                      test::MakeTgaFile(Picture, test::TTgaPackets::OneEach)));
    }
    // A TGA 2.0 footer whose extension area lies between the image data and it.
    const std::string Footed = test::MakeTgaFile({2, 24, 0, 0, 0, 0}, kEntryWidth, kEntryHeight);
    std::string Footer = std::string(8, '\0') + std::string("TRUEVISION-XFILE.\0", 18);
    Footer[0] = static_cast<char>(Footed.size());
    Seeds.emplace_back("tga-footer",
                       WithChoice(TConvertInput::Tga, 7, Footed + std::string(4, 'x') + Footer));
    // Runs as long as a packet holds, and a single pixel.
    Seeds.emplace_back("tga-long-rows", WithChoice(TConvertInput::Tga, 9,
                                                   test::MakeTgaFile({11, 8, 0, 0, 0, 0}, 300, 2)));
    Seeds.emplace_back("tga-one-pixel", WithChoice(TConvertInput::Tga, 0,
                                                   test::MakeTgaFile({2, 32, 0, 0, 0, 8}, 1, 1)));
}

// ---- PNG files ----

struct TPngSeed {
    const char* Name;
    int Depth;
    int ColourType;
    bool Interlaced = false;
    bool Transparency = false; // a tRNS chunk: palette alphas, or a colour key
    bool Gamma = false;
};

void AppendToString(png_structp Session, png_bytep Data, png_size_t Count) {
    static_cast<std::string*>(png_get_io_ptr(Session))
        ->append(reinterpret_cast<const char*>(Data), Count);
}

// A PNG file of kEntryWidth x kEntryHeight pixels whose samples run through many values of Depth;
// empty where libpng refuses. Everything libpng's jump could leave behind is made before it is set.
std::string MakePng(const TPngSeed& Seed) {
    const int Channels = Seed.ColourType == PNG_COLOR_TYPE_GRAY         ? 1
                         : Seed.ColourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                         : Seed.ColourType == PNG_COLOR_TYPE_RGB        ? 3
                         : Seed.ColourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                                                                        : 1;
    const std::size_t RowBytes = (std::size_t{kEntryWidth} * Channels * Seed.Depth + 7) / 8;
    std::vector<png_byte> Rows(RowBytes * kEntryHeight);
    for (std::size_t i = 0; i < Rows.size(); ++i) {
        Rows[i] = static_cast<png_byte>(i * 53 + i / RowBytes);
    }
    std::vector<png_bytep> RowStarts;
    for (std::size_t Row = 0; Row < kEntryHeight; ++Row) {
        RowStarts.push_back(Rows.data() + Row * RowBytes);
    }
    const int Entries = Seed.ColourType == PNG_COLOR_TYPE_PALETTE ? 1 << Seed.Depth : 0;
    std::vector<png_color> Palette;
    std::vector<png_byte> Alphas;
    for (int i = 0; i < Entries; ++i) {
        Palette.push_back({static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i),
                           static_cast<png_byte>(i * 11)});
        Alphas.push_back(static_cast<png_byte>(i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : 128));
    }
    png_color_16 Key = {0, 1, 2, 3, 1};
    std::string Out;

    png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop Info = Png != nullptr ? png_create_info_struct(Png) : nullptr;
    if (Info == nullptr || setjmp(png_jmpbuf(Png)) != 0) {
        png_destroy_write_struct(&Png, &Info);
        return {};
    }
    png_set_write_fn(Png, &Out, AppendToString, nullptr);
    png_set_IHDR(Png, Info, kEntryWidth, kEntryHeight, Seed.Depth, Seed.ColourType,
                 Seed.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (Entries > 0) {
        png_set_PLTE(Png, Info, Palette.data(), Entries);
    }
    if (Seed.Transparency) {
        png_set_tRNS(Png, Info, Entries > 0 ? Alphas.data() : nullptr, Entries,
                     Entries > 0 ? nullptr : &Key);
    }
    if (Seed.Gamma) {
        png_set_gAMA(Png, Info, 1.0 / 1.8);
    }
    png_write_info(Png, Info);
    png_write_image(Png, RowStarts.data());
    png_write_end(Png, nullptr);
    png_destroy_write_struct(&Png, &Info);
    return Out;
}

bool AddPngSeeds(TSeeds& Seeds) {
    const TPngSeed PngSeeds[] = {
        {"grey-1", 1, PNG_COLOR_TYPE_GRAY},
        {"grey-2", 2, PNG_COLOR_TYPE_GRAY},
        {"grey-4", 4, PNG_COLOR_TYPE_GRAY, false, true},
        {"grey-8", 8, PNG_COLOR_TYPE_GRAY},
        {"grey-16", 16, PNG_COLOR_TYPE_GRAY, true},
        {"grey-alpha-8", 8, PNG_COLOR_TYPE_GRAY_ALPHA},
        {"grey-alpha-16", 16, PNG_COLOR_TYPE_GRAY_ALPHA},
        {"rgb-8", 8, PNG_COLOR_TYPE_RGB, false, false, true},
        {"rgb-8-colour-key", 8, PNG_COLOR_TYPE_RGB, false, true},
        {"rgb-16", 16, PNG_COLOR_TYPE_RGB},
        {"rgba-8", 8, PNG_COLOR_TYPE_RGB_ALPHA},
        {"rgba-8-interlaced", 8, PNG_COLOR_TYPE_RGB_ALPHA, true},
        {"rgba-16", 16, PNG_COLOR_TYPE_RGB_ALPHA},
        {"palette-1", 1, PNG_COLOR_TYPE_PALETTE},
        {"palette-2", 2, PNG_COLOR_TYPE_PALETTE, false, true},
        {"palette-4", 4, PNG_COLOR_TYPE_PALETTE, true, true},
        {"palette-8", 8, PNG_COLOR_TYPE_PALETTE, false, true},
    };
    std::size_t Number = 0;
    for (const TPngSeed& Seed : PngSeeds) {
        const std::string File = MakePng(Seed);
        if (File.empty()) {
            std::fprintf(stderr, "quorvin-fuzz-convert-seeds: libpng refused %s\n", Seed.Name);
            return false;
        }
        Seeds.emplace_back(std::string("png-") + Seed.Name,
                           WithChoice(TConvertInput::Png, Number++, File));
    }
    return true;
}

// ---- 3D Studio models ----

using test::Chunk3ds;

std::string FloatColour3ds(std::uint16_t Id, std::uint16_t Kind, float Red, float Green,
                           float Blue) {
    std::string Body;
    for (const float Channel : {Red, Green, Blue}) {
        test::Append3dsFloat(Body, Channel);
    }
    return Chunk3ds(Id, Chunk3ds(Kind, Body));
}

void AddModelSeeds(TSeeds& Seeds) {
    const auto Add = [&Seeds](const std::string& Name, const std::string& File) {
        Seeds.emplace_back("3ds-" + Name, WithChoice(TConvertInput::Model, 0, File));
    };
    test::T3dsObject Triangle;
    Triangle.FName = "Tri";
    Triangle.FVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    Triangle.FFaces = {{0, 1, 2}};
    Add("triangle", test::Make3dsScene({{}, {Triangle}, {}, std::nullopt}));

    // A pyramid of two materials, one textured, seen through, two-sided, with a master scale.
    test::T3dsObject Pyramid;
    Pyramid.FName = "Pyramid";
    Pyramid.FVertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 2}};
    Pyramid.FTexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}};
    Pyramid.FFaces = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {0, 2, 1}, {0, 3, 2}};
    Pyramid.FGroups = {{"Stone", {0, 1, 2, 3}}, {"Glass", {4}}};
    const test::T3dsMaterial Stone = {"Stone", {10, 10, 10}, {180, 170, 150}, {255, 255, 255},
                                      0,       false,        "STONE.TGA"};
    const test::T3dsMaterial Glass = {"Glass", {0, 0, 0}, {200, 220, 255}, {255, 255, 255}, 40,
                                      true,    ""};
    Add("pyramid-materials-uv", test::Make3dsScene({{Stone, Glass}, {Pyramid}, {}, 2.54f}));

    // Two objects, the second one under the first in the keyframer, with a frame of its own.
    test::T3dsObject Moved = Triangle;
    Moved.FName = "Moved";
    Moved.FVertices = {{5, 0, 0}, {6, 0, 0}, {5, 1, 1}};
    Moved.FLocalFrame = std::array<float, 12>{0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 0, 0};
    Add("keyframer",
        test::Make3dsScene(
            {{Stone}, {Pyramid, Moved}, {{"Pyramid", 0, 0xFFFF}, {"Moved", 1, 0}}, std::nullopt}));

    // A dummy node with an instance name, a node that names no object, and names that are no
    // UTF-8, or that JSON must escape.
    {
        test::T3dsObject Named = Triangle;
        Named.FName = "caf\xE9 \"quoted\" back\\slash \x01";
        std::string Dummy = test::Node3ds({"$$$DUMMY", 5, 0xFFFF});
        Dummy = Chunk3ds(0xB002, Dummy.substr(6) + Chunk3ds(0xB011, test::Text3ds("Group")));
        const std::string Keyframer = Chunk3ds(0xB000, Dummy + test::Node3ds({Named.FName, 6, 5}) +
                                                           test::Node3ds({"Camera01", 7, 6}));
        std::string Editor;
        for (const auto& Object : {Named, Pyramid}) {
            Editor += test::Object3ds(Object);
        }
        Add("dummy-node-odd-names", test::Main3ds(Editor, Keyframer));
    }

    // Colours as floats and gamma-corrected, a transparency as a float, chunks the reader passes
    // over, and bytes after the main chunk.
    {
        const std::string Material =
            Chunk3ds(0xAFFF, Chunk3ds(0xA000, test::Text3ds("Float")) +
                                 FloatColour3ds(0xA010, 0x0013, 0.1f, 0.2f, 0.3f) +
                                 FloatColour3ds(0xA020, 0x0010, 0.5f, 2.0f, -1.0f) +
                                 FloatColour3ds(0xA030, 0x0013, 1, 1, 1) +
                                 Chunk3ds(0xA050, Chunk3ds(0x0031, std::string("\0\0\0\x3F", 4))) +
                                 Chunk3ds(0xA100, "unknown"));
        test::T3dsObject Object = Pyramid;
        Object.FGroups = {{"Float", {0, 5}}, {"Nowhere", {1}}};
        const std::string Light =
            Chunk3ds(0x4000, test::Text3ds("Light01") + Chunk3ds(0x4600, std::string(12, '\0')));
        Add("float-colours-and-extras",
            test::Main3ds(Material + Light + test::Object3ds(Object)) + "trailing");
    }
}

} // namespace

} // namespace quorvin::fuzz

int main(int Argc, char** Argv) {
    if (Argc != 2) {
        std::fprintf(stderr, "usage: quorvin-fuzz-convert-seeds FOLDER\n");
        return 2;
    }
    quorvin::fuzz::TSeeds Seeds;
    quorvin::fuzz::AddTgaSeeds(Seeds);
    if (!quorvin::fuzz::AddPngSeeds(Seeds)) {
        return 1;
    }
    quorvin::fuzz::AddModelSeeds(Seeds);
    for (const auto& [Name, Bytes] : Seeds) {
        std::ofstream Out(std::string(Argv[1]) + "/" + Name, std::ios::binary | std::ios::trunc);
        Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
        if (!Out) {
            std::fprintf(stderr, "quorvin-fuzz-convert-seeds: cannot write %s\n", Name.c_str());
            return 1;
        }
    }
    return 0;
}
