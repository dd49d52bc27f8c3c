#include "archive/ArchiveFolder.h"

#include "archive/PayloadConvert.h"
#include "archive/TEntryReader.h"
#include "runtime/TFileStream.h"
#include "runtime/Translation.h"

#include <algorithm>
#include <charconv>
#include <functional>

namespace quorvin {

namespace {

[[noreturn]] void ThrowChanged() {
    throw TArchiveChanged(Tr("the archive has changed since it was mounted"));
}

// The entry's bytes as the archive holds them, read through Folder's checks.
class TCheckedEntry final : public TEntryReader {
public:
    TCheckedEntry(std::int64_t Size, std::function<void(std::int64_t, std::span<std::byte>)> Read)
        : FSize(Size), FRead(std::move(Read)) {}
    std::int64_t Size() const override { return FSize; }
    std::int64_t ReadAt(std::int64_t At, std::span<std::byte> Into) override {
        const std::int64_t Count =
            std::clamp<std::int64_t>(FSize - At, 0, static_cast<std::int64_t>(Into.size()));
        FRead(At, Into.first(static_cast<std::size_t>(Count)));
        return Count;
    }

private:
    std::int64_t FSize;
    std::function<void(std::int64_t, std::span<std::byte>)> FRead;
};

#ifndef _WIN32
std::int64_t WrittenNs(const struct stat& Info) {
    return std::int64_t{Info.st_mtim.tv_sec} * 1'000'000'000 + Info.st_mtim.tv_nsec;
}

std::int64_t ChangeTimeNs(const struct stat& Info) {
    return std::int64_t{Info.st_ctim.tv_sec} * 1'000'000'000 + Info.st_ctim.tv_nsec;
}

// The name the system gives the open file Fd: the path it has now, with " (deleted)" after it once
// it has none; "" where the system does not say.
std::string NameOfOpen(int Fd) {
    std::string Name;
    if (sys::ReadLink(("/proc/self/fd/" + std::to_string(Fd)).c_str(), &Name) != 0) {
        return "";
    }
    return Name;
}
#endif

} // namespace

TWatchedArchive::TWatchedArchive(const std::string& Path) : FStream(Path, TFileSharing::Everyone) {
#ifndef _WIN32
    // The second look must find the file that the stream opened, as the stream found it: else the
    // file changed in between. Its time of change is taken first, so that a write between the two
    // looks still shows at the next one.
    FHandle = TFileHandle(sys::Open(Path.c_str(), O_RDONLY | sys::kNoWait));
    struct stat Info {};
    sys::TFileStamp Stamp;
    if (!FHandle || sys::FStat(FHandle.Get(), &Info) != 0 ||
        sys::StampFile(FHandle.Get(), &Stamp) != 0 || !(Stamp == FStream.Stamp())) {
        FChanged = true;
        return;
    }
    FChangedNs = ChangeTimeNs(Info);
    FLinks = static_cast<std::int64_t>(Info.st_nlink);
    FName = NameOfOpen(FHandle.Get());
#endif
}

bool TWatchedArchive::Unchanged() {
    if (FChanged) {
        return false;
    }
#ifdef _WIN32
    // Windows keeps no time of a file's last change for a program to read (st_ctime is the time
    // it was made there): what the stream looks at is all.
    const bool Same = FStream.Unchanged();
#else
    // One look at the second descriptor, the stream's file: its size and time of last write as
    // the stream found them, and its time of change as last accepted.
    struct stat Info {};
    const sys::TFileStamp& Opened = FStream.Stamp();
    const bool Same = sys::FStat(FHandle.Get(), &Info) == 0 && Info.st_size == Opened.Size &&
                      WrittenNs(Info) == Opened.WrittenNs &&
                      (ChangeTimeNs(Info) == FChangedNs || ChangeIsRenaming());
#endif
    if (!Same) {
        FChanged = true;
    }
    return Same;
}

#ifndef _WIN32
// Whether the file's time of change moved with a new name or a new count of links: if so, that is
// its new time of change from now on. Looked at again under the lock, so that a thread that comes
// late to a change another has taken finds it taken.
bool TWatchedArchive::ChangeIsRenaming() {
    const std::lock_guard Lock(FLock);
    struct stat Info {};
    if (sys::FStat(FHandle.Get(), &Info) != 0) {
        return false;
    }
    const std::int64_t ChangedNs = ChangeTimeNs(Info);
    if (ChangedNs == FChangedNs) {
        return true;
    }
    const auto Links = static_cast<std::int64_t>(Info.st_nlink);
    std::string Name = NameOfOpen(FHandle.Get());
    if (Links == FLinks && Name == FName) {
        return false;
    }
    FChangedNs = ChangedNs;
    FLinks = Links;
    FName = std::move(Name);
    return true;
}
#endif

TArchiveFolder::TArchiveFolder(TWatchedArchive& Archive, TTableSurvey Survey, TFolderMode Mode,
                               std::int64_t CacheBytes)
    : FArchive(Archive), FSurvey(std::move(Survey)), FMode(Mode), FCache(CacheBytes) {
    for (const TRecordView& View : FSurvey.Records) {
        if (!OutputName(FSurvey, View).empty()) {
            FFiles.push_back(View.Index);
        }
    }
}

std::optional<std::int32_t> TArchiveFolder::Find(std::string_view Name) {
    // The number in front of the dot is the record's index, written with the table's width.
    const std::size_t Dot = Name.find('.');
    if (Dot == std::string_view::npos || static_cast<std::int32_t>(Dot) != FSurvey.Digits) {
        return std::nullopt;
    }
    std::int32_t Index = 0;
    const auto [End, Error] = std::from_chars(Name.data(), Name.data() + Dot, Index);
    if (Error != std::errc() || End != Name.data() + Dot || Index < 0 ||
        static_cast<std::size_t>(Index) >= FSurvey.Records.size()) {
        return std::nullopt;
    }
    if (OutputName(FSurvey, FSurvey.Records[static_cast<std::size_t>(Index)]).empty() ||
        NameOf(Index) != Name) {
        return std::nullopt;
    }
    return Index;
}

std::string TArchiveFolder::NameOf(std::int32_t Record) {
    if (FMode == TFolderMode::Whole) {
        return OutputName(FSurvey, FSurvey.Records[static_cast<std::size_t>(Record)]);
    }
    return Looked(Record).Found.Name;
}

std::int64_t TArchiveFolder::SizeOf(std::int32_t Record) {
    const TRecordView& View = FSurvey.Records[static_cast<std::size_t>(Record)];
    if (FMode == TFolderMode::Whole) {
        return View.Extent.Stored;
    }
    const TLook& Look = Looked(Record);
    if (!Look.Found.Converts) {
        return Look.Found.Stored;
    }
    {
        const std::lock_guard Lock(FLock);
        if (Look.Size >= 0) {
            return Look.Size;
        }
    }
    return static_cast<std::int64_t>(ConvertedOf(Record)->size());
}

TConvertedBytes TArchiveFolder::ConvertedOf(std::int32_t Record) {
    if (FMode != TFolderMode::Convert) {
        return nullptr;
    }
    const TLook& Look = Looked(Record);
    if (!Look.Found.Converts) {
        return nullptr;
    }
    if (TConvertedBytes Kept = FCache.Find(Record)) {
        return Kept;
    }
    TConvertedBytes Made = FCache.Keep(Record, Convert(Record, Look));
    const std::lock_guard Lock(FLock);
    FLooks.at(Record).Size = static_cast<std::int64_t>(Made->size());
    return Made;
}

std::int64_t TArchiveFolder::Read(std::int32_t Record, std::int64_t Offset,
                                  std::span<std::byte> Into) {
    if (const TConvertedBytes Bytes = ConvertedOf(Record)) {
        return ReadConverted(*Bytes, Offset, Into);
    }
    const TRecordView& View = FSurvey.Records[static_cast<std::size_t>(Record)];
    std::int64_t Skip = 0;
    std::int64_t Stored = View.Extent.Stored;
    if (FMode != TFolderMode::Whole) {
        const TEntryLook& Found = Looked(Record).Found;
        Skip = Found.Skip;
        Stored = Found.Stored;
    }
    const std::int64_t Count =
        std::clamp<std::int64_t>(Stored - Offset, 0, static_cast<std::int64_t>(Into.size()));
    ReadArchive(View.Record.Offset + Skip + Offset, Into.first(static_cast<std::size_t>(Count)));
    return Count;
}

std::int64_t TArchiveFolder::ReadConverted(const std::vector<std::byte>& Bytes, std::int64_t Offset,
                                           std::span<std::byte> Into) {
    const std::int64_t Count =
        std::clamp<std::int64_t>(static_cast<std::int64_t>(Bytes.size()) - Offset, 0,
                                 static_cast<std::int64_t>(Into.size()));
    std::copy_n(Bytes.begin() + Offset, Count, Into.begin());
    return Count;
}

void TArchiveFolder::CheckUnchanged() {
    if (!FArchive.Unchanged()) {
        ThrowChanged();
    }
}

// The archive is looked at before and after: bytes read while anyone wrote to it are not given.
void TArchiveFolder::ReadArchive(std::int64_t Offset, std::span<std::byte> Into) {
    if (Into.empty()) {
        return;
    }
    CheckUnchanged();
    const std::int64_t Got =
        FArchive.Stream().ReadApart(Offset, Into.data(), static_cast<std::int64_t>(Into.size()));
    if (Got != static_cast<std::int64_t>(Into.size())) {
        ThrowChanged();
    }
    CheckUnchanged();
}

const TArchiveFolder::TLook& TArchiveFolder::Looked(std::int32_t Record) {
    {
        const std::lock_guard Lock(FLock);
        if (const auto Found = FLooks.find(Record); Found != FLooks.end()) {
            return Found->second;
        }
    }
    // Looked at outside the lock, so that other entries are not held up meanwhile; two threads
    // that look at the same entry at once find the same, and the first keeps its look.
    TLook Look = LookAt(Record);
    const std::lock_guard Lock(FLock);
    return FLooks.try_emplace(Record, std::move(Look)).first->second;
}

// As a listing with the same options names the entry's file (PayloadNames.h), the entry read
// through the checks of every read here.
TArchiveFolder::TLook TArchiveFolder::LookAt(std::int32_t Record) {
    const TRecordView& View = FSurvey.Records[static_cast<std::size_t>(Record)];
    TCheckedEntry Entry(View.Extent.Stored, [&](std::int64_t At, std::span<std::byte> Into) {
        ReadArchive(View.Record.Offset + At, Into);
    });
    const TPayloadMode Mode =
        FMode == TFolderMode::Convert ? TPayloadMode::Convert : TPayloadMode::CutHeaders;
    return TLook{LookAtEntry(Entry, FSurvey, View, Mode)};
}

TConvertedBytes TArchiveFolder::Convert(std::int32_t Record, const TLook& Look) {
    const TRecordView& View = FSurvey.Records[static_cast<std::size_t>(Record)];
    std::vector<std::byte> Bytes(static_cast<std::size_t>(Look.Found.Stored));
    ReadArchive(View.Record.Offset + Look.Found.Skip, Bytes);
    try {
        // The files made at once by the kernel's threads share one budget, as a run's do.
        const TConversionBudget::TShare Share =
            FBudget.Take(ConversionFootprint(FSurvey.Header.Kind, Bytes));
        return std::make_shared<const std::vector<std::byte>>(
            ConvertPayload(FSurvey.Header.Kind, Bytes).Bytes);
    } catch (const TError& Error) {
        throw TConversionFailed(Error.what(), FormatText(Tr("{0} cannot be made: {1}"),
                                                         {Look.Found.Name, Error.ConsoleText()}));
    }
}

} // namespace quorvin
