#pragma once

// The meshes, materials and objects of a 3D Studio model (ModelPayload.h draws its chunks), read
// for a glTF file to be made of them (GltfWriter.h).

#include "runtime/StopCheck.h"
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
// chunk lies about its length. Stop is called before each chunk is read.
TModel Read3ds(std::span<const std::byte> Bytes, const TStopCheck& Stop = {});

// Reads the model as Read3ds does, and throws the TModelError Read3ds would throw for the same
// bytes, but keeps nothing of it: no vertex, texture coordinate or face, no object, material or
// node. What a listing asks of a model to know whether it converts.
void Check3ds(std::span<const std::byte> Bytes, const TStopCheck& Stop = {});

} // namespace quorvin
