#pragma once

// A binary glTF 2.0 file (.glb) of a model read from 3D Studio (Model3ds.h).

#include <cstddef>
#include <vector>

namespace quorvin {

struct TModel;

std::vector<std::byte> WriteGlb(const TModel& Model);

} // namespace quorvin
