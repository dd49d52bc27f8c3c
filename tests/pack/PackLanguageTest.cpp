// quorvin-pack speaks its user's language: the same runs under an English and a Russian user,
// their texts whole, counted things in the Russian form for their number. On Windows a child has
// the test program's language, and the suite runs these tests once in each (tests/CMakeLists.txt).

#include "tests/cli/RunCli.h"
#include "tests/pack/PackFixture.h"

namespace quorvin::test {
namespace {

// Runs the program under an English and a Russian user and compares its messages in full, so a
// text left untranslated or a wrong plural form fails. One test walks a table of runs over a
// single folder, where changes to the files add up from case to case; the other interrupts a long
// write and checks the closing line. A language that the child cannot be given is passed over, not
// counted as a failure. Both tests remove or expect the absence of the new archive after a run, so
// the next language begins from the same state.
class TPackLanguages : public TPackFixture {
protected:
    void SetUp() override {
        // Entry 0 has 300 bytes and entry 2 has 200, the limits that decide between in place and
        // appended in the cases below. Entry 1 is empty and gets no file until the last case adds
        // one.
        WriteFile(Original, TPakBuilder("SND")
                                .Entry(0x20, Pattern(300, 1))
                                .Empty()
                                .Entry(0x21, Pattern(200, 2))
                                .Entry(0x20, Pattern(100, 3))
                                .Build());
        Unpack(Original, Folder);
        // Leaves only files that belong to entries, so what the program says in a test comes from
        // the files the test itself puts there.
        std::filesystem::remove(FsPath(Folder + PathDelim + "Extract.log"));
    }
};

TEST_F(TPackLanguages, EveryTextIsInTheUsersLanguage) {
    const std::string D(1, PathDelim);
    // These are spelled as the program prints them, the folder joined to the name by the system's
    // separator, because the expected texts contain them whole.
    const std::string File0 = Folder + D + "0.wav", File2 = Folder + D + "2.mp3";
    // Where an entry is appended: at the original's end.
    const std::string Size = std::to_string(ReadFile(Original).size());
    // The cases run in order, each with the files the ones before it changed.
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        // Written before the run and not undone. "one entry, appended" therefore gives 2.mp3 its
        // original 200 bytes back, or it would count as a second replacement. The file for the
        // empty record stays as well and would get later packs refused, so that case has to come
        // last.
        std::vector<std::pair<std::string, std::string>> Changed;
        int Status;
        // The numbers are picked for the Russian endings: 1 and 301 take "байт", 22 takes "байта",
        // 1 takes "запись" and 2 takes "записи". Changing a size in a case can therefore change
        // the word as well as the number.
        std::string English, Russian; // standard output, then standard error
    } Cases[] = {
        {"usage",
         {Original, Folder},
         {},
         2,
         "quorvin-pack: an archive, a folder and a new archive are needed\n"
         "Usage: quorvin-pack [--dry-run] [--allow-new-size] [--any-folder] [--] ORIGINAL\n"
         "                   FOLDER NEW\n"
         "Try 'quorvin-pack --help' for more.\n",
         "quorvin-pack: нужны архив, папка и новый архив\n"
         "Использование: quorvin-pack [--dry-run] [--allow-new-size] [--any-folder] [--]\n"
         "                            ИСХОДНЫЙ_АРХИВ ПАПКА НОВЫЙ_АРХИВ\n"
         "Подробнее: «quorvin-pack --help».\n"},
        {"a folder for the archive",
         {Folder, Original, NewPak},
         {},
         1,
         "quorvin-pack: " + Folder + ": is a folder, not an archive (the archive comes first)\n",
         "quorvin-pack: " + Folder + ": это папка, а не архив (архив указывается первым)\n"},
        {"the original itself",
         {Original, Folder, Original},
         {},
         2,
         "quorvin-pack: " + Original + ": it is the original archive " + Original +
             ": give another name\nquorvin-pack: " + Original +
             " was not written: 1 refusal above\n",
         "quorvin-pack: " + Original + ": это и есть исходный архив " + Original +
             ": укажите другое имя\nquorvin-pack: " + Original + " не записан: выше 1 отказ\n"},
        {"two entries, in place",
         {"-n", Original, Folder, NewPak},
         {{File0, Pattern(1, 9)}, {File2, Pattern(22, 9)}},
         0,
         File0 + ": entry 0, 1 byte, in place\n" + File2 +
             ": entry 2, 22 bytes, in place\n"
             "quorvin-pack: 2 entries would be replaced (2 in place, 0 appended); nothing "
             "written\n",
         File0 + ": запись 0, 1 байт, на своём месте\n" + File2 +
             ": запись 2, 22 байта, на своём месте\n"
             "quorvin-pack: были бы заменены 2 записи (на своём месте: 2, в конце: 0); ничего "
             "не записано\n"},
        {"one entry, appended",
         {Original, Folder, NewPak},
         {{File0, Pattern(301, 9)}, {File2, Pattern(200, 2)}},
         0,
         File0 + ": entry 0, 301 bytes, appended at " + Size +
             "\n"
             "quorvin-pack: 1 entry replaced (0 in place, 1 appended)\n",
         File0 + ": запись 0, 301 байт, дописана в конец по смещению " + Size +
             "\n"
             "quorvin-pack: заменена 1 запись (на своём месте: 0, в конце: 1)\n"},
        {"a file the pack reads",
         {Original, Folder, File2},
         {},
         2,
         "quorvin-pack: " + File2 + ": it is " + File2 +
             ", a file the pack reads: give another name\n"
             "quorvin-pack: " +
             File2 + " was not written: 1 refusal above\n",
         "quorvin-pack: " + File2 + ": это и есть " + File2 +
             " — файл, который читается при упаковке: укажите другое имя\n"
             "quorvin-pack: " +
             File2 + " не записан: выше 1 отказ\n"},
        {"the folder",
         {Original, Folder, Folder},
         {},
         2,
         "quorvin-pack: " + Folder + ": it is the folder " + Folder + ": give another name\n" +
             "quorvin-pack: " + Folder + " was not written: 1 refusal above\n",
         "quorvin-pack: " + Folder + ": это и есть папка " + Folder + ": укажите другое имя\n" +
             "quorvin-pack: " + Folder + " не записан: выше 1 отказ\n"},
        {"a folder for the new archive",
         {"-n", Original, Folder, Temp.Path()},
         {},
         2,
         "quorvin-pack: " + Temp.Path() +
             ": is a folder, not a file: give a file name for the new archive\n" +
             "quorvin-pack: " + Temp.Path() + " would not be written: 1 refusal above\n",
         "quorvin-pack: " + Temp.Path() +
             ": это папка, а не файл: укажите имя файла для нового архива\n" +
             "quorvin-pack: " + Temp.Path() + " не был бы записан: выше 1 отказ\n"},
        {"an empty record",
         {Original, Folder, NewPak},
         {{Folder + D + "1.mp3", "new"}},
         2,
         "quorvin-pack: " + Folder + D + "1.mp3: entry 1 is an empty record\n" +
             "quorvin-pack: " + NewPak + " was not written: 1 refusal above\n",
         "quorvin-pack: " + Folder + D + "1.mp3: запись 1 пуста\n" + "quorvin-pack: " + NewPak +
             " не записан: выше 1 отказ\n"},
    };
    for (const auto& Case : Cases) {
        for (const TLanguage Language : {TLanguage::English, TLanguage::Russian}) {
            // Where the child takes the test program's language, one of the two is skipped here
            // and is covered by the suite's other run.
            if (!CanRunIn(Language)) {
                continue;
            }
            // Done inside the language loop, behind the check, so the files are changed whichever
            // language runs. When both run, the second writing puts the same bytes there again.
            for (const auto& [Path, Bytes] : Case.Changed) {
                WriteFile(Path, Bytes);
            }
            const TResult Result = RunCli(Case.Args, Language);
            const std::string& Expected =
                Language == TLanguage::Russian ? Case.Russian : Case.English;
            EXPECT_EQ(Result.Status, Case.Status) << Case.Name;
            // The streams are captured apart and joined here, so the order in which the child
            // wrote to them does not matter. Equality, not a search, makes an extra line an error.
            EXPECT_EQ(Result.Out + Result.Err, Expected) << Case.Name;
            // Only "one entry, appended" writes the file; without this its Russian run would find
            // the English run's archive in place. Where nothing was written, removing a missing
            // file is no error.
            std::filesystem::remove(FsPath(NewPak));
        }
    }
}

// Ctrl+C while the new archive is written: nothing is left of it, and a line says so.
TEST_F(TPackLanguages, AStopSaysThatNewWasNotWritten) {
    const std::string D(1, PathDelim);
    // A change large enough to be written for a good while after the first message, a note
    // passed over, comes.
    WriteFile(Folder + D + "0.wav", Pattern(std::size_t{256} << 20, 4));
    // No entry has this name, so the program mentions the file before it writes. That message is
    // the signal for the interrupt: in a pack without it, the first message is the summary, which
    // comes when the work is done.
    WriteFile(Folder + D + "notes.txt", "notes");
    // The files are prepared once for both languages, since a stopped pack changes none of them.
    for (const TLanguage Language : {TLanguage::English, TLanguage::Russian}) {
        if (!CanRunIn(Language)) {
            continue;
        }
        // The interrupt is tied to a message and not to a delay, so it does not depend on how long
        // the program takes to start.
        const TResult Result =
            RunCli({Original, Folder, NewPak}, TAfterFirstLine::InterruptAtFirstMessage, Language);
        // 130 is the shell's convention for a program ended by Ctrl+C: 128 plus 2, the number of
        // SIGINT.
        EXPECT_EQ(Result.Status, 130) << Result.Err;
        const std::string Stopped = Language == TLanguage::Russian
                                        ? "quorvin-pack: остановлено: " + NewPak + " не записан\n"
                                        : "quorvin-pack: stopped: " + NewPak + " was not written\n";
        // Just the end is compared, because the message about notes.txt stands before it.
        EXPECT_TRUE(Result.Err.ends_with(Stopped)) << Result.Err;
        // The line for 0.wav must not appear: an entry is not reported as replaced when the
        // archive was never finished.
        EXPECT_EQ(Result.Out, "");
        // Also what lets the second language start without an archive from the first.
        EXPECT_FALSE(std::filesystem::exists(FsPath(NewPak)));
    }
}

} // namespace
} // namespace quorvin::test
