#pragma once

// The triangle mesh of a named object of a 3D Studio file (Model3ds.cpp lists its chunks), read
// with every index checked against what it indexes; or only checked, for a model that is not
// kept (Check3ds).

#include "archive/Model.h"
#include "runtime/StopCheck.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorvin {

// The faces a material group names, by the material's name: resolved once every material is
// read, wherever the file puts them.
struct TFaceGroup {
    std::string FMaterial;
    std::vector<std::uint16_t> FFaces;
};

struct TMeshReading {
    // Its faces without materials yet. Without its vertices, texture coordinates, faces and
    // smoothing groups where they are not kept.
    TModelObject FObject;
    // Empty where they are not kept.
    std::vector<TFaceGroup> FGroups;
    bool FHasFaces = false;
};

// The object Name whose triangle mesh chunk holds Body; its arrays and groups kept where Keep is.
// Stop is called before each chunk is read. TModelError where a chunk lies about its length or
// is too short for what it holds, and where an index lies past what it indexes.
TMeshReading Read3dsMesh(std::span<const std::byte> Body, std::string Name, bool Keep,
                         const TStopCheck& Stop);

} // namespace quorvin
