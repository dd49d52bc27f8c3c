#include "archive/Model3dsMesh.h"

#include "archive/Model3dsChunks.h"
#include "runtime/NumberText.h"
#include "runtime/Translation.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace quorvin {

namespace {

constexpr std::uint32_t kVerticesChunk = 0x4110;
constexpr std::uint32_t kFacesChunk = 0x4120;
constexpr std::uint32_t kFaceMaterialChunk = 0x4130;
constexpr std::uint32_t kTexCoordsChunk = 0x4140;
constexpr std::uint32_t kSmoothingChunk = 0x4150;
constexpr std::uint32_t kLocalFrameChunk = 0x4160;

// What the checks of a mesh, made once it is read whole, need of it: kept whether its arrays are
// or not. A later vertex, texture coordinate or face chunk stands for an earlier one.
struct TMeshTally {
    std::size_t FVertices = 0;
    std::size_t FTexCoords = 0;
    std::size_t FFaces = 0;
    // The vertex indices of the faces, in their order, each greater than every one before it: the
    // first index of the faces past the vertices is the first of these past them.
    std::vector<std::uint32_t> FRisingIndices;
    // The first face a material group names past the faces, and that group's material.
    std::optional<std::pair<std::string, std::uint16_t>> FGroupPastFaces;
};

std::string CountText(std::size_t Count) {
    return IntToStr(static_cast<std::int64_t>(Count));
}

// Every index the faces and groups hold lies inside what it indexes.
void CheckIndices(const std::string& Object, const TMeshTally& Tally) {
    if (Tally.FTexCoords != 0 && Tally.FTexCoords != Tally.FVertices) {
        throw TModelError(
            FormatText(Tr("object \"{0}\" has {1} texture coordinates for {2} "
                          "vertices"),
                       {Object, CountText(Tally.FTexCoords), CountText(Tally.FVertices)}));
    }
    const auto Past = std::find_if(Tally.FRisingIndices.begin(), Tally.FRisingIndices.end(),
                                   [&](std::uint32_t Index) { return Index >= Tally.FVertices; });
    if (Past != Tally.FRisingIndices.end()) {
        throw TModelError(FormatText(Tr("a face of object \"{0}\" uses vertex {1}, past "
                                        "its {2} vertices"),
                                     {Object, IntToStr(*Past), CountText(Tally.FVertices)}));
    }
    if (Tally.FGroupPastFaces) {
        const auto& [Material, Face] = *Tally.FGroupPastFaces;
        throw TModelError(FormatText(Tr("material \"{0}\" of object \"{1}\" names face "
                                        "{2}, past its {3} faces"),
                                     {Material, Object, IntToStr(Face), CountText(Tally.FFaces)}));
    }
}

// The chunks of one mesh. Where the arrays are not kept, every number is read and checked all the
// same, and the tally alone keeps what the checks need.
class TMeshReader {
public:
    TMeshReader(bool Keep, const TStopCheck& Stop) : FKeep(Keep), FStop(Stop) {}

    TMeshReading Read(std::span<const std::byte> Body, std::string Name);

private:
    // Points of Size floats each after their count, kept in Points where the arrays are; the
    // count.
    template <std::size_t Size>
    std::size_t ReadPoints(std::span<const std::byte> Body,
                           std::vector<std::array<float, Size>>& Points) const;
    void ReadFaces(std::span<const std::byte> Body, TMeshReading& Reading);
    void ReadGroup(TFieldReader& Fields, std::vector<TFaceGroup>& Groups);

    const bool FKeep;
    const TStopCheck& FStop;
    TMeshTally FTally;
};

template <std::size_t Size>
std::size_t TMeshReader::ReadPoints(std::span<const std::byte> Body,
                                    std::vector<std::array<float, Size>>& Points) const {
    TFieldReader Fields(Body);
    const std::uint16_t Count = Fields.ReadLE16();
    Fields.ExpectItems(Count, Size * sizeof(float));
    Points.resize(FKeep ? Count : 0);
    for (std::size_t i = 0; i < Count; ++i) {
        std::array<float, Size> Point;
        for (float& Coordinate : Point) {
            Coordinate = Fields.ReadFloat();
        }
        if (FKeep) {
            Points[i] = Point;
        }
    }
    return Count;
}

// The faces: their count, then vertex indices a, b, c and flags for each; then the chunks of
// their material groups and smoothing groups.
void TMeshReader::ReadFaces(std::span<const std::byte> Body, TMeshReading& Reading) {
    TModelMesh& Mesh = Reading.FObject.FMesh;
    TFieldReader Fields(Body);
    const std::uint16_t Count = Fields.ReadLE16();
    Fields.ExpectItems(Count, 8);
    FTally.FFaces = Count;
    FTally.FRisingIndices.clear();
    FTally.FGroupPastFaces.reset();
    Mesh.FFaces.resize(FKeep ? Count : 0);
    for (std::size_t i = 0; i < Count; ++i) {
        std::array<std::uint32_t, 3> Face;
        for (auto& Index : Face) {
            Index = Fields.ReadLE16();
            if (FTally.FRisingIndices.empty() || Index > FTally.FRisingIndices.back()) {
                FTally.FRisingIndices.push_back(Index);
            }
        }
        Fields.ReadLE16(); // which edges are drawn
        if (FKeep) {
            Mesh.FFaces[i] = Face;
        }
    }
    Mesh.FSmoothingGroups.clear();
    Reading.FGroups.clear();
    TChunkWalk Walk(Fields.Rest(), FStop);
    while (const auto Chunk = Walk.Next()) {
        TFieldReader Group(Chunk->FBody);
        if (Chunk->FId == kFaceMaterialChunk) {
            ReadGroup(Group, Reading.FGroups);
        } else if (Chunk->FId == kSmoothingChunk) {
            Group.ExpectItems(Count, 4);
            Mesh.FSmoothingGroups.resize(FKeep ? Count : 0);
            for (auto& Set : Mesh.FSmoothingGroups) {
                Set = Group.ReadLE32();
            }
        }
    }
}

// A material's faces: its name, their count, then their indices.
void TMeshReader::ReadGroup(TFieldReader& Fields, std::vector<TFaceGroup>& Groups) {
    TFaceGroup Group;
    Group.FMaterial = Fields.ReadText();
    const std::uint16_t Count = Fields.ReadLE16();
    Fields.ExpectItems(Count, 2);
    Group.FFaces.reserve(FKeep ? Count : 0);
    for (std::size_t i = 0; i < Count; ++i) {
        const std::uint16_t Face = Fields.ReadLE16();
        if (Face >= FTally.FFaces && !FTally.FGroupPastFaces) {
            FTally.FGroupPastFaces.emplace(Group.FMaterial, Face);
        }
        if (FKeep) {
            Group.FFaces.push_back(Face);
        }
    }
    if (FKeep) {
        Groups.push_back(std::move(Group));
    }
}

TMeshReading TMeshReader::Read(std::span<const std::byte> Body, std::string Name) {
    TMeshReading Reading;
    TModelObject& Object = Reading.FObject;
    Object.FName = std::move(Name);
    TChunkWalk Walk(Body, FStop);
    while (const auto Chunk = Walk.Next()) {
        switch (Chunk->FId) {
        case kVerticesChunk:
            FTally.FVertices = ReadPoints(Chunk->FBody, Object.FMesh.FVertices);
            break;
        case kTexCoordsChunk:
            FTally.FTexCoords = ReadPoints(Chunk->FBody, Object.FMesh.FTexCoords);
            break;
        case kFacesChunk:
            ReadFaces(Chunk->FBody, Reading);
            break;
        case kLocalFrameChunk: {
            TFieldReader Fields(Chunk->FBody);
            for (float& Value : Object.FLocalTransform) {
                Value = Fields.ReadFloat();
            }
            break;
        }
        }
    }
    CheckIndices(Object.FName, FTally);
    Object.FMesh.FFaceMaterials.assign(Object.FMesh.FFaces.size(), kNoMaterial);
    Reading.FHasFaces = FTally.FFaces != 0;
    return Reading;
}

} // namespace

TMeshReading Read3dsMesh(std::span<const std::byte> Body, std::string Name, bool Keep,
                         const TStopCheck& Stop) {
    return TMeshReader(Keep, Stop).Read(Body, std::move(Name));
}

} // namespace quorvin
