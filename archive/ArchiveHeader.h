#pragma once

// The header of an archive as a listing, a check and a run read it: which of the three kinds the
// signature names, and the entry count. The two ways an archive is refused, in the words the user
// reads, live here too, so that every front end refuses an archive alike.

#include "runtime/TError.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvin {

class TStream;

enum class TArchiveKind { Sound, Texture, Model };

struct TArchiveHeader {
    TArchiveKind Kind = TArchiveKind::Sound;
    std::int32_t Count = 0;
};

// Reads the signature (three single bytes) and the entry count; nullopt for anything but a sound,
// texture or model archive. Count bytes missing at the end of a short file read as zero.
std::optional<TArchiveHeader> ReadArchiveHeader(TStream& Stream);

// "sound", "texture", "model".
std::string_view KindName(TArchiveKind Kind);

// "Файл указан неверно [PATH]": no file of that name (a folder and an empty name are none).
std::string NoSuchArchiveText(const std::string& PakFile);

// A file that is no archive of the three kinds.
inline constexpr const char* kUnsupportedArchiveText = "Данный тип PAK-файлов не поддерживается :(";

enum class TRefusalCause { NoSuchFile, NotAnArchive };

// One of the two refusals of the archive PakFile: what() is the window's text, unchanged;
// the command line's names the file too ("nope.pak: no such file"), in its user's language.
class TArchiveRefused : public TError {
public:
    TArchiveRefused(TRefusalCause Cause, const std::string& PakFile);
};

} // namespace quorvin
