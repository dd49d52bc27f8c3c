#pragma once

// Files of a user's beside a name a program writes, each under a name that a temporary file might
// have had once (a half-downloaded "NAME.partial", an editor's ".NAME.tmp"), and temporary files
// of the program's own that killed runs left there. Both programs remove the latter once their run
// is under way, naming each, and never touch the former, whether they go on to write or are
// refused. Nor do they touch a file under a temporary name that cannot be this user's: on POSIX
// systems one that another user owns (planted where the tests run as root), on Windows one that is
// not hidden.

#include "runtime/FileSystem.h"
#include "tests/cli/RunCli.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#ifndef _WIN32
#include <unistd.h>
#endif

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
            WriteLeftover(Path(File), "a killed run's");
        }
        const std::string Others = "." + Name + ".quorvin-0thers00";
#ifdef _WIN32
        FUsers.emplace_back(Others, "another user's");
        WriteFile(Path(Others), "another user's");
#else
        if (::geteuid() == 0) {
            FUsers.emplace_back(Others, "another user's");
            WriteFile(Path(Others), "another user's");
            if (::chown(Path(Others).c_str(), kSomeoneElse, kSomeoneElse) != 0) {
                ADD_FAILURE() << "cannot give " << Others << " away";
            }
        }
#endif
    }

    // The line the program writes on standard error for each leftover it removes.
    std::string RemovedLine(const std::string& File) const {
        return "removed a temporary file left by an interrupted run: " + Path(File) + "\n";
    }

    // The leftovers' lines, in any order, are all Err says of them.
    void ExpectNamedIn(const std::string& Err, bool Removed) const {
        for (const std::string& File : FLeftovers) {
            EXPECT_EQ(Err.find(RemovedLine(File)) != std::string::npos, Removed) << Err;
        }
        const auto Count = [&](const std::string& Text) {
            std::size_t Found = 0;
            for (std::size_t At = Err.find(Text); At != std::string::npos;
                 At = Err.find(Text, At + 1)) {
                ++Found;
            }
            return Found;
        };
        EXPECT_EQ(Count("temporary file"), Removed ? FLeftovers.size() : 0u) << Err;
    }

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
            Files.ExpectNamedIn(Result.Err, Run.Removed);
        }
    }

private:
#ifndef _WIN32
    // The user and group of nobody's files on Debian.
    static constexpr uid_t kSomeoneElse = 65534;
#endif

    std::string Path(const std::string& File) const {
        return FDir + PathDelim + File;
    }

    std::string FDir;
    std::vector<std::pair<std::string, std::string>> FUsers;
    std::vector<std::string> FLeftovers;
};

} // namespace quorvin::test
