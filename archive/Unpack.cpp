#include "archive/ExtractLog.h"
#include "archive/PakFormat.h"
#include "archive/TPakUnpacker.h"
#include "runtime/FileSystem.h"
#include "runtime/NumberText.h"
#include "runtime/TFileStream.h"
#include "runtime/TOutputFile.h"

#include <algorithm>

namespace quorvin {

namespace {

// How many of an entry's bytes the archive really holds. Nothing past its end is copied (or
// invented), and an offset or a size with the top bit set stands for no data.
std::int64_t StoredBytes(std::int64_t ArchiveSize, std::int32_t Offset, std::int32_t Size) {
    if (Offset < 0 || Size < 0 || Offset >= ArchiveSize) {
        return 0;
    }
    return std::min<std::int64_t>(Size, ArchiveSize - Offset);
}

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

} // namespace

void TPakUnpacker::Unpack(const std::string& PakFile, const std::string& Dir) {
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
    ForceDirectories(Dir);
    WriteLog(Dir, kStartLine);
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
            break;
        }
        const TEntryRecord Record = TEntryRecord::Decode(Bytes);
        RecordPos = CheckedInt32(Stream.Position());
        if (Record.IsLive()) {
            const std::string Name =
                ExtractEntry(Stream, Dir, i, Record.Code, Record.Offset, Record.Size);
            WriteLog(Dir, EntryLine(Name, RecordPos - kRecordSize, Record));
        }
    }
}

std::string TPakUnpacker::ExtractEntry(TStream& Stream, const std::string& Dir, std::int32_t Index,
                                       std::int32_t Code, std::int32_t Offset, std::int32_t Size) {
    const std::string Name = PadNumber(Index) + ExtensionFor(Code);
    const std::string Path = Dir + PathDelim + Name;
    ShowProgress(Index, Path);

    TOutputFile Output(Path);
    Stream.CopyTo(Output, Offset, StoredBytes(Stream.Size(), Offset, Size), FEntryBuffer);
    Output.Close();
    return Name;
}

} // namespace quorvin
