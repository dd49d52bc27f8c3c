#pragma once

// A temporary folder for packing: an original archive, the folder of its files and the new
// archive, with the unpacking run and the pack both made in this process.

#include "archive/PackPlan.h"
#include "archive/PackWrite.h"
#include "runtime/FileSystem.h"
#include "runtime/TError.h"
#include "runtime/TFileStream.h"
#include "tests/support/TTestHost.h"
#include "tests/support/TestFiles.h"
#include "tools/PakBuilder.h"

#include <gtest/gtest.h>
#include <map>

namespace quorvin::test {

// Bytes that repeat only every 251, from Seed on: no two stretches of a test archive look alike.
inline std::string Pattern(std::size_t Size, int Seed) {
    std::string Bytes(Size, '\0');
    for (std::size_t i = 0; i < Size; ++i) {
        Bytes[i] = static_cast<char>((i + static_cast<std::size_t>(Seed) * 37) % 251);
    }
    return Bytes;
}

// The archive Builder makes, and then Pattern bytes up to Size: data for records that point
// past the table by hand.
inline std::string WithData(const TPakBuilder& Builder, std::size_t Size) {
    std::string Bytes = Builder.Build();
    Bytes += Pattern(Size - Bytes.size(), 5).substr(0, Size - Bytes.size());
    return Bytes;
}

// Every file of a folder by name, with its bytes.
inline std::map<std::string, std::string> ReadFolder(const std::string& Dir) {
    std::map<std::string, std::string> Files;
    for (const std::string& Name : ListDir(Dir)) {
        Files[Name] = ReadFile(Dir + "/" + Name);
    }
    return Files;
}

class TPackFixture : public ::testing::Test {
protected:
    TTempDir Temp;
    const std::string Original = Temp / "original.pak";
    const std::string Folder = Temp / "files";
    const std::string NewPak = Temp / "new.pak";

    // Unpacks Pak into Dir as quorvin-unpack does, with or without the game's headers.
    static void Unpack(const std::string& Pak, const std::string& Dir, bool CutHeaders = false) {
        TTestHost Host;
        Host.CutHeaders(CutHeaders);
        Host.Unpack(Pak, Dir);
        ASSERT_TRUE(Host.Errors.empty()) << Host.Errors.front();
    }

    // The files Pak unpacks to, Extract.log left out.
    std::map<std::string, std::string> Unpacked(const std::string& Pak, bool CutHeaders = false) {
        const std::string Dir = Temp / ("unpacked-" + std::to_string(++FUnpacks));
        Unpack(Pak, Dir, CutHeaders);
        std::map<std::string, std::string> Files = ReadFolder(Dir);
        Files.erase("Extract.log");
        return Files;
    }

    // Plans the pack of Folder into NewPak, and writes it unless Write is false or the plan
    // refuses anything.
    TPackPlan Pack(bool Write = true,
                   const std::function<void(std::int64_t, std::int64_t)>& Progress = {}) {
        TFileStream Stream(Original, TFileSharing::Readers);
        const TTableSurvey Survey = SurveyTable(Stream, *ReadArchiveHeader(Stream));
        TPackPlan Plan = PlanPack(Stream, Survey, Folder, NewPak);
        if (Write && Plan.Refused.empty()) {
            WritePack(Stream, Original, Plan, NewPak, Progress);
        }
        return Plan;
    }

private:
    int FUnpacks = 0;
};

} // namespace quorvin::test
