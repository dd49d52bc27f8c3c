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
//         4100 triangle mesh (the first only: an object is one mesh)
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
#include "archive/Model3dsMesh.h"
#include "archive/PayloadSearch.h"
#include "runtime/Translation.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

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
constexpr std::uint32_t kKeyframerChunk = 0xB000;
constexpr std::uint32_t kObjectNodeChunk = 0xB002;
constexpr std::uint32_t kNodeHeaderChunk = 0xB010;
constexpr std::uint32_t kInstanceNameChunk = 0xB011;
constexpr std::uint32_t kNodeIdChunk = 0xB030;

constexpr std::uint16_t kTopParent = 0xFFFF;

// Gathering and sorting names calls the stop check once in this many steps.
constexpr std::size_t kStepsBetweenStops = 1 << 16;

// The first item of each name among Items (anything with a name, FName), found by name: the
// names are sorted once.
class TFirstOfName {
public:
    template <typename TItem>
    TFirstOfName(const std::vector<TItem>& Items, const TStopCheck& Stop) {
        FSorted.reserve(Items.size());
        for (std::size_t i = 0; i < Items.size(); ++i) {
            if (i % kStepsBetweenStops == 0) {
                CheckStop(Stop);
            }
            FSorted.emplace_back(Items[i].FName, i);
        }
        // Of two items of one name, the one listed first sorts first. A stop leaves the entries
        // in some order, and they are dropped.
        std::size_t Comparisons = 0;
        std::sort(FSorted.begin(), FSorted.end(), [&](const TEntry& Left, const TEntry& Right) {
            if (++Comparisons % kStepsBetweenStops == 0) {
                CheckStop(Stop);
            }
            return Left < Right;
        });
    }

    std::optional<std::size_t> Find(std::string_view Name) const {
        const auto Found = std::lower_bound(
            FSorted.begin(), FSorted.end(), Name,
            [](const TEntry& Entry, std::string_view Wanted) { return Entry.first < Wanted; });
        if (Found == FSorted.end() || Found->first != Name) {
            return std::nullopt;
        }
        return Found->second;
    }

private:
    using TEntry = std::pair<std::string_view, std::size_t>;

    std::vector<TEntry> FSorted;
};

float Clamped(float Value) {
    return std::clamp(Value, 0.0f, 1.0f);
}

// Reads the chunks of a model in the file's order, the stop check called before each. Where the
// model is not kept, every chunk is read and checked all the same, but no material, object or
// node is kept, and no mesh's arrays (Model3dsMesh.h).
class T3dsReader {
public:
    T3dsReader(bool Keep, const TStopCheck& Stop) : FKeep(Keep), FStop(Stop) {}

    // TModelError where the bytes hold no model, or no mesh.
    void Read(std::span<const std::byte> Bytes);

    TModel TakeModel() { return std::move(FModel); }

private:
    TColour ReadColour(std::span<const std::byte> Body) const;
    float ReadPercentage(std::span<const std::byte> Body) const;
    std::string ReadMapFile(std::span<const std::byte> Body) const;
    TModelMaterial ReadMaterial(std::span<const std::byte> Body) const;
    void ReadObject(std::span<const std::byte> Body);
    void ReadEditor(std::span<const std::byte> Body);
    void ReadKeyframer(std::span<const std::byte> Body);
    void ResolveMaterials();

    const bool FKeep;
    const TStopCheck& FStop;
    TModel FModel;
    // For each object kept, its material groups.
    std::vector<std::vector<TFaceGroup>> FGroups;
    bool FHasFaces = false;
};

TColour T3dsReader::ReadColour(std::span<const std::byte> Body) const {
    std::optional<TColour> Plain, Gamma;
    TChunkWalk Walk(Body, FStop);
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
float T3dsReader::ReadPercentage(std::span<const std::byte> Body) const {
    TChunkWalk Walk(Body, FStop);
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

std::string T3dsReader::ReadMapFile(std::span<const std::byte> Body) const {
    TChunkWalk Walk(Body, FStop);
    while (const auto Chunk = Walk.Next()) {
        if (Chunk->FId == kMapFileChunk) {
            return TFieldReader(Chunk->FBody).ReadText();
        }
    }
    return "";
}

TModelMaterial T3dsReader::ReadMaterial(std::span<const std::byte> Body) const {
    TModelMaterial Material;
    TChunkWalk Walk(Body, FStop);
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

// A named object: of its kinds (mesh, light, camera) only meshes are read. Its first mesh is the
// object; any later one is passed over, or each would be an object of that name again, its name
// written into the glTF file once more for a few bytes of the model.
void T3dsReader::ReadObject(std::span<const std::byte> Body) {
    TFieldReader Fields(Body);
    std::string Name = Fields.ReadText();
    bool HasMesh = false;
    TChunkWalk Walk(Fields.Rest(), FStop);
    while (const auto Chunk = Walk.Next()) {
        if (Chunk->FId != kTriangleMeshChunk || HasMesh) {
            continue;
        }
        HasMesh = true;
        TMeshReading Mesh = Read3dsMesh(Chunk->FBody, std::move(Name), FKeep, FStop);
        FHasFaces = FHasFaces || Mesh.FHasFaces;
        if (FKeep) {
            FModel.FObjects.push_back(std::move(Mesh.FObject));
            FGroups.push_back(std::move(Mesh.FGroups));
        }
    }
}

void T3dsReader::ReadEditor(std::span<const std::byte> Body) {
    TChunkWalk Walk(Body, FStop);
    while (const auto Chunk = Walk.Next()) {
        switch (Chunk->FId) {
        case kMasterScaleChunk:
            FModel.FMasterScale = TFieldReader(Chunk->FBody).ReadFloat();
            break;
        case kMaterialChunk: {
            TModelMaterial Material = ReadMaterial(Chunk->FBody);
            if (FKeep) {
                FModel.FMaterials.push_back(std::move(Material));
            }
            break;
        }
        case kObjectChunk:
            ReadObject(Chunk->FBody);
            break;
        }
    }
}

// The object nodes, each under the node whose id its header names where that node came before
// it (so the hierarchy can hold no cycle), at the top otherwise. A node without an id chunk has
// its place among the nodes as its id.
void T3dsReader::ReadKeyframer(std::span<const std::byte> Body) {
    const TFirstOfName Objects(FModel.FObjects, FStop);
    std::map<std::uint16_t, std::size_t> NodesById;
    TChunkWalk Walk(Body, FStop);
    while (const auto Chunk = Walk.Next()) {
        if (Chunk->FId != kObjectNodeChunk) {
            continue;
        }
        auto Id = static_cast<std::uint16_t>(FModel.FNodes.size());
        std::string ObjectName, InstanceName;
        std::uint16_t Parent = kTopParent;
        TChunkWalk NodeWalk(Chunk->FBody, FStop);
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
        if (!FKeep) {
            continue;
        }
        TModelNode Node;
        Node.FName = InstanceName.empty() ? ObjectName : InstanceName;
        Node.FObject = Objects.Find(ObjectName);
        if (const auto Found = NodesById.find(Parent);
            Parent != kTopParent && Found != NodesById.end()) {
            Node.FParent = Found->second;
        }
        NodesById.try_emplace(Id, FModel.FNodes.size());
        FModel.FNodes.push_back(std::move(Node));
    }
}

// Each face of a material group gets the first material of that name; a group whose name no
// material has leaves its faces without one.
void T3dsReader::ResolveMaterials() {
    const TFirstOfName Materials(FModel.FMaterials, FStop);
    for (std::size_t i = 0; i < FModel.FObjects.size(); ++i) {
        TModelMesh& Mesh = FModel.FObjects[i].FMesh;
        for (const auto& Group : FGroups[i]) {
            CheckStop(FStop);
            if (const auto Found = Materials.Find(Group.FMaterial)) {
                for (const std::uint16_t Face : Group.FFaces) {
                    Mesh.FFaceMaterials[Face] = static_cast<std::uint32_t>(*Found);
                }
            }
        }
    }
}

void T3dsReader::Read(std::span<const std::byte> Bytes) {
    if (Bytes.size() < kChunkHead || ReadLE16At(Bytes, 0) != kMainChunk) {
        throw TModelError(Tr("it does not start with a 3D Studio main chunk"));
    }
    // Whatever follows the main chunk does not belong to the model.
    const auto Main = TChunkWalk(Bytes, FStop).Next();
    std::optional<std::span<const std::byte>> Keyframer;
    TChunkWalk MainWalk(Main->FBody, FStop);
    while (const auto Chunk = MainWalk.Next()) {
        if (Chunk->FId == kEditorChunk) {
            ReadEditor(Chunk->FBody);
        } else if (Chunk->FId == kKeyframerChunk) {
            Keyframer = Chunk->FBody;
        }
    }
    // The keyframer names objects, which are all known by now.
    if (Keyframer) {
        ReadKeyframer(*Keyframer);
    }
    if (FKeep) {
        ResolveMaterials();
    }
    if (!FHasFaces) {
        throw TModelError(Tr("it holds no mesh"));
    }
}

} // namespace

TModel Read3ds(std::span<const std::byte> Bytes, const TStopCheck& Stop) {
    T3dsReader Reader(true, Stop);
    Reader.Read(Bytes);
    return Reader.TakeModel();
}

void Check3ds(std::span<const std::byte> Bytes, const TStopCheck& Stop) {
    T3dsReader(false, Stop).Read(Bytes);
}

} // namespace quorvin
