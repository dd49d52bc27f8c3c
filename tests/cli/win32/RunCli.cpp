#include "tests/cli/RunCli.h"

#include "runtime/win32/WideText.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace quorvin::test {

namespace {

// Closes a handle when it goes.
class THandle {
public:
    explicit THandle(HANDLE Handle = nullptr) : FHandle(Handle) {}
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    ~THandle() { Reset(); }
    HANDLE Get() const { return FHandle; }
    HANDLE* Out() { return &FHandle; }
    void Reset() {
        if (FHandle != nullptr && FHandle != INVALID_HANDLE_VALUE) {
            CloseHandle(FHandle);
        }
        FHandle = nullptr;
    }

private:
    HANDLE FHandle;
};

std::wstring Wide(const std::string& Text) {
    return win32::WideFromUtf8(Text).value();
}

// quorvin-unpack.exe, which the build puts beside this program.
std::wstring ProgramPath() {
    std::wstring Self(32768, L'\0');
    Self.resize(GetModuleFileNameW(nullptr, Self.data(), static_cast<DWORD>(Self.size())));
    return Self.substr(0, Self.find_last_of(L"\\/") + 1) + Wide(QUORVIN_CLI_PROGRAM);
}

// One argument of a command line, quoted so that the C run-time of the child reads it back as it
// stands: backslashes are doubled only in front of a quote, or of the closing quote.
std::wstring Quoted(const std::wstring& Arg) {
    if (!Arg.empty() && Arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return Arg;
    }
    std::wstring Text = L"\"";
    for (auto It = Arg.begin();; ++It) {
        std::size_t Backslashes = 0;
        while (It != Arg.end() && *It == L'\\') {
            ++It;
            ++Backslashes;
        }
        if (It == Arg.end()) {
            Text.append(Backslashes * 2, L'\\');
            break;
        }
        Text.append(*It == L'"' ? Backslashes * 2 + 1 : Backslashes, L'\\');
        Text.push_back(*It);
    }
    return Text + L"\"";
}

// What the console does on Ctrl+C: a thread of the process's own, started at the system's handler
// of console events. (GenerateConsoleCtrlEvent needs a console, which a test run may not have.)
void SendCtrlC(HANDLE Process) {
    const auto Routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
    if (Routine == nullptr) {
        ADD_FAILURE() << "kernelbase.dll has no CtrlRoutine";
        return;
    }
    THandle Thread(CreateRemoteThread(Process, nullptr, 0, Routine,
                                      reinterpret_cast<LPVOID>(ULONG_PTR{CTRL_C_EVENT}), 0,
                                      nullptr));
    if (Thread.Get() == nullptr) {
        ADD_FAILURE() << "CreateRemoteThread failed: " << GetLastError();
    }
}

// Reads a pipe to its end, or until OnData, called after each piece, returns false.
template <typename TOnData> void ReadAll(HANDLE Pipe, std::string& Sink, TOnData OnData) {
    char Chunk[4096];
    DWORD Got = 0;
    while (ReadFile(Pipe, Chunk, sizeof Chunk, &Got, nullptr) && Got > 0) {
        Sink.append(Chunk, Got);
        if (!OnData()) {
            return;
        }
    }
}

// The child, its standard output a pipe or, without WithOutput, no handle at all.
TResult Run(const std::vector<std::string>& Args, TAfterFirstLine AfterFirstLine,
            TLanguage Language, bool WithOutput) {
    if (!CanRunIn(Language)) {
        throw std::logic_error("a child speaks its parent's language only");
    }
    SECURITY_ATTRIBUTES Inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    THandle OutRead, OutWrite, ErrRead, ErrWrite;
    if (!CreatePipe(OutRead.Out(), OutWrite.Out(), &Inherited, 0) ||
        !CreatePipe(ErrRead.Out(), ErrWrite.Out(), &Inherited, 0)) {
        throw std::runtime_error("CreatePipe failed");
    }
    SetHandleInformation(OutRead.Get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(ErrRead.Get(), HANDLE_FLAG_INHERIT, 0);
    if (!WithOutput) {
        SetHandleInformation(OutWrite.Get(), HANDLE_FLAG_INHERIT, 0);
    }
    THandle Input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &Inherited,
                              OPEN_EXISTING, 0, nullptr));

    const std::wstring Program = ProgramPath();
    std::wstring CommandLine = Quoted(Program);
    for (const auto& Arg : Args) {
        CommandLine += L" " + Quoted(Wide(Arg));
    }
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    Startup.dwFlags = STARTF_USESTDHANDLES;
    Startup.hStdInput = Input.Get();
    Startup.hStdOutput = WithOutput ? OutWrite.Get() : nullptr;
    Startup.hStdError = ErrWrite.Get();
    PROCESS_INFORMATION Child{};
    if (!CreateProcessW(Program.c_str(), CommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &Startup, &Child)) {
        throw std::runtime_error("CreateProcessW failed");
    }
    THandle Process(Child.hProcess);
    THandle MainThread(Child.hThread);
    OutWrite.Reset();
    ErrWrite.Reset();
    Input.Reset();

    TResult Result;
    // Each reader has the wait for a first line of its own stream.
    const bool AtFirstMessage = AfterFirstLine == TAfterFirstLine::InterruptAtFirstMessage;
    if (AtFirstMessage) {
        AfterFirstLine = TAfterFirstLine::Nothing;
    }
    std::thread ErrReader([&, Waiting = AtFirstMessage]() mutable {
        ReadAll(ErrRead.Get(), Result.Err, [&] {
            if (Waiting && Result.Err.find('\n') != std::string::npos) {
                Waiting = false;
                SendCtrlC(Process.Get());
            }
            return true;
        });
    });
    ReadAll(OutRead.Get(), Result.Out, [&] {
        if (AfterFirstLine == TAfterFirstLine::Nothing ||
            Result.Out.find('\n') == std::string::npos) {
            return true;
        }
        const bool Twice = AfterFirstLine == TAfterFirstLine::InterruptTwice;
        const bool Interrupt = Twice || AfterFirstLine == TAfterFirstLine::Interrupt;
        AfterFirstLine = TAfterFirstLine::Nothing;
        if (Interrupt) {
            SendCtrlC(Process.Get());
        }
        if (Twice) {
            SendCtrlC(Process.Get());
        }
        return Interrupt;
    });
    OutRead.Reset();
    ErrReader.join();
    WaitForSingleObject(Process.Get(), INFINITE);
    DWORD Code = 0;
    GetExitCodeProcess(Process.Get(), &Code);
    Result.Status = static_cast<int>(Code);
    return Result;
}

} // namespace

bool CanRunIn(TLanguage Language) {
    const bool Russian = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN;
    return Russian == (Language == TLanguage::Russian);
}

TResult RunCli(const std::vector<std::string>& Args, TAfterFirstLine AfterFirstLine,
               TLanguage Language) {
    return Run(Args, AfterFirstLine, Language, true);
}

TResult RunCliWithoutOutput(const std::vector<std::string>& Args) {
    return Run(Args, TAfterFirstLine::Nothing, TLanguage::English, false);
}

} // namespace quorvin::test
