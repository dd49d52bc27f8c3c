// What the run-time layer makes of Windows itself: its errors, files other programs hold, names
// beyond ASCII, devices and pipes in a file's place, and offsets past 4 GiB.

#include "runtime/FileSystem.h"
#include "runtime/Sys.h"
#include "runtime/TError.h"
#include "runtime/TFileStream.h"
#include "runtime/TOutputFile.h"
#include "runtime/TextFile.h"
#include "runtime/win32/LongPaths.h"
#include "runtime/win32/Win32Errors.h"
#include "tests/support/Faults.h"
#include "tests/support/TestFiles.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <winioctl.h>

namespace quorvin {
namespace {

using test::ErrorOf;
using test::TTempDir;
namespace fs = std::filesystem;

// A file held open by "another program": a handle of our own, shared as Share allows.
class THeldFile {
public:
    // OPEN_ALWAYS makes an empty file where there is none, so a test can hold a path before
    // anything has written it. A failed open does not throw: it leaves INVALID_HANDLE_VALUE, so
    // tests assert Held() before they rely on the hold.
    THeldFile(const std::string& Path, DWORD Share)
        : FHandle(CreateFileW(test::FsPath(Path).c_str(), GENERIC_READ | GENERIC_WRITE, Share,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    // The handle has one owner; a copy would close it a second time.
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;
    ~THeldFile() {
        if (FHandle != INVALID_HANDLE_VALUE) {
            CloseHandle(FHandle);
        }
    }
    bool Held() const { return FHandle != INVALID_HANDLE_VALUE; }

private:
    HANDLE FHandle;
};

// The most generous hold. With it, a refusal comes from what the second opener asks for, not from
// what the holder denies.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

TEST(Win32Errors, AreNamedAsTheErrorsOfOtherSystems) {
    const struct {
        DWORD Code;
        const char* Text;
    } Cases[] = {
        {ERROR_ACCESS_DENIED, "File access denied"},
        {ERROR_SHARING_VIOLATION, "File access denied"},
        {ERROR_LOCK_VIOLATION, "File access denied"},
        {ERROR_WRITE_PROTECT, "File access denied"},
        {ERROR_DISK_FULL, "Disk full"},
        {ERROR_HANDLE_DISK_FULL, "Disk full"},
        {ERROR_FILE_NOT_FOUND, "Invalid filename"},
        {ERROR_PATH_NOT_FOUND, "Invalid filename"},
        {ERROR_INVALID_NAME, "Invalid filename"},
        {ERROR_CRC, "I/O error 5"},
        {ERROR_FILENAME_EXCED_RANGE, "I/O error 38"},
    };
    // Each code goes to an errno value first and to text after that, so several Windows codes
    // share one text. Those without words show the number: ERROR_CRC ends as errno 5, and
    // ERROR_FILENAME_EXCED_RANGE as 38, which is ENAMETOOLONG in the Microsoft runtime.
    for (const auto& Case : Cases) {
        EXPECT_EQ(IoErrorText(win32::ErrnoFromWin32(Case.Code)), Case.Text) << Case.Code;
    }
    // IoErrorText gives a sharing violation and a denied access the same words, but the errno
    // values stay apart, which lets ReasonText say that the file is in use.
    EXPECT_EQ(win32::ErrnoFromWin32(ERROR_SHARING_VIOLATION), EWOULDBLOCK);
    EXPECT_EQ(win32::ErrnoFromWin32(ERROR_FILE_EXISTS), EEXIST);
}

TEST(SystemReason, IsTheTextOfTheErrnoValue) {
    EXPECT_EQ(SystemReason(ENOENT), "No such file or directory");
    EXPECT_EQ(SystemReason(EACCES), "Permission denied");
    EXPECT_EQ(SystemReason(EISDIR), "Is a directory");
    EXPECT_EQ(ReasonText(win32::ErrnoFromWin32(ERROR_SHARING_VIOLATION)),
              "The file is in use by another program");
    EXPECT_EQ(ReasonText(EACCES), "Permission denied");
}

TEST(TOutputFile, NeverEmptiesAFileAnotherProgramHasOpenHoweverItShares) {
    TTempDir Dir;
    test::WriteFile(Dir / "held", "another program's bytes");
    // From a hold that denies everything to one that denies nothing. Under kShareAll an open that
    // shares writing would succeed, so the refusal depends on TOutputFile not sharing with a
    // holder that has write access.
    for (const DWORD Share : {DWORD{0}, DWORD{FILE_SHARE_READ}, kShareAll}) {
        SCOPED_TRACE(Share);
        {
            // The hold ends with this block, before the bytes are read back; with a Share of 0
            // that read would be refused as well.
            THeldFile Held(Dir / "held", Share);
            ASSERT_TRUE(Held.Held());
            EXPECT_EQ(ErrorOf([&] { TOutputFile Output(Dir / "held"); }),
                      "Cannot create file \"" + (Dir / "held") +
                          "\". The file is in use by another program");
        }
        EXPECT_EQ(test::ReadFile(Dir / "held"), "another program's bytes");
    }
    // Let go of, it is replaced as any other file.
    TOutputFile Output(Dir / "held");
    Output.Write("new", 3);
    Output.Commit();
    EXPECT_EQ(test::ReadFile(Dir / "held"), "new");
}

// A virus scanner or an indexer that opens the new file for a moment is waited out; one that
// keeps it open is not, and the earlier file stays.
TEST(TOutputFile, WaitsOutAMomentarySharingViolationAsItReplacesAFile) {
    TTempDir Dir;
    // Times is how often the rename fails. Failures of 1 and 5 are outlasted by the retries; 0 is
    // the case where the fault does not pass, so the error comes out and "old" stays.
    const struct {
        int Times;
        std::string Error;
        std::string Bytes;
    } Cases[] = {
        {1, "(no error)", "new"},
        {5, "(no error)", "new"},
        {0, "Cannot create file \"" + (Dir / "out") + "\". The file is in use by another program",
         "old"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Times);
        test::WriteFile(Dir / "out", "old");
        // EWOULDBLOCK is what ErrnoFromWin32 makes of ERROR_SHARING_VIOLATION, so the code under
        // test sees what a real scanner would cause.
        sys::InjectFaults({{sys::TCall::Rename, EWOULDBLOCK, "out", 0, {}, Case.Times}});
        const std::string Error = ErrorOf([&] {
            TOutputFile Output(Dir / "out");
            Output.Write("new", 3);
            Output.Commit();
        });
        // Disarmed before the checks, so that neither they nor the next case's WriteFile can meet
        // the fault.
        sys::InjectFaults({});
        EXPECT_EQ(Error, Case.Error);
        EXPECT_EQ(test::ReadFile(Dir / "out"), Case.Bytes);
        // Success or failure, nothing else may remain in the folder, such as a temporary file
        // beside the target.
        EXPECT_EQ(test::ListDir(Dir.Path()), std::vector<std::string>{"out"});
    }
}

// What the system is given: whole paths with the prefix that lifts the limit of 260 characters.
TEST(LongPath, IsWholeAndPrefixed) {
    const struct {
        const wchar_t* Given;
        const wchar_t* Long;
    } Cases[] = {
        {L"C:\\a\\..\\b/c", L"\\\\?\\C:\\b\\c"},
        {L"C:\\a\\.\\b\\\\c", L"\\\\?\\C:\\a\\b\\c"},
        {L"\\\\server\\share\\a", L"\\\\?\\UNC\\server\\share\\a"},
        {L"\\\\?\\C:\\a\\..\\b", L"\\\\?\\C:\\a\\..\\b"},
        {L"\\\\.\\pipe\\p", L"\\\\.\\pipe\\p"},
        {L"", L""},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(win32::LongPath(Case.Given), Case.Long);
    }
    wchar_t Current[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, Current), 0u);
    // A relative name is joined to the current folder, because a prefixed path has to be absolute.
    EXPECT_EQ(win32::LongPath(L"a.pak"), L"\\\\?\\" + std::wstring(Current) + L"\\a.pak");
}

// Folders, files, the log and the archive beyond 260 characters, and a temporary file left there.
TEST(Names, MayBeLongerThan260Characters) {
    TTempDir Dir;
    std::string Deep = Dir.Path();
    // Each level adds a separator and 40 letters. A temporary folder of 50 characters would reach
    // 296 after six levels and 337 after the seventh, which ends the loop. No single name comes
    // near the limit on one name; only the whole path is long.
    for (int Level = 0; Deep.size() < 300; ++Level) {
        Deep += PathDelim + std::string(40, static_cast<char>('a' + Level));
    }
    ASSERT_EQ(ForceDirectories(Deep).Errno, 0);
    const std::string File = Deep + PathDelim + "0.wav";
    {
        // Destroyed without Commit, this output must leave no trace: the listing further down
        // expects just the two finished files.
        TOutputFile Left(File);
        Left.Write("half", 4); // not committed
    }
    for (const char* Bytes : {"first", "second"}) {
        TOutputFile Output(File);
        // Both words are cut to 5 characters, so the second pass replaces "first" with "secon",
        // the text read back at the end.
        Output.Write(Bytes, 5);
        Output.Commit();
    }
    AppendLine(Deep + PathDelim + "Extract.log", "line");
    EXPECT_TRUE(FileExists(File));
    EXPECT_TRUE(FileExists(Deep + PathDelim + "Extract.log"));
    std::vector<std::string> Names;
    for (const TFolderItem& Item : ListFolder(Deep)) {
        Names.push_back(Item.Name);
    }
    EXPECT_EQ(Names, (std::vector<std::string>{"0.wav", "Extract.log"}));
    TFileStream Stream(File);
    std::string Read(5, '\0');
    EXPECT_EQ(Stream.Read(Read.data(), 5), 5);
    EXPECT_EQ(Read, "secon");
}

TEST(TFileStream, IsRefusedWhileAnotherProgramHasTheArchiveOpen) {
    TTempDir Dir;
    test::WriteFile(Dir / "a.pak", "SND");
    // The holder shares everything but has write access itself, and that alone must make the
    // stream refuse: the archive could change while it is read.
    THeldFile Held(Dir / "a.pak", kShareAll);
    ASSERT_TRUE(Held.Held());
    EXPECT_EQ(ErrorOf([&] { TFileStream Stream(Dir / "a.pak"); }),
              "Cannot open file \"" + (Dir / "a.pak") +
                  "\". The file is in use by another program");
}

TEST(TFileStream, KeepsOtherProgramsFromWritingTheArchive) {
    TTempDir Dir;
    test::WriteFile(Dir / "a.pak", "SND");
    TFileStream Stream(Dir / "a.pak");
    // The writer shares everything, so the violation can only come from the share mode the stream
    // opened with.
    const HANDLE Writer = CreateFileW(test::FsPath(Dir / "a.pak").c_str(), GENERIC_WRITE, kShareAll,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(Writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
    // Reached with a valid handle only if the check above failed; closing it lets the folder be
    // removed.
    if (Writer != INVALID_HANDLE_VALUE) {
        CloseHandle(Writer);
    }
}

TEST(AppendLine, SharesTheLogWithReadersButIsRefusedAnExclusiveHold) {
    TTempDir Dir;
    {
        // The log does not exist yet: this hold creates it empty, and AppendLine adds to it while
        // the handle is open.
        THeldFile Reader(Dir / "log", kShareAll);
        ASSERT_TRUE(Reader.Held());
        AppendLine(Dir / "log", "one");
    }
    {
        THeldFile Exclusive(Dir / "log", 0);
        ASSERT_TRUE(Exclusive.Held());
        try {
            AppendLine(Dir / "log", "two");
            ADD_FAILURE() << "the line was written";
        } catch (const TInOutError& Error) {
            // AppendLine reports the plain I/O text, without the file name or the "in use" reason
            // that the stream classes give.
            EXPECT_STREQ(Error.what(), "File access denied");
        }
    }
    // The refused line left nothing behind, and the written one ends in CR LF.
    EXPECT_EQ(test::ReadFile(Dir / "log"), "one\r\n");
}

// A pipe or a device opens at once and is then refused.
TEST(TFileStream, RefusesAPipeOrADeviceInTheArchivesPlace) {
    // The process id keeps test processes that run side by side from meeting on one pipe name.
    const std::string Pipe = "\\\\.\\pipe\\quorvin-test-" + std::to_string(GetCurrentProcessId());
    // Outbound means the server writes and a client reads, so an open for reading gets through.
    // The stream must then refuse the pipe for its kind, not because the open failed.
    const HANDLE Server = CreateNamedPipeW(test::FsPath(Pipe).c_str(), PIPE_ACCESS_OUTBOUND,
                                           PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(Server, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ErrorOf([&] { TFileStream Stream(Pipe); }),
              "Cannot open file \"" + Pipe + "\". It is not a regular file");
    CloseHandle(Server);
    EXPECT_EQ(ErrorOf([&] { TFileStream Stream("NUL"); }),
              "Cannot open file \"NUL\". It is not a regular file");
}

TEST(Names, AreUtf8AndReachTheSystemAsUtf16) {
    TTempDir Dir;
    const std::string Folder = Dir / "\xD0\xB7\xD0\xB2\xD1\x83\xD0\xBA"; // "звук"
    const std::string File = Folder + PathDelim + "\xE2\x99\xAA.wav";    // "♪.wav"
    ForceDirectories(Folder);
    TOutputFile Output(File);
    Output.Write("RIFF", 4);
    Output.Commit();
    AppendLine(Folder + PathDelim + "Extract.log", "line");

    // The same names spelled as UTF-16 units: the bytes D0 B7 are U+0437, and E2 99 AA are U+266A.
    // Asking Windows directly catches a conversion that is wrong in the same way for writing and
    // reading, which FileExists alone would miss.
    const std::wstring Wide = test::FsPath(Dir.Path()).wstring() + L"\\\u0437\u0432\u0443\u043A";
    EXPECT_NE(GetFileAttributesW((Wide + L"\\\u266A.wav").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW((Wide + L"\\Extract.log").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(FileExists(File));
    // Output is still alive here, so Commit itself must have let go of the file for this open to
    // succeed.
    TFileStream Stream(File);
    EXPECT_EQ(Stream.Size(), 4);
    EXPECT_EQ(test::ListDir(Folder), (std::vector<std::string>{"Extract.log", "\xE2\x99\xAA.wav"}));
}

TEST(ForceDirectories, TakesBothSeparatorsAndLeavesTheDriveAlone) {
    TTempDir Dir;
    // Mixed, doubled and trailing separators must come out as the four plain levels a, b, c and d.
    ForceDirectories(Dir.Path() + "\\a/b\\\\c//d\\");
    EXPECT_TRUE(fs::is_directory(test::FsPath(Dir.Path()) / "a" / "b" / "c" / "d"));
    const std::string Drive = Dir.Path().substr(0, 2);
    ASSERT_EQ(Drive[1], ':');
    // A bare drive, with or without its separator, has no folder to make and must not count as a
    // failure.
    EXPECT_NO_THROW(ForceDirectories(Drive));
    EXPECT_NO_THROW(ForceDirectories(Drive + "\\"));
}

TEST(TFileStream, ReadsPastFourGibibytes) {
    TTempDir Dir;
    // 4294967304, which cut to 32 bits would be 8. A truncated seek would land among the zeros at
    // the start and read no "far away".
    constexpr std::int64_t Far = (std::int64_t{1} << 32) + 8;
    {
        // A sparse file: only its last bytes are written.
        const HANDLE File = CreateFileW(test::FsPath(Dir / "big").c_str(), GENERIC_WRITE, 0,
                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(File, INVALID_HANDLE_VALUE);
        DWORD Ignored = 0;
        // Without this the gap before the last bytes could take up 4 GiB of disk.
        DeviceIoControl(File, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &Ignored, nullptr);
        LARGE_INTEGER At{};
        At.QuadPart = Far;
        DWORD Written = 0;
        // The outcome is kept and asserted only after CloseHandle, since a failing ASSERT leaves
        // the test at once and would leak the handle.
        const bool Done = SetFilePointerEx(File, At, nullptr, FILE_BEGIN) &&
                          WriteFile(File, "far away", 8, &Written, nullptr) && Written == 8;
        CloseHandle(File);
        ASSERT_TRUE(Done);
    }
    TFileStream Stream(Dir / "big");
    EXPECT_EQ(Stream.Size(), Far + 8);
    // Zeroed and larger than the data: the read asks for 16 bytes and gets the 8 left before the
    // end, and the text stays terminated for the comparison.
    char Got[16] = {};
    Stream.Seek(Far);
    EXPECT_EQ(Stream.Read(Got, sizeof Got), 8);
    EXPECT_STREQ(Got, "far away");
    EXPECT_EQ(Stream.Position(), Far + 8);
}

TEST(CountOpenFiles, SeesAHandleHeldOpen) {
    TTempDir Dir;
    const int Before = test::CountOpenFiles();
    {
        THeldFile Held(Dir / "file", 0);
        ASSERT_TRUE(Held.Held());
        // Exactly one more than the baseline; whatever else the process holds is in both figures
        // and cancels out.
        EXPECT_EQ(test::CountOpenFiles(), Before + 1);
    }
    EXPECT_EQ(test::CountOpenFiles(), Before);
}

} // namespace
} // namespace quorvin
