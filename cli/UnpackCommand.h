#pragma once

// One unpacking run of the command line, from its two paths to its exit status: the run, its
// errors as "quorvin-unpack: MESSAGE", and the list of files flushed.

#include <cstdio>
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

// Runs Unpacker over PakFile into Dir; Out is the stream it lists the files on.
TExitStatus RunUnpackCommand(TConsoleUnpacker& Unpacker, std::FILE* Out, const std::string& PakFile,
                             const std::string& Dir);

} // namespace quorvin
