// Faults made on purpose in the system calls underneath a run: whichever call fails, the run ends
// with the error the user must read, everything it opened is closed, the files written before
// stay whole, no partial file is left, and the log gets no finish line.

#include "runtime/FileSystem.h"
#include "runtime/Sys.h"
#include "runtime/TFileStream.h"
#include "tests/archive/RunFixture.h"
#include "tests/support/Faults.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace quorvin::test {
namespace {

namespace fs = std::filesystem;
using sys::TCall;
using sys::TFault;

// Disarms the faults however the test ends.
class TInjectedFault : public TRunFixture {};

TEST_F(TInjectedFault, EndsTheRunCleanlyWithTheRightText) {
    WriteArchive(TPakBuilder("SND").Entry(0x20, "first").Entry(0x21, "second").Entry(0x20, "3"));
    const std::string Line0 = "0.wav [00000100]: 00000124, 00000005";
    const std::string Line1 = "1.mp3 [0000010C]: 00000129, 00000006";
    const std::string Sep(1, PathDelim);
    const std::string Second = OutDir + Sep + "1.mp3";
    const TFault ThroughBuffer = {TCall::CopyFileRange, EXDEV, Sep + "out" + Sep};
    const struct {
        const char* Name;
        std::vector<TFault> Faults;
        std::string Error;
        std::vector<std::string> WholeFiles; // all the folder holds besides the log
        std::string Log;                     // "" for no log at all
        bool EarlierFile = true;             // the folder holds an earlier "1.mp3"
    } Cases[] = {
        {"output create",
         {{TCall::Open, EACCES, Sep + "1.mp3"}},
         "Cannot create file \"" + Second + "\". Permission denied",
         {"0.wav"},
         LogLines({"=== Start ===", Line0})},
#ifndef _WIN32
        // Windows copies no file to a file: its writes are all the buffer's, just below.
        {"output write",
         {{TCall::CopyFileRange, ENOSPC, Sep + "1.mp3"}},
         "Cannot write file \"" + Second + "\". Disk full",
         {"0.wav"},
         LogLines({"=== Start ===", Line0})},
#endif
        {"output write through the buffer",
         {ThroughBuffer, {TCall::Write, ENOSPC, "1.mp3"}},
         "Cannot write file \"" + Second + "\". Disk full",
         {"0.wav"},
         LogLines({"=== Start ===", Line0})},
        {"output close",
         {{TCall::Close, EIO, "1.mp3"}},
         "Cannot write file \"" + Second + "\". I/O error 5",
         {"0.wav"},
         LogLines({"=== Start ===", Line0})},
        {"entry buffer",
         {ThroughBuffer, {TCall::Allocate, ENOMEM}},
         "Out of memory",
         {},
         LogLines({"=== Start ==="})},
        {"log open",
         {{TCall::Open, EACCES, "Extract.log", 2}},
         "File access denied",
         {"0.wav", "1.mp3"},
         LogLines({"=== Start ===", Line0})},
        {"log write",
         {{TCall::Write, ENOSPC, "Extract.log", 1}},
         "Disk full",
         {"0.wav"},
         LogLines({"=== Start ==="})},
        {"log close",
         {{TCall::Close, EROFS, "Extract.log", 2}},
         "File access denied",
         {"0.wav", "1.mp3"},
         LogLines({"=== Start ===", Line0, Line1})},
        {"folder creation",
         {{TCall::MakeDir, EACCES, Sep + "out"}},
         "Invalid filename",
         {},
         "",
         false},
        {"archive read",
         {{TCall::PRead, EIO, "archive.pak"}},
         "Cannot read file \"" + PakPath + "\". I/O error 5",
         {},
         ""},
        {"rename over an earlier file",
         {{TCall::Rename, EACCES, Sep + "1.mp3"}},
         "Cannot create file \"" + Second + "\". Permission denied",
         {"0.wav", "1.mp3"},
         LogLines({"=== Start ===", Line0})},
    };
    const std::map<std::string, std::string> Contents = {{"0.wav", "first"}, {"1.mp3", "second"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        fs::remove_all(OutDir);
        // An earlier file under the second name, which must stay as it is.
        if (Case.EarlierFile) {
            fs::create_directories(OutDir);
            WriteFile(Second, "second");
        }
        const int OpenBefore = CountOpenFiles();
        {
            TFaultGuard Guard(Case.Faults);
            TTestHost Fresh;
            try {
                Fresh.Unpack(PakPath, OutDir);
                ADD_FAILURE() << "the run ended normally";
            } catch (const std::exception& Error) {
                EXPECT_EQ(ErrorText(Error), Case.Error);
            }
        }
        EXPECT_EQ(CountOpenFiles(), OpenBefore);
        std::vector<std::string> Left = Case.WholeFiles;
        if (Case.EarlierFile && Left.size() < 2) {
            Left.push_back("1.mp3");
        }
        for (const std::string& Name : Left) {
            EXPECT_EQ(Out(Name), Contents.at(Name)) << Name;
        }
        if (Case.Log.empty()) {
            EXPECT_FALSE(fs::exists(LogPath(OutDir)));
            EXPECT_EQ(fs::exists(OutDir), Case.EarlierFile);
        } else {
            EXPECT_EQ(Log(), Case.Log);
            Left.push_back("Extract.log");
        }
        std::sort(Left.begin(), Left.end());
        if (fs::exists(OutDir)) {
            EXPECT_EQ(ListDir(OutDir), Left);
        }
        // The archive is free again for the next run.
        EXPECT_NO_THROW(TFileStream Again(PakPath));
    }
}

} // namespace
} // namespace quorvin::test
