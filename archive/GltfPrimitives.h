#pragma once

// The binary data of the glTF file made of a model (GltfWriter.cpp says how it is laid out): the
// faces of each mesh as primitives, each with accessors of its vertices, texture coordinates and
// indices, and a view of the data for each accessor.

#include "archive/Model.h"
#include "runtime/StopCheck.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorvin {

inline void AppendLE32(std::vector<std::byte>& Out, std::uint32_t Value) {
    for (int Shift = 0; Shift < 32; Shift += 8) {
        Out.push_back(static_cast<std::byte>(Value >> Shift & 0xFF));
    }
}

inline void PadTo4(std::vector<std::byte>& Out, std::byte Pad) {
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
    // Its index among the materials written, or kNoMaterial.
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

// Lays the faces of each mesh out as primitives, in time linear in the mesh's faces and vertices,
// however many materials the model has: the tables it keeps from mesh to mesh are cleared of each
// mesh's entries after it.
class TPrimitiveLayout {
public:
    // Between is called between steps: for each object, each primitive, and every few thousand
    // faces.
    TPrimitiveLayout(const TModel& Model, const TStopCheck& Between);

    // A primitive for each material the faces have, in the order the faces first have it.
    std::vector<TPrimitive> Add(const TModelMesh& Mesh, TBinary& Binary);

    // The model's indices of the materials some face has, in the model's order: those written.
    const std::vector<std::uint32_t>& WrittenMaterials() const { return FWritten; }

private:
    TPrimitive AddPrimitive(const TModelMesh& Mesh, std::span<const std::size_t> Faces,
                            std::uint32_t Material, TBinary& Binary);

    const TStopCheck& FBetween;
    std::vector<std::uint32_t> FWritten;
    // For each of the model's materials, its index among those written; kNoMaterial for one that
    // no face has.
    std::vector<std::uint32_t> FWrittenIndex;
    // For each of the model's materials, then for no material, its primitive in the mesh at hand.
    std::vector<std::uint32_t> FPrimitiveOf;
    // For each vertex of the mesh at hand, its index in the primitive at hand.
    std::vector<std::uint32_t> FNewIndex;
};

} // namespace quorvin
