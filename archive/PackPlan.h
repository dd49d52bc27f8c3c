#pragma once

// Putting changed files back into an archive: which file of a folder goes into which entry, and
// where its bytes go. A file goes by the name the unpacker gives its entry (TableSurvey.h,
// OutputName; with the game's header cut off, NN.tga or NN.3ds). A file that holds what the entry
// holds changes nothing; one that differs replaces the entry:
//
//   in place  its bytes go over the entry's own stretch, which must hold them, must be shared
//             with no other record and must lie past the table; the record keeps its offset
//   appended  its bytes go after the end of the archive, and the record points there
//
// A cut file goes back behind the game's header of its entry, as the original holds it: the bytes
// in front of the payload are kept. A texture may come back as NN.png, or as an NN.tga of another
// kind than its entry's: it is written in the entry's own kind (PackTextures.h), and an image whose
// pixels are the entry's changes nothing. Nothing is written here.
//
// The writer (PackWrite.h) reads each file again, and only while it is still the file the plan
// read, as the plan read it: the plan keeps which file that was, its size and the time of its last
// write, and a file replaced under its name or written since is refused, never packed unseen.

#include "archive/TableSurvey.h"
#include "runtime/Sys.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvin {

class TStream;

// The first offset the format cannot reach: every entry of an archive lies below it.
inline constexpr std::int64_t kOffsetLimit = std::int64_t{1} << 31;

enum class TPlacement { InPlace, Appended };

struct TReplacement {
    std::int32_t Index = 0;
    std::string Name; // in the folder
    std::string Path;
    std::int64_t RecordOffset = 0;
    TEntryRecord Old;
    // The bytes of the original entry kept in front of the file: the game's header of a cut file,
    // 0 for a whole one.
    std::int64_t Kept = 0;
    std::int64_t FileSize = 0;
    // The file as the plan read it (TFileStream::Stamp): the writer copies it only while another
    // open of Path finds the same.
    sys::TFileStamp Stamp;
    // The bytes that go in instead of the file's own, when it is not put back byte for byte: a
    // texture written in the entry's own kind. FileSize is their length then, and the file is not
    // read again.
    std::vector<std::byte> Encoded;
    TPlacement Placement = TPlacement::InPlace;
    // The record as the result has it.
    std::int32_t Offset = 0;
    std::int32_t Size = 0;
};

struct TPackPlan {
    std::int64_t OriginalSize = 0;
    // One text per file of the folder that goes nowhere.
    std::vector<std::string> PassedOver;
    // One text per file that goes in, but does not look like what the game takes its entry for,
    // where the entry it replaces does.
    std::vector<std::string> Warnings;
    // The NN.tga files that go in written in their entry's own kind, not as they are.
    std::vector<std::string> Reencoded;
    // One text per file named after an entry that cannot go in, and per reason the result cannot
    // be written; the plan is void while any is.
    std::vector<std::string> Refused;
    // In the order of the entries.
    std::vector<TReplacement> Replacements;
    std::int64_t ResultSize = 0;
};

// Matches the files of Folder with the entries of the archive Original, whose table Survey holds,
// compares each with its entry, and places the ones that differ. NewPak is named by the refusals
// of the whole result (past 2 GiB, a table cut short that would grow), and is refused when it is
// Folder itself or a file of Folder the plan reads, whatever name or link reaches it: the pack
// never writes over what it reads. Between runs between two files and between two pieces of a file
// compared: a front end may stop the plan there by throwing.
struct TPackOptions {
    // A texture may go back in another size than its entry's image.
    bool AllowNewSize = false;
};

TPackPlan PlanPack(TStream& Original, const TTableSurvey& Survey, const std::string& Folder,
                   const std::string& NewPak, const std::function<void()>& Between = {},
                   const TPackOptions& Options = {});

} // namespace quorvin
