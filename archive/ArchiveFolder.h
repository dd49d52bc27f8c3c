#pragma once

// An archive seen as a folder of the files quorvin-unpack would write from it, with their names
// and their bytes, made when they are asked for instead of written. Nothing is written, not even
// a log. Every call may come from any thread.
//
// A whole entry is read straight from the archive. With the game's headers cut off, an entry's
// payload is searched for when the entry is first looked at (its name asked for), and kept. A
// file to be converted is made when its size or its bytes are first asked for, and kept in a
// cache of bounded size; a file that the cache let go is made again when it is asked for again.
//
// The archive must stay as it was when the folder was made: once a read finds it written to, cut
// or grown, no byte of it is trusted, and every read that needs it fails (TArchiveChanged).

#include "archive/ConversionBudget.h"
#include "archive/ConversionCache.h"
#include "archive/PayloadNames.h"
#include "archive/TableSurvey.h"
#include "runtime/TError.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvin {

class TFileStream;

// How the files are made: as a run makes them, with --cut-headers, or with --convert.
enum class TFolderMode { Whole, CutHeaders, Convert };

// The archive is no longer as it was when the folder was made.
class TArchiveChanged : public TError {
public:
    using TError::TError;
};

// A file to be converted that could not be: its name promised a conversion that failed.
class TConversionFailed : public TError {
public:
    using TError::TError;
};

// The converted files kept by default: enough for the textures a viewer shows at once, far less
// than a texture archive.
inline constexpr std::int64_t kFolderCacheBytes = std::int64_t{256} << 20;

class TArchiveFolder {
public:
    // Stream is the archive, open for as long as the folder is; Survey its table.
    TArchiveFolder(TFileStream& Stream, TTableSurvey Survey, TFolderMode Mode,
                   std::int64_t CacheBytes = kFolderCacheBytes);

    const TTableSurvey& Survey() const { return FSurvey; }
    TFolderMode Mode() const { return FMode; }

    // The records that make a file, in the table's order: every one but the empty records.
    const std::vector<std::int32_t>& Files() const { return FFiles; }

    // The name of the file of Record, one of Files().
    std::string NameOf(std::int32_t Record);

    // The record whose file is named Name, if any.
    std::optional<std::int32_t> Find(std::string_view Name);

    // The size of the file of Record: for a file to be converted, once it is made.
    std::int64_t SizeOf(std::int32_t Record);

    // The converted file of Record, made if it is not kept; nullptr where the file is read from
    // the archive itself. The bytes stay whole for as long as the caller holds them.
    TConvertedBytes ConvertedOf(std::int32_t Record);

    // Copies the bytes of the file of Record from Offset on into Into, and returns how many:
    // fewer only at the file's end. TArchiveChanged, TConversionFailed, or a TError of the read.
    std::int64_t Read(std::int32_t Record, std::int64_t Offset, std::span<std::byte> Into);

    // Copies the bytes of a converted file from Offset on into Into, as Read does.
    static std::int64_t ReadConverted(const std::vector<std::byte>& Bytes, std::int64_t Offset,
                                      std::span<std::byte> Into);

private:
    // What the first look at an entry found, and the size of its converted file once it has been
    // made (-1 until then).
    struct TLook {
        TEntryLook Found;
        std::int64_t Size = -1;
    };

    TLook LookAt(std::int32_t Record);
    const TLook& Looked(std::int32_t Record);
    void ReadArchive(std::int64_t Offset, std::span<std::byte> Into);
    TConvertedBytes Convert(std::int32_t Record, const TLook& Look);

    TFileStream& FStream;
    const TTableSurvey FSurvey;
    const TFolderMode FMode;
    std::vector<std::int32_t> FFiles;
    TConversionCache FCache;
    TConversionBudget FBudget{DefaultConversionBudget()};

    std::mutex FLock;
    // Node-based: a look stays where it is while others are added.
    std::unordered_map<std::int32_t, TLook> FLooks;
};

} // namespace quorvin
