#pragma once

// The texts of quorvin-pack --help and of its usage errors.

namespace quorvin {

extern const char* const kPackSynopsis;
extern const char* const kPackHelp;

} // namespace quorvin
