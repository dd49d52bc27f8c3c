#pragma once

// What quorvin-unpack is asked to do, read from its arguments the way getopt_long reads them:
// options and operands in any order, "--" ends the options, short options combine ("-lh"), a long
// option may be shortened to any prefix that names it alone ("--cut"), and "-" alone is an operand.

#include "archive/TEntrySelection.h"
#include "runtime/TError.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvin {

enum class TCommand { Unpack, List, Test, Help, Version };

struct TCommandLine {
    TCommand Command = TCommand::Unpack;
    std::string Archive;
    std::string Folder;
    // The entries to unpack; empty for all of them.
    std::vector<TIndexRange> Entries;
    bool Tsv = false;
    bool CutHeaders = false;
    // Textures as PNG images and models as glTF files; implies CutHeaders.
    bool Convert = false;
    // Every name that is taken in the folder stays as it is: its entry is passed over.
    bool KeepOldFiles = false;
    // Every file written is on its disk before the run ends.
    bool Sync = false;
    // Nothing but errors and warnings.
    bool Quiet = false;
    // Every detail: with --test, each pair of entries that share bytes.
    bool Verbose = false;
};

// A mistake in the arguments, named in the words the user reads ("unknown option --frobnicate").
class TUsageError : public TError {
public:
    using TError::TError;
};

TCommandLine ParseCommandLine(const std::vector<std::string>& Args);

// "7", "7-9" or "7-": an entry index, an inclusive range of them, or the entries from one to the
// end; or "07.mp3", an entry by the name a listing shows. TUsageError for anything else.
TIndexRange ParseIndexRange(const std::string& Text);

// The folder an archive unpacks into when none is given: one named after the archive, in the
// current folder ("sound.pak" -> "sound"), so that its files are not scattered among others.
std::string DefaultFolderFor(const std::string& Archive);

} // namespace quorvin
