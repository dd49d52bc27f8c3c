#pragma once

// Files of a user's beside a name a program writes, each under a name that a temporary file might
// have had once (a half-downloaded "NAME.partial", an editor's ".NAME.tmp"), and temporary files
// of the program's own that killed runs left there. Both programs remove the latter when they
// begin, and never touch the former, whether they go on to write or are refused.

#include "runtime/FileSystem.h"
#include "tests/cli/RunCli.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace quorvin::test {

class TUserFiles {
public:
    // Plants them in Dir, beside Name.
    TUserFiles(std::string Dir, const std::string& Name) : FDir(std::move(Dir)) {
        FUsers = {{Name + ".partial", "a half-downloaded file"},
                  {Name + ".partial-2", "kept aside"},
                  {"." + Name + ".tmp", "an editor's"},
                  {Name + ".quorvin-abcdefgh", "not hidden"},
                  {"." + Name + ".quorvin-ABCDEFGH", "not a random part of the program's"}};
        FLeftovers = {"." + Name + ".quorvin-k1lled00", ".gone.quorvin-k1lled01"};
        for (const auto& [File, Bytes] : FUsers) {
            WriteFile(Path(File), Bytes);
        }
        for (const std::string& File : FLeftovers) {
            WriteFile(Path(File), "a killed run's");
        }
    }

    // The line the program writes on standard error when it removes the leftovers.
    static constexpr const char* kRemovedLine =
        "removed 2 temporary files left by interrupted runs";

    // Every file of the user's is as it was; the leftovers are gone, or (Removed false) as they
    // were.
    void ExpectAfterwards(bool Removed) const {
        for (const auto& [File, Bytes] : FUsers) {
            EXPECT_EQ(ReadFile(Path(File)), Bytes) << File;
        }
        for (const std::string& File : FLeftovers) {
            EXPECT_EQ(FileExists(Path(File)), !Removed) << File;
        }
    }

    // One run of the program the test program runs (RunCli), and what it must do of them.
    struct TRun {
        const char* Name;
        std::vector<std::string> Args;
        int Status;
        // The leftovers are removed, and standard error says so.
        bool Removed;
    };

    // Each run, with the files planted afresh in Dir beside Name.
    static void ExpectAround(const std::string& Dir, const std::string& Name,
                             const std::vector<TRun>& Runs) {
        for (const TRun& Run : Runs) {
            SCOPED_TRACE(Run.Name);
            const TUserFiles Files(Dir, Name);
            const TResult Result = RunCli(Run.Args);
            EXPECT_EQ(Result.Status, Run.Status) << Result.Err;
            Files.ExpectAfterwards(Run.Removed);
            EXPECT_EQ(Result.Err.find(kRemovedLine) != std::string::npos, Run.Removed)
                << Result.Err;
        }
    }

private:
    std::string Path(const std::string& File) const { return FDir + PathDelim + File; }

    std::string FDir;
    std::vector<std::pair<std::string, std::string>> FUsers;
    std::vector<std::string> FLeftovers;
};

} // namespace quorvin::test
