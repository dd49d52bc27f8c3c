#include "archive/ExtractLog.h"
#include "archive/PakFormat.h"
#include "archive/TPakUnpacker.h"
#include "runtime/FileSystem.h"
#include "runtime/NumberText.h"
#include "runtime/TError.h"
#include "runtime/TFileStream.h"
#include "runtime/TOutputFile.h"

namespace quorvin {

namespace {

// Gives the entry buffer back when the run leaves, on every path.
class TBufferRelease {
public:
    explicit TBufferRelease(TEntryBuffer& Buffer) : FBuffer(Buffer) {}
    TBufferRelease(const TBufferRelease&) = delete;
    TBufferRelease& operator=(const TBufferRelease&) = delete;
    ~TBufferRelease() { FBuffer.Release(); }

private:
    TEntryBuffer& FBuffer;
};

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
        ShowError("Файл указан неверно [" + PakFile + "]");
        return;
    }
    TFileStream Stream(PakFile);
    TBufferRelease BufferRelease(FEntryBuffer);
    if (!ReadHeader(Stream)) {
        ShowError("Данный тип PAK-файлов не поддерживается :(");
        return;
    }
    const TFolderFailure Folder = ForceDirectories(Dir);
    CheckLog(Dir);
    WriteStartLine(Dir, Folder);
    ExtractEntries(Stream, Dir);
    WriteLog(Dir, kFinishLine);
}

void TPakUnpacker::ExtractEntries(TStream& Stream, const std::string& Dir) {
    std::int32_t RecordPos = kTableOffset;
    for (std::int32_t i = 0; i < FFileCount && !FStopped; ++i) {
        std::array<std::byte, kRecordSize> Bytes;
        Stream.Seek(RecordPos);
        // The walk ends at the first record the archive does not hold whole: a count larger
        // than the table never repeats an entry or reads past the end.
        if (Stream.Read(Bytes.data(), kRecordSize) < kRecordSize) {
            FDamage.TableEndsAfter = i;
            ShowTableCut(i, FFileCount);
            break;
        }
        const TEntryRecord Record = TEntryRecord::Decode(Bytes);
        RecordPos = CheckedInt32(Stream.Position());
        if (Record.IsLive()) {
            const std::string Name =
                ExtractEntry(Stream, Dir, i, Record.Code, Record.Offset, Record.Size);
            WriteLog(Dir, EntryLine(Name, RecordPos - kRecordSize, Record));
            const TEntryExtent Extent = ExtentOf(Record, Stream.Size());
            if (Extent.IsDamaged()) {
                ++FDamage.IncompleteFiles;
            }
            ShowWritten({i, Name, Dir + PathDelim + Name, Record, Extent});
        }
    }
}

std::string TPakUnpacker::ExtractEntry(TStream& Stream, const std::string& Dir, std::int32_t Index,
                                       std::int32_t Code, std::int32_t Offset, std::int32_t Size) {
    const std::string Name = PadNumber(Index) + ExtensionFor(Code);
    const std::string Path = Dir + PathDelim + Name;
    ShowProgress(Index, Path);

    // Nothing past the archive's end is copied (or invented), and an offset outside it or a
    // negative size stands for no data.
    const TEntryExtent Extent = ExtentOf({Code, Offset, Size}, Stream.Size());
    TOutputFile Output(Path);
    Stream.CopyTo(Output, Offset, Extent.Stored, FEntryBuffer, [this] { LetEventsRun(); });
    Output.Commit();
    return Name;
}

void TPakUnpacker::ShowWritten(const TWrittenEntry&) {}

void TPakUnpacker::ShowTableCut(std::int32_t, std::int32_t) {}

} // namespace quorvin
