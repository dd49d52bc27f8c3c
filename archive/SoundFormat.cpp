/*
 * Reads the rate, channels and sample size of a sound from its headers, and words such a format,
 * or the difference between two, for the user. ReadSoundFormat picks one of two readers by
 * extension: one steps through RIFF chunks until "fmt ", the other skips a leading ID3v2 tag and
 * decodes the frame header behind it. Either gives nullopt as soon as a field does not fit. A set
 * Mode marks a format as MP3, and the text functions choose their wording by it.
 */
#include "archive/SoundFormat.h"

#include "archive/PayloadSearch.h"
#include "archive/TEntryReader.h"
#include "runtime/NumberText.h"
#include "runtime/Translation.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace quorvin {

namespace {

constexpr std::size_t kRiffHeader = 12;
constexpr std::size_t kChunkHeader = 8;
constexpr std::size_t kWaveFields = 16;
// The chunks looked at for "fmt ": writers put it first, or behind a few chunks of notes.
constexpr int kMostChunks = 64;

constexpr std::size_t kTagHeader = 10;
constexpr std::size_t kTagFooter = 10;
constexpr std::size_t kFrameHeader = 4;

// Reads Into.size() bytes of Sound from At on; false where the sound ends first. A place past
// its end (a tag's length says so) is not read at all.
bool ReadWhole(TEntryReader& Sound, std::int64_t At, std::span<std::byte> Into) {
    const auto Count = static_cast<std::int64_t>(Into.size());
    // Subtracting Count from the size, rather than adding it to At, keeps a huge At from
    // overflowing. A sound shorter than Count makes the right side negative, so no At passes.
    return At >= 0 && At <= Sound.Size() - Count && Sound.ReadAt(At, Into) == Count;
}

// Does no bounds check of its own: At plus the text's length must lie within Bytes, as it does for
// the fixed header arrays passed here.
bool HoldsText(std::span<const std::byte> Bytes, std::size_t At, std::string_view Text) {
    return std::equal(Text.begin(), Text.end(), Bytes.begin() + static_cast<std::ptrdiff_t>(At),
                      [](char Letter, std::byte Byte) {
                          return static_cast<unsigned char>(Letter) ==
                                 std::to_integer<unsigned char>(Byte);
                      });
}

unsigned ByteAt(std::span<const std::byte> Bytes, std::size_t At) {
    return std::to_integer<unsigned>(Bytes[At]);
}

std::optional<TSoundFormat> ReadWaveFormat(TEntryReader& Sound) {
    std::array<std::byte, kRiffHeader> Riff{};
    if (!ReadWhole(Sound, 0, Riff) || !HoldsText(Riff, 0, "RIFF") || !HoldsText(Riff, 8, "WAVE")) {
        return std::nullopt;
    }
    // The chunks end where the RIFF length says, or where the sound does, whichever comes first.
    const std::int64_t End =
        std::min(Sound.Size(), std::int64_t{8} + std::int64_t{ReadLE32At(Riff, 4)});
    std::int64_t At = kRiffHeader;
    // Each turn needs room for a whole chunk header before End, so stray bytes after the last
    // chunk end the loop instead of being read as a length.
    for (int Chunk = 0; Chunk < kMostChunks && At + std::int64_t{kChunkHeader} <= End; ++Chunk) {
        std::array<std::byte, kChunkHeader> Header{};
        if (!ReadWhole(Sound, At, Header)) {
            return std::nullopt;
        }
        const std::int64_t Data = At + std::int64_t{kChunkHeader};
        const std::int64_t Length = ReadLE32At(Header, 4);
        if (Length > End - Data || HoldsText(Header, 0, "data")) {
            // A chunk that runs past the end, or the samples before any "fmt ".
            return std::nullopt;
        }
        if (HoldsText(Header, 0, "fmt ")) {
            std::array<std::byte, kWaveFields> Fields{};
            // A longer "fmt " chunk, as extensible formats have, passes too: only its first 16
            // bytes are read, and they hold every field needed.
            if (Length < std::int64_t{kWaveFields} || !ReadWhole(Sound, Data, Fields)) {
                return std::nullopt;
            }
            TSoundFormat Format;
            Format.Channels = static_cast<std::uint16_t>(ReadLE16At(Fields, 2));
            Format.SampleRate = ReadLE32At(Fields, 4);
            Format.BitsPerSample = static_cast<std::uint16_t>(ReadLE16At(Fields, 14));
            if (Format.Channels == 0 || Format.SampleRate == 0) {
                return std::nullopt;
            }
            return Format;
        }
        // Data of odd length is followed by a pad byte that Length does not count. A chunk at 12
        // with 5 bytes of data has them at 20, and the next chunk starts at 20 + 5 + 1 = 26.
        // Without the pad, every later name would be read one byte off.
        At = Data + Length + Length % 2;
    }
    return std::nullopt;
}

// Where the first MPEG audio frame of an MP3 sound starts: behind its ID3v2 tag, if any.
std::optional<std::int64_t> FirstFrameOffset(TEntryReader& Sound) {
    std::array<std::byte, kTagHeader> Tag{};
    const std::int64_t Got = Sound.ReadAt(0, Tag);
    // A sound without a tag starts with its frame at 0. One too short for the three letters also
    // gets 0, and the caller's ReadWhole or its frame checks then decide.
    if (Got < 3 || !HoldsText(Tag, 0, "ID3")) {
        return 0;
    }
    const unsigned Major = ByteAt(Tag, 3);
    // From here the sound claims a tag, so a header that is cut short or has an unknown version is
    // a failure, not a reason to look for a frame at 0.
    if (Got < std::int64_t{kTagHeader} || Major < 2 || Major > 4 || ByteAt(Tag, 4) == 0xFF) {
        return std::nullopt;
    }
    std::int64_t Length = 0;
    for (std::size_t i = 6; i < kTagHeader; ++i) {
        // Length bytes carry 7 bits each, so a set top bit means this is no valid tag length.
        if (ByteAt(Tag, i) >= 0x80) {
            return std::nullopt;
        }
        // The bytes 00 00 02 01 give 2 * 128 + 1 = 257. Four bytes make 28 bits at most, so the
        // sum cannot overflow.
        Length = Length << 7 | ByteAt(Tag, i);
    }
    // The stored length counts neither the header nor the footer, so both are added: 257 with a
    // footer puts the frame at 10 + 257 + 10 = 277. The flag bit is heeded in version 4 only.
    const bool Footer = Major == 4 && (ByteAt(Tag, 5) & 0x10) != 0;
    return std::int64_t{kTagHeader} + Length + (Footer ? std::int64_t{kTagFooter} : 0);
}

std::optional<TSoundFormat> ReadMpegFormat(TEntryReader& Sound) {
    const std::optional<std::int64_t> At = FirstFrameOffset(Sound);
    std::array<std::byte, kFrameHeader> Frame{};
    if (!At || !ReadWhole(Sound, *At, Frame)) {
        return std::nullopt;
    }
    // Shifts bind tighter than &, so each line moves its field down and then masks it. The bytes
    // FF FB 90 64 give version 3, layer 1, bit rate 9 and rate 0, which is 44100 Hz, and a mode of
    // 64 >> 6 = 1, joint stereo.
    const unsigned Version = ByteAt(Frame, 1) >> 3 & 3;
    const unsigned Layer = ByteAt(Frame, 1) >> 1 & 3;
    const unsigned BitRate = ByteAt(Frame, 2) >> 4;
    const unsigned Rate = ByteAt(Frame, 2) >> 2 & 3;
    // These tests must come before the table lookup: a Rate of 3 would index past its three
    // columns, and version 1 has only zeros there.
    if (ByteAt(Frame, 0) != 0xFF || (ByteAt(Frame, 1) & 0xE0) != 0xE0 || Version == 1 ||
        Layer == 0 || BitRate == 15 || Rate == 3) {
        return std::nullopt;
    }
    // By version (MPEG 2.5, reserved, MPEG 2, MPEG 1), then by the rate's index.
    constexpr std::uint32_t kRates[4][3] = {
        {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    TSoundFormat Format;
    Format.SampleRate = kRates[Version][Rate];
    // The cast relies on TChannelMode listing its values in the order of the header's two bits, 0
    // to 3.
    Format.Mode = static_cast<TChannelMode>(ByteAt(Frame, 3) >> 6);
    Format.Channels = Format.Mode == TChannelMode::Mono ? 1 : 2;
    return Format;
}

std::string ChannelsText(const TSoundFormat& Format) {
    if (Format.Mode) {
        switch (*Format.Mode) {
        case TChannelMode::Stereo:
            return Tr("stereo");
        case TChannelMode::JointStereo:
            return Tr("joint stereo");
        case TChannelMode::DualChannel:
            return Tr("dual channel");
        case TChannelMode::Mono:
            return Tr("mono");
        }
    }
    if (Format.Channels == 1) {
        return Tr("mono");
    }
    if (Format.Channels == 2) {
        return Tr("stereo");
    }
    // The number goes in twice: to TrN to choose the plural form, and as text to fill {0}.
    return FormatText(TrN("{0} channel", "{0} channels", Format.Channels),
                      {IntToStr(Format.Channels)});
}

} // namespace

std::optional<TSoundFormat> ReadSoundFormat(const std::string& Extension, TEntryReader& Sound) {
    // The comparison is exact, so whatever is not ".wav" is read as MPEG audio.
    return Extension == ".wav" ? ReadWaveFormat(Sound) : ReadMpegFormat(Sound);
}

std::string SoundFormatText(const TSoundFormat& Format) {
    const std::string Rate = IntToStr(static_cast<std::int64_t>(Format.SampleRate));
    if (Format.Mode) {
        return FormatText(Tr("{0} Hz {1}"), {Rate, ChannelsText(Format)});
    }
    return FormatText(Tr("{0} Hz {1} {2}-bit"),
                      {Rate, ChannelsText(Format), IntToStr(Format.BitsPerSample)});
}

std::optional<std::string> SoundFormatMismatch(const TSoundFormat& File,
                                               const TSoundFormat& Entry) {
    // Mode is left out on purpose, since joint stereo and stereo both play as two channels. An MP3
    // sound's 0 bits per sample differ from a RIFF/WAVE file's 16, so those two do not match even
    // at equal rates.
    if (File.SampleRate == Entry.SampleRate && File.Channels == Entry.Channels &&
        File.BitsPerSample == Entry.BitsPerSample) {
        return std::nullopt;
    }
    return FormatText(Tr("{0}, where the entry holds {1}: the game may play it at the wrong speed"),
                      {SoundFormatText(File), SoundFormatText(Entry)});
}

} // namespace quorvin
