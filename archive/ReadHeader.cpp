/*
 * Recognises an archive by its signature, reads its entry count, and words the refusal when a file
 * is not usable. ReadArchiveHeader keeps no state and can be called on its own;
 * TPakUnpacker::ReadHeader stores its result in the unpacker's fields and then sets up the
 * progress count. A missing signature is reported by return value, not by an exception of this
 * code.
 */
#include "archive/ArchiveHeader.h"
#include "archive/Naming.h"
#include "archive/PakFormat.h"
#include "archive/TPakUnpacker.h"
#include "runtime/FileSystem.h"
#include "runtime/TStream.h"
#include "runtime/Translation.h"

#include <algorithm>

namespace quorvin {

std::optional<TArchiveHeader> ReadArchiveHeader(TStream& Stream) {
    Stream.Seek(0);
    std::string Signature;
    for (int i = 0; i < 3; ++i) {
        char Letter = 0;
        if (Stream.Read(&Letter, 1) < 1) {
            return std::nullopt;
        }
        Signature += Letter;
    }
    const auto Found = std::find(kSignatures.begin(), kSignatures.end(), Signature);
    if (Found == kSignatures.end()) {
        return std::nullopt;
    }

    // Zeroed because the result of Read is not looked at: bytes it does not fill count as 0.
    std::array<std::byte, 4> Count{};
    Stream.Seek(kCountOffset);
    Stream.Read(Count.data(), Count.size());
    // The position in kSignatures becomes the kind: "TEX" at index 1 gives the enumerator of value
    // 1, so both orders must change together.
    return TArchiveHeader{static_cast<TArchiveKind>(Found - kSignatures.begin()), ReadLE32(Count)};
}

std::string_view KindName(TArchiveKind Kind) {
    switch (Kind) {
    case TArchiveKind::Sound:
        return "sound";
    case TArchiveKind::Texture:
        return "texture";
    case TArchiveKind::Model:
        return "model";
    }
    return "";
}

std::string NoSuchArchiveText(const std::string& PakFile) {
    return "Файл указан неверно [" + PakFile + "]";
}

namespace {

// The command line's words: a folder given where the archive belongs is most often the two
// operands swapped.
std::string RefusalConsoleText(TRefusalCause Cause, const std::string& PakFile) {
    if (Cause == TRefusalCause::NotAnArchive) {
        return FormatText(Tr("{0}: not a sound, texture or model archive"), {PakFile});
    }
    // Reached only for causes other than NotAnArchive.
    if (FolderExists(PakFile)) {
        return FormatText(Tr("{0}: is a folder, not an archive (the archive comes first)"),
                          {PakFile});
    }
    return FormatText(Tr("{0}: no such file"), {PakFile});
}

} // namespace

TArchiveRefused::TArchiveRefused(TRefusalCause Cause, const std::string& PakFile)
    : TError(Cause == TRefusalCause::NoSuchFile ? NoSuchArchiveText(PakFile)
                                                : kUnsupportedArchiveText,
             RefusalConsoleText(Cause, PakFile)) {}

// Count and digits are cleared first, so a refused stream leaves zeros there, while FKind keeps
// its earlier value.
bool TPakUnpacker::ReadHeader(TStream& Stream) {
    FFileCount = 0;
    FDigits = 0;
    const std::optional<TArchiveHeader> Header = ReadArchiveHeader(Stream);
    if (!Header) {
        return false;
    }
    FKind = Header->Kind;
    FFileCount = Header->Count;
    FDigits = DigitsOf(FFileCount);
    // Recorded before the progress display is asked, which refuses such a count.
    if (FFileCount < 0) {
        FDamage.NegativeCount = FFileCount;
    }
    ResetProgress(FFileCount);
    return true;
}

} // namespace quorvin
