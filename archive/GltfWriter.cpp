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
//   archive, so no image is referenced. Only the materials some face has are written, in the
//   model's order: the others would show nowhere.
//
// The file's lengths are 32-bit: a file that would not fit them is refused (TModelError), as soon
// as what is written so far passes them. Short of that, it is at most kMaxGlbPerPayloadByte (33)
// times as long as the 3D Studio file, whatever that holds. A primitive costs most for what it
// takes, and the cheapest one is a face of a material of its own:
//
// - in the 3D Studio file, 20 bytes: the face (8: three indices and flags), and a material group
//   of that one face (12: head 6, a one-byte name and its zero 2, count 2, face 2). An object has
//   at most 257 of them (255 one-byte names, the empty name, no material) and costs 57 bytes more
//   (head and empty name 7, mesh head 6, one vertex 20, one texture coordinate 16, faces head and
//   count 8): 5184 bytes for 257 primitives. The materials named are written once for all objects.
// - in the glTF file, 651 bytes at most: the primitive's JSON (98, with accessor and material
//   indices of 8 digits, the most 4 GiB has room for), the accessors of its one position (181,
//   with least and greatest coordinates of 15 characters, the most a float takes), of its texture
//   coordinate (69) and of its 3 indices (71), a view of each (3 x 68, with offsets of 10 digits),
//   and 28 bytes of data (12, 8, and 6 padded to 8). Its object adds a mesh and a node, 65 bytes.
//
// (257 x 651 + 65) / 5184 is 32.3. All else costs less for what it takes: a material no face has
// costs nothing, and one some face has about 150 bytes of JSON once for its name (a face has only
// the first material of a name); a keyframer node 259 for its 19 (with its object's local frame),
// an empty one 23 for its 6; an object without faces 23 for its 13; a byte of a name 12 at most
// (escaped as \u00XX, in a mesh's name and a node's); the file's header, asset, scene and root
// node, some 300 bytes, come with the 61 bytes of the least model that has a mesh.

#include "archive/GltfWriter.h"

#include "archive/GltfJson.h"
#include "archive/GltfNodes.h"
#include "archive/GltfPrimitives.h"
#include "archive/Model.h"
#include "archive/Model3ds.h"
#include "runtime/Translation.h"

#include <optional>
#include <span>
#include <string>

namespace quorvin {

namespace {

constexpr std::uint32_t kGlbMagic = 0x46546C67;      // "glTF"
constexpr std::uint32_t kJsonChunkType = 0x4E4F534A; // "JSON"
constexpr std::uint32_t kBinChunkType = 0x004E4942;  // "BIN\0"
constexpr std::uint64_t kGlbHead = 12;
constexpr std::uint64_t kChunkHead = 8;
// The header's lengths are 32-bit.
constexpr std::uint64_t kMaxGlbLength = 0xFFFFFFFF;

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

void WriteAccessors(TJsonWriter& Json, const TBinary& Binary, const TStopCheck& Between) {
    Json.Key("accessors");
    Json.BeginArray();
    for (std::size_t i = 0; i < Binary.FAccessors.size(); ++i) {
        Between();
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
        Between();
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

std::uint64_t PaddedTo4(std::uint64_t Length) {
    return (Length + 3) / 4 * 4;
}

void AppendChunk(std::vector<std::byte>& Glb, std::uint32_t Type, std::span<const std::byte> Data,
                 std::byte Pad) {
    AppendLE32(Glb, static_cast<std::uint32_t>(PaddedTo4(Data.size())));
    AppendLE32(Glb, Type);
    Glb.insert(Glb.end(), Data.begin(), Data.end());
    PadTo4(Glb, Pad);
}

std::vector<std::byte> MakeGlb(const std::string& Json, const std::vector<std::byte>& Binary) {
    const std::uint64_t Length = GlbLength(Json.size(), Binary.size());
    std::vector<std::byte> Glb;
    Glb.reserve(static_cast<std::size_t>(Length));
    AppendLE32(Glb, kGlbMagic);
    AppendLE32(Glb, 2);
    AppendLE32(Glb, static_cast<std::uint32_t>(Length));
    AppendChunk(Glb, kJsonChunkType, std::as_bytes(std::span(Json)), std::byte{' '});
    AppendChunk(Glb, kBinChunkType, Binary, std::byte{0});
    return Glb;
}

} // namespace

std::uint64_t GlbLength(std::uint64_t JsonLength, std::uint64_t BinaryLength) {
    // Each below 2^32 first, so that the sum cannot wrap.
    const bool Fits = JsonLength <= kMaxGlbLength && BinaryLength <= kMaxGlbLength &&
                      kGlbHead + 2 * kChunkHead + PaddedTo4(JsonLength) + PaddedTo4(BinaryLength) <=
                          kMaxGlbLength;
    if (!Fits) {
        throw TModelError(Tr("its glTF file would be 4 GiB (4294967296 bytes) or longer, more "
                             "than the format can hold"));
    }
    return kGlbHead + 2 * kChunkHead + PaddedTo4(JsonLength) + PaddedTo4(BinaryLength);
}

std::vector<std::byte> WriteGlb(const TModel& Model, const TStopCheck& Stop) {
    TBinary Binary;
    TJsonWriter Json;
    // Between two steps: the caller's stop, and the file so far against the most it can be.
    const TStopCheck Between = [&] {
        CheckStop(Stop);
        GlbLength(Json.Text().size(), Binary.FData.size());
    };
    TPrimitiveLayout Layout(Model, Between);
    std::vector<std::optional<std::size_t>> MeshOfObject;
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
        Between();
        if (Object.FMesh.FFaces.empty()) {
            MeshOfObject.emplace_back();
            continue;
        }
        WriteMesh(Json, Object.FName, Layout.Add(Object.FMesh, Binary));
        MeshOfObject.emplace_back(Meshes++);
    }
    Json.EndArray();

    if (!Layout.WrittenMaterials().empty()) {
        Json.Key("materials");
        Json.BeginArray();
        for (const std::uint32_t Material : Layout.WrittenMaterials()) {
            Between();
            WriteMaterial(Json, Model.FMaterials[Material]);
        }
        Json.EndArray();
    }
    WriteNodes(Json, Model, MeshOfObject, Between);
    WriteAccessors(Json, Binary, Between);
    Json.EndObject();
    return MakeGlb(Json.Text(), Binary.FData);
}

} // namespace quorvin
