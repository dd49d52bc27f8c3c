// quorvin-samples: writes sound.pak, texture.pak and models.pak full of made-up content into a
// folder, to try the unpacker on without the game.

#include "tools/samples/SampleFiles.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitIoError = 1;
constexpr int kExitUsage = 2;

constexpr const char* kSynopsis = "Usage: quorvin-samples FOLDER\n";

// A mistake in the arguments, as the other programs tell one: what is wrong, how it is used, and
// where to read more.
int FailUsage(const std::string& Msg) {
    std::cerr << "quorvin-samples: " << Msg << '\n'
              << kSynopsis << "Try 'quorvin-samples --help' for more.\n";
    return kExitUsage;
}

void PrintUsage(std::ostream& Out) {
    Out << kSynopsis
        << "\n"
           "Writes the sample archives sound.pak, texture.pak and models.pak into FOLDER,\n"
           "creating it and its parents when missing. Existing archives are overwritten.\n"
           "A folder whose name starts with '-' is written as ./-name.\n"
           "\n"
           "  --help   show this text\n";
}

bool WriteFile(const std::filesystem::path& Path, const std::string& Bytes) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    Out.close();
    return !Out.fail();
}

int WriteSamples(const std::filesystem::path& Folder) {
    std::error_code Error;
    std::filesystem::create_directories(Folder, Error);
    if (Error) {
        std::cerr << "quorvin-samples: cannot create folder " << Folder.string() << ": "
                  << Error.message() << '\n';
        return kExitIoError;
    }
    for (const auto& Archive : quorvin::MakeSampleArchives()) {
        const std::filesystem::path Path = Folder / Archive.FFileName;
        if (!WriteFile(Path, Archive.FBytes)) {
            std::cerr << "quorvin-samples: cannot write " << Path.string() << '\n';
            return kExitIoError;
        }
        std::cout << Path.string() << ": " << Archive.FEntryCount << " entries\n";
    }
    return kExitOk;
}

} // namespace

int main(int Argc, char** Argv) {
    const std::vector<std::string_view> Args(Argv + 1, Argv + Argc);
    if (Args.size() == 1 && (Args[0] == "--help" || Args[0] == "-h")) {
        PrintUsage(std::cout);
        return kExitOk;
    }
    if (Args.empty()) {
        return FailUsage("a folder is needed");
    }
    if (Args.size() > 1) {
        return FailUsage("too many arguments");
    }
    if (Args[0].empty()) {
        return FailUsage("the folder's name is empty");
    }
    if (Args[0].starts_with('-')) {
        return FailUsage("unknown option " + std::string(Args[0]));
    }
    return WriteSamples(std::filesystem::path(Args[0]));
}
