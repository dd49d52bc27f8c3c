#pragma once

// The texts of quorvin-unpack --help and of its usage errors.

namespace quorvin {

// The synopsis: how to call the program, one line for each thing it does.
extern const char* const kSynopsis;

// The whole help: the synopsis, what each option does, and the exit statuses.
extern const char* const kHelp;

} // namespace quorvin
