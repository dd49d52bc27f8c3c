// The fuzzer's archives through the packer: each either is refused with a message or packs back
// to itself untouched, and with one entry changed to an archive whose other entries unpack as
// before.

#include "tests/pack/PackFixture.h"

#include <algorithm>
#include <filesystem>

namespace quorvin::test {
namespace {

class CorpusTest : public TPackFixture, public ::testing::WithParamInterface<std::string> {};

// The first file of the folder that names an entry with bytes, or "" for none.
std::string FirstEntryFile(const std::map<std::string, std::string>& Files) {
    for (const auto& [Name, Bytes] : Files) {
        if (Name != "Extract.log" && !Bytes.empty()) {
            return Name;
        }
    }
    return "";
}

TEST_P(CorpusTest, PacksBackToItselfOrIsRefused) {
    const std::string Bytes = ReadFile(GetParam());
    WriteFile(Original, Bytes);
    for (const bool CutHeaders : {false, true}) {
        SCOPED_TRACE(CutHeaders ? "cut headers" : "whole");
        std::filesystem::remove_all(FsPath(Folder));
        std::filesystem::remove(FsPath(NewPak));
        try {
            TTestHost Host;
            Host.CutHeaders(CutHeaders);
            Host.Unpack(Original, Folder);
            if (!Host.Errors.empty()) {
                EXPECT_THROW(SurveyArchive(Original), TArchiveRefused);
                return;
            }
        } catch (const TError& Error) {
            // The unpacker refuses the archive (a negative count): there is no folder to pack.
            TFileStream Stream(Original, TFileSharing::Readers);
            EXPECT_LT(ReadArchiveHeader(Stream)->Count, 0) << Error.what();
            return;
        }
        const TPackPlan Plan = Pack();
        ASSERT_TRUE(Plan.Refused.empty()) << Plan.Refused.front();
        EXPECT_EQ(ReadFile(NewPak), Bytes);

        std::map<std::string, std::string> Expected = Unpacked(Original, CutHeaders);
        // A payload changed at random is no payload: its entry unpacks whole under another name.
        const std::string Changed = CutHeaders ? "" : FirstEntryFile(Expected);
        if (Changed.empty()) {
            continue;
        }
        Expected[Changed] = Expected[Changed] + "grown";
        WriteFile(Folder + "/" + Changed, Expected[Changed]);
        const TPackPlan Grown = Pack();
        if (Grown.Refused.empty()) {
            EXPECT_EQ(Unpacked(NewPak, CutHeaders), Expected);
        } else {
            EXPECT_FALSE(Grown.Refused.front().empty());
        }
    }
}

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> Files;
    for (const auto& Entry : std::filesystem::directory_iterator(QUORVIN_FUZZ_CORPUS)) {
        Files.push_back(Entry.path().string());
    }
    std::sort(Files.begin(), Files.end());
    return Files;
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusTest, ::testing::ValuesIn(CorpusFiles()),
                         [](const auto& Info) {
                             std::string Name = std::filesystem::path(Info.param).filename();
                             std::replace(Name.begin(), Name.end(), '-', '_');
                             return Name;
                         });

} // namespace
} // namespace quorvin::test
