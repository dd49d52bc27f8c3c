#pragma once

// Errors, and every word a user reads about one. This is the one place where a system error
// becomes text, for both front ends:
//
//   the window's text, what()         the command line's text, ConsoleText()
//   Cannot open file "x.pak". REASON   cannot open "x.pak": REASON
//   Cannot read file "x.pak". CAUSE    cannot read "x.pak": REASON
//   Cannot create file "0.wav". REASON cannot create "0.wav": REASON
//   Cannot write file "0.wav". CAUSE   cannot write "0.wav": REASON
//   CAUSE (the log)                    cannot write "out/Extract.log": REASON
//   CAUSE (the log, no folder)         cannot create folder "out": REASON
//
// The command line's texts are in its user's language (runtime/Translation.h); the window's
// are its own. CAUSE is in the words of the text-file layer ("File access denied", "Disk full",
// "Invalid filename", "I/O error N"); REASON is the system's description, or the program's own
// words where those say more ("The file is in use by another program", "Disk full"). Errors that
// are about no file ("Out of memory", "Range check error") read the same in both.

#include <exception>
#include <stdexcept>
#include <string>

namespace quorvin {

class TError : public std::runtime_error {
public:
    explicit TError(const std::string& Text) : TError(Text, Text) {}
    TError(const std::string& WindowText, std::string ConsoleText)
        : std::runtime_error(WindowText), FConsoleText(std::move(ConsoleText)) {}

    const std::string& ConsoleText() const noexcept { return FConsoleText; }

private:
    std::string FConsoleText;
};

// An input/output error of the text-file layer (the log), named after its cause.
class TInOutError : public TError {
public:
    TInOutError(int Errno, const std::string& Path);
    int Code() const noexcept { return FCode; }

private:
    int FCode;
};

// What was being done to a file when the system refused.
enum class TFileAction { Open, Read, Create, Write, MakeFolder };

// The error for a system error number Errno met while doing Action to Path.
TError FileError(TFileAction Action, const std::string& Path, int Errno);

// The error for a file the program itself refuses, Reason saying why ("It is a symbolic link"),
// marked for the catalogue (TrNoop): the command line reads it in its user's language.
TError FileRefusal(TFileAction Action, const std::string& Path, const char* Reason);

// The text-file layer's cause: "File access denied" (also for a file another program holds),
// "Disk full", "Invalid filename" (the folder is missing) or "I/O error N".
std::string IoErrorText(int Errno);

// The system's own description of an error number ("No such file or directory"): the C
// library's text, which on Windows is that of the errno value the system's error was mapped to.
// In the language of the C library's locale, which a command-line program sets from its user's.
std::string SystemReason(int Errno);

// The words for why a file could not be opened, made or written: "The file is in use by another
// program" when another holds it (EWOULDBLOCK: a lock refused, or on Windows a file shared with
// no one), "Disk full", otherwise the system's own description.
std::string ReasonText(int Errno);

// "Out of memory".
[[noreturn]] void ThrowOutOfMemory();

// The text the window shows for any error that leaves a run, and the one the command line prints.
std::string ErrorText(const std::exception& Error);
std::string ConsoleErrorText(const std::exception& Error);

// The window's error box ends its text with a full stop when the last character sorts after ".",
// so that a text already ending in one gets none.
std::string ErrorBoxText(std::string Text);

} // namespace quorvin
