// quorvin-samples: writes sound.pak, texture.pak and models.pak full of made-up content into a
// folder, to try the unpacker on without the game.

#include "cli/Language.h"
#include "runtime/Translation.h"
#include "tools/samples/SampleFiles.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// Scripts can tell a folder or file that could not be written (1) from a mistake in the arguments
// (2).
constexpr int kExitOk = 0;
constexpr int kExitIoError = 1;
constexpr int kExitUsage = 2;

using quorvin::FormatText;
using quorvin::Tr;

std::string SynopsisText() {
    return Tr("Usage: quorvin-samples FOLDER\n");
}

// A mistake in the arguments, as the other programs tell one: what is wrong, how it is used, and
// where to read more.
int FailUsage(const std::string& Msg) {
    // Goes to the error stream, so standard output carries just the help text or the list of
    // archives written.
    std::cerr << "quorvin-samples: " << Msg << '\n'
              << SynopsisText() << Tr("Try 'quorvin-samples --help' for more.") << '\n';
    return kExitUsage;
}

void PrintUsage(std::ostream& Out) {
    Out << SynopsisText() << "\n"
        << Tr("Writes the sample archives sound.pak, texture.pak and models.pak into FOLDER,\n"
              "creating it and its parents when missing. Existing archives are overwritten.\n"
              "A folder whose name starts with '-' is written as ./-name.\n")
        << "\n"
        << Tr("  --help   show this text\n");
}

bool WriteFile(const std::filesystem::path& Path, const std::string& Bytes) {
    // Binary mode keeps Windows from turning each 0x0A byte into two, and truncation drops the
    // tail of a longer archive already there.
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    // Closing writes out what is still buffered, so a full disk may show only here. A failed open
    // or write also leaves the stream failed, which lets the one check below cover all three
    // steps.
    Out.close();
    return !Out.fail();
}

int WriteSamples(const std::filesystem::path& Folder) {
    std::error_code Error;
    // A folder that already exists is no error, though the call then returns false; that is why
    // Error is tested and not the result.
    std::filesystem::create_directories(Folder, Error);
    if (Error) {
        std::cerr << "quorvin-samples: "
                  << FormatText(Tr("cannot create folder {0}: {1}"),
                                {Folder.string(), Error.message()})
                  << '\n';
        return kExitIoError;
    }
    for (const auto& Archive : quorvin::MakeSampleArchives()) {
        const std::filesystem::path Path = Folder / Archive.FFileName;
        // The first failure ends the run. Archives written before it stay in the folder.
        if (!WriteFile(Path, Archive.FBytes)) {
            std::cerr << "quorvin-samples: " << FormatText(Tr("cannot write {0}"), {Path.string()})
                      << '\n';
            return kExitIoError;
        }
        // The English words count alike for one and many; other languages need not.
        std::cout << FormatText(
                         quorvin::TrN("{0}: {1} entry", "{0}: {1} entries", Archive.FEntryCount),
                         {Path.string(), std::to_string(Archive.FEntryCount)})
                  << '\n';
    }
    return kExitOk;
}

} // namespace

int main(int Argc, char** Argv) {
    // Runs ahead of every Tr call below, those for help and usage errors included.
    quorvin::SpeakUserLanguage();
    const std::vector<std::string_view> Args(Argv + 1, Argv + Argc);
    // Help is shown only when it is the sole argument; "--help out" has two and is refused as too
    // many.
    if (Args.size() == 1 && (Args[0] == "--help" || Args[0] == "-h")) {
        PrintUsage(std::cout);
        return kExitOk;
    }
    if (Args.empty()) {
        return FailUsage(Tr("a folder is needed"));
    }
    if (Args.size() > 1) {
        return FailUsage(Tr("too many arguments"));
    }
    if (Args[0].empty()) {
        return FailUsage(Tr("the folder's name is empty"));
    }
    // Catches a lone "-" and "--" as well. A folder named -out has to be given as ./-out.
    if (Args[0].starts_with('-')) {
        return FailUsage(FormatText(Tr("unknown option {0}"), {Args[0]}));
    }
    return WriteSamples(std::filesystem::path(Args[0]));
}
