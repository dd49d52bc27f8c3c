#include "archive/ExtractLog.h"
#include "archive/Model3ds.h"
#include "archive/PakFormat.h"
#include "archive/PayloadConvert.h"
#include "archive/PayloadCut.h"
#include "archive/TPakUnpacker.h"
#include "archive/TTableWalk.h"
#include "archive/TgaImage.h"
#include "runtime/FileSystem.h"
#include "runtime/NumberText.h"
#include "runtime/PngCodec.h"
#include "runtime/TError.h"
#include "runtime/TFileStream.h"
#include "runtime/TOutputFile.h"
#include "runtime/TemporaryFiles.h"
#include "runtime/Translation.h"

#include <algorithm>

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

} // namespace

void TPakUnpacker::Unpack(const std::string& PakFile, const std::string& Dir) {
    FDamage = {};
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
    WriteStartLine(Dir, Folder);
    ExtractEntries(Stream, Dir, Buffer);
    WriteLog(Dir, kFinishLine);
}

namespace {

// The file a converted payload makes, read whole from the archive and converted in memory; what
// stood in the way of the conversion, if anything. Bytes holds the payload as the archive gave it
// (fewer bytes than asked for when another program cut the archive short meanwhile).
struct TConvertedPayload {
    std::vector<std::byte> Bytes;
    std::optional<TConversion> Conversion;
    std::string NotConverted;
};

TConvertedPayload ReadAndConvert(TStream& Stream, TArchiveKind Kind, std::int64_t Offset,
                                 std::int64_t Count) {
    TConvertedPayload Result;
    Result.Bytes.resize(static_cast<std::size_t>(Count));
    const std::int64_t Got = Stream.ReadApart(Offset, Result.Bytes.data(), Count);
    if (Got < Count) {
        Result.Bytes.resize(static_cast<std::size_t>(Got));
        return Result;
    }
    try {
        Result.Conversion = ConvertPayload(Kind, Result.Bytes);
    } catch (const TTgaError& Error) {
        Result.NotConverted = Error.ConsoleText();
    } catch (const TModelError& Error) {
        Result.NotConverted = Error.ConsoleText();
    } catch (const TPngError& Error) {
        Result.NotConverted = Error.ConsoleText();
    }
    return Result;
}

} // namespace

void TPakUnpacker::ExtractEntries(TStream& Stream, const std::string& Dir, TEntryBuffer& Buffer) {
    // The temporary files that runs killed before their time left are found by one reading of
    // the folder, not by a look at every name written. Those that another run leaves while this
    // one is at work are the next run's to remove.
    if (const int Removed = RemoveLeftoverTemporaries(Dir); Removed > 0) {
        ShowLeftoversRemoved(Removed);
    }
    // A selection ends the walk at its last entry.
    TTableWalk Walk(Stream, FSelection ? FSelection->RecordsToRead(FFileCount) : FFileCount);
    while (!FStopped && Walk.Next()) {
        const TEntryRecord& Record = Walk.Record();
        if (!Record.IsLive() || (FSelection && !FSelection->Contains(Walk.Index()))) {
            continue;
        }
        const TWrittenEntry Entry = ExtractEntry(Stream, Dir, Walk.Index(), Record, Buffer);
        WriteLog(Dir, EntryLine(Entry.Name, Walk.RecordOffset(), Record));
        if (Entry.Extent.IsDamaged()) {
            ++FDamage.IncompleteFiles;
        }
        ShowWritten(Entry);
    }
    // The walk ends at the first record the archive does not hold whole: a count larger than the
    // table never repeats an entry or reads past the end.
    if (Walk.EndedEarly()) {
        FDamage.TableEndsAfter = Walk.RecordsRead();
        ShowTableCut(Walk.RecordsRead(), FFileCount);
    }
}

TWrittenEntry TPakUnpacker::ExtractEntry(TStream& Stream, const std::string& Dir,
                                         std::int32_t Index, const TEntryRecord& Record,
                                         TEntryBuffer& Buffer) {
    // Nothing past the archive's end is copied (or invented), and an offset outside it or a
    // negative size stands for no data.
    TWrittenEntry Entry{Index,
                        PadNumber(Index) + ExtensionFor(Record.Code),
                        "",
                        Record,
                        ExtentOf(Record, Stream.Size()),
                        THeaderCut::NotAsked,
                        ""};
    std::int64_t Skip = 0;
    std::optional<TConvertedPayload> Converted;
    if ((FCutHeaders || FConvert) && HasGameHeaders(FKind) && Entry.Extent.Stored > 0) {
        TStreamEntryReader Reader(Stream, Record.Offset, Entry.Extent.Stored);
        const std::optional<TPayload> Payload = FindPayload(FKind, Reader);
        Entry.HeaderCut = Payload ? THeaderCut::Cut : THeaderCut::KeptWhole;
        if (Payload) {
            Skip = Payload->Start;
            Entry.Name = PadNumber(Index) + Payload->Extension;
        }
        if (Payload && FConvert && Entry.Extent.Stored - Skip > kMaxConvertedPayload) {
            Entry.NotConverted =
                FormatText(Tr("it is larger than {0} bytes"), {IntToStr(kMaxConvertedPayload)});
        } else if (Payload && FConvert) {
            Converted =
                ReadAndConvert(Stream, FKind, Record.Offset + Skip, Entry.Extent.Stored - Skip);
            Entry.NotConverted = Converted->NotConverted;
            if (Converted->Conversion) {
                Entry.HeaderCut = THeaderCut::Converted;
                Entry.Name = PadNumber(Index) + Converted->Conversion->Extension;
            }
        }
    }
    Entry.Path = Dir + PathDelim + Entry.Name;
    ShowProgress(Index, Entry.Path);

    TOutputFile Output(Entry.Path);
    const std::int64_t Wanted = Entry.Extent.Stored - Skip;
    if (Converted) {
        // The payload is in memory already: converted, or as the archive holds it.
        const std::vector<std::byte>& Bytes =
            Converted->Conversion ? Converted->Conversion->Bytes : Converted->Bytes;
        Output.Write(Bytes.data(), Bytes.size());
        Output.Commit();
        const auto Got = static_cast<std::int64_t>(Converted->Bytes.size());
        if (Got < Wanted) {
            Entry.Extent = {TEntryState::Cut, Skip + Got};
        }
        return Entry;
    }
    const std::int64_t Copied =
        Stream.CopyTo(Output, Record.Offset + Skip, Wanted, Buffer, [this] { LetEventsRun(); });
    Output.Commit();
    // The archive's size was taken when it was opened, and another program may cut the file
    // short since (a lock stops nobody who does not ask for one): what did not arrive is damage,
    // as data that runs past the archive's end is.
    if (Copied < Wanted) {
        Entry.Extent = {TEntryState::Cut, Skip + Copied};
    }
    return Entry;
}

void TPakUnpacker::ShowWritten(const TWrittenEntry&) {}

void TPakUnpacker::ShowTableCut(std::int32_t, std::int32_t) {}

void TPakUnpacker::ShowLeftoversRemoved(int) {}

} // namespace quorvin
