#include "tests/support/TestFiles.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quorvin::test {

namespace fs = std::filesystem;

TTempDir::TTempDir() {
    std::string Template = (fs::temp_directory_path() / "quorvin-test-XXXXXX").string();
    if (mkdtemp(Template.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    FPath = Template;
}

TTempDir::~TTempDir() {
    std::error_code Ignored;
    fs::remove_all(FPath, Ignored);
}

std::string ReadFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    if (!In) {
        throw std::runtime_error("cannot read " + Path);
    }
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& Path, const std::string& Bytes) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    if (!Out) {
        throw std::runtime_error("cannot write " + Path);
    }
}

std::vector<std::string> ListDir(const std::string& Path) {
    std::vector<std::string> Names;
    for (const auto& Entry : fs::directory_iterator(Path)) {
        Names.push_back(Entry.path().filename().string());
    }
    std::sort(Names.begin(), Names.end());
    return Names;
}

int CountOpenFiles() {
    // The iterator's own descriptor is counted too, the same way every time.
    return static_cast<int>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

} // namespace quorvin::test
