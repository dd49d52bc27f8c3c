#pragma once

// The meshes, materials and objects of a 3D Studio model (ModelPayload.h draws its chunks), read
// for a glTF file to be made of them (GltfWriter.h).

#include "runtime/TError.h"

#include <cstddef>
#include <span>

namespace quorvin {

struct TModel;

// A 3D Studio model that cannot be read, or holds nothing a glTF file can show; the text says why
// in the user's language ("it holds no mesh").
class TModelError : public TError {
public:
    using TError::TError;
};

// Reads the model whose main chunk starts Bytes. TModelError where it holds no mesh, or where a
// chunk lies about its length.
TModel Read3ds(std::span<const std::byte> Bytes);

} // namespace quorvin
