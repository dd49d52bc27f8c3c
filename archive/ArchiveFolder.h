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
// The archive must stay as it was when it was opened (TWatchedArchive): once a read finds it
// written to, cut or grown, no byte of it is trusted, and every read that needs it fails
// (TArchiveChanged).

#include "archive/ConversionBudget.h"
#include "archive/ConversionCache.h"
#include "archive/PayloadNames.h"
#include "archive/TableSurvey.h"
#include "runtime/TError.h"
#include "runtime/TFileHandle.h"
#include "runtime/TFileStream.h"

#include <atomic>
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

// The archive a folder shows, open for as long as the folder is, and what tells whether it is
// still as it was when it was opened. Its size and the time of its last write show most writes;
// a write of the same length whose time was put back afterwards (cp -p, rsync -t with --inplace,
// touch -r) shows only in the time of its last change (st_ctim), which nobody can set. A rename,
// a new link or a removal changes that time as well, but none of the bytes: a change that comes
// with another name of the file or another count of its links is taken for one of those, so that
// a renamed or removed archive goes on showing the bytes it had. A change of its rights or owner,
// or of its times alone, cannot be told from a write, and counts as one. Windows keeps no such
// time for a program to read: there the size and the time of the last write are all.
// What it cannot tell apart: a write whose time was put back, made between two reads together
// with a rename or a new link, is taken for the rename alone.
class TWatchedArchive {
public:
    // Opens Path for reading, shared with everyone (TFileSharing::Everyone); "Cannot open file"
    // errors as TFileStream's.
    explicit TWatchedArchive(const std::string& Path);
    TWatchedArchive(const TWatchedArchive&) = delete;
    TWatchedArchive& operator=(const TWatchedArchive&) = delete;

    TFileStream& Stream() { return FStream; }

    // False once anyone has written to it, cut or grown it since it was opened, or when the system
    // cannot tell, and from then on. Safe to call from any thread.
    bool Unchanged();

private:
    bool ChangeIsRenaming();

    TFileStream FStream;
    // A second look at the same file, for what the stream does not tell.
    TFileHandle FHandle;
    std::atomic<bool> FChanged = false;
    std::atomic<std::int64_t> FChangedNs = 0; // the time of its last change, as last accepted
    std::mutex FLock;
    // What a rename or a link changes: the file's name, as the system gives it for FHandle, and
    // the count of its links.
    std::string FName;
    std::int64_t FLinks = 0;
};

// The converted files kept by default: enough for the textures a viewer shows at once, far less
// than a texture archive.
inline constexpr std::int64_t kFolderCacheBytes = std::int64_t{256} << 20;

class TArchiveFolder {
public:
    // Archive is open for as long as the folder is; Survey is its table.
    TArchiveFolder(TWatchedArchive& Archive, TTableSurvey Survey, TFolderMode Mode,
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

    // TArchiveChanged once the archive is no longer as it was opened, as a read would find it.
    void CheckUnchanged();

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

    TWatchedArchive& FArchive;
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
