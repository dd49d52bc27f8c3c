#pragma once

// Temporary folders and whole-file helpers for the tests.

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
    // Path + "/" + Name.
    std::string operator/(const std::string& Name) const { return FPath + "/" + Name; }

private:
    std::string FPath;
};

std::string ReadFile(const std::string& Path);
void WriteFile(const std::string& Path, const std::string& Bytes);

// The names in a folder, sorted.
std::vector<std::string> ListDir(const std::string& Path);

// How many file descriptors this process holds open.
int CountOpenFiles();

} // namespace quorvin::test
