// The format a sound's own header gives: read where the header is whole and holds what it says,
// and nowhere else.

#include "archive/SoundFormat.h"

#include "archive/TEntryReader.h"
#include "tests/archive/SoundFiles.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <span>

namespace quorvin::test {
namespace {

// A sound in memory that fails the test where it is asked for bytes past its end: a length that a
// header gives is checked against the sound before anything is read there.
class TStrictReader final : public TEntryReader {
public:
    // The reader only refers to the string it is given, so that string must outlive it. FormatOf
    // keeps to this by building the reader on its own stack over its caller's string.
    explicit TStrictReader(const std::string& Bytes) : FBytes(Bytes) {}
    std::int64_t Size() const override { return std::ssize(FBytes); }
    std::int64_t ReadAt(std::int64_t At, std::span<std::byte> Into) override {
        // A read at exactly Size() is allowed and yields 0 bytes, so a walk over the sound may run
        // up to its end and find nothing there. An offset beyond the end or below zero fails the
        // test, and the early return then keeps the copy below from starting outside the string.
        if (At < 0 || At > Size()) {
            ADD_FAILURE() << "read at " << At << ", past the sound's " << Size() << " bytes";
            return 0;
        }
        // A read that starts inside the sound but reaches past its end is cut short and does not
        // fail: 12 bytes asked for at offset 30 of a 36-byte sound give 6. The caller learns this
        // only from the count returned.
        const auto Count = std::min<std::int64_t>(std::ssize(Into), Size() - At);
        std::memcpy(Into.data(), FBytes.data() + At, static_cast<std::size_t>(Count));
        return Count;
    }

private:
    const std::string& FBytes;
};

// "44100 Hz stereo 16-bit", or "unreadable".
std::string FormatOf(const std::string& Extension, const std::string& Sound) {
    TStrictReader Reader(Sound);
    const std::optional<TSoundFormat> Format = ReadSoundFormat(Extension, Reader);
    // A refusal becomes the word "unreadable", so that a table case can state a format or a
    // refusal in the same string field.
    return Format ? SoundFormatText(*Format) : "unreadable";
}

TEST(TSoundFormat, ReadsAWaveFormatChunkWhereverItStands) {
    const std::string Fields = WaveFields(22050, 2, 16);
    const std::string Samples = Chunk("data", std::string(10, '\0'));
    // The refusals sit on exact edges. In a file made by Wave the "fmt " data fills bytes 20 to
    // 35, so a cut to 30 bytes leaves 10 of its 16. A RIFF length of 4 + 8 + 8 ends the form at
    // byte 28, in the middle of the same data, although the file goes on. "odd" takes 4 bytes with
    // its pad byte: a walk that skipped only 3 would look for the next chunk's name one byte
    // early.
    const struct {
        const char* Name;
        std::string Sound;
        std::string Format;
    } Cases[] = {
        {"first", Wave(22050, 2, 16), "22050 Hz stereo 16-bit"},
        {"mono, 8-bit", Wave(11025, 1, 8), "11025 Hz mono 8-bit"},
        {"six channels", Wave(48000, 6, 24), "48000 Hz 6 channels 24-bit"},
        {"behind one chunk", RiffWave(Chunk("LIST", "notes") + Chunk("fmt ", Fields) + Samples),
         "22050 Hz stereo 16-bit"},
        {"behind two chunks, one of odd length",
         RiffWave(Chunk("LIST", "odd") + Chunk("junk", "four") + Chunk("fmt ", Fields) + Samples),
         "22050 Hz stereo 16-bit"},
        {"a longer chunk (extensible)",
         RiffWave(Chunk("fmt ", Fields + LE16(22) + std::string(22, '\0')) + Samples),
         "22050 Hz stereo 16-bit"},
        {"the file cut inside the chunk", Wave(22050, 2, 16).substr(0, 30), "unreadable"},
        {"a chunk longer than the file",
         RiffWave(Chunk("LIST", "notes").replace(4, 4, LE32(1000)) + Chunk("fmt ", Fields)),
         "unreadable"},
        {"a chunk past the RIFF length", Wave(22050, 2, 16).replace(4, 4, LE32(4 + 8 + 8)),
         "unreadable"},
        {"a chunk too short", RiffWave(Chunk("fmt ", Fields.substr(0, 14)) + Samples),
         "unreadable"},
        {"the samples first", RiffWave(Samples + Chunk("fmt ", Fields)), "unreadable"},
        {"no channels", RiffWave(Chunk("fmt ", WaveFields(22050, 0, 16)) + Samples), "unreadable"},
        {"no rate", RiffWave(Chunk("fmt ", WaveFields(0, 2, 16)) + Samples), "unreadable"},
        {"no RIFF file", "RIFX" + Wave(22050, 2, 16).substr(4), "unreadable"},
        {"empty", "", "unreadable"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(FormatOf(".wav", Case.Sound), Case.Format) << Case.Name;
    }
}

TEST(TSoundFormat, ReadsTheFirstMpegFrameBehindAnyTag) {
    using enum TMpegVersion;
    // The header bytes are FF FB 90 44; with the 413 zeros behind them the frame is 417 bytes
    // long, which is 144 * 128000 / 44100 rounded down.
    const std::string Frame = Mp3(Mpeg1, 0, 1);
    // An ID3v2.4 tag with a footer: 10 more bytes behind the tag.
    const std::string Footed = "ID3\x04" + std::string(1, '\0') + "\x10" + std::string(3, '\0') +
                               "\x05" + "TTTTT" + "3DI\x04" + std::string(6, '\0');
    // A tag's length holds 7 bits a byte: 300 is written 00 00 02 2C, as 2 * 128 + 44, and puts
    // the frame at byte 10 + 300. Four bytes of 7F give 268435455, far past the end, where the
    // strict reader would fail the test if a read were tried.
    const struct {
        const char* Name;
        std::string Sound;
        std::string Format;
    } Cases[] = {
        {"MPEG 1, joint stereo", Frame, "44100 Hz joint stereo"},
        {"MPEG 1, 48 kHz, stereo", Mp3(Mpeg1, 1, 0), "48000 Hz stereo"},
        {"MPEG 2, dual channel", Mp3(Mpeg2, 0, 2), "22050 Hz dual channel"},
        {"MPEG 2.5, mono", Mp3(Mpeg25, 2, 3), "8000 Hz mono"},
        {"behind an ID3v2 tag", Id3Tag(300) + Mp3(Mpeg2, 2, 3), "16000 Hz mono"},
        {"behind an empty tag", Id3Tag(0) + Frame, "44100 Hz joint stereo"},
        {"behind a tag with a footer", Footed + Frame, "44100 Hz joint stereo"},
        {"a tag longer than the file", Id3Tag(300).substr(0, 100) + Frame, "unreadable"},
        {"a tag of the longest length", std::string("ID3\x03\0\0\x7F\x7F\x7F\x7F", 10) + Frame,
         "unreadable"},
        {"a tag length of 8-bit bytes", Id3Tag(0).replace(9, 1, "\x80") + Frame, "unreadable"},
        {"a tag cut inside its header", "ID3\x03", "unreadable"},
        {"junk behind the tag", Id3Tag(10) + "junk" + Frame, "unreadable"},
        {"a reserved version", Mp3(Reserved, 0, 1), "unreadable"},
        {"a reserved rate", Mp3(Mpeg1, 3, 1), "unreadable"},
        {"no bit rate", FrameHeader(Mpeg1, 0, 1).replace(2, 1, "\xF0"), "unreadable"},
        {"a reserved layer", FrameHeader(Mpeg1, 0, 1).replace(1, 1, "\xF9"), "unreadable"},
        {"a frame cut short", Frame.substr(0, 3), "unreadable"},
        {"no frame", "no frame at all", "unreadable"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(FormatOf(".mp3", Case.Sound), Case.Format) << Case.Name;
    }
}

TEST(TSoundFormat, ComparesWhatThePlayerHears) {
    const TSoundFormat Entry{11025, 1, 8, std::nullopt};
    EXPECT_EQ(SoundFormatMismatch(Entry, Entry), std::nullopt);
    // The text names the first argument's format first and the entry's second, so swapping the
    // arguments changes the message.
    EXPECT_EQ(SoundFormatMismatch({44100, 2, 16, std::nullopt}, Entry),
              "44100 Hz stereo 16-bit, where the entry holds 11025 Hz mono 8-bit: the game may "
              "play it at the wrong speed");
    // Two channels, however an MP3 frame holds them.
    const TSoundFormat Joint{44100, 2, 0, TChannelMode::JointStereo};
    EXPECT_EQ(SoundFormatMismatch(Joint, {44100, 2, 0, TChannelMode::Stereo}), std::nullopt);
    // The rates are equal here, so the channel count alone, 2 against 1, makes the mismatch.
    EXPECT_EQ(SoundFormatMismatch(Joint, {44100, 1, 0, TChannelMode::Mono}),
              "44100 Hz joint stereo, where the entry holds 44100 Hz mono: the game may play it "
              "at the wrong speed");
}

} // namespace
} // namespace quorvin::test
