#include "runtime/TError.h"

#include "runtime/Translation.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace quorvin {

namespace {

constexpr const char* kOutOfMemory = "Out of memory";

std::string Quoted(const std::string& Path) {
    return "\"" + Path + "\"";
}

// The window's words for an action, and the command line's ({0} the path, {1} the reason).
struct TActionWords {
    const char* Window;
    const char* Console;
};

TActionWords WordsFor(TFileAction Action) {
    switch (Action) {
    case TFileAction::Open:
        return {"Cannot open file ", TrNoop("cannot open \"{0}\": {1}")};
    case TFileAction::Read:
        return {"Cannot read file ", TrNoop("cannot read \"{0}\": {1}")};
    case TFileAction::Create:
        return {"Cannot create file ", TrNoop("cannot create \"{0}\": {1}")};
    case TFileAction::Write:
        return {"Cannot write file ", TrNoop("cannot write \"{0}\": {1}")};
    case TFileAction::MakeFolder:
        return {"Unable to create directory ", TrNoop("cannot create folder \"{0}\": {1}")};
    }
    return {"", ""};
}

// The command line's words for why a file could not be opened, made or written.
std::string ConsoleReasonText(int Errno) {
    switch (Errno) {
    case EWOULDBLOCK:
        return Tr("The file is in use by another program");
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return Tr("Disk full");
    default:
        return SystemReason(Errno);
    }
}

#ifdef _WIN32
// The descriptions of the C library of Windows for the errors a run meets, marked for the
// catalogue.
constexpr const char* kSystemReasons[] = {
    TrNoop("No such file or directory"),
    TrNoop("Permission denied"),
    TrNoop("Is a directory"),
    TrNoop("Not a directory"),
    TrNoop("File exists"),
    TrNoop("No space left on device"),
    TrNoop("Invalid argument"),
    TrNoop("Too many open files"),
    TrNoop("Input/output error"),
    TrNoop("Filename too long"),
    TrNoop("Read-only file system"),
    TrNoop("Broken pipe"),
    TrNoop("Resource device"),
    TrNoop("Not enough space"),
};
#endif

} // namespace

TInOutError::TInOutError(int Errno, const std::string& Path)
    : TError(IoErrorText(Errno), FileError(TFileAction::Write, Path, Errno).ConsoleText()),
      FCode(Errno) {}

TError FileError(TFileAction Action, const std::string& Path, int Errno) {
    // Reading and writing name their cause as the text-file layer does; opening and making a
    // file give the system's reason.
    const bool Transfer = Action == TFileAction::Read || Action == TFileAction::Write;
    const TActionWords Words = WordsFor(Action);
    return TError(Words.Window + Quoted(Path) + ". " +
                      (Transfer ? IoErrorText(Errno) : ReasonText(Errno)),
                  FormatText(Tr(Words.Console), {Path, ConsoleReasonText(Errno)}));
}

TError FileRefusal(TFileAction Action, const std::string& Path, const char* Reason) {
    const TActionWords Words = WordsFor(Action);
    return TError(Words.Window + Quoted(Path) + ". " + Reason,
                  FormatText(Tr(Words.Console), {Path, Tr(Reason)}));
}

std::string IoErrorText(int Errno) {
    switch (Errno) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EWOULDBLOCK:
        return "File access denied";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return "Disk full";
    case ENOENT:
    case ENOTDIR:
        return "Invalid filename";
    default:
        return "I/O error " + std::to_string(Errno);
    }
}

std::string SystemReason(int Errno) {
    char Buffer[256];
#ifdef _WIN32
    if (strerror_s(Buffer, sizeof Buffer, Errno) != 0) {
        return "Unknown error " + std::to_string(Errno);
    }
    // The C library of Windows knows English only: the errors a run meets are the catalogue's.
    for (const char* Known : kSystemReasons) {
        if (std::strcmp(Known, Buffer) == 0) {
            return Tr(Known);
        }
    }
    return Buffer;
#else
    // The GNU strerror_r returns its text, which may or may not live in the buffer.
    return strerror_r(Errno, Buffer, sizeof Buffer);
#endif
}

std::string ReasonText(int Errno) {
    switch (Errno) {
    case EWOULDBLOCK:
        return "The file is in use by another program";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return "Disk full";
    default:
        return SystemReason(Errno);
    }
}

void ThrowOutOfMemory() {
    throw TError(kOutOfMemory, Tr("Out of memory"));
}

std::string ErrorText(const std::exception& Error) {
    if (dynamic_cast<const std::bad_alloc*>(&Error) != nullptr) {
        return kOutOfMemory;
    }
    return Error.what();
}

std::string ConsoleErrorText(const std::exception& Error) {
    if (const auto* Own = dynamic_cast<const TError*>(&Error)) {
        return Own->ConsoleText();
    }
    if (dynamic_cast<const std::bad_alloc*>(&Error) != nullptr) {
        return Tr("Out of memory");
    }
    return ErrorText(Error);
}

std::string ErrorBoxText(std::string Text) {
    if (!Text.empty() && static_cast<unsigned char>(Text.back()) > '.') {
        Text += '.';
    }
    return Text;
}

} // namespace quorvin
