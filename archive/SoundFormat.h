#pragma once

// The format of a sound's samples, as the sound's own header gives it: what a replacement sound of
// the pack is compared with its entry by. The game may play a sound in the format of the entry it
// took the place of, so another rate or another set of channels plays at the wrong speed.
//
// A RIFF/WAVE file, all fields little-endian:
//
//   offset  size  field
//        0     4  "RIFF"
//        4     4  the length of what follows
//        8     4  "WAVE"
//       12        chunks: a 4-byte name, a 4-byte length, the data, one pad byte after data of odd
//                 length. The "fmt " chunk, 16 bytes at least, comes before "data":
//                   0  2  format tag (1 PCM, 3 floating point, 0xFFFE extensible, ...)
//                   2  2  channels
//                   4  4  samples per second
//                   8  4  bytes per second
//                  12  2  bytes per block of samples
//                  14  2  bits per sample
//
// An MP3 sound: an ID3v2 tag may come first, then the first frame.
//
//   ID3v2 tag header, 10 bytes:
//        0     3  "ID3"
//        3     2  version (major, revision); the major version is 2, 3 or 4
//        5     1  flags; 0x10: a footer of 10 bytes ends the tag (version 4)
//        6     4  the length of the tag behind the header, 7 bits a byte, high byte first
//
//   MPEG audio frame header, 4 bytes, high bits first:
//       11 bits  frame sync, all ones
//        2 bits  version: 00 MPEG 2.5, 10 MPEG 2, 11 MPEG 1 (01 reserved)
//        2 bits  layer: 01 III, 10 II, 11 I (00 reserved)
//        1 bit   no checksum
//        4 bits  bit rate index (1111 is no rate)
//        2 bits  sample rate index, in the version's table (11 reserved)
//        1 bit   padding
//        1 bit   private
//        2 bits  channel mode: 00 stereo, 01 joint stereo, 10 dual channel, 11 mono
//        ...     mode extension, copyright, original, emphasis

#include <cstdint>
#include <optional>
#include <string>

namespace quorvin {

class TEntryReader;

// How an MPEG audio frame holds its channels.
enum class TChannelMode { Stereo, JointStereo, DualChannel, Mono };

struct TSoundFormat {
    std::uint32_t SampleRate = 0;
    // A RIFF/WAVE file's channels and bits per sample. An MP3 sound has the channels its mode
    // plays (1 or 2) and no bits per sample (0).
    std::uint16_t Channels = 0;
    std::uint16_t BitsPerSample = 0;
    // An MP3 sound's channel mode; nullopt for a RIFF/WAVE file.
    std::optional<TChannelMode> Mode;
};

// The format of Sound, a RIFF/WAVE file for ".wav" or an MP3 sound for ".mp3"; nullopt where it
// cannot be read as one: a header the sound does not hold whole, a length that runs past its
// end, a reserved value. Only headers are read, however long the sound.
std::optional<TSoundFormat> ReadSoundFormat(const std::string& Extension, TEntryReader& Sound);

// "44100 Hz stereo 16-bit", "22050 Hz joint stereo", in the user's language.
std::string SoundFormatText(const TSoundFormat& Format);

// Why a replacement sound, of the format File, may play wrong in place of an entry of the format
// Entry: "44100 Hz stereo 16-bit, where the entry holds 11025 Hz mono 8-bit: the game may play
// it at the wrong speed". nullopt where the game plays both alike: the same rate, channels and
// bits per sample (for an MP3 sound, stereo, joint stereo and dual channel are all two channels).
std::optional<std::string> SoundFormatMismatch(const TSoundFormat& File, const TSoundFormat& Entry);

} // namespace quorvin
