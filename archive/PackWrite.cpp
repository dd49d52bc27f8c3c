#include "archive/PackWrite.h"

#include "archive/PackTexts.h"
#include "runtime/TEntryBuffer.h"
#include "runtime/TError.h"
#include "runtime/TFileStream.h"
#include "runtime/TOutputFile.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace quorvin {

namespace {

// Bytes copied between two reports of progress.
constexpr std::int64_t kStep = std::int64_t{16} << 20;

// Bytes of the result that differ from the original's at the same place: a record's offset and
// size, or the file that replaces an entry in place.
struct TPatch {
    std::int64_t At = 0;
    std::int64_t Length = 0;
    std::string Bytes;                  // a record's fields
    const TReplacement* From = nullptr; // else the file of this replacement
};

std::string RecordFields(const TReplacement& Replacement) {
    std::string Bytes;
    for (const std::int32_t Field : {Replacement.Offset, Replacement.Size}) {
        const auto Bits = static_cast<std::uint32_t>(Field);
        for (int Shift = 0; Shift < 32; Shift += 8) {
            Bytes += static_cast<char>((Bits >> Shift) & 0xFF);
        }
    }
    return Bytes;
}

class TPackWriter {
public:
    TPackWriter(TFileStream& Original, const std::string& OriginalPath, const TPackPlan& Plan,
                const std::string& NewPak,
                const std::function<void(std::int64_t, std::int64_t)>& Progress)
        : FOriginal(Original), FOriginalPath(OriginalPath),
          FOutput(NewPak, TTakenName::Replace, TFlush::ToDisk), FProgress(Progress),
          FTotal(Plan.ResultSize) {}

    // Count bytes of Source from Offset on; Path names Source should fewer arrive.
    void Copy(TFileStream& Source, const std::string& Path, std::int64_t Offset,
              std::int64_t Count) {
        for (std::int64_t Done = 0; Done < Count;) {
            const std::int64_t Step = std::min(kStep, Count - Done);
            if (Source.CopyTo(FOutput, Offset + Done, Step, FBuffer) != Step) {
                throw FileRefusal(TFileAction::Read, Path, kFileChangedReason);
            }
            Done += Step;
            Advance(Step);
        }
    }

    void CopyOriginal(std::int64_t Offset, std::int64_t Count) {
        Copy(FOriginal, FOriginalPath, Offset, Count);
    }

    void CopyFile(const TReplacement& Replacement) {
        // A texture written in its entry's kind was made when the plan was: the file is not read
        // again.
        if (!Replacement.Encoded.empty()) {
            FOutput.Write(Replacement.Encoded.data(), Replacement.Encoded.size());
            Advance(static_cast<std::int64_t>(Replacement.Encoded.size()));
            return;
        }
        // Another file renamed to its name, or the same one written since, is not what the plan
        // compared with its entry and placed, even where it has the size the plan saw.
        TFileStream File(Replacement.Path, TFileSharing::Readers);
        if (File.Stamp() != Replacement.Stamp) {
            throw FileRefusal(TFileAction::Read, Replacement.Path, kFileChangedReason);
        }
        Copy(File, Replacement.Path, 0, Replacement.FileSize);
    }

    void Write(const std::string& Bytes) {
        FOutput.Write(Bytes.data(), Bytes.size());
        Advance(static_cast<std::int64_t>(Bytes.size()));
    }

    void Commit() { FOutput.Commit(); }

private:
    void Advance(std::int64_t Bytes) {
        FDone += Bytes;
        if (FProgress) {
            FProgress(FDone, FTotal);
        }
    }

    TFileStream& FOriginal;
    const std::string& FOriginalPath;
    // On its disk before it is under its name, as editors save: the archive may be the game's own,
    // and must not stand empty under its name after a power loss.
    TOutputFile FOutput;
    TEntryBuffer FBuffer;
    const std::function<void(std::int64_t, std::int64_t)>& FProgress;
    std::int64_t FTotal;
    std::int64_t FDone = 0;
};

} // namespace

void WritePack(TFileStream& Original, const std::string& OriginalPath, const TPackPlan& Plan,
               const std::string& NewPak,
               const std::function<void(std::int64_t, std::int64_t)>& Progress) {
    std::vector<TPatch> Patches;
    for (const TReplacement& Replacement : Plan.Replacements) {
        Patches.push_back({Replacement.RecordOffset + 4, 8, RecordFields(Replacement), nullptr});
        if (Replacement.Placement == TPlacement::InPlace) {
            Patches.push_back(
                {Replacement.Offset + Replacement.Kept, Replacement.FileSize, "", &Replacement});
        }
    }
    std::sort(Patches.begin(), Patches.end(),
              [](const TPatch& A, const TPatch& B) { return A.At < B.At; });

    TPackWriter Writer(Original, OriginalPath, Plan, NewPak, Progress);
    std::int64_t Cursor = 0;
    for (const TPatch& Patch : Patches) {
        // The copy only goes forward: no patch may start inside the one before. The plan makes
        // sure of it (records lie in the table, an entry replaced in place in a stretch past it
        // that no other record shares); a plan that breaks it is a mistake, and is never written.
        if (Patch.At < Cursor) {
            throw std::logic_error("the patches of a pack overlap");
        }
        Writer.CopyOriginal(Cursor, Patch.At - Cursor);
        if (Patch.From != nullptr) {
            Writer.CopyFile(*Patch.From);
        } else {
            Writer.Write(Patch.Bytes);
        }
        Cursor = Patch.At + Patch.Length;
    }
    Writer.CopyOriginal(Cursor, Plan.OriginalSize - Cursor);
    for (const TReplacement& Replacement : Plan.Replacements) {
        if (Replacement.Placement == TPlacement::Appended) {
            Writer.CopyOriginal(Replacement.Old.Offset, Replacement.Kept);
            Writer.CopyFile(Replacement);
        }
    }
    Writer.Commit();
}

} // namespace quorvin
