// The chunks read, by their ids; every other chunk is passed over whole.
//
//   4D4D main
//     0002 version
//     3D3D editor
//       0100 master scale: float
//       AFFF material
//         A000 name: text
//         A010, A020, A030 ambient, diffuse, specular colour, holding the first of:
//           0010 float red, green, blue; 0011 the same in bytes
//           0013, 0012 the same, gamma-corrected: taken only where neither above is there
//         A050 transparency, holding 0030 a percentage as a 16-bit number, or 0031 as a float 0..1
//         A081 two-sided (empty)
//         A200 texture map, holding A300 its file name: text
//       4000 named object: name: text, then
//         4100 triangle mesh
//           4110 vertices: count (16 bits), then x, y, z floats each
//           4140 texture coordinates: count (16 bits), then u, v floats each
//           4120 faces: count (16 bits), then vertex indices a, b, c and flags (16 bits each),
//                then
//             4130 a material's faces: material name: text, count (16 bits), face indices
//             4150 smoothing groups: a 32-bit set for each face
//           4160 local frame: x, y, z axes and origin, 3 floats each
//     B000 keyframer
//       B002 object node
//         B030 node id (16 bits)
//         B010 node header: object name: text, 2 flags (16 bits), parent's node id (16 bits;
//              FFFF at the top)
//         B011 instance name of a dummy node ("$$$DUMMY"): text

#include "archive/Model3ds.h"

#include "archive/Model.h"
#include "archive/Model3dsChunks.h"
#include "archive/PayloadSearch.h"
#include "runtime/NumberText.h"
#include "runtime/Translation.h"

#include <algorithm>
#include <map>

namespace quorvin {

namespace {

constexpr std::uint32_t kMainChunk = 0x4D4D;
constexpr std::uint32_t kEditorChunk = 0x3D3D;
constexpr std::uint32_t kMasterScaleChunk = 0x0100;
constexpr std::uint32_t kMaterialChunk = 0xAFFF;
constexpr std::uint32_t kMaterialNameChunk = 0xA000;
constexpr std::uint32_t kAmbientChunk = 0xA010;
constexpr std::uint32_t kDiffuseChunk = 0xA020;
constexpr std::uint32_t kSpecularChunk = 0xA030;
constexpr std::uint32_t kTransparencyChunk = 0xA050;
constexpr std::uint32_t kTwoSidedChunk = 0xA081;
constexpr std::uint32_t kTextureMapChunk = 0xA200;
constexpr std::uint32_t kMapFileChunk = 0xA300;
constexpr std::uint32_t kFloatColourChunk = 0x0010;
constexpr std::uint32_t kByteColourChunk = 0x0011;
constexpr std::uint32_t kGammaByteColourChunk = 0x0012;
constexpr std::uint32_t kGammaFloatColourChunk = 0x0013;
constexpr std::uint32_t kIntPercentChunk = 0x0030;
constexpr std::uint32_t kFloatPercentChunk = 0x0031;
constexpr std::uint32_t kObjectChunk = 0x4000;
constexpr std::uint32_t kTriangleMeshChunk = 0x4100;
constexpr std::uint32_t kVerticesChunk = 0x4110;
constexpr std::uint32_t kFacesChunk = 0x4120;
constexpr std::uint32_t kFaceMaterialChunk = 0x4130;
constexpr std::uint32_t kTexCoordsChunk = 0x4140;
constexpr std::uint32_t kSmoothingChunk = 0x4150;
constexpr std::uint32_t kLocalFrameChunk = 0x4160;
constexpr std::uint32_t kKeyframerChunk = 0xB000;
constexpr std::uint32_t kObjectNodeChunk = 0xB002;
constexpr std::uint32_t kNodeHeaderChunk = 0xB010;
constexpr std::uint32_t kInstanceNameChunk = 0xB011;
constexpr std::uint32_t kNodeIdChunk = 0xB030;

constexpr std::uint16_t kTopParent = 0xFFFF;

// The faces a material group names, by the material's name: resolved once every material is
// read, wherever the file puts them.
struct TFaceGroup {
    std::string FMaterial;
    std::vector<std::uint16_t> FFaces;
};

// What the reading gathers before the names are resolved.
struct TReading {
    TModel FModel;
    // For each object, its material groups.
    std::vector<std::vector<TFaceGroup>> FGroups;
};

float Clamped(float Value) {
    return std::clamp(Value, 0.0f, 1.0f);
}

TColour ReadColour(std::span<const std::byte> Body) {
    std::optional<TColour> Plain, Gamma;
    TChunkWalk Walk(Body);
    while (const auto Chunk = Walk.Next()) {
        TFieldReader Fields(Chunk->FBody);
        TColour Colour;
        if (Chunk->FId == kFloatColourChunk || Chunk->FId == kGammaFloatColourChunk) {
            for (float& Channel : Colour) {
                Channel = Clamped(Fields.ReadFloat());
            }
        } else if (Chunk->FId == kByteColourChunk || Chunk->FId == kGammaByteColourChunk) {
            for (float& Channel : Colour) {
                Channel = static_cast<float>(Fields.ReadByte()) / 255.0f;
            }
        } else {
            continue;
        }
        const bool IsGamma =
            Chunk->FId == kGammaByteColourChunk || Chunk->FId == kGammaFloatColourChunk;
        auto& Kept = IsGamma ? Gamma : Plain;
        if (!Kept) {
            Kept = Colour;
        }
    }
    return Plain ? *Plain : Gamma ? *Gamma : TColour{0, 0, 0};
}

// 0..1, from the first percentage chunk; 0 without one.
float ReadPercentage(std::span<const std::byte> Body) {
    TChunkWalk Walk(Body);
    while (const auto Chunk = Walk.Next()) {
        TFieldReader Fields(Chunk->FBody);
        if (Chunk->FId == kIntPercentChunk) {
            return Clamped(static_cast<float>(static_cast<std::int16_t>(Fields.ReadLE16())) / 100);
        }
        if (Chunk->FId == kFloatPercentChunk) {
            return Clamped(Fields.ReadFloat());
        }
    }
    return 0;
}

std::string ReadMapFile(std::span<const std::byte> Body) {
    TChunkWalk Walk(Body);
    while (const auto Chunk = Walk.Next()) {
        if (Chunk->FId == kMapFileChunk) {
            return TFieldReader(Chunk->FBody).ReadText();
        }
    }
    return "";
}

TModelMaterial ReadMaterial(std::span<const std::byte> Body) {
    TModelMaterial Material;
    TChunkWalk Walk(Body);
    while (const auto Chunk = Walk.Next()) {
        switch (Chunk->FId) {
        case kMaterialNameChunk:
            Material.FName = TFieldReader(Chunk->FBody).ReadText();
            break;
        case kAmbientChunk:
            Material.FAmbient = ReadColour(Chunk->FBody);
            break;
        case kDiffuseChunk:
            Material.FDiffuse = ReadColour(Chunk->FBody);
            break;
        case kSpecularChunk:
            Material.FSpecular = ReadColour(Chunk->FBody);
            break;
        case kTransparencyChunk:
            Material.FTransparency = ReadPercentage(Chunk->FBody);
            break;
        case kTwoSidedChunk:
            Material.FTwoSided = true;
            break;
        case kTextureMapChunk:
            Material.FTextureMap = ReadMapFile(Chunk->FBody);
            break;
        }
    }
    return Material;
}

void ReadFaces(std::span<const std::byte> Body, TModelMesh& Mesh, std::vector<TFaceGroup>& Groups) {
    TFieldReader Fields(Body);
    const std::uint16_t Count = Fields.ReadLE16();
    Fields.ExpectItems(Count, 8);
    Mesh.FFaces.resize(Count);
    for (auto& Face : Mesh.FFaces) {
        for (auto& Index : Face) {
            Index = Fields.ReadLE16();
        }
        Fields.ReadLE16(); // which edges are drawn
    }
    Mesh.FSmoothingGroups.clear();
    Groups.clear();
    TChunkWalk Walk(Fields.Rest());
    while (const auto Chunk = Walk.Next()) {
        TFieldReader Group(Chunk->FBody);
        if (Chunk->FId == kFaceMaterialChunk) {
            TFaceGroup& Faces = Groups.emplace_back();
            Faces.FMaterial = Group.ReadText();
            const std::uint16_t GroupCount = Group.ReadLE16();
            Group.ExpectItems(GroupCount, 2);
            Faces.FFaces.resize(GroupCount);
            for (auto& Face : Faces.FFaces) {
                Face = Group.ReadLE16();
            }
        } else if (Chunk->FId == kSmoothingChunk) {
            Group.ExpectItems(Count, 4);
            Mesh.FSmoothingGroups.resize(Count);
            for (auto& Set : Mesh.FSmoothingGroups) {
                Set = Group.ReadLE32();
            }
        }
    }
}

// Every index the faces and groups hold lies inside what it indexes.
void CheckIndices(const TModelObject& Object, const std::vector<TFaceGroup>& Groups) {
    const TModelMesh& Mesh = Object.FMesh;
    if (!Mesh.FTexCoords.empty() && Mesh.FTexCoords.size() != Mesh.FVertices.size()) {
        throw TModelError(FormatText(Tr("object \"{0}\" has {1} texture coordinates for {2} "
                                        "vertices"),
                                     {Object.FName, IntToStr(std::ssize(Mesh.FTexCoords)),
                                      IntToStr(std::ssize(Mesh.FVertices))}));
    }
    for (const auto& Face : Mesh.FFaces) {
        for (const std::uint32_t Index : Face) {
            if (Index >= Mesh.FVertices.size()) {
                throw TModelError(FormatText(
                    Tr("a face of object \"{0}\" uses vertex {1}, past "
                       "its {2} vertices"),
                    {Object.FName, IntToStr(Index), IntToStr(std::ssize(Mesh.FVertices))}));
            }
        }
    }
    for (const auto& Group : Groups) {
        for (const std::uint16_t Face : Group.FFaces) {
            if (Face >= Mesh.FFaces.size()) {
                throw TModelError(FormatText(Tr("material \"{0}\" of object \"{1}\" names face "
                                                "{2}, past its {3} faces"),
                                             {Group.FMaterial, Object.FName, IntToStr(Face),
                                              IntToStr(std::ssize(Mesh.FFaces))}));
            }
        }
    }
}

void ReadTriangleMesh(std::span<const std::byte> Body, std::string Name, TReading& Reading) {
    TModelObject Object;
    Object.FName = std::move(Name);
    TModelMesh& Mesh = Object.FMesh;
    std::vector<TFaceGroup> Groups;
    TChunkWalk Walk(Body);
    while (const auto Chunk = Walk.Next()) {
        TFieldReader Fields(Chunk->FBody);
        switch (Chunk->FId) {
        case kVerticesChunk: {
            const std::uint16_t Count = Fields.ReadLE16();
            Fields.ExpectItems(Count, 12);
            Mesh.FVertices.resize(Count);
            for (auto& Vertex : Mesh.FVertices) {
                for (float& Coordinate : Vertex) {
                    Coordinate = Fields.ReadFloat();
                }
            }
            break;
        }
        case kTexCoordsChunk: {
            const std::uint16_t Count = Fields.ReadLE16();
            Fields.ExpectItems(Count, 8);
            Mesh.FTexCoords.resize(Count);
            for (auto& TexCoord : Mesh.FTexCoords) {
                for (float& Coordinate : TexCoord) {
                    Coordinate = Fields.ReadFloat();
                }
            }
            break;
        }
        case kFacesChunk:
            ReadFaces(Chunk->FBody, Mesh, Groups);
            break;
        case kLocalFrameChunk:
            for (float& Value : Object.FLocalTransform) {
                Value = Fields.ReadFloat();
            }
            break;
        }
    }
    CheckIndices(Object, Groups);
    Mesh.FFaceMaterials.assign(Mesh.FFaces.size(), kNoMaterial);
    Reading.FModel.FObjects.push_back(std::move(Object));
    Reading.FGroups.push_back(std::move(Groups));
}

// A named object: of its kinds (mesh, light, camera) only meshes are read.
void ReadObject(std::span<const std::byte> Body, TReading& Reading) {
    TFieldReader Fields(Body);
    const std::string Name = Fields.ReadText();
    TChunkWalk Walk(Fields.Rest());
    while (const auto Chunk = Walk.Next()) {
        if (Chunk->FId == kTriangleMeshChunk) {
            ReadTriangleMesh(Chunk->FBody, Name, Reading);
        }
    }
}

void ReadEditor(std::span<const std::byte> Body, TReading& Reading) {
    TChunkWalk Walk(Body);
    while (const auto Chunk = Walk.Next()) {
        switch (Chunk->FId) {
        case kMasterScaleChunk:
            Reading.FModel.FMasterScale = TFieldReader(Chunk->FBody).ReadFloat();
            break;
        case kMaterialChunk:
            Reading.FModel.FMaterials.push_back(ReadMaterial(Chunk->FBody));
            break;
        case kObjectChunk:
            ReadObject(Chunk->FBody, Reading);
            break;
        }
    }
}

// The object nodes, each under the node whose id its header names where that node came before
// it (so the hierarchy can hold no cycle), at the top otherwise. A node without an id chunk has
// its place among the nodes as its id.
void ReadKeyframer(std::span<const std::byte> Body, TModel& Model) {
    std::map<std::uint16_t, std::size_t> NodesById;
    TChunkWalk Walk(Body);
    while (const auto Chunk = Walk.Next()) {
        if (Chunk->FId != kObjectNodeChunk) {
            continue;
        }
        auto Id = static_cast<std::uint16_t>(Model.FNodes.size());
        std::string ObjectName, InstanceName;
        std::uint16_t Parent = kTopParent;
        TChunkWalk NodeWalk(Chunk->FBody);
        while (const auto Sub = NodeWalk.Next()) {
            TFieldReader Fields(Sub->FBody);
            if (Sub->FId == kNodeIdChunk) {
                Id = Fields.ReadLE16();
            } else if (Sub->FId == kNodeHeaderChunk) {
                ObjectName = Fields.ReadText();
                Fields.ReadLE32(); // flags
                Parent = Fields.ReadLE16();
            } else if (Sub->FId == kInstanceNameChunk) {
                InstanceName = Fields.ReadText();
            }
        }
        TModelNode Node;
        Node.FName = InstanceName.empty() ? ObjectName : InstanceName;
        const auto Object =
            std::find_if(Model.FObjects.begin(), Model.FObjects.end(),
                         [&](const TModelObject& Each) { return Each.FName == ObjectName; });
        if (Object != Model.FObjects.end()) {
            Node.FObject = static_cast<std::size_t>(Object - Model.FObjects.begin());
        }
        if (const auto Found = NodesById.find(Parent);
            Parent != kTopParent && Found != NodesById.end()) {
            Node.FParent = Found->second;
        }
        NodesById.try_emplace(Id, Model.FNodes.size());
        Model.FNodes.push_back(std::move(Node));
    }
}

// Each face of a material group gets the first material of that name; a group whose name no
// material has leaves its faces without one.
void ResolveMaterials(TReading& Reading) {
    const auto& Materials = Reading.FModel.FMaterials;
    for (std::size_t i = 0; i < Reading.FModel.FObjects.size(); ++i) {
        TModelMesh& Mesh = Reading.FModel.FObjects[i].FMesh;
        for (const auto& Group : Reading.FGroups[i]) {
            const auto Found = std::find_if(
                Materials.begin(), Materials.end(),
                [&](const TModelMaterial& Material) { return Material.FName == Group.FMaterial; });
            if (Found == Materials.end()) {
                continue;
            }
            for (const std::uint16_t Face : Group.FFaces) {
                Mesh.FFaceMaterials[Face] = static_cast<std::uint32_t>(Found - Materials.begin());
            }
        }
    }
}

} // namespace

TModel Read3ds(std::span<const std::byte> Bytes) {
    if (Bytes.size() < kChunkHead || ReadLE16At(Bytes, 0) != kMainChunk) {
        throw TModelError(Tr("it does not start with a 3D Studio main chunk"));
    }
    // Whatever follows the main chunk does not belong to the model.
    const auto Main = TChunkWalk(Bytes).Next();
    TReading Reading;
    std::optional<std::span<const std::byte>> Keyframer;
    TChunkWalk MainWalk(Main->FBody);
    while (const auto Chunk = MainWalk.Next()) {
        if (Chunk->FId == kEditorChunk) {
            ReadEditor(Chunk->FBody, Reading);
        } else if (Chunk->FId == kKeyframerChunk) {
            Keyframer = Chunk->FBody;
        }
    }
    // The keyframer names objects, which are all known by now.
    if (Keyframer) {
        ReadKeyframer(*Keyframer, Reading.FModel);
    }
    ResolveMaterials(Reading);
    if (std::none_of(Reading.FModel.FObjects.begin(), Reading.FModel.FObjects.end(),
                     [](const TModelObject& Object) { return !Object.FMesh.FFaces.empty(); })) {
        throw TModelError(Tr("it holds no mesh"));
    }
    return std::move(Reading.FModel);
}

} // namespace quorvin
