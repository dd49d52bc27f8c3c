#pragma once

// A model as a 3D Studio file holds it (Model3ds.h reads one), for a glTF file to be made of it
// (GltfWriter.h). Everything is as the file gives it: coordinates with z up, in the file's own
// units, texture coordinates with v running up. Names and file names are UTF-8 (TextToUtf8 in
// Model3dsChunks.h says how the file's 8-bit text becomes so).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvin {

// Red, green and blue, each 0..1.
using TColour = std::array<float, 3>;

struct TModelMaterial {
    std::string FName;
    TColour FAmbient = {0, 0, 0};
    TColour FDiffuse = {0, 0, 0};
    TColour FSpecular = {0, 0, 0};
    // 0 opaque .. 1 clear.
    float FTransparency = 0;
    bool FTwoSided = false;
    // The file name of the texture map ("WOOD.TGA"); empty without one.
    std::string FTextureMap;
};

// A face's material where it has none.
inline constexpr std::uint32_t kNoMaterial = 0xFFFFFFFF;

struct TModelMesh {
    std::vector<std::array<float, 3>> FVertices;
    // Empty, or one (u, v) for each vertex.
    std::vector<std::array<float, 2>> FTexCoords;
    // Vertex indices, each below the number of vertices.
    std::vector<std::array<std::uint32_t, 3>> FFaces;
    // One for each face: an index of TModel::FMaterials, or kNoMaterial.
    std::vector<std::uint32_t> FFaceMaterials;
    // Empty, or one bit set of smoothing groups for each face.
    std::vector<std::uint32_t> FSmoothingGroups;
};

// The object's own frame as the file records it: the x, y and z axes, then the origin, each in
// the model's coordinates. The vertices are already placed in the model; this says where the
// object's pivot and axes are.
using TLocalTransform = std::array<float, 12>;

inline constexpr TLocalTransform kIdentityTransform = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// A named object with a triangle mesh.
struct TModelObject {
    std::string FName;
    TModelMesh FMesh;
    TLocalTransform FLocalTransform = kIdentityTransform;
};

// A node of the hierarchy the keyframer records.
struct TModelNode {
    std::string FName;
    // The object it shows (an index of TModel::FObjects); none for a dummy node, or one that
    // names no mesh (a camera, a light).
    std::optional<std::size_t> FObject;
    // Always a node listed before this one; none at the top.
    std::optional<std::size_t> FParent;
};

struct TModel {
    std::vector<TModelMaterial> FMaterials;
    std::vector<TModelObject> FObjects;
    // Empty where the file has no keyframer: then every object stands on its own.
    std::vector<TModelNode> FNodes;
    // The editor's master scale, where the file gives one.
    std::optional<float> FMasterScale;
};

} // namespace quorvin
