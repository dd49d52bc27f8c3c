#pragma once

// What the convert fuzz target holds a binary glTF file to, worked out by code of its own rather
// than by the writer's: the file's frame (magic, version, length, its two chunks) and a JSON text
// that parses whole, with every text in it valid UTF-8.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvin::fuzz {

// Why Json is no JSON text (an object or array, with nothing but white space after it); nullopt
// when it is one.
std::optional<std::string> JsonFault(std::string_view Json);

// Why Glb is no binary glTF 2.0 file of a JSON chunk and a binary chunk; nullopt when it is one.
std::optional<std::string> GlbFault(std::span<const std::byte> Glb);

} // namespace quorvin::fuzz
