#pragma once

// Errors of the run-time layer. The text of every error is exactly what the user reads: the
// window shows it in its error box and the command line prints it.

#include <exception>
#include <stdexcept>
#include <string>

namespace quorvin {

class TError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An input/output error of the text-file layer, named after its cause ("Disk full", ...).
class TInOutError : public TError {
public:
    explicit TInOutError(int Errno);
    int Code() const noexcept { return FCode; }

private:
    int FCode;
};

// The text of a text-file error for a system error number: "File access denied" (also for a file
// another program holds), "Disk full", "Invalid filename" (the folder is missing) or "I/O error N".
std::string IoErrorText(int Errno);

// The system's own description of an error number ("No such file or directory"): the C
// library's text, which on Windows is that of the errno value the system's error was mapped to.
std::string SystemReason(int Errno);

// Why a file could not be opened or made: "The file is in use by another program" when another
// holds it (EWOULDBLOCK: a lock refused, or on Windows a file shared with no one), otherwise the
// system's own description.
std::string FileOpenReason(int Errno);

// "Out of memory".
[[noreturn]] void ThrowOutOfMemory();

// The text a user reads for any error that leaves a run.
std::string ErrorText(const std::exception& Error);

} // namespace quorvin
