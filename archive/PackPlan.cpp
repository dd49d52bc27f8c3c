#include "archive/PackPlan.h"

#include "archive/Naming.h"
#include "archive/PackPlacement.h"
#include "archive/PackTexts.h"
#include "archive/PayloadCut.h"
#include "archive/TEntryReader.h"
#include "runtime/FileSystem.h"
#include "runtime/TFileStream.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

namespace quorvin {

namespace {

// Entry numbers longer than this are past any count a signed 32-bit field holds.
constexpr std::size_t kMaxDigits = 10;
constexpr std::int64_t kCompareBlock = 64 * 1024;

bool IsDigit(char Letter) {
    return Letter >= '0' && Letter <= '9';
}

bool IsAlnum(char Letter) {
    return IsDigit(Letter) || (Letter >= 'a' && Letter <= 'z') || (Letter >= 'A' && Letter <= 'Z');
}

// "NN.EXT" as the unpacker names an entry: digits, a dot, letters and digits. The entry's index,
// or -1 for a number past any count; nullopt for another kind of name.
std::optional<std::int64_t> EntryNumberOf(const std::string& Name) {
    const std::size_t Dot = Name.find('.');
    if (Dot == 0 || Dot == std::string::npos || Dot + 1 == Name.size() ||
        !std::all_of(Name.begin(), Name.begin() + static_cast<std::ptrdiff_t>(Dot), IsDigit) ||
        !std::all_of(Name.begin() + static_cast<std::ptrdiff_t>(Dot) + 1, Name.end(), IsAlnum)) {
        return std::nullopt;
    }
    const std::string Digits = Name.substr(0, Dot);
    const std::size_t Significant =
        Digits.size() - std::min(Digits.find_first_not_of('0'), Digits.size());
    if (Significant > kMaxDigits) {
        return -1;
    }
    const std::int64_t Number = Significant == 0 ? 0 : std::stoll(Digits);
    return Number > INT32_MAX ? -1 : Number;
}

// A file of the folder matched with its entry, before it is compared.
struct TCandidate {
    std::int32_t Index = 0;
    std::string Name;
    std::string Path;
    std::int64_t Kept = 0;
};

class TPlanner {
public:
    TPlanner(TStream& Original, const TTableSurvey& Survey, const std::function<void()>& Between)
        : FOriginal(Original), FSurvey(Survey), FBetween(Between) {}

    TPackPlan Plan;

    // The entry a file named like one goes into; nullopt when it is refused (and Plan says why).
    std::optional<TCandidate> Match(const std::string& Name, const std::string& Path,
                                    std::int64_t Number);
    // Whether the file holds other bytes than its entry (from Kept on).
    bool Differs(const TCandidate& Candidate, TFileStream& File);

private:
    void Refuse(const std::string& Path, const std::string& Reason) {
        Plan.Refused.push_back(EntryFileRefusedText(Path, Reason));
    }

    TStream& FOriginal;
    const TTableSurvey& FSurvey;
    const std::function<void()>& FBetween;
    // A block of the file and one of its entry, compared.
    std::vector<std::byte> FTheirs =
        std::vector<std::byte>(static_cast<std::size_t>(kCompareBlock));
    std::vector<std::byte> FOurs = std::vector<std::byte>(static_cast<std::size_t>(kCompareBlock));
};

std::optional<TCandidate> TPlanner::Match(const std::string& Name, const std::string& Path,
                                          std::int64_t Number) {
    if (Number < 0 || Number >= static_cast<std::int64_t>(FSurvey.Records.size())) {
        Refuse(Path, PastCountReason(static_cast<std::int32_t>(FSurvey.Records.size())));
        return std::nullopt;
    }
    const TRecordView& View = FSurvey.Records[static_cast<std::size_t>(Number)];
    if (View.Extent.State == TEntryState::Empty) {
        Refuse(Path, EmptyRecordReason(View.Index));
        return std::nullopt;
    }
    const std::string Whole = OutputName(FSurvey, View);
    if (Name == Whole) {
        return TCandidate{View.Index, Name, Path, 0};
    }
    const TArchiveKind Kind = FSurvey.Header.Kind;
    const std::string CutName =
        PadNumber(View.Index, FSurvey.Digits) + (Kind == TArchiveKind::Texture ? ".tga" : ".3ds");
    if (!HasGameHeaders(Kind) || Name != CutName) {
        Refuse(Path, WrongNameReason(View.Index, HasGameHeaders(Kind) ? FormatText(Tr("{0} or {1}"),
                                                                                   {Whole, CutName})
                                                                      : Whole));
        return std::nullopt;
    }
    TStreamEntryReader Reader(FOriginal, View.Record.Offset, View.Extent.Stored);
    const std::optional<TPayload> Payload =
        View.Extent.Stored > 0 ? FindPayload(Kind, Reader) : std::nullopt;
    if (!Payload) {
        Refuse(Path, NoPayloadReason(View.Index, Whole));
        return std::nullopt;
    }
    return TCandidate{View.Index, Name, Path, Payload->Start};
}

bool TPlanner::Differs(const TCandidate& Candidate, TFileStream& File) {
    const TRecordView& View = FSurvey.Records[static_cast<std::size_t>(Candidate.Index)];
    const std::int64_t Length = View.Extent.Stored - Candidate.Kept;
    if (File.Size() != Length) {
        return true;
    }
    for (std::int64_t At = 0; At < Length; At += kCompareBlock) {
        if (At > 0 && FBetween) {
            FBetween();
        }
        const std::int64_t Count = std::min(kCompareBlock, Length - At);
        const std::int64_t Got = File.ReadApart(At, FTheirs.data(), Count);
        const std::int64_t Held =
            FOriginal.ReadApart(View.Record.Offset + Candidate.Kept + At, FOurs.data(), Count);
        if (Got != Count || Held != Count ||
            std::memcmp(FTheirs.data(), FOurs.data(), static_cast<std::size_t>(Count)) != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

TPackPlan PlanPack(TStream& Original, const TTableSurvey& Survey, const std::string& Folder,
                   const std::string& NewPak, const std::function<void()>& Between) {
    TPlanner Planner(Original, Survey, Between);
    TPackPlan& Plan = Planner.Plan;
    Plan.OriginalSize = Original.Size();
    // Which file NewPak is, if any: the files read are compared with it as they are opened.
    const std::optional<sys::TFileId> NewId = IdentifyFile(NewPak);
    if (NewId && NewId == IdentifyFile(Folder)) {
        Plan.Refused.push_back(NewIsFolderText(NewPak, Folder));
        return Plan;
    }
    // The file that replaces each entry, by index.
    std::map<std::int32_t, TReplacement> Chosen;
    for (const TFolderItem& Item : ListFolder(Folder)) {
        if (Between) {
            Between();
        }
        const std::string Path = Folder + PathDelim + Item.Name;
        const std::optional<std::int64_t> Number = EntryNumberOf(Item.Name);
        if (!Item.IsFile || !Number) {
            Plan.PassedOver.push_back(
                PassedOverText(Path, Tr(Item.IsFile ? kNotAnEntryName : kNotAFile)));
            continue;
        }
        const std::optional<TCandidate> Candidate = Planner.Match(Item.Name, Path, *Number);
        if (!Candidate) {
            continue;
        }
        TFileStream File(Path, TFileSharing::Readers);
        if (File.Id() == NewId) {
            Plan.Refused.push_back(NewIsInputText(NewPak, Path));
            continue;
        }
        if (!Planner.Differs(*Candidate, File)) {
            continue;
        }
        if (File.Size() == 0 && Candidate->Kept == 0) {
            Plan.Refused.push_back(EntryFileRefusedText(Path, Tr(kEmptyFileReason)));
            continue;
        }
        if (const auto Taken = Chosen.find(Candidate->Index); Taken != Chosen.end()) {
            Plan.Refused.push_back(EntryFileRefusedText(Path, TwoFilesReason(Taken->second.Path)));
            continue;
        }
        const TRecordView& View = Survey.Records[static_cast<std::size_t>(Candidate->Index)];
        TReplacement Replacement;
        Replacement.Index = Candidate->Index;
        Replacement.Name = Candidate->Name;
        Replacement.Path = Path;
        Replacement.RecordOffset = View.RecordOffset;
        Replacement.Old = View.Record;
        Replacement.Kept = Candidate->Kept;
        Replacement.FileSize = File.Size();
        Chosen.emplace(Candidate->Index, std::move(Replacement));
    }
    for (auto& [Index, Replacement] : Chosen) {
        Plan.Replacements.push_back(std::move(Replacement));
    }
    PlaceReplacements(Survey, NewPak, Plan);
    return Plan;
}

} // namespace quorvin
