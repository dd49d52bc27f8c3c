#pragma once

// One unpacking run, from archive to output files, and the host it reports to.
//
// The run is written against its host: a front end (the window, the command line, a test) derives
// from TPakUnpacker, supplies the three host operations and sets FStopped to ask a run to stop.
// The run reads FStopped before every record, so a stop always falls between two entries.

#include "archive/ArchiveHeader.h"
#include "archive/ConversionPool.h"
#include "archive/EntryExtent.h"
#include "archive/TDamage.h"
#include "archive/TEntrySelection.h"
#include "runtime/TEntryBuffer.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace quorvin {

class TStream;

// What became of the game's header in front of an entry.
enum class THeaderCut {
    NotAsked,  // the entry was written whole, as always
    Cut,       // only the payload behind the header was written
    KeptWhole, // no payload was found: the entry was written whole
    Converted, // the payload was written in a current format: a PNG image, a glTF model
};

// One entry whose file is complete and logged.
struct TWrittenEntry {
    std::int32_t Index = 0;
    std::string Name;
    std::string Path;
    TEntryRecord Record;
    TEntryExtent Extent;
    THeaderCut HeaderCut = THeaderCut::NotAsked;
    // Why a payload that was to be converted was written as it is (HeaderCut is Cut then); empty
    // when nothing stood in the way.
    std::string NotConverted;
    // The file's name was taken and is kept (KeepOldFiles): nothing was written or logged.
    bool Kept = false;
    // The file replaced one written after the folder's log was last written before the run: one
    // edited since the last run.
    bool ReplacedEdited = false;
};

// A live entry named and looked into, whose file is yet to be written: its payload found, and
// read and handed to a conversion where it is to be converted.
struct TPendingEntry {
    TWrittenEntry Entry;
    std::int64_t RecordOffset = 0;
    std::int64_t Skip = 0; // the bytes of the game's header in front of the payload
    std::future<TConvertedPayload> Conversion;
    // The payload in memory: converted, or as the archive holds it.
    std::optional<TConvertedPayload> Payload;
    std::int64_t BytesHeld = 0; // by the conversion, while it is under way
};

class TPakUnpacker {
public:
    virtual ~TPakUnpacker() = default;

    // One whole run. The two expected failures (no such archive, an archive of another kind) go
    // to ShowRefusal and end the run normally; every other failure is an exception (TError) with
    // the text the user reads.
    void Unpack(const std::string& PakFile, const std::string& Dir);

    // Accepts or refuses the archive; on acceptance FFileCount and FDigits are set and the
    // progress display has been reset.
    bool ReadHeader(TStream& Stream);

    // Buffer is the run's own: entry data that the system cannot copy by itself passes through it.
    void ExtractEntries(TStream& Stream, const std::string& Dir, TEntryBuffer& Buffer);

    // Names one live entry's file and, where the game's header is to be cut off, finds the
    // payload behind it; a payload to be converted is read and handed to Pool.
    TPendingEntry PrepareEntry(TStream& Stream, std::int32_t Index, std::int64_t RecordOffset,
                               const TEntryRecord& Record, TConversionPool& Pool);

    // Waits for the conversion of a prepared entry, if any, letting the host's events run; false
    // where a stop came first, and the entry is not to be written.
    bool AwaitConversion(TPendingEntry& Pending);

    // Copies one prepared entry into its file, once AwaitConversion has said it may; passes it
    // over (Kept) where its name is taken and is to be kept.
    TWrittenEntry ExtractEntry(TStream& Stream, const std::string& Dir, TPendingEntry& Pending,
                               TEntryBuffer& Buffer);

    // Number in decimal, with leading zeros up to FDigits characters.
    std::string PadNumber(std::int32_t Number) const;

    // ".wav", ".mp3", or a dot and the code in upper-case hexadecimal (two digits at least).
    static std::string ExtensionFor(std::int32_t Code);

    // Adds Line and CR LF to the extraction log of the folder Dir.
    static void WriteLog(const std::string& Dir, const std::string& Line);

    // What the last run met of damage; reset when a run starts.
    const TDamage& Damage() const { return FDamage; }

    // The entries the next runs unpack: only the selection's, which is checked against the table
    // before anything is written; nullopt (the default) for all of them.
    void SelectEntries(std::optional<TEntrySelection> Selection) {
        FSelection = std::move(Selection);
    }

    // Whether the next runs write the payload behind the game's header of each texture and model
    // entry, instead of the whole entry.
    void CutHeaders(bool Cut) { FCutHeaders = Cut; }

    // Whether the next runs write each texture as a PNG image and each model as a binary glTF
    // file, cutting the game's header off as CutHeaders does; a payload that cannot be converted
    // is written as it is.
    void ConvertPayloads(bool Convert) { FConvert = Convert; }

    // Whether the next runs leave every name that is taken as it is, a file, a folder or a link,
    // instead of replacing it: its entry is passed over, and not logged.
    void KeepOldFiles(bool Keep) { FKeepOldFiles = Keep; }

    // Whether the next runs write every file they made to its disk, and wait until it is there,
    // before the log's finish line: the files then outlast a power loss that comes after it.
    void FlushAtEnd(bool Flush) { FFlushAtEnd = Flush; }

protected:
    // Shows one of the two expected failures and returns once the user has seen it.
    virtual void ShowError(const std::string& Msg) = 0;

    // One of the two expected failures, with both front ends' texts: ShowError with the window's
    // by default.
    virtual void ShowRefusal(const TArchiveRefused& Refusal) { ShowError(Refusal.what()); }

    // Puts the progress display at 0 of Max; a negative Max is refused with an error.
    virtual void ResetProgress(std::int32_t Max) = 0;

    // Shows the entry about to be written. This is where a front end lets its pending events
    // run, and so the moment a stop request can arrive.
    virtual void ShowProgress(std::int32_t Index, const std::string& Path) = 0;

    // The entry's file is complete and its log line written. Extent says whether the archive
    // held the whole entry. Nothing by default.
    virtual void ShowWritten(const TWrittenEntry& Entry);

    // The entry's name was taken and is kept as it is (KeepOldFiles): its file was not written
    // and it has no log line. Nothing by default.
    virtual void ShowKept(const TWrittenEntry& Entry);

    // The table ends after Records whole records of its Count: the walk stops there. Nothing by
    // default.
    virtual void ShowTableCut(std::int32_t Records, std::int32_t Count);

    // The temporary files that runs killed before their time had left in the folder, removed as
    // the run began, by their paths. Nothing by default.
    virtual void ShowLeftoversRemoved(const std::vector<std::string>& Paths);

    // The entry's file is complete and logged (ShowWritten has been called), and replaced a file
    // that was edited since the last run into the folder: one written after the folder's log was,
    // as the log was before this run wrote to it. Only where names that are taken are replaced
    // (not KeepOldFiles), and only in a folder that had a log. Nothing by default.
    virtual void ShowEditedReplaced(const TWrittenEntry& Entry);

    // Called between the pieces of an entry too large to be copied in one (TStream::kCopyPiece),
    // so every few milliseconds while it is copied, and as often while the conversion of the
    // entry to be written next is awaited: a front end that must stay responsive lets its
    // pending events run here as well. A stop asked for while an entry is copied still lets the
    // entry finish; one asked for while a conversion is awaited drops it, and the conversions
    // under way are told to stop. The command line has nothing to do here.
    virtual void LetEventsRun() {}

    // True when no run is active, or a stop was asked for. A signal handler may set it.
    std::atomic<bool> FStopped = false;
    TArchiveKind FKind = TArchiveKind::Sound;
    std::int32_t FFileCount = 0;
    std::int32_t FDigits = 0;

private:
    // Writes the file of an entry ExtractEntry has named.
    void WriteEntryFile(TStream& Stream, TPendingEntry& Pending, TEntryBuffer& Buffer);

    // Refuses a log that is not a plain file of its own: a link, a folder, the archive itself.
    static void CheckLog(const std::string& Dir);

    TDamage FDamage;
    std::optional<TEntrySelection> FSelection;
    bool FCutHeaders = false;
    bool FConvert = false;
    bool FKeepOldFiles = false;
    bool FFlushAtEnd = false;
    // The files this run has written, kept where it is to flush them at its end.
    std::vector<std::string> FWritten;
    // When the folder's log was last written before this run, in nanoseconds since 1970: a file
    // under an output name written later was edited since. nullopt without a log, and where names
    // that are taken are kept.
    std::optional<std::int64_t> FLogWrittenNs;
};

static_assert(std::atomic<bool>::is_always_lock_free);

} // namespace quorvin
