/*
 * Gives tests a folder of their own and simple file access in it. TTempDir makes the folder and
 * removes it with its contents when destroyed. Paths travel as UTF-8 strings and become fs::path
 * only in FsPath, which the other helpers go through, so names beyond ASCII work alike on each
 * system.
 */
#include "tests/support/TestFiles.h"

#include "runtime/FileSystem.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quorvin::test {

namespace fs = std::filesystem;

// The parts that ask the system itself; Windows has its own in win32/SystemFiles.cpp.
#ifndef _WIN32
TTempDir::TTempDir() {
    std::string Template = (fs::temp_directory_path() / "quorvin-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place with the name it chose, so it needs a writable string,
    // and Template holds the real path afterwards.
    if (mkdtemp(Template.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    FPath = Template;
}

void WriteLeftover(const std::string& Path, const std::string& Bytes) {
    WriteFile(Path, Bytes);
}

int CountOpenFiles() {
    // The iterator's own descriptor is counted too, the same way every time.
    return static_cast<int>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}
#endif

TTempDir::~TTempDir() {
    std::error_code Ignored;
    // The form with an error code does not throw on a failed removal, which in a destructor would
    // end the program.
    fs::remove_all(FsPath(FPath), Ignored);
}

std::string TTempDir::operator/(const std::string& Name) const {
    return FPath + PathDelim + Name;
}

fs::path FsPath(const std::string& Utf8) {
    // The char8_t text marks the bytes as UTF-8; from a plain string, Windows would read them in
    // the active code page.
    return fs::path(std::u8string(Utf8.begin(), Utf8.end()));
}

std::string Utf8Path(const fs::path& Path) {
    const std::u8string Text = Path.u8string();
    return std::string(Text.begin(), Text.end());
}

std::string ReadFile(const std::string& Path) {
    std::ifstream In(FsPath(Path), std::ios::binary);
    if (!In) {
        throw std::runtime_error("cannot read " + Path);
    }
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& Path, const std::string& Bytes) {
    std::ofstream Out(FsPath(Path), std::ios::binary | std::ios::trunc);
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    if (!Out) {
        throw std::runtime_error("cannot write " + Path);
    }
}

std::vector<std::string> ListDir(const std::string& Path) {
    std::vector<std::string> Names;
    for (const auto& Entry : fs::directory_iterator(FsPath(Path))) {
        Names.push_back(Utf8Path(Entry.path().filename()));
    }
    // Directory order is unspecified, so sorting lets tests compare with a fixed list.
    std::sort(Names.begin(), Names.end());
    return Names;
}

} // namespace quorvin::test
