#pragma once

// A binary glTF 2.0 file (.glb) of a model read from 3D Studio (Model3ds.h).

#include "runtime/StopCheck.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvin {

struct TModel;

// The most a .glb can be for each byte of the 3D Studio file it is made of (GltfWriter.cpp works
// it out).
inline constexpr std::size_t kMaxGlbPerPayloadByte = 33;

// The file of Model. Stop is called between steps (objects, primitives, materials, nodes, every
// few thousand faces). TModelError where the file would be too long for a .glb's 32-bit lengths.
std::vector<std::byte> WriteGlb(const TModel& Model, const TStopCheck& Stop = {});

// The length of a .glb of a JSON text and binary data of these lengths, each padded to a multiple
// of 4; TModelError where it does not fit the file's 32-bit lengths.
std::uint64_t GlbLength(std::uint64_t JsonLength, std::uint64_t BinaryLength);

} // namespace quorvin
