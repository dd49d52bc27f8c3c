// A binary glTF file:
//
//   offset  size  field (little-endian)
//   0       4     "glTF"
//   4       4     version: 2
//   8       4     length of the whole file
//   12      4     length of the JSON text, padded with spaces to a multiple of 4
//   16      4     "JSON"
//   20      ...   the JSON text
//   ...     4     length of the binary data, padded with zeros to a multiple of 4
//   ...     4     "BIN\0"
//   ...     ...   the binary data: vertices, texture coordinates and indices
//
// How the model is put into it:
//
// - 3D Studio's z axis points up, glTF's y axis: one root node turns the scene by -90 degrees
//   about x. A unit of 3D Studio is taken as a metre, glTF's unit; the master scale only says
//   which unit the editor showed, so it goes into the root node's extras and scales nothing.
// - A node for each object, named after it; under one another as the keyframer's nodes are, where
//   the file has a keyframer, all under the root otherwise. The vertices stay where the file puts
//   them, already placed in the scene, so every node keeps the identity transform and the numbers
//   read back as they were written; the object's own frame (its pivot and axes) goes into the
//   node's extras as "localTransform" (x, y, z axes, then origin) where it is not the identity.
// - A mesh for each object that has faces, a primitive for each of its materials, the faces that
//   have none in a primitive without a material. Each primitive holds only the vertices its faces
//   use. Texture coordinates have v turned over: 3D Studio's runs up the image, glTF's down.
// - No normals: the file has none, and none are made up; a viewer computes flat ones itself.
// - A material's diffuse colour is its base colour, opaque less its transparency; it is not metal
//   and fully rough (metallicFactor 0, roughnessFactor 1), for glTF's defaults would show it as
//   a rough metal and darken it. Its ambient and specular colours, which glTF has no place for, go
//   into its extras, with the texture map's file name: the game's textures are entries of another
//   archive, so no image is referenced.

#include "archive/GltfWriter.h"

#include "archive/GltfJson.h"
#include "archive/GltfNodes.h"
#include "archive/Model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <span>

namespace quorvin {

namespace {

constexpr std::uint32_t kGlbMagic = 0x46546C67;      // "glTF"
constexpr std::uint32_t kJsonChunkType = 0x4E4F534A; // "JSON"
constexpr std::uint32_t kBinChunkType = 0x004E4942;  // "BIN\0"
constexpr std::uint32_t kUnsignedShort = 5123;
constexpr std::uint32_t kUnsignedInt = 5125;
constexpr std::uint32_t kFloat = 5126;
constexpr std::uint32_t kArrayBuffer = 34962;
constexpr std::uint32_t kElementArrayBuffer = 34963;
constexpr std::uint32_t kUnused = 0xFFFFFFFF;

void AppendLE32(std::vector<std::byte>& Out, std::uint32_t Value) {
    for (int Shift = 0; Shift < 32; Shift += 8) {
        Out.push_back(static_cast<std::byte>(Value >> Shift & 0xFF));
    }
}

void AppendLE16(std::vector<std::byte>& Out, std::uint32_t Value) {
    Out.push_back(static_cast<std::byte>(Value & 0xFF));
    Out.push_back(static_cast<std::byte>(Value >> 8 & 0xFF));
}

void PadTo4(std::vector<std::byte>& Out, std::byte Pad) {
    while (Out.size() % 4 != 0) {
        Out.push_back(Pad);
    }
}

struct TView {
    std::size_t FOffset = 0;
    std::size_t FLength = 0;
    std::uint32_t FTarget = 0;
};

struct TAccessor {
    std::uint32_t FComponentType = 0;
    std::size_t FCount = 0;
    const char* FType = "";
    // The least and greatest x, y and z, for positions only.
    std::optional<std::array<float, 3>> FMin, FMax;
};

struct TPrimitive {
    std::size_t FPosition = 0;
    std::optional<std::size_t> FTexCoord;
    std::size_t FIndices = 0;
    std::uint32_t FMaterial = kNoMaterial;
};

// The binary data, and an accessor with a view of its own for each run of it: accessor i is seen
// through view i.
struct TBinary {
    std::vector<std::byte> FData;
    std::vector<TView> FViews;
    std::vector<TAccessor> FAccessors;

    std::size_t Add(const std::vector<std::byte>& Bytes, std::uint32_t Target, TAccessor Accessor) {
        FViews.push_back({FData.size(), Bytes.size(), Target});
        FData.insert(FData.end(), Bytes.begin(), Bytes.end());
        PadTo4(FData, std::byte{0});
        FAccessors.push_back(std::move(Accessor));
        return FAccessors.size() - 1;
    }
};

// The faces of Mesh whose material is Material, with the vertices they use, renumbered in the
// order the faces first use them.
TPrimitive AddPrimitive(const TModelMesh& Mesh, std::uint32_t Material, TBinary& Binary) {
    std::vector<std::uint32_t> NewIndex(Mesh.FVertices.size(), kUnused);
    std::vector<std::uint32_t> Used, Indices;
    for (std::size_t Face = 0; Face < Mesh.FFaces.size(); ++Face) {
        if (Mesh.FFaceMaterials[Face] != Material) {
            continue;
        }
        for (const std::uint32_t Index : Mesh.FFaces[Face]) {
            if (NewIndex[Index] == kUnused) {
                NewIndex[Index] = static_cast<std::uint32_t>(Used.size());
                Used.push_back(Index);
            }
            Indices.push_back(NewIndex[Index]);
        }
    }

    std::vector<std::byte> Bytes;
    std::array<float, 3> Min = Mesh.FVertices[Used[0]], Max = Min;
    for (const std::uint32_t Index : Used) {
        for (std::size_t Axis = 0; Axis < 3; ++Axis) {
            const float Coordinate = Mesh.FVertices[Index][Axis];
            Min[Axis] = std::min(Min[Axis], Coordinate);
            Max[Axis] = std::max(Max[Axis], Coordinate);
            AppendLE32(Bytes, std::bit_cast<std::uint32_t>(Coordinate));
        }
    }
    TPrimitive Primitive;
    Primitive.FMaterial = Material;
    Primitive.FPosition = Binary.Add(Bytes, kArrayBuffer, {kFloat, Used.size(), "VEC3", Min, Max});

    if (!Mesh.FTexCoords.empty()) {
        Bytes.clear();
        for (const std::uint32_t Index : Used) {
            AppendLE32(Bytes, std::bit_cast<std::uint32_t>(Mesh.FTexCoords[Index][0]));
            AppendLE32(Bytes, std::bit_cast<std::uint32_t>(1 - Mesh.FTexCoords[Index][1]));
        }
        Primitive.FTexCoord =
            Binary.Add(Bytes, kArrayBuffer, {kFloat, Used.size(), "VEC2", {}, {}});
    }

    // 16 bits where they do: the greatest value of a type is reserved (it restarts a strip).
    const bool Short = Used.size() <= 0xFFFF;
    Bytes.clear();
    for (const std::uint32_t Index : Indices) {
        Short ? AppendLE16(Bytes, Index) : AppendLE32(Bytes, Index);
    }
    Primitive.FIndices =
        Binary.Add(Bytes, kElementArrayBuffer,
                   {Short ? kUnsignedShort : kUnsignedInt, Indices.size(), "SCALAR", {}, {}});
    return Primitive;
}

// A primitive for each material the faces have, in the order the faces first have it.
std::vector<TPrimitive> AddPrimitives(const TModelMesh& Mesh, TBinary& Binary) {
    std::vector<std::uint32_t> Materials;
    for (const std::uint32_t Material : Mesh.FFaceMaterials) {
        if (std::find(Materials.begin(), Materials.end(), Material) == Materials.end()) {
            Materials.push_back(Material);
        }
    }
    std::vector<TPrimitive> Primitives;
    for (const std::uint32_t Material : Materials) {
        Primitives.push_back(AddPrimitive(Mesh, Material, Binary));
    }
    return Primitives;
}

template <std::size_t Count>
void WriteNumbers(TJsonWriter& Json, const std::array<float, Count>& Values) {
    Json.BeginArray();
    for (const float Value : Values) {
        Json.Number(Value);
    }
    Json.EndArray();
}

void WriteMaterial(TJsonWriter& Json, const TModelMaterial& Material) {
    Json.BeginObject();
    Json.Key("name");
    Json.String(Material.FName);
    Json.Key("pbrMetallicRoughness");
    Json.BeginObject();
    Json.Key("baseColorFactor");
    WriteNumbers(Json, std::array{Material.FDiffuse[0], Material.FDiffuse[1], Material.FDiffuse[2],
                                  1 - Material.FTransparency});
    Json.Key("metallicFactor");
    Json.Integer(0);
    Json.Key("roughnessFactor");
    Json.Integer(1);
    Json.EndObject();
    if (Material.FTransparency > 0) {
        Json.Key("alphaMode");
        Json.String("BLEND");
    }
    if (Material.FTwoSided) {
        Json.Key("doubleSided");
        Json.Bool(true);
    }
    Json.Key("extras");
    Json.BeginObject();
    Json.Key("ambient");
    WriteNumbers(Json, Material.FAmbient);
    Json.Key("specular");
    WriteNumbers(Json, Material.FSpecular);
    if (!Material.FTextureMap.empty()) {
        Json.Key("textureMap");
        Json.String(Material.FTextureMap);
    }
    Json.EndObject();
    Json.EndObject();
}

void WriteMesh(TJsonWriter& Json, const std::string& Name,
               const std::vector<TPrimitive>& Primitives) {
    Json.BeginObject();
    Json.Key("name");
    Json.String(Name);
    Json.Key("primitives");
    Json.BeginArray();
    for (const auto& Primitive : Primitives) {
        Json.BeginObject();
        Json.Key("attributes");
        Json.BeginObject();
        Json.Key("POSITION");
        Json.Integer(Primitive.FPosition);
        if (Primitive.FTexCoord) {
            Json.Key("TEXCOORD_0");
            Json.Integer(*Primitive.FTexCoord);
        }
        Json.EndObject();
        Json.Key("indices");
        Json.Integer(Primitive.FIndices);
        if (Primitive.FMaterial != kNoMaterial) {
            Json.Key("material");
            Json.Integer(Primitive.FMaterial);
        }
        Json.EndObject();
    }
    Json.EndArray();
    Json.EndObject();
}

void WriteAccessors(TJsonWriter& Json, const TBinary& Binary) {
    Json.Key("accessors");
    Json.BeginArray();
    for (std::size_t i = 0; i < Binary.FAccessors.size(); ++i) {
        const TAccessor& Accessor = Binary.FAccessors[i];
        Json.BeginObject();
        Json.Key("bufferView");
        Json.Integer(i);
        Json.Key("componentType");
        Json.Integer(Accessor.FComponentType);
        Json.Key("count");
        Json.Integer(Accessor.FCount);
        Json.Key("type");
        Json.String(Accessor.FType);
        if (Accessor.FMin) {
            Json.Key("min");
            WriteNumbers(Json, *Accessor.FMin);
            Json.Key("max");
            WriteNumbers(Json, *Accessor.FMax);
        }
        Json.EndObject();
    }
    Json.EndArray();
    Json.Key("bufferViews");
    Json.BeginArray();
    for (const TView& View : Binary.FViews) {
        Json.BeginObject();
        Json.Key("buffer");
        Json.Integer(0);
        Json.Key("byteOffset");
        Json.Integer(View.FOffset);
        Json.Key("byteLength");
        Json.Integer(View.FLength);
        Json.Key("target");
        Json.Integer(View.FTarget);
        Json.EndObject();
    }
    Json.EndArray();
    Json.Key("buffers");
    Json.BeginArray();
    Json.BeginObject();
    Json.Key("byteLength");
    Json.Integer(Binary.FData.size());
    Json.EndObject();
    Json.EndArray();
}

void AppendChunk(std::vector<std::byte>& Glb, std::uint32_t Type, std::vector<std::byte> Data,
                 std::byte Pad) {
    PadTo4(Data, Pad);
    AppendLE32(Glb, static_cast<std::uint32_t>(Data.size()));
    AppendLE32(Glb, Type);
    Glb.insert(Glb.end(), Data.begin(), Data.end());
}

} // namespace

std::vector<std::byte> WriteGlb(const TModel& Model) {
    TBinary Binary;
    std::vector<std::optional<std::size_t>> MeshOfObject;
    TJsonWriter Json;
    Json.BeginObject();
    Json.Key("asset");
    Json.BeginObject();
    Json.Key("version");
    Json.String("2.0");
    Json.Key("generator");
    Json.String("quorvin-unpack");
    Json.EndObject();

    Json.Key("meshes");
    Json.BeginArray();
    std::size_t Meshes = 0;
    for (const TModelObject& Object : Model.FObjects) {
        if (Object.FMesh.FFaces.empty()) {
            MeshOfObject.emplace_back();
            continue;
        }
        WriteMesh(Json, Object.FName, AddPrimitives(Object.FMesh, Binary));
        MeshOfObject.emplace_back(Meshes++);
    }
    Json.EndArray();

    if (!Model.FMaterials.empty()) {
        Json.Key("materials");
        Json.BeginArray();
        for (const TModelMaterial& Material : Model.FMaterials) {
            WriteMaterial(Json, Material);
        }
        Json.EndArray();
    }
    WriteNodes(Json, Model, MeshOfObject);
    WriteAccessors(Json, Binary);
    Json.EndObject();

    std::vector<std::byte> Glb;
    AppendLE32(Glb, kGlbMagic);
    AppendLE32(Glb, 2);
    AppendLE32(Glb, 0); // the length, set below
    const auto Text = std::as_bytes(std::span(Json.Text()));
    AppendChunk(Glb, kJsonChunkType, {Text.begin(), Text.end()}, std::byte{' '});
    AppendChunk(Glb, kBinChunkType, std::move(Binary.FData), std::byte{0});
    std::vector<std::byte> Length;
    AppendLE32(Length, static_cast<std::uint32_t>(Glb.size()));
    std::copy(Length.begin(), Length.end(), Glb.begin() + 8);
    return Glb;
}

} // namespace quorvin
