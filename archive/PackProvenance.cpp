/*
 * Finds the first entry line of a log's last run that an archive's table contradicts.
 * FindForeignEntry has ReadLastRun reduce the log to the lines behind its last start line,
 * ReadEntryLine split each into a name and three numbers, and then reaches the table's record by
 * arithmetic on the logged record offset. Lines that do not parse are skipped.
 */
#include "archive/PackProvenance.h"

#include "archive/ExtractLog.h"
#include "runtime/FileSystem.h"
#include "runtime/TFileStream.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

namespace quorvin {

namespace {

// An entry line as EntryLine writes it: "07.mp3 [00000154]: 00001F40, 0000002A".
struct TLogEntry {
    std::string Name;
    std::uint32_t RecordOffset = 0;
    std::uint32_t Offset = 0;
    std::uint32_t Size = 0;
};

// Takes at least eight characters, all hexadecimal digits, with a value that fits 32 bits:
// "00001F40" gives 8000, while "1F40" and "0x001F40" give nullopt.
std::optional<std::uint32_t> ReadHex(std::string_view Text) {
    std::uint32_t Value = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value, 16);
    if (Text.size() < 8 || Error != std::errc() || End != Text.data() + Text.size()) {
        return std::nullopt;
    }
    return Value;
}

std::optional<TLogEntry> ReadEntryLine(std::string_view Line) {
    // Searched from the right, so a name that itself holds " [" or ", " stays whole. In "07.mp3
    // [00000154]: 00001F40, 0000002A" the marks are at 6, 16 and 27, with eight digits behind
    // each.
    const std::size_t Open = Line.rfind(" [");
    const std::size_t Close = Line.rfind("]: ");
    const std::size_t Comma = Line.rfind(", ");
    if (Open == std::string_view::npos || Close == std::string_view::npos ||
        Comma == std::string_view::npos || !(Open < Close && Close < Comma)) {
        return std::nullopt;
    }
    const auto Record = ReadHex(Line.substr(Open + 2, Close - Open - 2));
    const auto Offset = ReadHex(Line.substr(Close + 3, Comma - Close - 3));
    const auto Size = ReadHex(Line.substr(Comma + 2));
    if (Open == 0 || !Record || !Offset || !Size) {
        return std::nullopt;
    }
    return TLogEntry{std::string(Line.substr(0, Open)), *Record, *Offset, *Size};
}

// The lines of the log's last run, read a piece at a time: a log that many runs made holds only
// one of them here.
std::vector<std::string> ReadLastRun(TFileStream& Log) {
    std::vector<std::string> Lines;
    std::string Line;
    std::vector<char> Piece(64 * 1024);
    const auto EndLine = [&] {
        if (!Line.empty() && Line.back() == '\r') {
            Line.pop_back();
        }
        // A start line drops what was gathered before it; a log without one keeps all its
        // non-empty lines.
        if (Line == kStartLine) {
            Lines.clear();
        } else if (!Line.empty()) {
            Lines.push_back(std::move(Line));
        }
        // The move above leaves Line in an unspecified state, so it is emptied before the next
        // line is gathered.
        Line.clear();
    };
    for (std::int64_t At = 0; At < Log.Size();) {
        const std::int64_t Got = Log.ReadApart(At, Piece.data(), std::ssize(Piece));
        if (Got <= 0) {
            break;
        }
        for (std::int64_t i = 0; i < Got; ++i) {
            if (const char Letter = Piece[static_cast<std::size_t>(i)]; Letter == '\n') {
                EndLine();
            } else {
                Line += Letter;
            }
        }
        At += Got;
    }
    // Takes a last line that has no line feed; otherwise Line is empty here and adds nothing.
    EndLine();
    return Lines;
}

// The entry number a file's name begins with ("07" of "07.png"), whatever its extension.
std::optional<std::int32_t> NameIndex(std::string_view Name) {
    std::int32_t Index = 0;
    const std::string_view Digits = Name.substr(0, Name.find('.'));
    const auto [End, Error] =
        std::from_chars(Digits.data(), Digits.data() + Digits.size(), Index, 10);
    if (Digits.empty() || Error != std::errc() || End != Digits.data() + Digits.size()) {
        return std::nullopt;
    }
    return Index;
}

} // namespace

std::optional<TForeignEntry> FindForeignEntry(const std::string& Folder,
                                              const TTableSurvey& Survey) {
    const std::string Path = LogPath(Folder);
    if (!FileExists(Path)) {
        return std::nullopt;
    }
    TFileStream Log(Path, TFileSharing::Readers);
    const std::int64_t First = Survey.Records.empty() ? 0 : Survey.Records.front().RecordOffset;
    for (const std::string& Line : ReadLastRun(Log)) {
        const std::optional<TLogEntry> Entry = ReadEntryLine(Line);
        if (!Entry) {
            continue;
        }
        // In 64 bits, so an offset in front of the first record comes out negative instead of
        // wrapping. Only a whole multiple of kRecordSize within the table names a record.
        const std::int64_t Apart = std::int64_t{Entry->RecordOffset} - First;
        const TRecordView* View = nullptr;
        if (!Survey.Records.empty() && Apart >= 0 && Apart % kRecordSize == 0 &&
            Apart / kRecordSize < std::ssize(Survey.Records)) {
            View = &Survey.Records[static_cast<std::size_t>(Apart / kRecordSize)];
        }
        // The fields are compared as unsigned, as ReadHex returns them: -1 matches FFFFFFFF. A
        // record with no output name counts as a mismatch even when its numbers agree.
        if (View != nullptr && NameIndex(Entry->Name) == View->Index &&
            static_cast<std::uint32_t>(View->Record.Offset) == Entry->Offset &&
            static_cast<std::uint32_t>(View->Record.Size) == Entry->Size &&
            !OutputName(Survey, *View).empty()) {
            continue;
        }
        return TForeignEntry{
            Line, View == nullptr ? "" : EntryLine(Entry->Name, View->RecordOffset, View->Record)};
    }
    return std::nullopt;
}

} // namespace quorvin
