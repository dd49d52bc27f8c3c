#pragma once

// A temporary folder with an archive in it and a test host to run it through.

#include "archive/ExtractLog.h"
#include "runtime/TError.h"
#include "tests/support/TTestHost.h"
#include "tests/support/TestFiles.h"
#include "tools/PakBuilder.h"

#include <gtest/gtest.h>
#include <initializer_list>

namespace quorvin::test {

class TRunFixture : public ::testing::Test {
protected:
    TTempDir Temp;
    TTestHost Host;
    const std::string PakPath = Temp / "archive.pak";
    const std::string OutDir = Temp / "out";

    void WriteArchive(const TPakBuilder& Builder) { WriteFile(PakPath, Builder.Build()); }

    // Runs into OutDir and returns the text of the error that ended the run, or "" when none did.
    std::string Run(const std::string& Dir) {
        try {
            Host.Unpack(PakPath, Dir);
        } catch (const std::exception& Error) {
            return ErrorText(Error);
        }
        return "";
    }
    std::string Run() { return Run(OutDir); }

    std::string Log() const { return ReadFile(LogPath(OutDir)); }
    std::string Out(const std::string& Name) const { return ReadFile(OutDir + "/" + Name); }
};

// Lines as the log holds them, each ended by CR LF.
inline std::string LogLines(std::initializer_list<std::string> Lines) {
    std::string Text;
    for (const auto& Line : Lines) {
        Text += Line + "\r\n";
    }
    return Text;
}

} // namespace quorvin::test
