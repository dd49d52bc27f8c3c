/*
 * Splits each mesh by material and appends the vertex and index data to the binary buffer. The
 * constructor goes through all objects first, so that the materials have their final numbers
 * before the first primitive is made. Add then groups a mesh's faces with a counting sort and
 * hands each group to AddPrimitive, which picks out and renumbers its vertices. The two lookup
 * tables, by material and by vertex, stay allocated between calls, and each call relies on finding
 * them filled with kUnused.
 */
#include "archive/GltfPrimitives.h"

#include <algorithm>
#include <bit>

namespace quorvin {

namespace {

// Component types and buffer view targets as glTF numbers them, with the values of OpenGL's
// constants.
constexpr std::uint32_t kUnsignedShort = 5123;
constexpr std::uint32_t kUnsignedInt = 5125;
constexpr std::uint32_t kFloat = 5126;
constexpr std::uint32_t kArrayBuffer = 34962;
constexpr std::uint32_t kElementArrayBuffer = 34963;
// Marks a free slot in FPrimitiveOf and FNewIndex.
constexpr std::uint32_t kUnused = 0xFFFFFFFF;
// Long loops over faces call the check between steps once in this many.
constexpr std::size_t kFacesBetweenStops = 4096;

void AppendLE16(std::vector<std::byte>& Out, std::uint32_t Value) {
    Out.push_back(static_cast<std::byte>(Value & 0xFF));
    Out.push_back(static_cast<std::byte>(Value >> 8 & 0xFF));
}

} // namespace

// Between is kept by reference, so it must outlive the layout.
TPrimitiveLayout::TPrimitiveLayout(const TModel& Model, const TStopCheck& Between)
    : FBetween(Between), FWrittenIndex(Model.FMaterials.size(), kNoMaterial),
      FPrimitiveOf(Model.FMaterials.size() + 1, kUnused) {
    for (const TModelObject& Object : Model.FObjects) {
        FBetween();
        for (const std::uint32_t Material : Object.FMesh.FFaceMaterials) {
            if (Material != kNoMaterial) {
                // Only a mark that the material is in use; the loop below puts the real index in
                // its place.
                FWrittenIndex[Material] = 0;
            }
        }
    }
    // Numbering in a second pass gives the model's order, not that of the faces. If faces use
    // materials 3 and 1 of four, FWritten is {1, 3}, and FWrittenIndex holds 0 for material 1 and
    // 1 for material 3.
    for (std::uint32_t Material = 0; Material < FWrittenIndex.size(); ++Material) {
        if (FWrittenIndex[Material] != kNoMaterial) {
            FWrittenIndex[Material] = static_cast<std::uint32_t>(FWritten.size());
            FWritten.push_back(Material);
        }
    }
}

std::vector<TPrimitive> TPrimitiveLayout::Add(const TModelMesh& Mesh, TBinary& Binary) {
    const std::size_t FaceCount = Mesh.FFaces.size();
    // The extra last slot stands for no material. The result is a reference, so that the same
    // lookup can also set and clear the slot.
    const auto PrimitiveOf = [&](std::uint32_t Material) -> std::uint32_t& {
        return FPrimitiveOf[Material == kNoMaterial ? FPrimitiveOf.size() - 1 : Material];
    };
    // The material of each primitive, and where its faces start in Faces: the faces sorted by
    // their primitive, in their order within each.
    std::vector<std::uint32_t> Materials;
    std::vector<std::size_t> Starts(1, 0), Faces(FaceCount);
    std::vector<std::uint32_t> PrimitiveOfFace(FaceCount);
    for (std::size_t Face = 0; Face < FaceCount; ++Face) {
        if (Face % kFacesBetweenStops == 0) {
            FBetween();
        }
        std::uint32_t& Primitive = PrimitiveOf(Mesh.FFaceMaterials[Face]);
        if (Primitive == kUnused) {
            Primitive = static_cast<std::uint32_t>(Materials.size());
            Materials.push_back(Mesh.FFaceMaterials[Face]);
            Starts.push_back(0);
        }
        PrimitiveOfFace[Face] = Primitive;
        // Counted one place further on, so that the running sum below turns counts into starts.
        // Faces with materials A, B, A give {0, 2, 1}, then {0, 2, 3}, and Faces becomes {0, 2,
        // 1}.
        ++Starts[Primitive + 1];
    }
    for (std::size_t i = 1; i < Starts.size(); ++i) {
        Starts[i] += Starts[i - 1];
    }
    // A copy to advance, as Starts itself is still needed to cut Faces into groups.
    std::vector<std::size_t> Next(Starts.begin(), Starts.end() - 1);
    for (std::size_t Face = 0; Face < FaceCount; ++Face) {
        Faces[Next[PrimitiveOfFace[Face]]++] = Face;
    }

    std::vector<TPrimitive> Primitives;
    for (std::size_t i = 0; i < Materials.size(); ++i) {
        FBetween();
        const auto Written =
            Materials[i] == kNoMaterial ? kNoMaterial : FWrittenIndex[Materials[i]];
        Primitives.push_back(AddPrimitive(
            Mesh, std::span(Faces).subspan(Starts[i], Starts[i + 1] - Starts[i]), Written, Binary));
        // Clears just the slots this mesh has used, so the cost does not grow with the number of
        // materials in the model.
        PrimitiveOf(Materials[i]) = kUnused;
    }
    return Primitives;
}

// Faces of Mesh, with the vertices they use, renumbered in the order the faces first use them.
TPrimitive TPrimitiveLayout::AddPrimitive(const TModelMesh& Mesh,
                                          std::span<const std::size_t> Faces,
                                          std::uint32_t Material, TBinary& Binary) {
    if (FNewIndex.size() < Mesh.FVertices.size()) {
        FNewIndex.resize(Mesh.FVertices.size(), kUnused);
    }
    std::vector<std::uint32_t> Used, Indices;
    for (std::size_t i = 0; i < Faces.size(); ++i) {
        // Add has called the check just before, so the first call here comes at the 4096th face.
        if (i % kFacesBetweenStops == kFacesBetweenStops - 1) {
            FBetween();
        }
        for (const std::uint32_t Index : Mesh.FFaces[Faces[i]]) {
            // Used maps new indices back to old ones, the reverse of FNewIndex. Faces (5, 2, 9)
            // and (2, 5, 7) give Used {5, 2, 9, 7} and Indices 0, 1, 2, 1, 0, 3.
            if (FNewIndex[Index] == kUnused) {
                FNewIndex[Index] = static_cast<std::uint32_t>(Used.size());
                Used.push_back(Index);
            }
            Indices.push_back(FNewIndex[Index]);
        }
    }
    // The next primitive numbers its vertices from 0 again, even those it shares with this one.
    for (const std::uint32_t Index : Used) {
        FNewIndex[Index] = kUnused;
    }

    std::vector<std::byte> Bytes;
    // Used is not empty here: a primitive is made only for a material that some face has.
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

    // Texture coordinates are looked up by vertex index, so a mesh has either none or one for each
    // vertex used.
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
        // With 65535 vertices the greatest index is 65534 and fits; with 65536 it would be the
        // reserved 65535, so all are written in 32 bits.
        Short ? AppendLE16(Bytes, Index) : AppendLE32(Bytes, Index);
    }
    // One face in 16 bits is a view of 6 bytes; Add pads the data to 8, so that the next view
    // starts at a multiple of 4.
    Primitive.FIndices =
        Binary.Add(Bytes, kElementArrayBuffer,
                   {Short ? kUnsignedShort : kUnsignedInt, Indices.size(), "SCALAR", {}, {}});
    return Primitive;
}

} // namespace quorvin
