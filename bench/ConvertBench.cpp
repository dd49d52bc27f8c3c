#include "bench/ConvertBench.h"

#include "archive/TgaImage.h"
#include "bench/BenchFolder.h"
#include "runtime/NumberText.h"
#include "runtime/PngCodec.h"
#include "tools/PakBuilder.h"
#include "tools/samples/SampleFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace quorvin {

namespace fs = std::filesystem;

namespace {

constexpr std::uint16_t kTextureSide = 256;

// The tool of the other side, and the package a user installs it from.
struct TTool {
    const char* Name;
    const char* Package;
};

TTool ToolOf(const TWorkload& Load) {
    return Load.Convert == TConvertLoad::Textures ? TTool{"mogrify", "imagemagick"}
                                                  : TTool{"assimp", "assimp-utils"};
}

// The path of Name in the folders of PATH, as a shell finds it; "" where it is in none.
std::string FindOnPath(const std::string& Name) {
    const char* Path = std::getenv("PATH");
    std::string_view Folders = Path != nullptr ? Path : "/usr/local/bin:/usr/bin:/bin";
    while (!Folders.empty()) {
        const auto Colon = std::min(Folders.find(':'), Folders.size());
        const std::string Folder(Folders.substr(0, Colon));
        Folders.remove_prefix(std::min(Colon + 1, Folders.size()));
        const std::string Candidate = (Folder.empty() ? "." : Folder) + "/" + Name;
        if (::access(Candidate.c_str(), X_OK) == 0 && !fs::is_directory(Candidate)) {
            return Candidate;
        }
    }
    return "";
}

// A hash of the three numbers, for noise that is the same on every run.
std::uint32_t Mix(std::uint32_t X, std::uint32_t Y, std::uint32_t Seed) {
    std::uint32_t Value = X * 0x9E3779B1u ^ Y * 0x85EBCA77u ^ Seed * 0xC2B2AE3Du;
    Value ^= Value >> 16;
    Value *= 0x7FEB352Du;
    Value ^= Value >> 15;
    Value *= 0x846CA68Bu;
    return Value ^ Value >> 16;
}

std::uint8_t Clamp8(int Value) {
    return static_cast<std::uint8_t>(std::clamp(Value, 0, 255));
}

// The pixels of texture Index, RGBA, top row first, as a texture of the game's time looks: a
// smooth gradient tinted by Index, grime (noise of a few levels) over the lower half, a frame and
// a panel of flat colour, and a round hole, transparent, with a soft edge. Gradient and grime make
// raw packets, the flat areas and the hole long run packets, and the gradient, whose channels
// change every second pixel or so, short runs between raw ones.
std::vector<std::uint8_t> TexturePixels(int Index) {
    const int Tint = Index * 37 % 256;
    const int PanelX = 24 + Index * 13 % 120;
    const int PanelY = 32 + Index * 29 % 80;
    const int HoleX = 64 + Index * 7 % 128;
    const int HoleY = 150 + Index * 11 % 60;
    std::vector<std::uint8_t> Rgba;
    Rgba.reserve(std::size_t{kTextureSide} * kTextureSide * 4);
    for (int Y = 0; Y < kTextureSide; ++Y) {
        for (int X = 0; X < kTextureSide; ++X) {
            int Red = 40 + X * 3 / 4 + Tint / 4;
            int Green = 60 + Y / 2 + Index % 7 * 10;
            int Blue = 90 + (X + Y) / 4;
            int Alpha = 255;
            if (Y >= kTextureSide / 2) {
                const int Grime = static_cast<int>(Mix(static_cast<std::uint32_t>(X),
                                                       static_cast<std::uint32_t>(Y),
                                                       static_cast<std::uint32_t>(Index)) %
                                                   13) -
                                  6;
                Red += Grime;
                Green += Grime;
                Blue += Grime;
            }
            if (X < 8 || Y < 8 || X >= kTextureSide - 8 || Y >= kTextureSide - 8) {
                Red = 50, Green = 45, Blue = 40;
            } else if (X >= PanelX && X < PanelX + 96 && Y >= PanelY && Y < PanelY + 48) {
                Red = 200, Green = 180 - Tint / 4, Blue = 120;
            }
            const double Distance = std::hypot(X - HoleX, Y - HoleY);
            if (Distance < 30) {
                Red = Green = Blue = Alpha = 0;
            } else if (Distance < 36) {
                Alpha = static_cast<int>(255 * (Distance - 30) / 6);
            }
            for (const int Channel : {Red, Green, Blue, Alpha}) {
                Rgba.push_back(Clamp8(Channel));
            }
        }
    }
    return Rgba;
}

// A 32-bit run-length TGA with alpha, top row first, of texture Index.
std::string TextureTga(int Index) {
    TTgaImage Like;
    Like.Kind = TTgaKind{10, 32, 0, 0, 0, 0x28};
    const std::vector<std::byte> Tga =
        EncodeTga(Like, kTextureSide, kTextureSide, TexturePixels(Index));
    return std::string(reinterpret_cast<const char*>(Tga.data()), Tga.size());
}

// A patch of rolling ground, Side x Side vertices a unit apart, facing up.
TMesh MakeGround(int Side) {
    TMesh Mesh{"Ground", {}, {}};
    for (int Y = 0; Y < Side; ++Y) {
        for (int X = 0; X < Side; ++X) {
            const float Height = std::sin(static_cast<float>(X) * 0.4f) +
                                 0.5f * std::cos(static_cast<float>(Y) * 0.3f);
            Mesh.FVertices.push_back({static_cast<float>(X), static_cast<float>(Y), Height});
        }
    }
    const auto At = [Side](int X, int Y) { return static_cast<std::uint16_t>(Y * Side + X); };
    for (int Y = 0; Y + 1 < Side; ++Y) {
        for (int X = 0; X + 1 < Side; ++X) {
            Mesh.FFaces.push_back({At(X, Y), At(X + 1, Y), At(X + 1, Y + 1)});
            Mesh.FFaces.push_back({At(X, Y), At(X + 1, Y + 1), At(X, Y + 1)});
        }
    }
    return Mesh;
}

// Model Index: in turn a cube, a pyramid and a patch of ground, each of many sizes; the ground
// from 4 x 4 vertices to 48 x 48 (2304 vertices, 4418 faces).
TMesh ModelMesh(int Index) {
    const int Size = Index / 3;
    switch (Index % 3) {
    case 0:
        return MakeCube(0.5f + static_cast<float>(Size % 17) * 0.25f);
    case 1:
        return MakePyramid(1 + static_cast<float>(Size % 11) * 0.5f,
                           1.5f + static_cast<float>(Size % 5));
    default:
        return MakeGround(4 + Size % 45);
    }
}

void Check(const TChildUsage& Usage, const std::string& Program) {
    if (Usage.Status != 0) {
        throw std::runtime_error(Program + " ended with status " + IntToStr(Usage.Status));
    }
}

// The files of Dir whose names end in Extension, in the order of their names.
std::vector<std::string> FilesEndingIn(const std::string& Dir, const std::string& Extension) {
    std::vector<std::string> Paths;
    for (const auto& Entry : fs::directory_iterator(Dir)) {
        if (Entry.path().extension() == Extension) {
            Paths.push_back(Entry.path().string());
        }
    }
    std::sort(Paths.begin(), Paths.end());
    return Paths;
}

std::int64_t BytesOf(const std::vector<std::string>& Paths) {
    std::int64_t Bytes = 0;
    for (const std::string& Path : Paths) {
        Bytes += static_cast<std::int64_t>(fs::file_size(Path));
    }
    return Bytes;
}

std::vector<std::byte> ReadBytes(const std::string& Path) {
    std::vector<std::byte> Bytes(fs::file_size(Path));
    std::ifstream File(Path, std::ios::binary);
    File.read(reinterpret_cast<char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    if (!File) {
        throw std::runtime_error("cannot read " + Path);
    }
    return Bytes;
}

// The pixels of a PNG file as RGBA, or none where it is missing or no PNG the codec reads.
std::vector<std::uint8_t> PngPixels(const std::string& Path) {
    if (!fs::exists(Path)) {
        return {};
    }
    try {
        return DecodePng(ReadBytes(Path)).Pixels;
    } catch (const TPngError&) {
        return {};
    }
}

// The images of Ours whose file of the same name in Theirs is missing or holds other pixels.
std::int64_t CountPixelsDiffer(const std::vector<std::string>& Ours, const std::string& Theirs) {
    std::int64_t Differ = 0;
    for (const std::string& Path : Ours) {
        const std::vector<std::uint8_t> Mine = PngPixels(Path);
        const std::vector<std::uint8_t> Other =
            PngPixels(Theirs + "/" + fs::path(Path).filename().string());
        Differ += Mine.empty() || Mine != Other ? 1 : 0;
    }
    return Differ;
}

} // namespace

std::string MissingConvertTool(const TWorkload& Load) {
    const TTool Tool = ToolOf(Load);
    if (!FindOnPath(Tool.Name).empty()) {
        return "";
    }
    return std::string("skipped: ") + Tool.Name + " is not installed (Debian package " +
           Tool.Package + ")";
}

void WriteConvertArchive(const std::string& Path, const TWorkload& Load) {
    const bool Textures = Load.Convert == TConvertLoad::Textures;
    std::ofstream File(Path, std::ios::binary | std::ios::trunc);
    // The entries go out first, each as it is made, after the room the header and the table take;
    // those follow, knowing where each entry went.
    TPakBuilder Builder(Textures ? "TEX" : "MDL");
    std::int64_t Offset = 256 + std::int64_t{12} * Load.Count;
    File.seekp(Offset);
    for (int i = 0; i < Load.Count && File; ++i) {
        const std::string Entry = Textures ? WithGameHeader("QVTEXA", TextureTga(i))
                                           : WithGameHeader("QVMESH", Make3ds(ModelMesh(i)));
        const auto Size = static_cast<std::int32_t>(Entry.size());
        Builder.Record(Textures ? kSampleAlphaTextureCode : kSampleModelCode,
                       static_cast<std::int32_t>(Offset), Size);
        File.write(Entry.data(), Size);
        Offset += Size;
    }
    File.seekp(0);
    Builder.Write([&File](std::string_view Piece) {
        File.write(Piece.data(), static_cast<std::streamsize>(Piece.size()));
    });
    File.close();
    if (!File) {
        throw std::runtime_error("cannot write " + Path);
    }
}

TConvertFigures MeasureConvert(const TWorkload& Load, int Reps, const std::string& Folder,
                               bool (*Stop)()) {
    const bool Textures = Load.Convert == TConvertLoad::Textures;
    const std::string PakFile = Folder + "/bench.pak";
    const std::string Ours = Folder + "/ours";
    const std::string Tools = Folder + "/tools";
    const std::string Unpack = ProgramFolder() + "/quorvin-unpack";
    const TTool Tool = ToolOf(Load);
    const std::string ToolPath = FindOnPath(Tool.Name);
    const std::string Converted = Textures ? ".png" : ".glb";
    WriteConvertArchive(PakFile, Load);

    TConvertFigures Figures;
    // Each side in seconds, or a negative figure when it was stopped.
    const auto RunOurs = [&] {
        const TChildUsage Usage = RunChild(Unpack, {"--convert", PakFile, Ours});
        if (Stop()) {
            return -1.0;
        }
        Check(Usage, "quorvin-unpack --convert");
        if (Figures.OursSeconds.empty()) {
            Figures.FirstRun = Usage;
        }
        return Usage.Seconds;
    };
    const auto RunTools = [&] {
        const TChildUsage Cut = RunChild(Unpack, {"--cut-headers", PakFile, Tools});
        if (Stop()) {
            return -1.0;
        }
        Check(Cut, "quorvin-unpack --cut-headers");
        double Seconds = Cut.Seconds;
        if (Textures) {
            std::vector<std::string> Args = {"-format", "png"};
            for (std::string& Path : FilesEndingIn(Tools, ".tga")) {
                Args.push_back(std::move(Path));
            }
            const TChildUsage Usage = RunChild(ToolPath, Args);
            if (Stop()) {
                return -1.0;
            }
            Check(Usage, Tool.Name);
            return Seconds + Usage.Seconds;
        }
        for (const std::string& Model : FilesEndingIn(Tools, ".3ds")) {
            const std::string Glb = fs::path(Model).replace_extension(".glb").string();
            const TChildUsage Usage = RunChild(ToolPath, {"export", Model, Glb});
            if (Stop()) {
                return -1.0;
            }
            Check(Usage, std::string(Tool.Name) + " export " + Model);
            Seconds += Usage.Seconds;
        }
        return Seconds;
    };

    for (int Rep = 0; Rep < Reps && !Stop(); ++Rep) {
        std::fprintf(stderr, "quorvin-bench: %.*s: repetition %d of %d\n",
                     static_cast<int>(Load.Name.size()), Load.Name.data(), Rep + 1, Reps);
        for (const bool IsOurs : {Rep % 2 == 0, Rep % 2 != 0}) {
            MakeEmptyFolder(IsOurs ? Ours : Tools);
            FlushFileSystem(Folder);
            const double Seconds = IsOurs ? RunOurs() : RunTools();
            if (Seconds < 0) {
                return Figures;
            }
            (IsOurs ? Figures.OursSeconds : Figures.ToolsSeconds).push_back(Seconds);
        }
        if (Rep == 0) {
            const std::vector<std::string> OursFiles = FilesEndingIn(Ours, Converted);
            const std::vector<std::string> ToolsFiles = FilesEndingIn(Tools, Converted);
            Figures.OursFiles = std::ssize(OursFiles);
            Figures.OursBytes = BytesOf(OursFiles);
            Figures.ToolsFiles = std::ssize(ToolsFiles);
            Figures.ToolsBytes = BytesOf(ToolsFiles);
            if (Textures) {
                Figures.PixelsDiffer =
                    CountPixelsDiffer(OursFiles, Tools) + Load.Count - std::ssize(OursFiles);
            }
        }
    }
    RemoveFolder(Ours);
    RemoveFolder(Tools);
    return Figures;
}

} // namespace quorvin
