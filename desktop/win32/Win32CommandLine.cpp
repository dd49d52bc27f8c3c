// The command line of a program of the window on Win32. Such a program has no console of its
// own: what it prints goes where its standard stream was sent (a file, a pipe), or else to the
// console it was started from, or else into a message box.

#include "desktop/CommandLine.h"
#include "desktop/win32/Win32Api.h"
#include "runtime/win32/WideText.h"

#include <algorithm>
#include <memory>
#include <shellapi.h>

namespace quorvin {

namespace {

struct TLocalMemDeleter {
    void operator()(LPWSTR* Memory) const { LocalFree(Memory); }
};
struct TFileHandleDeleter {
    void operator()(HANDLE File) const { CloseHandle(File); }
};
using TFile = std::unique_ptr<void, TFileHandleDeleter>;

// The console taken from the starting program, for as long as this lives.
class TAttachedConsole {
public:
    TAttachedConsole() : FAttached(AttachConsole(ATTACH_PARENT_PROCESS) != 0) {}
    TAttachedConsole(const TAttachedConsole&) = delete;
    TAttachedConsole& operator=(const TAttachedConsole&) = delete;
    ~TAttachedConsole() {
        if (FAttached) {
            FreeConsole();
        }
    }
    explicit operator bool() const { return FAttached; }

private:
    bool FAttached;
};

bool WriteAll(HANDLE To, const std::string& Text) {
    std::size_t Done = 0;
    while (Done < Text.size()) {
        DWORD Written = 0;
        const DWORD Chunk = static_cast<DWORD>(std::min<std::size_t>(Text.size() - Done, 1 << 20));
        if (!WriteFile(To, Text.data() + Done, Chunk, &Written, nullptr) || Written == 0) {
            return false;
        }
        Done += Written;
    }
    return true;
}

// The console of the program that started this one (cmd.exe, say), as UTF-16 text.
bool WriteToParentConsole(const std::string& Text) {
    const TAttachedConsole Attached;
    if (!Attached) {
        return false;
    }
    HANDLE Opened = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (Opened == INVALID_HANDLE_VALUE) {
        return false;
    }
    const TFile Console(Opened);
    const std::wstring Wide = win32::ToWide(Text);
    DWORD Written = 0;
    return WriteConsoleW(Console.get(), Wide.data(), static_cast<DWORD>(Wide.size()), &Written,
                         nullptr) != 0;
}

} // namespace

std::vector<std::string> ProgramArguments(int, char**) {
    std::vector<std::string> Args;
    int Count = 0;
    const std::unique_ptr<LPWSTR, TLocalMemDeleter> Wide(
        CommandLineToArgvW(GetCommandLineW(), &Count));
    if (Wide == nullptr) {
        return Args;
    }
    for (int i = 1; i < Count; ++i) {
        Args.push_back(win32::Utf8FromWide(Wide.get()[i]));
    }
    return Args;
}

void WriteForUser(TOutputStream Stream, const std::string& Text, const std::string& Caption) {
    HANDLE To = GetStdHandle(Stream == TOutputStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (To != nullptr && To != INVALID_HANDLE_VALUE) {
        const DWORD Type = GetFileType(To);
        if ((Type == FILE_TYPE_DISK || Type == FILE_TYPE_PIPE) && WriteAll(To, Text)) {
            return;
        }
    }
    if (WriteToParentConsole(Text)) {
        return;
    }
    MessageBoxW(nullptr, win32::ToWide(Text).c_str(), win32::ToWide(Caption).c_str(),
                MB_OK | MB_TASKMODAL | (Stream == TOutputStream::Err ? MB_ICONERROR : 0));
}

} // namespace quorvin
