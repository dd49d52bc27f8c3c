// quorvin-unpack FOLDER ARCHIVE: the two arguments the wrong way round are refused with a line that
// says which is the archive and the order wanted.

#include "archive/ExtractLog.h"
#include "runtime/FileSystem.h"
#include "tests/cli/RunCli.h"
#include "tests/support/TestFiles.h"
#include "tools/PakBuilder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace quorvin::test {
namespace {

namespace fs = std::filesystem;

// Runs quorvin-unpack with the archive and folder swapped and in the right order, and compares the
// exit status and the whole of standard error, in English and in Russian. One real archive, one
// plain text file and one empty folder are made once and serve each run. The remark on the order
// is expected only where the second argument really is an archive; otherwise the complaint about
// the first argument stands alone.
TEST(TArgumentOrder, AnArchiveGivenAsTheFolderIsPointedTo) {
    TTempDir Temp;
    const std::string Pak = Temp / "texture.pak";
    const std::string Notes = Temp / "notes.txt";
    const std::string Missing = Temp / "out";
    const std::string Folder = Temp / "unpacked";
    WriteFile(Pak, TPakBuilder("TEX").Entry(0x10, "texture").Build());
    // An existing file that is no archive, so the third case shows that a file merely being there
    // as the second argument does not bring the remark on the order.
    WriteFile(Notes, "not an archive");
    fs::create_directory(FsPath(Folder));
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        int Status;
        std::string English, Russian; // standard error
    } Cases[] = {
        {"a new folder first",
         {Missing, Pak},
         1,
         "quorvin-unpack: " + Missing + ": no such file; " + Pak +
             " is an archive: the archive comes first (quorvin-unpack ARCHIVE FOLDER)\n",
         "quorvin-unpack: Файл указан неверно [" + Missing + "]; " + Pak +
             " — архив: архив указывается первым (quorvin-unpack АРХИВ ПАПКА)\n"},
        {"a folder there first, entries after",
         {Folder, Pak, "0"},
         1,
         "quorvin-unpack: " + Folder + ": is a folder, not an archive; " + Pak +
             " is an archive: the archive comes first (quorvin-unpack ARCHIVE FOLDER)\n",
         "quorvin-unpack: " + Folder + ": это папка, а не архив; " + Pak +
             " — архив: архив указывается первым (quorvin-unpack АРХИВ ПАПКА)\n"},
        {"no archive at all",
         {Missing, Notes},
         1,
         "quorvin-unpack: " + Missing + ": no such file\n",
         "quorvin-unpack: Файл указан неверно [" + Missing + "]\n"},
        {"the right order", {Pak, Missing}, 0, "", ""},
    };
    for (const TLanguage Language : {TLanguage::English, TLanguage::Russian}) {
        // A language this machine cannot run in is passed over without failing the test.
        if (!CanRunIn(Language)) {
            continue;
        }
        const bool Russian = Language == TLanguage::Russian;
        for (const auto& Case : Cases) {
            SCOPED_TRACE(std::string(Case.Name) + (Russian ? ", in Russian" : ""));
            // The last case unpacks into this path, so without the removal the Russian round would
            // start with the folder there, and "no such file" would no longer fit the first case.
            fs::remove_all(FsPath(Missing));
            const TResult Result = RunCli(Case.Args, Language);
            EXPECT_EQ(Result.Status, Case.Status) << Result.Err;
            EXPECT_EQ(Result.Err, Russian ? Case.Russian : Case.English);
            // A refusal writes nothing, and the archive is left as it was.
            EXPECT_EQ(FileExists(LogPath(Missing)), Case.Status == 0);
            // Folder is passed only in a refused case, so it has to stay empty through all the
            // runs.
            EXPECT_EQ(ListDir(Folder).size(), 0u);
        }
    }
}

} // namespace
} // namespace quorvin::test
