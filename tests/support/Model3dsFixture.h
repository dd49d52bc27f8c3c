/*
 * Turns a scene held in plain structs into the bytes of a 3DS file. Each writer returns a finished
 * string, and Chunk3ds wraps it with a head, so the file is built from the innermost chunk
 * outwards and every length is known when it is written. Make3dsScene gathers the editor part and
 * the keyframer, and Main3ds puts both into the main chunk. Nothing checks indexes or names
 * against each other, so a test can describe an inconsistent scene, or call the lower writers
 * itself to break the structure.
 */
#pragma once

// 3D Studio files made in memory for the tests: a scene described as data, written with the
// chunks archive/Model3ds.cpp lists, and the chunk and number writers for files broken on purpose.

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvin::test {

// Only the low 16 bits are kept; anything above them is dropped.
inline void Append3dsLE16(std::string& Out, std::uint32_t Value) {
    Out += static_cast<char>(Value & 0xFF);
    Out += static_cast<char>(Value >> 8 & 0xFF);
}

// Value as two bytes, little-endian.
inline std::string LE16Of3ds(std::uint32_t Value) {
    std::string Out;
    Append3dsLE16(Out, Value);
    return Out;
}

// Low half first, so 0x12345678 is written as 78 56 34 12.
inline void Append3dsLE32(std::string& Out, std::uint32_t Value) {
    Append3dsLE16(Out, Value & 0xFFFF);
    Append3dsLE16(Out, Value >> 16);
}

// The float's bit pattern is written, not its value converted to an integer.
inline void Append3dsFloat(std::string& Out, float Value) {
    Append3dsLE32(Out, std::bit_cast<std::uint32_t>(Value));
}

// Id, then a length that counts the 6 bytes of the head as well.
inline std::string Chunk3ds(std::uint16_t Id, std::string_view Body) {
    // A body of two bytes, "ab", under Id 0x0011 gives 11 00, then the length 08 00 00 00, then 61
    // 62.
    std::string Chunk;
    Append3dsLE16(Chunk, Id);
    Append3dsLE32(Chunk, static_cast<std::uint32_t>(Body.size() + 6));
    Chunk += Body;
    return Chunk;
}

// Text has no length of its own in the file; the zero byte ends it, and the next field starts
// right after.
inline std::string Text3ds(std::string_view Text) {
    return std::string(Text) + '\0';
}

struct T3dsMaterial {
    std::string FName;
    std::array<std::uint8_t, 3> FAmbient = {0, 0, 0};
    std::array<std::uint8_t, 3> FDiffuse = {200, 200, 200};
    std::array<std::uint8_t, 3> FSpecular = {255, 255, 255};
    // Per cent; no chunk where 0.
    std::uint16_t FTransparency = 0;
    bool FTwoSided = false;
    std::string FTextureMap;
};

// FFaces holds positions in the owning object's FFaces, not vertex numbers, and FMaterial names a
// material by its FName.
struct T3dsGroup {
    std::string FMaterial;
    std::vector<std::uint16_t> FFaces;
};

struct T3dsObject {
    std::string FName;
    std::vector<std::array<float, 3>> FVertices;
    std::vector<std::array<float, 2>> FTexCoords;
    std::vector<std::array<std::uint16_t, 3>> FFaces;
    std::vector<T3dsGroup> FGroups;
    // Left empty, no frame chunk is written at all, which differs from a frame of zeros.
    std::optional<std::array<float, 12>> FLocalFrame;
};

// A keyframer node of an object.
struct T3dsNode {
    std::string FObject;
    std::uint16_t FId = 0;
    std::uint16_t FParent = 0xFFFF;
};

struct T3dsScene {
    std::vector<T3dsMaterial> FMaterials;
    std::vector<T3dsObject> FObjects;
    // No keyframer where empty.
    std::vector<T3dsNode> FNodes;
    std::optional<float> FMasterScale;
};

// The colour sits in a chunk of its own inside the one that says which colour it is: 6 + 6 + 3 =
// 15 bytes in all.
inline std::string ByteColour3ds(std::uint16_t Id, const std::array<std::uint8_t, 3>& Colour) {
    return Chunk3ds(Id, Chunk3ds(0x0011, std::string(Colour.begin(), Colour.end())));
}

inline std::string Material3ds(const T3dsMaterial& Material) {
    std::string Body =
        Chunk3ds(0xA000, Text3ds(Material.FName)) + ByteColour3ds(0xA010, Material.FAmbient) +
        ByteColour3ds(0xA020, Material.FDiffuse) + ByteColour3ds(0xA030, Material.FSpecular);
    if (Material.FTransparency != 0) {
        std::string Percent;
        Append3dsLE16(Percent, Material.FTransparency);
        Body += Chunk3ds(0xA050, Chunk3ds(0x0030, Percent));
    }
    if (Material.FTwoSided) {
        // The chunk has no body; its presence is the whole statement.
        Body += Chunk3ds(0xA081, "");
    }
    if (!Material.FTextureMap.empty()) {
        Body += Chunk3ds(0xA200, Chunk3ds(0xA300, Text3ds(Material.FTextureMap)));
    }
    return Chunk3ds(0xAFFF, Body);
}

inline std::string Object3ds(const T3dsObject& Object) {
    std::string Vertices;
    // The count takes 16 bits, so an object can state at most 65535 vertices; the same holds for
    // the other counts here.
    Append3dsLE16(Vertices, static_cast<std::uint32_t>(Object.FVertices.size()));
    for (const auto& Vertex : Object.FVertices) {
        for (const float Coordinate : Vertex) {
            Append3dsFloat(Vertices, Coordinate);
        }
    }
    std::string Mesh = Chunk3ds(0x4110, Vertices);
    if (!Object.FTexCoords.empty()) {
        std::string TexCoords;
        Append3dsLE16(TexCoords, static_cast<std::uint32_t>(Object.FTexCoords.size()));
        for (const auto& TexCoord : Object.FTexCoords) {
            Append3dsFloat(TexCoords, TexCoord[0]);
            Append3dsFloat(TexCoords, TexCoord[1]);
        }
        Mesh += Chunk3ds(0x4140, TexCoords);
    }
    std::string Faces;
    Append3dsLE16(Faces, static_cast<std::uint32_t>(Object.FFaces.size()));
    for (const auto& Face : Object.FFaces) {
        for (const std::uint16_t Index : Face) {
            Append3dsLE16(Faces, Index);
        }
        // A fourth word follows the three indexes, so each face takes 8 bytes.
        Append3dsLE16(Faces, 0x0007);
    }
    for (const auto& Group : Object.FGroups) {
        std::string Body = Text3ds(Group.FMaterial);
        Append3dsLE16(Body, static_cast<std::uint32_t>(Group.FFaces.size()));
        for (const std::uint16_t Face : Group.FFaces) {
            Append3dsLE16(Body, Face);
        }
        // Groups and smoothing are chunks nested in the face chunk, after its array. A reader must
        // first step over the count and 8 bytes a face to reach them.
        Faces += Chunk3ds(0x4130, Body);
    }
    std::string Smoothing;
    // One 32-bit value for each face, with no count ahead: the number of faces stated earlier
    // tells how many there are.
    for (std::size_t i = 0; i < Object.FFaces.size(); ++i) {
        Append3dsLE32(Smoothing, 1);
    }
    Faces += Chunk3ds(0x4150, Smoothing);
    Mesh += Chunk3ds(0x4120, Faces);
    if (Object.FLocalFrame) {
        std::string Frame;
        for (const float Value : *Object.FLocalFrame) {
            Append3dsFloat(Frame, Value);
        }
        Mesh += Chunk3ds(0x4160, Frame);
    }
    return Chunk3ds(0x4000, Text3ds(Object.FName) + Chunk3ds(0x4100, Mesh));
}

inline std::string Node3ds(const T3dsNode& Node) {
    std::string Id, Header = Text3ds(Node.FObject);
    Append3dsLE16(Id, Node.FId);
    // Four zero bytes stand between the name's end and the parent, which moves with the length of
    // the name.
    Append3dsLE32(Header, 0);
    Append3dsLE16(Header, Node.FParent);
    return Chunk3ds(0xB002, Chunk3ds(0xB030, Id) + Chunk3ds(0xB010, Header));
}

// The main chunk holding the version, the editor chunk with Editor in it, and Keyframer.
inline std::string Main3ds(std::string_view Editor, std::string_view Keyframer = "") {
    std::string Version;
    Append3dsLE32(Version, 3);
    return Chunk3ds(0x4D4D, Chunk3ds(0x0002, Version) +
                                Chunk3ds(0x3D3D, Chunk3ds(0x3D3E, Version) + std::string(Editor)) +
                                std::string(Keyframer));
}

inline std::string Make3dsScene(const T3dsScene& Scene) {
    std::string Editor;
    if (Scene.FMasterScale) {
        std::string Scale;
        Append3dsFloat(Scale, *Scene.FMasterScale);
        Editor += Chunk3ds(0x0100, Scale);
    }
    for (const auto& Material : Scene.FMaterials) {
        Editor += Material3ds(Material);
    }
    for (const auto& Object : Scene.FObjects) {
        Editor += Object3ds(Object);
    }
    std::string Keyframer;
    // With no nodes, Keyframer stays empty and Main3ds writes no keyframer chunk, not an empty
    // one.
    if (!Scene.FNodes.empty()) {
        std::string Nodes;
        for (const auto& Node : Scene.FNodes) {
            Nodes += Node3ds(Node);
        }
        Keyframer = Chunk3ds(0xB000, Nodes);
    }
    return Main3ds(Editor, Keyframer);
}

} // namespace quorvin::test
