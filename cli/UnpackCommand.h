#pragma once

// One unpacking run of the command line, from its two paths to its exit status: the run, its
// errors as "quorvin-unpack: MESSAGE", and the list of files flushed.

#include <cstdio>
#include <optional>
#include <string>

namespace quorvin {

class TConsoleUnpacker;

enum TExitStatus {
    kCompleted = 0,
    kRefused = 1, // no such archive, or one of another kind
    kFailed = 2,  // any other error, usage errors included
    kDamaged = 3, // the run went through, but the archive did not hold all it promised
    kStopped = 130,
};

// The refusal of an archive argument that names no file (nothing, or a folder) where the folder
// argument, Dir, names a file that reads as an archive: the two were most likely given the wrong
// way round, and the refusal says which is which and the order wanted. nullopt otherwise.
std::optional<std::string> SwappedArgumentsText(const std::string& PakFile, const std::string& Dir);

// Runs Unpacker over PakFile into Dir; Out is the stream it lists the files on.
TExitStatus RunUnpackCommand(TConsoleUnpacker& Unpacker, std::FILE* Out, const std::string& PakFile,
                             const std::string& Dir);

} // namespace quorvin
