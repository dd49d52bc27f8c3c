// Output folders set up to hurt: links planted under the names a run writes, earlier files, the
// archive itself under an output name or as the log, a folder where a file should go; each met
// with no fault, or with a fault made on purpose in the middle of the second entry; temporary
// files that earlier runs left, and one a run at work holds. Whatever happens, nothing outside the
// folder changes, no earlier file is damaged, no partial file is left, those that killed runs left
// are gone, no file of the user's is touched, and the command line says exactly what it did.

#include "cli/TConsoleUnpacker.h"
#include "cli/UnpackCommand.h"
#include "runtime/FileSystem.h"
#include "runtime/Sys.h"
#include "runtime/TError.h"
#include "runtime/TFileHandle.h"
#include "tests/support/Faults.h"
#include "tests/support/TestFiles.h"
#include "tools/PakBuilder.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace quorvin::test {
namespace {

namespace fs = std::filesystem;
using sys::TCall;
using sys::TFault;

// Every name under a folder, links not followed, with what it is: "file:BYTES", "link:TARGET" or
// "folder". Long contents show as their size and a digest, so that a difference reads well.
using TTree = std::map<std::string, std::string>;

std::string FileEntry(const std::string& Bytes) {
    if (Bytes.size() <= 80) {
        return "file:" + Bytes;
    }
    return "file:" + std::to_string(Bytes.size()) + " bytes, digest " +
           std::to_string(std::hash<std::string>()(Bytes));
}

TTree ReadTree(const std::string& Root) {
    TTree Tree;
    for (const auto& Entry : fs::recursive_directory_iterator(FsPath(Root))) {
        const std::string Name = Utf8Path(Entry.path().lexically_relative(FsPath(Root)));
        if (Entry.is_symlink()) {
            Tree[Name] = "link:" + Utf8Path(fs::read_symlink(Entry.path()));
        } else if (Entry.is_directory()) {
            Tree[Name] = "folder";
        } else {
            Tree[Name] = FileEntry(ReadFile(Utf8Path(Entry.path())));
        }
    }
    return Tree;
}

// A stream the run writes to, read back afterwards.
class TCapture {
public:
    TCapture() : FFile(std::tmpfile()) {}
    TCapture(const TCapture&) = delete;
    TCapture& operator=(const TCapture&) = delete;
    ~TCapture() { std::fclose(FFile); }
    std::FILE* Get() const { return FFile; }
    std::string Text() const {
        std::fflush(FFile);
        std::rewind(FFile);
        std::string Text;
        for (int Letter; (Letter = std::fgetc(FFile)) != EOF;) {
            Text += static_cast<char>(Letter);
        }
        return Text;
    }

private:
    std::FILE* FFile;
};

const std::string Sep(1, PathDelim);
const std::string First = "first";
const std::string Second(3 << 20, 's'); // larger than the entry buffer: written in pieces
const std::string Third = "third";
const std::string Archive =
    TPakBuilder("SND").Entry(0x20, First).Entry(0x21, Second).Entry(0x20, Third).Build();
const std::string Lines[] = {"0.wav [00000100]: 00000124, 00000005\r\n",
                             "1.mp3 [0000010C]: 00000129, 00300000\r\n",
                             "2.wav [00000118]: 00300129, 00000005\r\n"};
constexpr const char* kNames[] = {"0.wav", "1.mp3", "2.wav"};

struct TState {
    const char* Name;
    // Makes the state in Temp, around the folder "out"; returns the archive to unpack.
    std::function<std::string(const TTempDir&)> Make;
    // Refused before anything is written: the message, "" when the run goes ahead.
    std::function<std::string(const TTempDir&)> Refusal = {};
    // The second entry cannot be made here: the message, "" when it can.
    std::function<std::string(const TTempDir&)> SecondRefusal = {};
    // A file in "out" held during the run, as a writer at work holds its temporary file.
    const char* Held = nullptr;
    // Names in "out" that the run removes: temporary files nobody holds.
    std::vector<std::string> Removed = {};
};

// Holds Path as a writer holds its temporary file: locked, or on Windows shared with no one.
TFileHandle Hold(const std::string& Path) {
    TFileHandle File(sys::Open(Path.c_str(), O_RDWR));
    EXPECT_TRUE(File);
    EXPECT_EQ(sys::Lock(File.Get()), 0);
    return File;
}

std::string PlainArchive(const TTempDir& Temp) {
    WriteFile(Temp / "sound.pak", Archive);
    return Temp / "sound.pak";
}

#ifndef _WIN32
void Link(const std::string& Target, const std::string& Name) {
    fs::create_symlink(FsPath(Target), FsPath(Name));
}
#endif

std::string InUse(const std::string& Verb, const std::string& Path) {
    return "cannot " + Verb + " \"" + Path + "\": The file is in use by another program";
}

std::vector<TState> States() {
    std::vector<TState> States = {
        {"a new folder", PlainArchive},
        {"earlier files",
         [](const TTempDir& Temp) {
             fs::create_directories(FsPath(Temp / "out"));
             for (const char* Name : kNames) {
                 WriteFile(Temp / "out" + Sep + Name, std::string("old ") + Name);
             }
             WriteFile(Temp / "out" + Sep + "Extract.log", "old log\r\n");
             return PlainArchive(Temp);
         }},
        {"the archive under an output name",
         [](const TTempDir& Temp) {
             fs::create_directories(FsPath(Temp / "out"));
             WriteFile(Temp / "out" + Sep + "0.wav", Archive);
             return Temp / "out" + Sep + "0.wav";
         }},
        {"the archive as the log",
         [](const TTempDir& Temp) {
             fs::create_directories(FsPath(Temp / "out"));
             WriteFile(Temp / "out" + Sep + "Extract.log", Archive);
             return Temp / "out" + Sep + "Extract.log";
         },
         [](const TTempDir& Temp) { return InUse("open", Temp / "out" + Sep + "Extract.log"); }},
        {"a folder where a file goes",
         [](const TTempDir& Temp) {
             fs::create_directories(FsPath(Temp / "out" + Sep + "1.mp3"));
             return PlainArchive(Temp);
         },
         {},
         [](const TTempDir& Temp) {
             return "cannot create \"" + Temp / "out" + Sep + "1.mp3\": Is a directory";
         }},
        {"temporary files of killed runs, of a run at work and of the user's",
         [](const TTempDir& Temp) {
             fs::create_directories(FsPath(Temp / "out"));
             WriteLeftover(Temp / "out" + Sep + ".0.wav.quorvin-killed01", "a killed run's");
             WriteFile(Temp / "out" + Sep + ".0.wav.quorvin-atwork02", "a run's at work");
             WriteLeftover(Temp / "out" + Sep + ".9.wav.quorvin-killed03", "another killed run's");
             WriteFile(Temp / "out" + Sep + "0.wav.partial", "the user's");
             WriteFile(Temp / "out" + Sep + ".0.wav.tmp", "the user's too");
             return PlainArchive(Temp);
         },
         {},
         {},
         ".0.wav.quorvin-atwork02",
         {".0.wav.quorvin-killed01", ".9.wav.quorvin-killed03"}},
        {"a folder as the log",
         [](const TTempDir& Temp) {
             fs::create_directories(FsPath(Temp / "out" + Sep + "Extract.log"));
             return PlainArchive(Temp);
         },
         [](const TTempDir& Temp) {
             return "cannot open \"" + Temp / "out" + Sep +
                    "Extract.log\": It is not a regular file";
         }},
    };
#ifndef _WIN32
    const auto Outside = [](const TTempDir& Temp) {
        fs::create_directories(FsPath(Temp / "outside"));
        WriteFile(Temp / "outside" + Sep + "victim", "not to be touched");
        fs::create_directories(FsPath(Temp / "out"));
    };
    const auto LinkedLog = [](const TTempDir& Temp) {
        return "cannot open \"" + Temp / "out" + Sep + "Extract.log\": It is a symbolic link";
    };
    // Links planted under the names the run writes: an output name is replaced, the log refused.
    const struct {
        const char* Name;
        std::vector<std::pair<const char*, const char*>> Links; // name in "out", target
        bool LogRefused;
    } Links[] = {
        {"output names linked to a file outside",
         {{"0.wav", "../outside/victim"}, {"1.mp3", "../outside/victim"}},
         false},
        {"an output name linked to nothing", {{"1.mp3", "../outside/new"}}, false},
        {"an output name linked to the archive", {{"0.wav", "../sound.pak"}}, false},
        {"the log linked to a file outside", {{"Extract.log", "../outside/victim"}}, true},
        {"the log linked to nothing", {{"Extract.log", "../outside/new.log"}}, true},
        {"the log linked to the archive", {{"Extract.log", "../sound.pak"}}, true},
    };
    for (const auto& Case : Links) {
        TState State = {Case.Name, [=](const TTempDir& Temp) {
                            Outside(Temp);
                            for (const auto& [Name, Target] : Case.Links) {
                                Link(Target, Temp / "out" + Sep + Name);
                            }
                            return PlainArchive(Temp);
                        }};
        if (Case.LogRefused) {
            State.Refusal = LinkedLog;
        }
        States.push_back(std::move(State));
    }
    States.push_back({"the folder reached through a link", [=](const TTempDir& Temp) {
                          fs::create_directories(FsPath(Temp / "real"));
                          Link("real", Temp / "out");
                          return PlainArchive(Temp);
                      }});
#endif
    return States;
}

// A file written unnamed has its name looked at only when the system refuses to give it the name,
// so after everything that comes before; a file written under a temporary name has it looked at
// before anything is written.
#ifdef _WIN32
constexpr bool kLooksLast = false;
#else
constexpr bool kLooksLast = true;
#endif

struct TFailure {
    const char* Name;
    std::vector<TFault> Faults;
    // The fault strikes before anything the folder holds under the name is looked at.
    bool BeforeTheLook;
    // The message, given the second entry's path.
    std::function<std::string(const std::string&)> Error;
};

std::vector<TFailure> Failures() {
    // Copies go through the entry buffer, so that a write fails in the middle of the entry.
    const TFault ThroughBuffer = {TCall::CopyFileRange, EXDEV, Sep + "out"};
    return {
        {"no fault", {}, false, {}},
        {"create",
         {{TCall::Open, EACCES, "1.mp3"}},
         true,
         [](const std::string& Path) {
             return "cannot create \"" + Path + "\": Permission denied";
         }},
        {"write in the middle of the entry",
         {ThroughBuffer, {TCall::Write, ENOSPC, "1.mp3", 1}},
         kLooksLast,
         [](const std::string& Path) { return "cannot write \"" + Path + "\": Disk full"; }},
        {"close",
         {{TCall::Close, EIO, "1.mp3"}},
         false,
         [](const std::string& Path) {
             return "cannot write \"" + Path + "\": Input/output error";
         }},
        // Every file goes through a temporary name, as where the system makes no unnamed files.
        {"no unnamed files", {{TCall::OpenTemporary, EOPNOTSUPP}}, false, {}},
        {"rename, with no unnamed files",
         {{TCall::OpenTemporary, EOPNOTSUPP}, {TCall::Rename, EACCES, "1.mp3"}},
         false,
         [](const std::string& Path) {
             return "cannot create \"" + Path + "\": Permission denied";
         }},
#ifndef _WIN32
        {"link",
         {{TCall::Link, EACCES, "1.mp3"}},
         true,
         [](const std::string& Path) {
             return "cannot create \"" + Path + "\": Permission denied";
         }},
#endif
    };
}

TEST(HostileFolder, NothingLostNothingOutsideAndTheTruthReported) {
    for (const TState& State : States()) {
        for (const TFailure& Failure : Failures()) {
            SCOPED_TRACE(std::string(State.Name) + ", " + Failure.Name);
            TTempDir Temp;
            const std::string PakFile = State.Make(Temp);
            const std::string Out = Temp / "out";
            const TTree Before = ReadTree(Temp.Path());

            TFileHandle Held;
            if (State.Held) {
                Held = Hold(Out + Sep + State.Held);
            }
            const int OpenBefore = CountOpenFiles();
            TCapture StdOut, StdErr;
            TProgressLine Progress(StdErr.Get(), false);
            TConsoleUnpacker Unpacker(StdOut.Get(), StdErr.Get(), Progress, false);
            TExitStatus Status;
            {
                TFaultGuard Guard(Failure.Faults);
                Status = RunUnpackCommand(Unpacker, StdOut.Get(), PakFile, Out);
            }

            // What the run must have done: the entries up to the first that fails, each
            // complete, and every other name as it was.
            std::string Error = State.Refusal ? State.Refusal(Temp) : "";
            std::size_t Written = 3;
            if (Error.empty() && PakFile == Out + Sep + "0.wav") {
                Error = InUse("create", PakFile);
                Written = 0;
            } else if (Error.empty() && State.SecondRefusal && !Failure.BeforeTheLook) {
                Error = State.SecondRefusal(Temp);
                Written = 1;
            } else if (Error.empty() && Failure.Error) {
                Error = Failure.Error(Out + Sep + "1.mp3");
                Written = 1;
            }
            TTree Expected = Before;
            const std::string RealOut = fs::is_symlink(FsPath(Out)) ? "real" : "out";
            std::string OutList, Log;
            if (!State.Refusal) {
                Expected[RealOut] = "folder";
                Log = "=== Start ===\r\n";
                for (std::size_t i = 0; i < Written; ++i) {
                    const std::string Content[] = {First, Second, Third};
                    Expected[RealOut + Sep + kNames[i]] = FileEntry(Content[i]);
                    OutList += Out + Sep + kNames[i] + "\n";
                    Log += Lines[i];
                }
                if (Error.empty()) {
                    Log += "=== Finish ===\r\n";
                }
                const std::string LogName = RealOut + Sep + "Extract.log";
                const auto OldLog = Before.find(LogName);
                Expected[LogName] =
                    FileEntry((OldLog == Before.end() ? "" : OldLog->second.substr(5)) + Log);
            }

            EXPECT_EQ(CountOpenFiles(), OpenBefore + 2); // the two captured streams
            Held.Close();
            for (const std::string& Name : State.Removed) {
                Expected.erase(RealOut + Sep + Name);
            }
            EXPECT_EQ(ReadTree(Temp.Path()), Expected);
            EXPECT_EQ(Status, Error.empty() ? kCompleted : kFailed);
            EXPECT_EQ(StdOut.Text(), OutList);
            std::string ErrText = Error.empty() ? "" : "quorvin-unpack: " + Error + "\n";
            if (!State.Refusal) {
                std::string Removed;
                for (const std::string& Name : State.Removed) {
                    Removed += "quorvin-unpack: removed a temporary file left by an interrupted "
                               "run: " +
                               Out + Sep + Name + "\n";
                }
                ErrText = Removed + ErrText;
            }
            EXPECT_EQ(StdErr.Text(), ErrText);
        }
    }
}

// --sync writes every file to its disk before the finish line: a disk that fails it fails the run
// there, its files written but the log without its finish; without --sync nothing is flushed.
TEST(SyncOption, FlushesEveryFileBeforeTheFinishLine) {
    const struct {
        const char* Name;
        bool Sync;
        std::vector<TFault> Faults;
        bool Fails;
    } Cases[] = {
        {"cached", false, {{TCall::Sync, EIO}}, false},
        {"synced", true, {}, false},
        {"synced onto a failing disk", true, {{TCall::Sync, EIO}}, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TTempDir Temp;
        const std::string PakFile = Temp / "sound.pak";
        const std::string Out = Temp / "out";
        WriteFile(PakFile, Archive);
        TCapture StdOut, StdErr;
        TProgressLine Progress(StdErr.Get(), false);
        TConsoleUnpacker Unpacker(StdOut.Get(), StdErr.Get(), Progress, false);
        Unpacker.FlushAtEnd(Case.Sync);
        TExitStatus Status;
        {
            TFaultGuard Guard(Case.Faults);
            Status = RunUnpackCommand(Unpacker, StdOut.Get(), PakFile, Out);
        }
        EXPECT_EQ(Status, Case.Fails ? kFailed : kCompleted);
        EXPECT_EQ(StdErr.Text(), Case.Fails ? "quorvin-unpack: cannot write \"" + Out +
                                                  "\": " + ReasonText(EIO) + "\n"
                                            : "");
        EXPECT_EQ(ReadFile(Out + Sep + "1.mp3"), Second);
        EXPECT_EQ(ReadFile(Out + Sep + "Extract.log"),
                  "=== Start ===\r\n" + Lines[0] + Lines[1] + Lines[2] +
                      (Case.Fails ? "" : "=== Finish ===\r\n"));
    }
}

} // namespace
} // namespace quorvin::test
