// quorvin-unpack speaks its user's language: the same runs under an English and a Russian user,
// their texts whole. The two refusals read in Russian as the window shows them, with the archive's
// name; counted things take the Russian form for their number. On Windows a child has the test
// program's language, and the suite runs these tests once in each (tests/CMakeLists.txt).

#include "archive/ExtractLog.h"
#include "runtime/FileSystem.h"
#include "tests/cli/DamagedArchive.h"
#include "tests/cli/RunCli.h"
#include "tests/support/TestFiles.h"
#include "tools/PakBuilder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace quorvin::test {
namespace {

// Count entries that all hold the same bytes: every two of them share them.
std::string SharedArchive(int Count) {
    // With Count entries on the same bytes there are Count * (Count - 1) / 2 overlapping pairs: 2,
    // 3, 4 and 6 entries give 1, 3, 6 and 15 pairs, the numbers the checks below expect.
    TPakBuilder Builder("SND");
    Builder.Entry(0x20, "same");
    for (int i = 1; i < Count; ++i) {
        // The data begins where the table ends, after 256 bytes and Count records of 12 bytes: for
        // two entries at 256 + 24 = 280. The offset must use the final Count, as each further
        // record pushes the data back. The length 4 is that of "same".
        Builder.Record(0x20, 256 + 12 * Count, 4);
    }
    return Builder.Build();
}

// Gives each test a folder of its own. The fixture only names OutDir and does not create it, so a
// test can start with no output folder; the tests that unpack once per language remove it between
// passes.
class TLanguages : public ::testing::Test {
protected:
    // Has to be declared before the two paths, which are built from it during construction.
    TTempDir Temp;
    const std::string PakPath = Temp / "sound.pak";
    const std::string OutDir = Temp / "out";
};

// Each row is run once per language with the same arguments. Status must not depend on the
// language, so a row has one status but two texts. Rows that refuse their arguments or archive
// give 1 or 2; the rows that unpack the damaged archive give 3 and still print their warnings.
TEST_F(TLanguages, EveryTextIsInTheUsersLanguage) {
    WriteFile(PakPath, DamagedArchive());
    WriteFile(Temp / "notes.txt", "notes");
    // Never created, so that the run meets a path that leads nowhere.
    const std::string Missing = Temp / "nope.pak";
    // Serves two purposes: a file that is no archive, and a file standing where a parent folder is
    // needed, which makes creating "out" beneath it fail.
    const std::string Notes = Temp / "notes.txt";
    // Follows the error line only when the options themselves are wrong. A bad entry number also
    // gives status 2, but prints its one line without the usage text.
    const std::string UsageEn = "Usage: quorvin-unpack [-kq] [--sync] [--cut-headers | --convert] "
                                "[--] ARCHIVE\n"
                                "                      [FOLDER [ENTRY...]]\n"
                                "       quorvin-unpack --list [--tsv] [--cut-headers | --convert] "
                                "[--] ARCHIVE\n"
                                "       quorvin-unpack --test [-q | -v] [--] ARCHIVE\n"
                                "Try 'quorvin-unpack --help' for more.\n";
    const std::string UsageRu = "Использование: quorvin-unpack [-kq] [--sync] [--cut-headers | "
                                "--convert]\n"
                                "                              [--] АРХИВ [ПАПКА [ЗАПИСЬ...]]\n"
                                "  или:  quorvin-unpack --list [--tsv] [--cut-headers | "
                                "--convert] [--] АРХИВ\n"
                                "  или:  quorvin-unpack --test [-q | -v] [--] АРХИВ\n"
                                "Подробнее: «quorvin-unpack --help».\n";
    // The archive has six records, so 12 and 9- lie beyond index 5, and record 1 is the empty one.
    // The message for that one repeats the name as typed, 01.wav, though names in an archive of
    // six have a single digit.
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        int Status;
        // A text that ends in ": " is only the start of what is expected; the loop below then
        // compares the beginning instead of the whole.
        std::string English, Russian; // standard error
    } Cases[] = {
        {"no such archive",
         {Missing, OutDir},
         1,
         "quorvin-unpack: " + Missing + ": no such file\n",
         "quorvin-unpack: Файл указан неверно [" + Missing + "]\n"},
        {"a folder for the archive",
         {Temp.Path(), OutDir},
         1,
         "quorvin-unpack: " + Temp.Path() +
             ": is a folder, not an archive (the archive comes first)\n",
         "quorvin-unpack: " + Temp.Path() + ": это папка, а не архив (архив указывается первым)\n"},
        {"not an archive",
         {Notes, OutDir},
         1,
         "quorvin-unpack: " + Notes + ": not a sound, texture or model archive\n",
         "quorvin-unpack: Данный тип PAK-файлов не поддерживается :( [" + Notes + "]\n"},
        {"not an archive, listed",
         {"--list", Notes},
         1,
         "quorvin-unpack: " + Notes + ": not a sound, texture or model archive\n",
         "quorvin-unpack: Данный тип PAK-файлов не поддерживается :( [" + Notes + "]\n"},
        {"usage",
         {"--list", "--test", PakPath},
         2,
         "quorvin-unpack: --list and --test cannot be given together\n" + UsageEn,
         "quorvin-unpack: --list и --test нельзя указывать вместе\n" + UsageRu},
        {"a value where none goes",
         {"--quiet=yes", PakPath},
         2,
         "quorvin-unpack: option --quiet takes no value\n" + UsageEn,
         "quorvin-unpack: параметр --quiet не принимает значения\n" + UsageRu},
        {"an entry past the end",
         {PakPath, OutDir, "12"},
         2,
         "quorvin-unpack: entry 12 is past the end of the archive, which has 6 entries (0-5)\n",
         "quorvin-unpack: запись 12 находится за концом архива, в котором 6 записей (0-5)\n"},
        {"a range past the end",
         {PakPath, OutDir, "9-"},
         2,
         "quorvin-unpack: entries 9- run past the end of the archive, which has 6 entries "
         "(0-5)\n",
         "quorvin-unpack: записи 9- выходят за конец архива, в котором 6 записей (0-5)\n"},
        {"an empty record",
         {PakPath, OutDir, "01.wav"},
         2,
         "quorvin-unpack: 01.wav is an empty record\n",
         "quorvin-unpack: 01.wav — пустая запись\n"},
        {"damaged entries",
         {"-q", PakPath, OutDir},
         3,
         "quorvin-unpack: warning: 4.mp3 holds 1 of 10 bytes: the archive ends first\n"
         "quorvin-unpack: warning: 5.wav is empty: its data offset -5 lies outside the archive\n",
         "quorvin-unpack: предупреждение: в 4.mp3 только 1 из 10 байт: архив кончается раньше\n"
         "quorvin-unpack: предупреждение: 5.wav пуст: смещение его данных -5 указывает за "
         "пределы архива\n"},
        {"nothing to cut",
         {"--cut-headers", PakPath, Temp / "cut"},
         3,
         "quorvin-unpack: note: --cut-headers has nothing to cut: sounds are plain WAV and MP3 "
         "files already\n"
         "quorvin-unpack: warning: 4.mp3 holds 1 of 10 bytes: the archive ends first\n"
         "quorvin-unpack: warning: 5.wav is empty: its data offset -5 lies outside the archive\n",
         "quorvin-unpack: примечание: --cut-headers: отрезать нечего, звуки и так обычные файлы "
         "WAV и MP3\n"
         "quorvin-unpack: предупреждение: в 4.mp3 только 1 из 10 байт: архив кончается раньше\n"
         "quorvin-unpack: предупреждение: 5.wav пуст: смещение его данных -5 указывает за "
         "пределы архива\n"},
        {"a folder that cannot be made",
         {PakPath, Notes + PathDelim + "out"},
         2,
         "quorvin-unpack: cannot create folder \"" + Notes + PathDelim + "out\": ",
         "quorvin-unpack: не удаётся создать папку «" + Notes + PathDelim + "out»: "},
    };
    for (const auto& Case : Cases) {
        for (const TLanguage Language : {TLanguage::English, TLanguage::Russian}) {
            // Where a child cannot be given a language of its own, only the test program's
            // language is checked in this process. The other one is skipped, not failed.
            if (!CanRunIn(Language)) {
                continue;
            }
            const bool Russian = Language == TLanguage::Russian;
            // Both languages unpack into the same folders, so the second run finds the first one's
            // files there. The rows without -k have to give the same status and messages over
            // them.
            const TResult Result = RunCli(Case.Args, Language);
            const std::string& Expected = Russian ? Case.Russian : Case.English;
            EXPECT_EQ(Result.Status, Case.Status) << Case.Name << ": " << Result.Err;
            // A system error's own description ends the line, in the C library's words.
            if (Expected.ends_with(": ")) {
                EXPECT_TRUE(Result.Err.starts_with(Expected)) << Case.Name << ": " << Result.Err;
            } else {
                EXPECT_EQ(Result.Err, Expected) << Case.Name << (Russian ? ", in Russian" : "");
            }
        }
    }
}

// -k over a folder unpacked before: a file edited since and one left as it was are passed over,
// each with a line (a count with -q), and a file gone since is written again; only that one is
// logged.
TEST_F(TLanguages, KeepingOldFilesSaysWhatWasPassedOver) {
    // Four records, of which 1 is empty: a run writes 0.wav, 2.mp3 and 3.wav. The empty record has
    // no file, so it must not turn up among the entries passed over.
    WriteFile(
        PakPath,
        TPakBuilder("SND").Entry(0x20, "zero").Empty().Entry(0x21, "two").Entry(0x20, "3").Build());
    const std::string D(1, PathDelim);
    const std::string Zero = OutDir + D + "0.wav", Two = OutDir + D + "2.mp3",
                      Three = OutDir + D + "3.wav";
    for (const TLanguage Language : {TLanguage::English, TLanguage::Russian}) {
        if (!CanRunIn(Language)) {
            continue;
        }
        const bool Russian = Language == TLanguage::Russian;
        SCOPED_TRACE(Russian ? "in Russian" : "in English");
        // The Russian pass must not meet the edited file or the longer log of the English one: the
        // log is compared whole further down, and a second run adds to it.
        std::filesystem::remove_all(FsPath(OutDir));
        // An assertion that ends the test, because everything below compares against the files and
        // the log of this first run.
        ASSERT_EQ(RunCli({PakPath, OutDir}, Language).Status, 0);
        // Taken before the second run, so that the final comparison can show that the old text
        // stays and the new lines follow it.
        const std::string LogBefore = ReadFile(LogPath(OutDir));
        // The new content differs from the archive's "zero", so a run that wrote the file again
        // would be noticed. 3.wav stays untouched to show that an unchanged file is passed over
        // just the same.
        WriteFile(Zero, "edited");
        std::filesystem::remove(FsPath(Two));

        const TResult Kept = RunCli({"-k", PakPath, OutDir}, Language);
        EXPECT_EQ(Kept.Status, 0) << Kept.Err;
        // Standard output lists only files written in this run; the lines about kept files go to
        // standard error, so a script that reads the list is not misled.
        EXPECT_EQ(Kept.Out, Two + "\n");
        EXPECT_EQ(Kept.Err, Russian ? "quorvin-unpack: " + Zero +
                                          ": пропускается: файл уже есть\n"
                                          "quorvin-unpack: " +
                                          Three + ": пропускается: файл уже есть\n"
                                    : "quorvin-unpack: " + Zero +
                                          ": passed over: it exists\n"
                                          "quorvin-unpack: " +
                                          Three + ": passed over: it exists\n");
        EXPECT_EQ(ReadFile(Zero), "edited");
        EXPECT_EQ(ReadFile(Two), "two");
        EXPECT_EQ(ReadFile(Three), "3");
        // The line of 2.mp3 as the first run logged it.
        const std::size_t At = LogBefore.find("2.mp3");
        // Searching back from the name finds the end of the line before, and one past it is where
        // this line starts. In the first line of a text rfind would give npos, and adding 1 would
        // wrap to 0, which is also right.
        const std::size_t LineStart = LogBefore.rfind('\n', At) + 1;
        // The length runs to one past the newline, so TwoLine keeps its "\r\n" and can be set
        // between the Start and Finish lines as it is. With four records the data starts at 304,
        // and 2.mp3 follows the 4 bytes of "zero" at 308.
        const std::string TwoLine =
            LogBefore.substr(LineStart, LogBefore.find('\n', At) + 1 - LineStart);
        // The run logs a block of its own after the old text. The kept files are absent from it,
        // so the line of 2.mp3 stands alone between Start and Finish.
        EXPECT_EQ(ReadFile(LogPath(OutDir)),
                  LogBefore + "=== Start ===\r\n" + TwoLine + "=== Finish ===\r\n");

        // The run before has put 2.mp3 back, so now three files exist and the count is 3; the
        // empty record is not counted. With nothing written and -q given, standard output stays
        // empty.
        const TResult Quiet = RunCli({"-kq", PakPath, OutDir}, Language);
        EXPECT_EQ(Quiet.Status, 0) << Quiet.Err;
        EXPECT_EQ(Quiet.Out, "");
        EXPECT_EQ(Quiet.Err, Russian
                                 ? "quorvin-unpack: пропущены 3 записи: их файлы уже есть\n"
                                 : "quorvin-unpack: 3 entries passed over: their files exist\n");
    }
}

// Ctrl+C ends a run with a line that says how far it got, in the user's words.
TEST_F(TLanguages, AStopSaysHowFarTheRunGot) {
    // Names here have five digits, as the last index is 19999, so each line takes at least the 10
    // bytes of "00000.wav" and a newline: 200,000 bytes in all, before the folder's path is added.
    // A child whose output is not being read stops on a full pipe, and so cannot finish before the
    // interrupt reaches it.
    constexpr int Count = 20'000; // far more output than a pipe holds
    TPakBuilder Builder("SND");
    for (int i = 0; i < Count; ++i) {
        Builder.Entry(0x20, "x");
    }
    WriteFile(PakPath, Builder.Build());
    for (const TLanguage Language : {TLanguage::English, TLanguage::Russian}) {
        if (!CanRunIn(Language)) {
            continue;
        }
        // Each language starts from an empty place, without the files the stopped run before it
        // left.
        std::filesystem::remove_all(FsPath(OutDir));
        const TResult Result = RunCli({PakPath, OutDir}, TAfterFirstLine::Interrupt, Language);
        // 130 is the usual status for a program ended by Ctrl+C: 128 plus 2, the number of SIGINT.
        EXPECT_EQ(Result.Status, 130) << Result.Err;
        // Every entry up to the one in progress was written and listed.
        const auto Done = std::count(Result.Out.begin(), Result.Out.end(), '\n');
        // At least one line is certain, because the interrupt is sent after the first. These two
        // checks end the test on failure, as the message compared below is built from Done.
        ASSERT_GT(Done, 0);
        // Fails if the run got through the whole archive, in which case nothing would have been
        // stopped and the message could not be checked.
        ASSERT_LT(Done, Count);
        // Done comes from the lines really printed, so the number in the message must agree with
        // the output, wherever the interrupt fell. The total 20000 is written out in both texts
        // and has to be changed together with Count.
        const std::string Expected =
            Language == TLanguage::Russian
                ? "quorvin-unpack: остановлено после " + std::to_string(Done) +
                      " из 20000 записей\n"
                : "quorvin-unpack: stopped after " + std::to_string(Done) + " of 20000 entries\n";
        EXPECT_EQ(Result.Err, Expected);
    }
}

// A list and a check are read by people: their words, the columns lined up by characters (not
// bytes) and every counted thing in the form its number takes, one of three in Russian.
TEST_F(TLanguages, ListingsAndChecksCountInTheUsersLanguage) {
    WriteFile(PakPath, DamagedArchive());
    // Chosen for the Russian forms: 2, 3 and 4 entries take one form and 6 another, while their 1,
    // 3, 6 and 15 pairs cover all three forms of "pair". English needs only one against many,
    // which 1 pair and 3 pairs show.
    for (const int Count : {2, 3, 4, 6}) {
        WriteFile(Temp / ("shared" + std::to_string(Count) + ".pak"), SharedArchive(Count));
    }
    const struct {
        std::vector<std::string> Args;
        // The column widths differ between the two lists because each heading takes part in its
        // column's width: "Type" needs four characters, "Тип" three, and "Размер" makes the size
        // column wider than "Size" does.
        std::string English, Russian; // standard output
    } Cases[] = {
        {{"--list", PakPath},
         "Index  Name   Type  Record  Data at  Size  State\n"
         "    0  0.wav    20     256      328     4  ok\n"
         "    1  -        00     268        0     0  empty\n"
         "    2  2.wav    20     280      256    -1  no data\n"
         "    3  3.1A2   1A2     292      328     2  ok\n"
         "    4  4.mp3    21     304      331    10  cut (holds 1)\n"
         "    5  5.wav    20     316       -5     3  bad offset\n"
         "sound archive: 5 live entries, 1 empty record, 2 damaged, 7 bytes\n",
         "Номер  Имя    Тип  Запись  Данные с  Размер  Состояние\n"
         "    0  0.wav   20     256       328       4  в порядке\n"
         "    1  -       00     268         0       0  пустая\n"
         "    2  2.wav   20     280       256      -1  нет данных\n"
         "    3  3.1A2  1A2     292       328       2  в порядке\n"
         "    4  4.mp3   21     304       331      10  обрезана (в архиве 1)\n"
         "    5  5.wav   20     316        -5       3  неверное смещение\n"
         "архив звуков: 5 непустых записей, 1 пустая запись, повреждено: 2, 7 байт\n"},
        // Scripts read the tab-separated form: its states stay in English.
        {{"--list", "--tsv", Temp / "shared2.pak"},
         "0\t0.wav\t20\t256\t280\t4\tok\t4\n1\t1.wav\t20\t268\t280\t4\tok\t4\n",
         "0\t0.wav\t20\t256\t280\t4\tok\t4\n1\t1.wav\t20\t268\t280\t4\tok\t4\n"},
        {{"--test", "-v", PakPath},
         "4.mp3 holds 1 of 10 bytes: the archive ends first\n"
         "5.wav is empty: its data offset -5 lies outside the archive\n"
         "note: 0.wav and 3.1A2 share 2 bytes from offset 328\n"
         "note: 0.wav and 4.mp3 share 1 byte from offset 331\n"
         "damaged: 2 of 5 live entries (2 overlapping pairs noted)\n",
         "в 4.mp3 только 1 из 10 байт: архив кончается раньше\n"
         "5.wav пуст: смещение его данных -5 указывает за пределы архива\n"
         "примечание: у 0.wav и 3.1A2 общие 2 байта со смещения 328\n"
         "примечание: у 0.wav и 4.mp3 общий 1 байт со смещения 331\n"
         "повреждения: 2 из 5 непустых записей (отмечены 2 пары пересекающихся записей)\n"},
        {{"--test", Temp / "shared2.pak"},
         "note: 1 pair of entries shares bytes, which is no damage (-v lists them)\n"
         "no damage found: 2 live entries (1 overlapping pair noted)\n",
         "примечание: у 1 пары записей общие байты, это не повреждение (их покажет -v)\n"
         "повреждений не найдено: 2 непустые записи (отмечена 1 пара пересекающихся записей)\n"},
        {{"--test", Temp / "shared4.pak"},
         "note: 6 pairs of entries share bytes, which is no damage (-v lists them)\n"
         "no damage found: 4 live entries (6 overlapping pairs noted)\n",
         "примечание: у 6 пар записей общие байты, это не повреждение (их покажет -v)\n"
         "повреждений не найдено: 4 непустые записи (отмечено 6 пар пересекающихся записей)\n"},
        {{"--test", Temp / "shared6.pak"},
         "note: 15 pairs of entries share bytes, which is no damage (-v lists them)\n"
         "no damage found: 6 live entries (15 overlapping pairs noted)\n",
         "примечание: у 15 пар записей общие байты, это не повреждение (их покажет -v)\n"
         "повреждений не найдено: 6 непустых записей (отмечено 15 пар пересекающихся "
         "записей)\n"},
        {{"--test", Temp / "shared3.pak"},
         "note: 3 pairs of entries share bytes, which is no damage (-v lists them)\n"
         "no damage found: 3 live entries (3 overlapping pairs noted)\n",
         "примечание: у 3 пар записей общие байты, это не повреждение (их покажет -v)\n"
         "повреждений не найдено: 3 непустые записи (отмечены 3 пары пересекающихся записей)\n"},
    };
    // The archives are only read here, so the rows and languages can share them in any order.
    for (const auto& Case : Cases) {
        for (const TLanguage Language : {TLanguage::English, TLanguage::Russian}) {
            if (CanRunIn(Language)) {
                const TResult Result = RunCli(Case.Args, Language);
                // For the --tsv row both texts are equal, which is how the table states that this
                // form does not change with the language.
                EXPECT_EQ(Result.Out, Language == TLanguage::Russian ? Case.Russian : Case.English);
                // The damage reported for some rows is part of the answer on standard output, so
                // nothing may appear here in either language.
                EXPECT_EQ(Result.Err, "");
            }
        }
    }
}

// The help is the catalogue's, a paragraph at a time: in Russian, none of it is left in English.
// The version has no words to translate.
TEST_F(TLanguages, HelpIsInTheUsersLanguage) {
    // Fragments from different places in the help. The same list is used twice: each fragment must
    // appear in English help and must be missing from the Russian one. A fragment must therefore
    // hold words that differ between the languages; an option's name alone would be found in both.
    const std::vector<const char*> EnglishWords = {
        "Usage: quorvin-unpack ",    "Unpacks every entry", "ENTRY picks entries", "list the entry",
        "An entry that the archive", "Exit status",         "stops a run"};
    // When a paragraph is added to the help, a fragment of it is needed in both lists: here to
    // show that the translation is printed, above to show that the English is gone.
    const std::vector<const char*> RussianWords = {
        "Использование: quorvin-unpack ", "Распаковывает каждую запись",
        "ЗАПИСЬ выбирает записи",         "вывести таблицу записей",
        "Код завершения: 0 — готово",     "останавливает распаковку"};
    for (const TLanguage Language : {TLanguage::English, TLanguage::Russian}) {
        if (!CanRunIn(Language)) {
            continue;
        }
        const bool Russian = Language == TLanguage::Russian;
        const TResult Help = RunCli({"--help"}, Language);
        EXPECT_EQ(Help.Status, 0);
        // Both arms of the choice are vectors of the same const type, so the loop walks the chosen
        // one itself without a copy.
        for (const char* Words : Russian ? RussianWords : EnglishWords) {
            EXPECT_NE(Help.Out.find(Words), std::string::npos) << Words;
        }
        // The lists trade places here. A paragraph without a translation would leave its English
        // words in the Russian help, and this is the check that finds them.
        for (const char* Words : Russian ? EnglishWords : RussianWords) {
            EXPECT_EQ(Help.Out.find(Words), std::string::npos) << Words;
        }
        // One expected text serves both languages. The macro has to be a string literal, since it
        // is joined to its neighbours at compile time.
        EXPECT_EQ(RunCli({"--version"}, Language).Out,
                  "quorvin-unpack " QUORVIN_VERSION_FOR_TEST "\n");
    }
}

} // namespace
} // namespace quorvin::test
