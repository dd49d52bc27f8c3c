#pragma once

// A file created for writing, replacing any file of its name. It is closed when the object goes,
// on every path; Close reports a failing close to callers that must see it.

#include "runtime/TFileHandle.h"

#include <cstddef>
#include <string>

namespace quorvin {

class TOutputFile {
public:
    // "Cannot create file "PATH". REASON" when the file cannot be made, or when another program
    // (the run's own archive stream among them) holds it locked: its contents are never lost.
    explicit TOutputFile(std::string Path);

    void Write(const void* Data, std::size_t Count);
    void Close();

    int Handle() const noexcept { return FHandle.Get(); }
    const std::string& Path() const noexcept { return FPath; }

    // "Cannot write file "PATH". CAUSE", with the cause in the words of the text-file layer.
    [[noreturn]] void ThrowWriteError(int Errno) const;

private:
    std::string FPath;
    TFileHandle FHandle;
};

} // namespace quorvin
