#include "archive/PackPlan.h"

#include "archive/ExtractLog.h"
#include "archive/Naming.h"
#include "archive/PackPlacement.h"
#include "archive/PackTexts.h"
#include "archive/PackTextures.h"
#include "archive/PayloadConvert.h"
#include "archive/PayloadCut.h"
#include "archive/SoundFormat.h"
#include "archive/TEntryReader.h"
#include "runtime/FileSystem.h"
#include "runtime/NumberText.h"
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

// What a file of the folder holds of its entry: all of it, the payload behind the game's header,
// or a texture's pixels as a PNG image.
enum class TFileForm { Whole, Cut, Png };

// A file of the folder matched with its entry, before it is compared.
struct TCandidate {
    std::int32_t Index = 0;
    std::string Name;
    std::string Path;
    std::int64_t Kept = 0;
    TFileForm Form = TFileForm::Whole;
};

// Files read whole to be looked into (textures, models) may be no longer than this; the game's
// are a small fraction of it.
constexpr std::int64_t kMaxReadWhole = std::int64_t{256} << 20;

// The bytes at the start of a sound that say what it is.
constexpr std::int64_t kSoundStart = 16;

std::vector<std::byte> ReadWhole(TStream& Stream, std::int64_t Offset, std::int64_t Count) {
    std::vector<std::byte> Bytes(static_cast<std::size_t>(Count));
    Bytes.resize(static_cast<std::size_t>(Stream.ReadApart(Offset, Bytes.data(), Count)));
    return Bytes;
}

class TPlanner {
public:
    TPlanner(TStream& Original, const TTableSurvey& Survey, const std::function<void()>& Between)
        : FOriginal(Original), FSurvey(Survey), FBetween(Between) {}

    TPackPlan Plan;

    // The entry a file named like one goes into; nullopt when it goes nowhere (and Plan says why).
    std::optional<TCandidate> Match(const std::string& Name, const std::string& Path,
                                    std::int64_t Number);
    // Whether the file holds other bytes than its entry (from Kept on).
    bool Differs(const TCandidate& Candidate, TFileStream& File);
    // Why the sound File may play wrong in place of its entry's (SoundFormatMismatch); nullopt
    // where both are of one format, or either cannot be read as a sound of its Extension.
    std::optional<std::string> SoundFormatsDiffer(const std::string& Extension, TFileStream& File,
                                                  const TRecordView& View);
    // Whether the file, which differs from its entry, goes in: a texture written in the entry's
    // own kind (into Encoded) unless its pixels are the entry's, a model only if it is whole, a
    // sound with a warning where it does not look like one, or is not in its entry's format.
    // False when it is refused (and Plan says why) or changes nothing.
    bool Admit(const TCandidate& Candidate, TFileStream& File, const TPackOptions& Options,
               std::vector<std::byte>& Encoded);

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
    const std::string Padded = PadNumber(View.Index, FSurvey.Digits);
    const std::string CutName = Padded + PayloadExtension(Kind);
    const std::string ConvertedName = Padded + ConvertedExtension(Kind);
    if (HasGameHeaders(Kind) && Name == ConvertedName && Kind == TArchiveKind::Model) {
        Plan.PassedOver.push_back(PassedOverText(Path, ModelsGoBackAsText(CutName)));
        return std::nullopt;
    }
    if (!HasGameHeaders(Kind) || (Name != CutName && Name != ConvertedName)) {
        Refuse(Path,
               WrongNameReason(View.Index, !HasGameHeaders(Kind) ? Whole
                                           : Kind == TArchiveKind::Texture
                                               ? FormatText(Tr("{0}, {1} or {2}"),
                                                            {Whole, CutName, ConvertedName})
                                               : FormatText(Tr("{0} or {1}"), {Whole, CutName})));
        return std::nullopt;
    }
    TStreamEntryReader Reader(FOriginal, View.Record.Offset, View.Extent.Stored);
    const std::optional<TPayload> Payload =
        View.Extent.Stored > 0 ? FindPayload(Kind, Reader) : std::nullopt;
    if (!Payload) {
        Refuse(Path, NoPayloadReason(View.Index, Whole));
        return std::nullopt;
    }
    return TCandidate{View.Index, Name, Path, Payload->Start,
                      Name == ConvertedName ? TFileForm::Png : TFileForm::Cut};
}

bool TPlanner::Differs(const TCandidate& Candidate, TFileStream& File) {
    const TRecordView& View = FSurvey.Records[static_cast<std::size_t>(Candidate.Index)];
    // A PNG image is another file than its entry's TGA image whatever it holds: its pixels are
    // what Admit compares.
    if (Candidate.Form == TFileForm::Png) {
        return true;
    }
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

std::optional<std::string> TPlanner::SoundFormatsDiffer(const std::string& Extension,
                                                        TFileStream& File,
                                                        const TRecordView& View) {
    TStreamEntryReader Theirs(File, 0, File.Size());
    TStreamEntryReader Ours(FOriginal, View.Record.Offset, View.Extent.Stored);
    const std::optional<TSoundFormat> FileFormat = ReadSoundFormat(Extension, Theirs);
    const std::optional<TSoundFormat> EntryFormat = ReadSoundFormat(Extension, Ours);
    if (!FileFormat || !EntryFormat) {
        return std::nullopt;
    }
    return SoundFormatMismatch(*FileFormat, *EntryFormat);
}

bool TPlanner::Admit(const TCandidate& Candidate, TFileStream& File, const TPackOptions& Options,
                     std::vector<std::byte>& Encoded) {
    const TArchiveKind Kind = FSurvey.Header.Kind;
    if (Candidate.Form == TFileForm::Whole) {
        // A sound that does not look like one of its kind, where the entry it replaces does: the
        // game takes an entry for what its type code says.
        const std::string Extension = Candidate.Name.substr(Candidate.Name.find('.'));
        if (Kind == TArchiveKind::Sound && (Extension == ".wav" || Extension == ".mp3")) {
            const TRecordView& View = FSurvey.Records[static_cast<std::size_t>(Candidate.Index)];
            const auto Wrong = SoundLooksWrong(Extension, ReadWhole(File, 0, kSoundStart));
            const std::int64_t Held = std::min(View.Extent.Stored, kSoundStart);
            if (Wrong &&
                !SoundLooksWrong(Extension, ReadWhole(FOriginal, View.Record.Offset, Held))) {
                Plan.Warnings.push_back(EntryFileRefusedText(Candidate.Path, *Wrong));
            } else if (const auto Mismatch = SoundFormatsDiffer(Extension, File, View)) {
                // A sound of its kind, but not in its entry's format.
                Plan.Warnings.push_back(EntryFileRefusedText(Candidate.Path, *Mismatch));
            }
        }
        return true;
    }
    if (File.Size() > kMaxReadWhole) {
        Refuse(Candidate.Path,
               FormatText(Tr("it is larger than {0} bytes"), {IntToStr(kMaxReadWhole)}));
        return false;
    }
    const std::vector<std::byte> Bytes = ReadWhole(File, 0, File.Size());
    if (Kind == TArchiveKind::Model) {
        if (const auto Why = NotAWholeModel(Bytes)) {
            Refuse(Candidate.Path, *Why);
            return false;
        }
        return true;
    }
    const TRecordView& View = FSurvey.Records[static_cast<std::size_t>(Candidate.Index)];
    const std::int64_t PayloadSize = View.Extent.Stored - Candidate.Kept;
    if (PayloadSize > kMaxReadWhole) {
        // The entry's image is read whole to be compared, as the file is, and within the same
        // bound: past it, a TGA goes back as it is, as one the reader cannot read does.
        if (Candidate.Form == TFileForm::Cut) {
            return true;
        }
        Refuse(
            Candidate.Path,
            FormatText(Tr("the entry's TGA image cannot be read ({0}): put it back as a TGA "
                          "image"),
                       {FormatText(Tr("it is larger than {0} bytes"), {IntToStr(kMaxReadWhole)})}));
        return false;
    }
    const std::vector<std::byte> Payload =
        ReadWhole(FOriginal, View.Record.Offset + Candidate.Kept, PayloadSize);
    try {
        TTextureReplacement Texture =
            PlanTexture(Payload, Bytes,
                        Candidate.Form == TFileForm::Png ? TTextureForm::Png : TTextureForm::Tga,
                        Options.AllowNewSize, FBetween);
        if (Texture.Unchanged) {
            return false;
        }
        if (!Texture.Tga.empty() && Candidate.Form == TFileForm::Cut) {
            Plan.Reencoded.push_back(Candidate.Path);
        }
        Encoded = std::move(Texture.Tga);
        return true;
    } catch (const TReplacementRefused& Error) {
        Refuse(Candidate.Path, Error.ConsoleText());
        return false;
    }
}

} // namespace

TPackPlan PlanPack(TStream& Original, const TTableSurvey& Survey, const std::string& Folder,
                   const std::string& NewPak, const std::function<void()>& Between,
                   const TPackOptions& Options) {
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
        // The unpacker's own log is no file of the user's to be told about.
        if (Item.IsFile && Item.Name == kLogName) {
            continue;
        }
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
        std::vector<std::byte> Encoded;
        if (!Planner.Differs(*Candidate, File) ||
            !Planner.Admit(*Candidate, File, Options, Encoded)) {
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
        Replacement.FileSize =
            Encoded.empty() ? File.Size() : static_cast<std::int64_t>(Encoded.size());
        Replacement.Stamp = File.Stamp();
        Replacement.Encoded = std::move(Encoded);
        Chosen.emplace(Candidate->Index, std::move(Replacement));
    }
    for (auto& [Index, Replacement] : Chosen) {
        Plan.Replacements.push_back(std::move(Replacement));
    }
    PlaceReplacements(Survey, NewPak, Plan);
    return Plan;
}

} // namespace quorvin
