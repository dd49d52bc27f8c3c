#include "archive/ExtractLog.h"
#include "archive/PakFormat.h"
#include "archive/PayloadConvert.h"
#include "archive/PayloadCut.h"
#include "archive/TPakUnpacker.h"
#include "archive/TTableWalk.h"
#include "runtime/FileSystem.h"
#include "runtime/NumberText.h"
#include "runtime/Sys.h"
#include "runtime/TError.h"
#include "runtime/TFileStream.h"
#include "runtime/TOutputFile.h"
#include "runtime/TemporaryFiles.h"
#include "runtime/Translation.h"

#include <algorithm>
#include <chrono>
#include <deque>

namespace quorvin {

namespace {

// The first log line, which is also where a folder that could not be made shows: the window
// reads the log's own cause ("Invalid filename"), the command line which folder failed and why.
void WriteStartLine(const std::string& Dir, const TFolderFailure& Folder) {
    try {
        TPakUnpacker::WriteLog(Dir, kStartLine);
    } catch (const TInOutError& Error) {
        if (Folder.Errno == 0) {
            throw;
        }
        throw TError(Error.what(),
                     FileError(TFileAction::MakeFolder, Folder.Folder, Folder.Errno).ConsoleText());
    }
}

// When the file Path was last written, in nanoseconds since 1970; nullopt where no plain file has
// the name (a link is not followed) or the system cannot tell. One look at the name: it is asked
// for each entry of a run into a folder that holds a log.
std::optional<std::int64_t> LastWrittenNs(const std::string& Path) {
    std::int64_t WrittenNs = 0;
    if (sys::WrittenAt(Path.c_str(), &WrittenNs) != 0) {
        return std::nullopt;
    }
    return WrittenNs;
}

} // namespace

void TPakUnpacker::Unpack(const std::string& PakFile, const std::string& Dir) {
    FDamage = {};
    FLogWrittenNs.reset();
    if (!FileExists(PakFile)) {
        ShowRefusal(TArchiveRefused(TRefusalCause::NoSuchFile, PakFile));
        return;
    }
    TFileStream Stream(PakFile);
    // The run's own buffer, given back when the run leaves on every path. A run that its host
    // starts while this one waits in a host operation has a buffer of its own.
    TEntryBuffer Buffer;
    if (!ReadHeader(Stream)) {
        ShowRefusal(TArchiveRefused(TRefusalCause::NotAnArchive, PakFile));
        return;
    }
    if (FSelection) {
        FSelection->Check(Stream, FFileCount, FKind);
    }
    const TFolderFailure Folder = ForceDirectories(Dir);
    CheckLog(Dir);
    // The log's time before the run writes to it: a file written later was edited since the last
    // run. Names that are taken are kept with KeepOldFiles, edited or not.
    FLogWrittenNs = FKeepOldFiles ? std::nullopt : LastWrittenNs(LogPath(Dir));
    WriteStartLine(Dir, Folder);
    FWritten.clear();
    ExtractEntries(Stream, Dir, Buffer);
    if (FFlushAtEnd) {
        FlushToDisk(Dir, FWritten);
    }
    WriteLog(Dir, kFinishLine);
}

namespace {

// The payload bytes that conversions ahead of the file being written may hold: enough to keep
// every thread at work on textures of the game's time, and a bound on an archive of huge ones.
constexpr std::int64_t kBytesAhead = std::int64_t{64} << 20;

// How often the host lets its events run while a conversion is awaited.
constexpr std::chrono::milliseconds kEventsEvery{20};

} // namespace

void TPakUnpacker::ExtractEntries(TStream& Stream, const std::string& Dir, TEntryBuffer& Buffer) {
    // The temporary files that runs killed before their time left are found by one reading of
    // the folder, not by a look at every name written. Those that another run leaves while this
    // one is at work are the next run's to remove.
    if (const std::vector<std::string> Removed = RemoveLeftoverTemporaries(Dir); !Removed.empty()) {
        ShowLeftoversRemoved(Removed);
    }
    // A selection ends the walk at its last entry.
    TTableWalk Walk(Stream, FSelection ? FSelection->RecordsToRead(FFileCount) : FFileCount);
    // A run that converts keeps up to two entries a thread ahead of the file it writes; any other
    // writes each entry as soon as it is named.
    TConversionPool Pool(FConvert && HasConversion(FKind) ? ConversionThreads() : 0, &FStopped);
    const std::size_t MostAhead = 2 * Pool.Threads();
    std::deque<TPendingEntry> Ahead;
    std::int64_t BytesAhead = 0;
    const auto WriteFirst = [&] {
        TPendingEntry Pending = std::move(Ahead.front());
        Ahead.pop_front();
        BytesAhead -= Pending.BytesHeld;
        // A stop that comes while the conversion is awaited drops it, as it drops those ahead.
        if (!AwaitConversion(Pending)) {
            return;
        }
        const TWrittenEntry Entry = ExtractEntry(Stream, Dir, Pending, Buffer);
        if (Entry.Kept) {
            ShowKept(Entry);
            return;
        }
        WriteLog(Dir, EntryLine(Entry.Name, Pending.RecordOffset, Entry.Record));
        if (Entry.Extent.IsDamaged()) {
            ++FDamage.IncompleteFiles;
        }
        if (FFlushAtEnd) {
            FWritten.push_back(Entry.Path);
        }
        ShowWritten(Entry);
        if (Entry.ReplacedEdited) {
            ShowEditedReplaced(Entry);
        }
    };
    while (!FStopped && Walk.Next()) {
        const TEntryRecord& Record = Walk.Record();
        if (!Record.IsLive() || (FSelection && !FSelection->Contains(Walk.Index()))) {
            continue;
        }
        Ahead.push_back(PrepareEntry(Stream, Walk.Index(), Walk.RecordOffset(), Record, Pool));
        BytesAhead += Ahead.back().BytesHeld;
        while (!FStopped && !Ahead.empty() &&
               (Ahead.size() > MostAhead || BytesAhead > kBytesAhead)) {
            WriteFirst();
        }
    }
    // Entries named but not written when a stop comes are left, as the records after them are.
    while (!FStopped && !Ahead.empty()) {
        WriteFirst();
    }
    // The walk ends at the first record the archive does not hold whole: a count larger than the
    // table never repeats an entry or reads past the end.
    if (Walk.EndedEarly()) {
        FDamage.TableEndsAfter = Walk.RecordsRead();
        ShowTableCut(Walk.RecordsRead(), FFileCount);
    }
}

TPendingEntry TPakUnpacker::PrepareEntry(TStream& Stream, std::int32_t Index,
                                         std::int64_t RecordOffset, const TEntryRecord& Record,
                                         TConversionPool& Pool) {
    // Nothing past the archive's end is copied (or invented), and an offset outside it or a
    // negative size stands for no data.
    TPendingEntry Pending;
    Pending.Entry = {Index,
                     PadNumber(Index) + ExtensionFor(Record.Code),
                     "",
                     Record,
                     ExtentOf(Record, Stream.Size()),
                     THeaderCut::NotAsked,
                     ""};
    Pending.RecordOffset = RecordOffset;
    TWrittenEntry& Entry = Pending.Entry;
    if (!(FCutHeaders || FConvert) || !HasGameHeaders(FKind) || Entry.Extent.Stored <= 0) {
        return Pending;
    }
    TStreamEntryReader Reader(Stream, Record.Offset, Entry.Extent.Stored);
    const std::optional<TPayload> Payload = FindPayload(FKind, Reader);
    Entry.HeaderCut = Payload ? THeaderCut::Cut : THeaderCut::KeptWhole;
    if (!Payload) {
        return Pending;
    }
    Pending.Skip = Payload->Start;
    Entry.Name = PadNumber(Index) + Payload->Extension;
    const std::int64_t Size = Entry.Extent.Stored - Pending.Skip;
    if (FConvert && Size > MostConvertedPayload(FKind)) {
        Entry.NotConverted =
            FormatText(Tr("it is larger than {0} bytes"), {IntToStr(MostConvertedPayload(FKind))});
    } else if (FConvert) {
        std::vector<std::byte> Bytes(static_cast<std::size_t>(Size));
        const std::int64_t Got = Stream.ReadApart(Record.Offset + Pending.Skip, Bytes.data(), Size);
        if (Got < Size) {
            // Another program cut the archive short meanwhile: what arrived is written as it is.
            Bytes.resize(static_cast<std::size_t>(Got));
            Pending.Payload = TConvertedPayload{std::move(Bytes), std::nullopt, ""};
        } else {
            Pending.BytesHeld = Size;
            Pending.Conversion = Pool.Convert(FKind, std::move(Bytes));
        }
    }
    return Pending;
}

bool TPakUnpacker::AwaitConversion(TPendingEntry& Pending) {
    if (!Pending.Conversion.valid()) {
        return true;
    }
    while (!FStopped && Pending.Conversion.wait_for(kEventsEvery) != std::future_status::ready) {
        LetEventsRun();
    }
    return !FStopped;
}

TWrittenEntry TPakUnpacker::ExtractEntry(TStream& Stream, const std::string& Dir,
                                         TPendingEntry& Pending, TEntryBuffer& Buffer) {
    TWrittenEntry& Entry = Pending.Entry;
    if (Pending.Conversion.valid()) {
        Pending.Payload = Pending.Conversion.get();
        Entry.NotConverted = Pending.Payload->NotConverted;
        if (Pending.Payload->Conversion) {
            Entry.HeaderCut = THeaderCut::Converted;
            Entry.Name = PadNumber(Entry.Index) + Pending.Payload->Conversion->Extension;
        }
    }
    Entry.Path = Dir + PathDelim + Entry.Name;
    ShowProgress(Entry.Index, Entry.Path);
    // A name that is taken is seen before anything is written, and, where it is taken meanwhile,
    // by the output file itself.
    if (FKeepOldFiles && NameTaken(Entry.Path)) {
        Entry.Kept = true;
        return Entry;
    }
    // A file edited since the last run is replaced all the same, and its host told so.
    if (FLogWrittenNs) {
        const std::optional<std::int64_t> WrittenNs = LastWrittenNs(Entry.Path);
        Entry.ReplacedEdited = WrittenNs && *WrittenNs > *FLogWrittenNs;
    }
    try {
        WriteEntryFile(Stream, Pending, Buffer);
    } catch (const TNameTaken&) {
        Entry.Kept = true;
    }
    return Entry;
}

void TPakUnpacker::WriteEntryFile(TStream& Stream, TPendingEntry& Pending, TEntryBuffer& Buffer) {
    TWrittenEntry& Entry = Pending.Entry;
    TOutputFile Output(Entry.Path, FKeepOldFiles ? TTakenName::Keep : TTakenName::Replace);
    const std::int64_t Wanted = Entry.Extent.Stored - Pending.Skip;
    if (Pending.Payload) {
        // The payload is in memory already: converted, or as the archive holds it.
        const TConvertedPayload& Payload = *Pending.Payload;
        const std::vector<std::byte>& Bytes =
            Payload.Conversion ? Payload.Conversion->Bytes : Payload.Bytes;
        Output.Write(Bytes.data(), Bytes.size());
        Output.Commit();
        const auto Got = static_cast<std::int64_t>(Payload.Bytes.size());
        if (Got < Wanted) {
            Entry.Extent = {TEntryState::Cut, Pending.Skip + Got};
        }
        return;
    }
    const std::int64_t Copied = Stream.CopyTo(Output, Entry.Record.Offset + Pending.Skip, Wanted,
                                              Buffer, [this] { LetEventsRun(); });
    Output.Commit();
    // The archive's size was taken when it was opened, and another program may cut the file
    // short since (a lock stops nobody who does not ask for one): what did not arrive is damage,
    // as data that runs past the archive's end is.
    if (Copied < Wanted) {
        Entry.Extent = {TEntryState::Cut, Pending.Skip + Copied};
    }
}

void TPakUnpacker::ShowWritten(const TWrittenEntry&) {}

void TPakUnpacker::ShowKept(const TWrittenEntry&) {}

void TPakUnpacker::ShowTableCut(std::int32_t, std::int32_t) {}

void TPakUnpacker::ShowLeftoversRemoved(const std::vector<std::string>&) {}

void TPakUnpacker::ShowEditedReplaced(const TWrittenEntry&) {}

} // namespace quorvin
