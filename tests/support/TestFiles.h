#pragma once

// Temporary folders and whole-file helpers for the tests. Paths are text in UTF-8, as everywhere
// in the program.

#include <filesystem>
#include <string>
#include <vector>

namespace quorvin::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempDir {
public:
    TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    ~TTempDir();

    const std::string& Path() const { return FPath; }
    // Path + PathDelim + Name.
    std::string operator/(const std::string& Name) const;

private:
    std::string FPath;
};

// The file system's path of a UTF-8 text (which Windows would otherwise read in the code page of
// the system), and back.
std::filesystem::path FsPath(const std::string& Utf8);
std::string Utf8Path(const std::filesystem::path& Path);

std::string ReadFile(const std::string& Path);
void WriteFile(const std::string& Path, const std::string& Bytes);

// A file as an interrupted run leaves its temporary file: WriteFile, and on Windows marked hidden,
// as every temporary file is made there.
void WriteLeftover(const std::string& Path, const std::string& Bytes);

// The names in a folder, sorted.
std::vector<std::string> ListDir(const std::string& Path);

// How many files (descriptors, or handles on Windows) this process holds open.
int CountOpenFiles();

} // namespace quorvin::test
