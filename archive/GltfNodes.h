#pragma once

// The nodes of the glTF file made of a model (GltfWriter.cpp says how they are laid out): the
// scene, and a root that turns 3D Studio's z-up world into glTF's y-up one.

#include "archive/GltfJson.h"
#include "archive/Model.h"
#include "runtime/StopCheck.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace quorvin {

// The members "scene", "scenes" and "nodes" of the file's JSON object. MeshOfObject gives, for
// each of the model's objects, its mesh in the file; none for an object without faces. Between is
// called before each node is made and written.
void WriteNodes(TJsonWriter& Json, const TModel& Model,
                const std::vector<std::optional<std::size_t>>& MeshOfObject,
                const TStopCheck& Between);

} // namespace quorvin
