#pragma once

// Cutting the game's header off an entry: which kinds of archive carry one, and where the payload
// behind it starts. Sound entries are plain WAV and MP3 files already.

#include "archive/ArchiveHeader.h"
#include "archive/TEntryReader.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvin {

struct TPayload {
    std::int64_t Start = 0; // in the entry
    std::string Extension;  // of the file it makes: ".tga", ".3ds"
};

// Texture and model archives.
bool HasGameHeaders(TArchiveKind Kind);

// The extension of a payload cut out of an entry of that kind: ".tga", ".3ds"; "" for sounds.
std::string PayloadExtension(TArchiveKind Kind);

// The payload of an entry of an archive of that kind: a TGA image in a texture entry, a 3D Studio
// model in a model entry; nullopt when none is found, and for sound entries.
std::optional<TPayload> FindPayload(TArchiveKind Kind, TEntryReader& Entry);

} // namespace quorvin
