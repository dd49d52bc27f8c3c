// What 3D Studio models cost the glTF writer: .glb files no longer than kMaxGlbPerPayloadByte
// times the models that make the most of that, lengths refused where a .glb's 32 bits cannot hold
// them, and the stop check called between steps, its exception let through.

#include "archive/GltfWriter.h"
#include "archive/Model.h"
#include "archive/Model3ds.h"
#include "tests/support/Model3dsFixture.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>

namespace quorvin {
namespace {

using namespace test;

std::span<const std::byte> BytesOf(const std::string& Text) {
    return std::as_bytes(std::span(Text));
}

// -1.00000075e-36: 15 characters, the most the shortest text of a float takes.
const float kLongest = std::bit_cast<float>(std::uint32_t{0x83AA242D});

std::string Longest(int Count) {
    std::string Out;
    for (int i = 0; i < Count; ++i) {
        Append3dsFloat(Out, kLongest);
    }
    return Out;
}

// The main chunk holding only the editor chunk, with Editor in it, and Keyframer after it.
std::string Bare3ds(const std::string& Editor, const std::string& Keyframer = "") {
    return Chunk3ds(0x4D4D, Chunk3ds(0x3D3D, Editor) + Keyframer);
}

// A mesh of one vertex, at coordinates of the longest text, and one face; with the chunks given
// (a texture coordinate, a local frame) added.
std::string OneFaceMesh(const std::string& Extra = "") {
    return Chunk3ds(0x4100, Chunk3ds(0x4110, LE16Of3ds(1) + Longest(3)) + Extra +
                                Chunk3ds(0x4120, LE16Of3ds(1) + LE16Of3ds(0) + LE16Of3ds(0) +
                                                     LE16Of3ds(0) + LE16Of3ds(0)));
}

std::string OneFaceObject(const std::string& Name, const std::string& Extra = "") {
    return Chunk3ds(0x4000, Text3ds(Name) + OneFaceMesh(Extra));
}

std::string MaterialName(int Index) {
    return Index == 0 ? "" : std::string(1, static_cast<char>(Index));
}

// What costs the most for its bytes: objects of 257 primitives, a face of each of 256 materials
// (the empty name and every one-byte name) and a face of none, all faces on one vertex with a
// texture coordinate.
std::string ManyPrimitives(int Objects) {
    std::string Editor;
    for (int Material = 0; Material < 256; ++Material) {
        Editor += Chunk3ds(0xAFFF, Chunk3ds(0xA000, Text3ds(MaterialName(Material))));
    }
    std::string Faces = LE16Of3ds(257);
    for (int Face = 0; Face < 257; ++Face) {
        Faces += LE16Of3ds(0) + LE16Of3ds(0) + LE16Of3ds(0) + LE16Of3ds(0);
    }
    for (int Material = 0; Material < 256; ++Material) {
        Faces += Chunk3ds(0x4130, Text3ds(MaterialName(Material)) + LE16Of3ds(1) +
                                      LE16Of3ds(static_cast<std::uint32_t>(Material)));
    }
    const std::string Mesh = Chunk3ds(0x4110, LE16Of3ds(1) + Longest(3)) +
                             Chunk3ds(0x4140, LE16Of3ds(1) + Longest(2)) + Chunk3ds(0x4120, Faces);
    const std::string Object = Chunk3ds(0x4000, Text3ds("") + Chunk3ds(0x4100, Mesh));
    for (int i = 0; i < Objects; ++i) {
        Editor += Object;
    }
    return Bare3ds(Editor);
}

std::string Repeated(const std::string& Chunk, int Count) {
    std::string Out;
    for (int i = 0; i < Count; ++i) {
        Out += Chunk;
    }
    return Out;
}

// Keyframer nodes of the empty name, each showing the one object of that name, whose local frame
// is of numbers of the longest text.
std::string ManyFramedNodes(int Count) {
    const std::string Node = Chunk3ds(
        0xB002, Chunk3ds(0xB010, Text3ds("") + LE16Of3ds(0) + LE16Of3ds(0) + LE16Of3ds(0xFFFF)));
    return Bare3ds(OneFaceObject("", Chunk3ds(0x4160, Longest(12))),
                   Chunk3ds(0xB000, Repeated(Node, Count)));
}

TEST(WriteGlb, StaysWithinItsLengthForEachByteOfTheModel) {
    const std::string Control(40, '\x01');
    constexpr double kMost = kMaxGlbPerPayloadByte;
    const struct {
        const char* Name;
        std::string Model;
        // The ratio the model is built to reach, near the worst of its kind; and the most it may
        // reach.
        double AtLeast, AtMost;
    } Cases[] = {
        {"many primitives", ManyPrimitives(64), 29, kMost},
        {"the least model with a mesh", Bare3ds(OneFaceObject("")), 10, kMost},
        {"many objects of a face each", Bare3ds(Repeated(OneFaceObject(""), 5000)), 9, kMost},
        {"many nodes showing an object with a local frame", ManyFramedNodes(5000), 12, kMost},
        {"many empty nodes",
         Bare3ds(OneFaceObject(""), Chunk3ds(0xB000, Repeated(Chunk3ds(0xB002, ""), 20000))), 4,
         kMost},
        {"many objects without faces",
         Bare3ds(OneFaceObject("") +
                 Repeated(Chunk3ds(0x4000, Text3ds("") + Chunk3ds(0x4100, "")), 20000)),
         1.2, kMost},
        {"names of control characters", Bare3ds(Repeated(OneFaceObject(Control), 2000)), 10, kMost},
        // Only the first mesh of an object is read: the others would each repeat its name.
        {"an object of a long name and many meshes",
         Bare3ds(Chunk3ds(0x4000, Text3ds(std::string(2000, '\x01')) + OneFaceMesh() +
                                      Repeated(Chunk3ds(0x4100, ""), 20000))),
         0, 0.5},
        // They are not written at all.
        {"many materials no face has",
         Bare3ds(OneFaceObject("") + Repeated(Chunk3ds(0xAFFF, ""), 20000)), 0, 0.01},
    };
    for (const auto& Case : Cases) {
        const auto Glb = static_cast<double>(WriteGlb(Read3ds(BytesOf(Case.Model))).size());
        const auto Model = static_cast<double>(Case.Model.size());
        EXPECT_LE(Glb, Case.AtMost * Model) << Case.Name;
        EXPECT_GE(Glb, Case.AtLeast * Model) << Case.Name;
    }
}

TEST(GlbLength, RefusesWhatAGlbsLengthsCannotHold) {
    constexpr std::uint64_t kMost = 0xFFFFFFFF;
    const struct {
        std::uint64_t Json, Binary;
        std::uint64_t Length; // 0 where refused
    } Cases[] = {
        {0, 0, 28},
        {5, 6, 44},
        {kMost - 31, 0, kMost - 3},
        {kMost - 37, 3, kMost - 3},
        {kMost - 30, 0, 0}, // padded to kMost + 1 - 28
        {kMost - 27, 0, 0},
        {kMost / 2, kMost / 2, 0},
        {0, kMost + 1, 0},
        {std::uint64_t{1} << 63, std::uint64_t{1} << 63, 0},
        {~std::uint64_t{0}, 0, 0},
    };
    for (const auto& Case : Cases) {
        if (Case.Length != 0) {
            EXPECT_EQ(GlbLength(Case.Json, Case.Binary), Case.Length) << Case.Json;
            continue;
        }
        try {
            GlbLength(Case.Json, Case.Binary);
            ADD_FAILURE() << Case.Json << " + " << Case.Binary << ": taken";
        } catch (const TModelError& Error) {
            EXPECT_STREQ(Error.what(), "its glTF file would be 4 GiB (4294967296 bytes) or longer, "
                                       "more than the format can hold");
        }
    }
}

// What a caller throws from its stop check: nothing the converters know.
struct TStopped {};

// A check that counts its calls, and throws TStopped at call StopAt (never where 0).
struct TCountingStop {
    std::size_t FCalls = 0;
    std::size_t FStopAt = 0;

    TStopCheck Check() {
        return [this] {
            if (++FCalls == FStopAt) {
                throw TStopped{};
            }
        };
    }
};

// Objects of boxes, each of two materials and under a keyframer node.
std::string ManyBoxes(int Count) {
    T3dsScene Scene;
    Scene.FMaterials.resize(2);
    Scene.FMaterials[0].FName = "Red";
    Scene.FMaterials[1].FName = "Blue";
    for (int i = 0; i < Count; ++i) {
        T3dsObject& Object = Scene.FObjects.emplace_back();
        Object.FName = "Box" + std::to_string(i);
        for (int Corner = 0; Corner < 8; ++Corner) {
            Object.FVertices.push_back({static_cast<float>(Corner & 1) + static_cast<float>(i),
                                        static_cast<float>(Corner >> 1 & 1),
                                        static_cast<float>(Corner >> 2)});
            Object.FTexCoords.push_back({0, 1});
        }
        Object.FFaces = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                         {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
        Object.FGroups = {{"Red", {0, 1, 2, 3, 4, 5}}, {"Blue", {6, 7, 8}}};
        Scene.FNodes.push_back({Object.FName, static_cast<std::uint16_t>(i), 0xFFFF});
    }
    return Make3dsScene(Scene);
}

// Each step of a large model calls the check, at least once an object, and each leaves by the
// exception it throws, wherever it throws it.
TEST(ModelStop, LeavesByTheChecksException) {
    constexpr int kObjects = 300;
    const std::string Bytes = ManyBoxes(kObjects);
    const TModel Model = Read3ds(BytesOf(Bytes));
    const struct {
        const char* Name;
        std::function<void(const TStopCheck&)> Step;
    } Steps[] = {
        {"Read3ds", [&](const TStopCheck& Stop) { Read3ds(BytesOf(Bytes), Stop); }},
        {"Check3ds", [&](const TStopCheck& Stop) { Check3ds(BytesOf(Bytes), Stop); }},
        {"WriteGlb", [&](const TStopCheck& Stop) { WriteGlb(Model, Stop); }},
    };
    for (const auto& Step : Steps) {
        TCountingStop Counting;
        Step.Step(Counting.Check());
        const std::size_t Calls = Counting.FCalls;
        EXPECT_GE(Calls, std::size_t{kObjects}) << Step.Name;
        for (const std::size_t StopAt : {std::size_t{1}, Calls / 3, Calls / 2 + 1, Calls}) {
            TCountingStop Stopping;
            Stopping.FStopAt = StopAt;
            EXPECT_THROW(Step.Step(Stopping.Check()), TStopped) << Step.Name << " " << StopAt;
            EXPECT_EQ(Stopping.FCalls, StopAt) << Step.Name;
        }
    }
}

// One object of 65535 vertices and 21845 faces: the check is called between chunks and every few
// thousand faces, not for each vertex or face.
TEST(ModelStop, ChecksBetweenStepsNotForEachVertex) {
    T3dsScene Scene;
    T3dsObject& Object = Scene.FObjects.emplace_back();
    Object.FName = "Grid";
    for (int i = 0; i < 65535; ++i) {
        Object.FVertices.push_back({static_cast<float>(i % 256), static_cast<float>(i / 256), 0});
    }
    for (int i = 0; i < 65535; i += 3) {
        Object.FFaces.push_back({static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(i + 1),
                                 static_cast<std::uint16_t>(i + 2)});
    }
    const std::string Bytes = Make3dsScene(Scene);
    TCountingStop Reading, Checking, Writing;
    const TModel Model = Read3ds(BytesOf(Bytes), Reading.Check());
    Check3ds(BytesOf(Bytes), Checking.Check());
    WriteGlb(Model, Writing.Check());
    EXPECT_LE(Reading.FCalls, 32u);
    EXPECT_EQ(Checking.FCalls, Reading.FCalls);
    // At least once in 4096 faces, as the primitive is laid out.
    EXPECT_GE(Writing.FCalls, 21845u / 4096);
    EXPECT_LE(Writing.FCalls, 64u);
}

} // namespace
} // namespace quorvin
