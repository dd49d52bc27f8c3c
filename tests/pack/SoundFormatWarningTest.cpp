// A replacement sound of another format than its entry's goes in with one warning that names both
// formats: the game may play it in the entry's format, at the wrong speed.

#include "tests/archive/SoundFiles.h"
#include "tests/cli/RunCli.h"
#include "tests/pack/PackFixture.h"

#include <filesystem>

namespace quorvin::test {
namespace {

// Builds a fresh archive of one sound for each call, so a test can go through many pairs of entry
// and file.
class TSoundFormatWarning : public TPackFixture {
protected:
    // The warnings of a pack of File in place of the sound Entry, entry 0 of a sound archive.
    std::vector<std::string> WarningsOf(const std::string& Name, const std::string& Entry,
                                        const std::string& File) {
        // The record's type has to match the extension, or the file would be refused for its name
        // before its sound is looked at. With a single record the number has one digit, 0.
        WriteFile(Original,
                  TPakBuilder("SND").Entry(Name.ends_with(".wav") ? 0x20 : 0x21, Entry).Build());
        // A 0.wav left from an earlier case would otherwise lie beside 0.mp3 and be refused.
        std::filesystem::remove_all(FsPath(Folder));
        std::filesystem::create_directories(FsPath(Folder));
        WriteFile(Folder + PathDelim + Name, File);
        const TPackPlan Plan = Pack(false);
        EXPECT_TRUE(Plan.Refused.empty()) << Plan.Refused.front();
        // A warning does not keep the file out. It also means that File must differ from Entry,
        // which is why the cases of the same format still use other bytes.
        EXPECT_EQ(Plan.Replacements.size(), 1u);
        return Plan.Warnings;
    }
};

// A warning needs both formats to be readable and to differ in rate, channels or bits. Joint
// stereo and stereo count as the same, both being two channels.
TEST_F(TSoundFormatWarning, NamesBothFormatsWhereTheyDiffer) {
    using enum TMpegVersion;
    const std::string Speed = ": the game may play it at the wrong speed";
    // The unreadable files are built to catch a reader that guesses. A plain WAVE file cut at 30
    // bytes has its rate but not yet its bits, which come at 34. The tag that claims 500 bytes is
    // cut to 40 and followed by a mono frame of another rate, which must not be found by skipping
    // less than the tag says.
    const struct {
        // The first five characters are the file's name and choose the entry's type, so each name
        // has to begin with 0.wav or 0.mp3.
        const char* Name;
        std::string Entry, File;
        std::string Warning; // what follows "files/0.wav: "; empty for none
    } Cases[] = {
        {"0.wav: the same format", Wave(11025, 1, 8), Wave(11025, 1, 8, 90), ""},
        {"0.wav: another rate", Wave(11025, 1, 8), Wave(44100, 1, 8),
         "44100 Hz mono 8-bit, where the entry holds 11025 Hz mono 8-bit" + Speed},
        {"0.wav: other channels", Wave(11025, 1, 8), Wave(11025, 2, 8),
         "11025 Hz stereo 8-bit, where the entry holds 11025 Hz mono 8-bit" + Speed},
        {"0.wav: other bits", Wave(11025, 1, 8), Wave(11025, 1, 16),
         "11025 Hz mono 16-bit, where the entry holds 11025 Hz mono 8-bit" + Speed},
        {"0.wav: all three", Wave(11025, 1, 8), Wave(44100, 2, 16),
         "44100 Hz stereo 16-bit, where the entry holds 11025 Hz mono 8-bit" + Speed},
        {"0.wav: the format behind a chunk of notes", Wave(11025, 1, 8),
         RiffWave(Chunk("LIST", "notes") + Chunk("fmt ", WaveFields(22050, 1, 8))),
         "22050 Hz mono 8-bit, where the entry holds 11025 Hz mono 8-bit" + Speed},
        {"0.mp3: the same format", Mp3(Mpeg1, 0, 1), Mp3(Mpeg1, 0, 1) + "more", ""},
        {"0.mp3: stereo for joint stereo", Mp3(Mpeg1, 0, 1), Mp3(Mpeg1, 0, 0), ""},
        {"0.mp3: another rate", Mp3(Mpeg1, 0, 1), Mp3(Mpeg2, 0, 1),
         "22050 Hz joint stereo, where the entry holds 44100 Hz joint stereo" + Speed},
        {"0.mp3: mono", Id3Tag(20) + Mp3(Mpeg1, 0, 1), Id3Tag(500) + Mp3(Mpeg1, 0, 3),
         "44100 Hz mono, where the entry holds 44100 Hz joint stereo" + Speed},
        // What cannot be read as its format is left to the check of what a sound looks like,
        // which gives a file of another kind its one warning.
        {"0.wav: a text file", Wave(11025, 1, 8), "a text file",
         "it is no RIFF/WAVE file, and the game takes the entry for one"},
        {"0.wav: a file cut short", Wave(11025, 1, 8), Wave(44100, 2, 16).substr(0, 30), ""},
        {"0.wav: an entry of no known format", "RIFF....WAVEjunk", Wave(44100, 2, 16), ""},
        {"0.mp3: a tag that runs past the file", Mp3(Mpeg1, 0, 1),
         Id3Tag(500).substr(0, 40) + Mp3(Mpeg2, 0, 3), ""},
        {"0.mp3: an entry of no frame", "ID3 and nothing", Mp3(Mpeg2, 0, 3), ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string Name = std::string(Case.Name).substr(0, 5);
        const std::vector<std::string> Warnings = WarningsOf(Name, Case.Entry, Case.File);
        if (Case.Warning.empty()) {
            EXPECT_EQ(Warnings, std::vector<std::string>{});
        } else {
            // The whole list is compared: a file that differs in rate, channels and bits still
            // gets one warning, not three.
            EXPECT_EQ(Warnings,
                      std::vector<std::string>{Folder + PathDelim + Name + ": " + Case.Warning});
        }
    }
}

// As the user reads it, in either language.
TEST_F(TSoundFormatWarning, TheCommandLineWarnsInTheUsersLanguage) {
    WriteFile(Original, TPakBuilder("SND").Entry(0x20, Wave(11025, 1, 8)).Build());
    std::filesystem::create_directories(FsPath(Folder));
    const std::string File = Folder + PathDelim + "0.wav";
    // Rate, channels and bits all differ from the entry's, so each translated word of the format
    // appears in the expected line.
    WriteFile(File, Wave(44100, 2, 16));
    // Each warning is written out in full, from the program's name to the line end, so the
    // translated prefix is checked along with the text.
    const struct {
        TLanguage Language;
        std::string Warning;
    } Cases[] = {
        {TLanguage::English,
         "quorvin-pack: warning: " + File +
             ": 44100 Hz stereo 16-bit, where the entry holds 11025 Hz mono 8-bit: the game may "
             "play it at the wrong speed\n"},
        {TLanguage::Russian,
         "quorvin-pack: предупреждение: " + File +
             ": 44100 Гц, стерео, 16 бит, а в записи — 11025 Гц, моно, 8 бит: игра может "
             "воспроизвести файл с неверной скоростью\n"},
    };
    for (const auto& Case : Cases) {
        // A language that cannot be run in here is skipped and not counted as a failure.
        if (!CanRunIn(Case.Language)) {
            continue;
        }
        const TResult Result = RunCli({"-n", Original, Folder, NewPak}, Case.Language);
        // A warning leaves the exit status at 0, unlike a refusal, which gives 2.
        EXPECT_EQ(Result.Status, 0) << Result.Err;
        // The line is searched for rather than compared with all of the output, so other messages
        // may stand around it.
        EXPECT_NE(Result.Err.find(Case.Warning), std::string::npos) << Result.Err;
    }
}

} // namespace
} // namespace quorvin::test
