#pragma once

// What a file of the folder becomes in its entry when it is not put back byte for byte: a texture
// given as NN.png, or as an NN.tga of another kind than the entry's, is written as a TGA image of
// the entry's own kind (TgaImage.h); and the checks that a replacement is a file the unpacker
// would find again in its entry.

#include "archive/TgaImage.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvin {

// A texture file of the folder: an image editor's NN.png, or an NN.tga.
enum class TTextureForm { Png, Tga };

// A file that cannot go into its entry; the text says why, in the user's language.
class TReplacementRefused : public TError {
public:
    using TError::TError;
};

struct TTextureReplacement {
    // Its pixels are the entry's: the entry stays as it is.
    bool Unchanged = false;
    // The TGA image that goes into the entry; empty when the file goes in as it is (an NN.tga of
    // the entry's own kind, or any whole NN.tga where the entry's image cannot be read).
    std::vector<std::byte> Tga;
};

// Payload is the entry's TGA image, behind the game's header; File the folder's file. Its pixels
// are compared with the entry's; where they differ, the entry's image is rewritten to hold them
// (RewriteTga): of its own kind, with all but its image data as it was, every pixel whose colour
// is unchanged as it was stored. An NN.tga must be a whole TGA image as the unpacker finds one;
// where the entry's image cannot be read, it goes in as it is.
// TReplacementRefused where the file is no image of its form, where its size is not the entry's
// (unless AllowNewSize), and where the entry's kind cannot hold its pixels. The sizes are compared
// as the headers give them before either image is read, and neither takes more memory than its
// header's size, held to what a TGA image holds and its reader reads. Stop is checked every few
// milliseconds while an image is read.
TTextureReplacement PlanTexture(std::span<const std::byte> Payload, std::span<const std::byte> File,
                                TTextureForm Form, bool AllowNewSize, const TStopCheck& Stop = {});

// Why an NN.3ds is no whole 3D Studio model, which the unpacker would not find again in its entry;
// nullopt when it is one.
std::optional<std::string> NotAWholeModel(std::span<const std::byte> File);

// Why a sound file does not look like one of its kind (NN.wav no RIFF/WAVE file, NN.mp3 with no
// MPEG frame or ID3 tag at its start); nullopt when it does. Extension is ".wav" or ".mp3"; only
// the file's first bytes are read.
std::optional<std::string> SoundLooksWrong(const std::string& Extension,
                                           std::span<const std::byte> Start);

} // namespace quorvin
