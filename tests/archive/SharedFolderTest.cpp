// Two runs into one folder at once, each over an archive of its own and writing entries of its
// own, as two windows or two scripts may: the second begins, and clears the folder of what killed
// runs left, while the first is between making its file and giving it its name.

#include "archive/ExtractLog.h"
#include "runtime/FileSystem.h"
#include "runtime/Sys.h"
#include "runtime/TError.h"
#include "runtime/TemporaryFiles.h"
#include "tests/support/Faults.h"
#include "tests/support/TTestHost.h"
#include "tests/support/TestFiles.h"
#include "tools/PakBuilder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace quorvin::test {
namespace {

using namespace std::chrono_literals;

// Runs Host over PakFile into Dir, entry Index alone; the error that ended the run, or "".
std::string RunOne(TTestHost& Host, const std::string& PakFile, const std::string& Dir,
                   std::int32_t Index) {
    Host.SelectEntries(TEntrySelection({{Index, Index}}));
    try {
        Host.Unpack(PakFile, Dir);
    } catch (const std::exception& Error) {
        return ErrorText(Error);
    }
    return "";
}

bool HasTemporary(const std::string& Dir) {
    const auto Names = ListDir(Dir);
    return std::any_of(Names.begin(), Names.end(),
                       [](const auto& N) { return IsTemporaryName(N); });
}

TEST(SharedFolder, TwoRunsAtOnceLoseNoFileAndNeitherFails) {
    const std::string Sep(1, PathDelim);
    const struct {
        const char* Name;
        std::vector<sys::TFault> Faults;
    } Routes[] = {
        {"unnamed files", {}},
        {"temporary files", {{sys::TCall::OpenTemporary, EOPNOTSUPP}}},
    };
    for (const auto& Route : Routes) {
        SCOPED_TRACE(Route.Name);
        TTempDir Temp;
        const std::string Out = Temp / "out";
        ForceDirectories(Out);
        // Earlier files under both names: each run replaces one, through a temporary name.
        WriteFile(Out + Sep + "0.wav", "earlier 0");
        WriteFile(Out + Sep + "1.wav", "earlier 1");
        WriteFile(Temp / "a.pak", TPakBuilder("SND").Entry(0x20, "a 0").Entry(0x20, "a 1").Build());
        WriteFile(Temp / "b.pak", TPakBuilder("SND").Entry(0x20, "b 0").Entry(0x20, "b 1").Build());

        std::vector<sys::TFault> Faults = Route.Faults;
        // The first run's file waits a while before it takes its name.
        Faults.push_back({sys::TCall::Rename, 0, Sep + "0.wav", 0, 1500ms});
        TFaultGuard Guard(Faults);
        TTestHost First, Second;
        std::string FirstError = "(not run)";
        std::thread FirstRun([&] { FirstError = RunOne(First, Temp / "a.pak", Out, 0); });
        // Once the first run's file has a temporary name, it is well into its wait.
        while (!HasTemporary(Out)) {
            std::this_thread::sleep_for(1ms);
        }
        std::this_thread::sleep_for(200ms);
        const std::string SecondError = RunOne(Second, Temp / "b.pak", Out, 1);
        FirstRun.join();

        EXPECT_EQ(FirstError, "");
        EXPECT_EQ(SecondError, "");
        EXPECT_EQ(ListDir(Out), (std::vector<std::string>{"0.wav", "1.wav", "Extract.log"}));
        EXPECT_EQ(ReadFile(Out + Sep + "0.wav"), "a 0");
        EXPECT_EQ(ReadFile(Out + Sep + "1.wav"), "b 1");
    }
}

} // namespace
} // namespace quorvin::test
