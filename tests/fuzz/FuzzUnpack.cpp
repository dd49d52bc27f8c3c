// Fuzzing of a whole unpacking run. Every input is written out as an archive, unpacked by the real
// run into a fresh folder, and what the run did is held against an outcome worked out here from
// the input bytes alone: which host calls it makes and when, which files it leaves, what they
// hold, what the log says, and that it gives back every descriptor it opened.
//
// The outcome is worked out by code of its own on purpose: it takes nothing from the archive
// library but the host interface, so that a fault shared by both sides cannot hide.
//
// Byte 3 of the header is not read by a run. The fuzzer uses its two low bits to choose how the
// system answers the run's file-to-file copies (see TCopyMode below), so that both ways of copying
// entry data, and the switch from one to the other in the middle of an entry, get fuzzed; its
// bit 2 to fill the output folder beforehand with earlier files under every name the run writes,
// so that replacing a file gets fuzzed as well as making one; its bit 3 to cut the game's headers
// off texture and model entries (ExpectedPayload.h); and its bit 4 to pick entries by index, with
// ranges from the header's unread bytes (ExpectedSelection.h).

#include "archive/TPakUnpacker.h"
#include "runtime/ProgressRange.h"
#include "tests/fuzz/ExpectedPayload.h"
#include "tests/fuzz/ExpectedSelection.h"
#include "tests/support/TestFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace quorvin::fuzz {

namespace {

// Inputs that would make more files than this are skipped: with -max_len=4096 a table holds 320
// records at most, so this only guards against huge inputs given by hand.
constexpr std::size_t kMaxLiveEntries = 2000;

constexpr std::int64_t kHeaderSize = 256;
constexpr std::int64_t kEntrySize = 12;
constexpr const char* kArchiveName = "archive.pak";
constexpr const char* kOutName = "out";
constexpr const char* kLogFileName = "Extract.log";

// How the system answers a copy from file to file during one input, chosen by the two low bits
// of header byte 3. A refusal is the one of a copy between two file systems; a short copy moves
// fewer bytes than asked for, as the system may.
enum class TCopyMode {
    Whole,               // every copy moves what it can
    Refused,             // every copy is refused
    Short,               // every copy moves a few bytes at most
    ShortOnceThenRefused // the first copy moves a few bytes, every later one is refused
};

constexpr std::size_t kShortCopy = 7;

constexpr unsigned kEarlierFilesFlag = 0x04;
constexpr unsigned kCutHeadersFlag = 0x08;

TCopyMode GCopyMode = TCopyMode::Whole;
int GCopiesMade = 0;

[[noreturn]] void Fail(const std::string& What) {
    std::fprintf(stderr, "\nquorvin-fuzz: check failed: %s\n", What.c_str());
    std::fflush(stderr);
    std::abort();
}

void Check(bool Condition, const char* What) {
    if (!Condition) {
        Fail(What);
    }
}

std::string QuoteText(std::string_view Text) {
    std::string Quoted = "\"";
    for (const char Letter : Text) {
        const auto Code = static_cast<unsigned char>(Letter);
        if (Code >= 0x20 && Code < 0x7F && Letter != '"' && Letter != '\\') {
            Quoted += Letter;
        } else {
            char Escape[8];
            std::snprintf(Escape, sizeof Escape, "\\x%02X", Code);
            Quoted += Escape;
        }
    }
    return Quoted + "\"";
}

void CheckEqual(const std::string& Actual, const std::string& Expected, const std::string& What) {
    if (Actual != Expected) {
        Fail(What + ": got " + QuoteText(Actual) + ", expected " + QuoteText(Expected));
    }
}

// ---- The expected outcome, from the input bytes alone ----

// What the archive holds of an entry, in this file's own words.
enum class THeld { Whole, NoData, CutShort, OutsideOffset };

struct TExpectedEntry {
    std::int32_t FIndex = 0;
    std::string FName;
    std::string FData; // what its file holds
    THeld FHeld = THeld::Whole;
    std::int64_t FStored = 0; // the bytes the archive holds of it
    THeaderCut FCut = THeaderCut::NotAsked;
};

struct TExpectedRun {
    bool FAccepted = false;  // the signature is one of the three
    std::int32_t FCount = 0; // the header's count, when accepted
    std::vector<TExpectedEntry> FEntries;
    std::string FLog; // the whole text of Extract.log
    // Where the table ends before its count: the records it holds whole; -1 when it does not.
    std::int32_t FTableCutAfter = -1;
    bool FCutHeaders = false;
    std::optional<std::vector<TIndexRange>> FPicked;
    // The error that refuses the pick before anything is made.
    std::optional<std::string> FPickRefusal;
};

THeld HeldOf(std::string_view Input, std::int32_t Offset, std::int32_t Size) {
    const auto End = static_cast<std::int64_t>(Input.size());
    if (Size < 0) {
        return THeld::NoData;
    }
    if (Offset < 0 || Offset >= End) {
        return THeld::OutsideOffset;
    }
    return std::int64_t{Offset} + Size > End ? THeld::CutShort : THeld::Whole;
}

// Four bytes from At on as a little-endian signed number; bytes past the end count as zero.
std::int32_t ReadNumberAt(std::string_view Bytes, std::size_t At) {
    std::uint32_t Value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        if (At + k < Bytes.size()) {
            Value |= std::uint32_t{static_cast<unsigned char>(Bytes[At + k])} << (8 * k);
        }
    }
    return static_cast<std::int32_t>(Value);
}

std::string FormatHex(std::uint32_t Value, int MinDigits) {
    char Text[16];
    std::snprintf(Text, sizeof Text, "%0*X", MinDigits, static_cast<unsigned>(Value));
    return Text;
}

std::string PadIndex(std::int32_t Index, std::int32_t Count) {
    const int Digits = static_cast<int>(std::to_string(Count).size());
    char Number[16];
    std::snprintf(Number, sizeof Number, "%0*d", Digits, static_cast<int>(Index));
    return Number;
}

std::string MakeEntryName(std::int32_t Index, std::int32_t Count, std::int32_t Code) {
    std::string Name = PadIndex(Index, Count);
    if (Code == 0x20) {
        return Name + ".wav";
    }
    if (Code == 0x21) {
        return Name + ".mp3";
    }
    return Name + "." + FormatHex(static_cast<std::uint32_t>(Code), 2);
}

std::string CutEntryData(std::string_view Input, std::int32_t Offset, std::int32_t Size) {
    const auto End = static_cast<std::int64_t>(Input.size());
    if (Offset < 0 || Size < 0 || Offset >= End) {
        return {};
    }
    const std::int64_t Length = std::min<std::int64_t>(Size, End - Offset);
    return std::string(
        Input.substr(static_cast<std::size_t>(Offset), static_cast<std::size_t>(Length)));
}

// With the headers cut off: the entry's payload, if one is found, under the name of its format.
void CutHeader(TExpectedEntry& Entry, std::string_view Signature, std::int32_t Count) {
    const bool Texture = Signature == "TEX";
    if (Signature == "SND" || Entry.FData.empty()) {
        return;
    }
    const std::optional<std::int64_t> Start =
        Texture ? ExpectTgaStart(Entry.FData) : Expect3dsStart(Entry.FData);
    Entry.FCut = Start ? THeaderCut::Cut : THeaderCut::KeptWhole;
    if (Start) {
        Entry.FName = PadIndex(Entry.FIndex, Count) + (Texture ? ".tga" : ".3ds");
        Entry.FData.erase(0, static_cast<std::size_t>(*Start));
    }
}

TExpectedRun PredictRun(std::string_view Input) {
    TExpectedRun Run;
    Run.FCutHeaders = Input.size() > 3 && (static_cast<unsigned char>(Input[3]) & kCutHeadersFlag);
    Run.FPicked = PickedRanges(Input);
    const std::string_view Signature = Input.substr(0, 3);
    Run.FAccepted =
        Input.size() >= 3 && (Signature == "SND" || Signature == "TEX" || Signature == "MDL");
    if (!Run.FAccepted) {
        return Run;
    }
    Run.FCount = ReadNumberAt(Input, 4);
    if (Run.FCount < 0) {
        return Run;
    }
    const auto End = static_cast<std::int64_t>(Input.size());
    const auto Records =
        static_cast<std::int32_t>(std::max<std::int64_t>(0, End - kHeaderSize) / kEntrySize);
    std::int32_t Limit = Run.FCount;
    if (Run.FPicked) {
        Run.FPickRefusal = PickRefusal(*Run.FPicked, Run.FCount, Records, [&](std::int32_t i) {
            const auto At = static_cast<std::size_t>(kHeaderSize + kEntrySize * i);
            return ReadNumberAt(Input, At) != 0 && ReadNumberAt(Input, At + 4) != 0 &&
                   ReadNumberAt(Input, At + 8) != 0;
        });
        if (Run.FPickRefusal) {
            return Run;
        }
        // The walk ends at the last entry picked.
        std::int32_t Last = 0;
        for (const TIndexRange& Range : *Run.FPicked) {
            Last = std::max(Last, Range.Last);
        }
        Limit = std::min(Limit, Last + 1);
    }
    Run.FLog = "=== Start ===\r\n";
    for (std::int64_t i = 0; i < Limit; ++i) {
        const std::int64_t At = kHeaderSize + kEntrySize * i;
        if (At + kEntrySize > End) {
            Run.FTableCutAfter = static_cast<std::int32_t>(i);
            break;
        }
        const std::int32_t Code = ReadNumberAt(Input, static_cast<std::size_t>(At));
        const std::int32_t Offset = ReadNumberAt(Input, static_cast<std::size_t>(At + 4));
        const std::int32_t Size = ReadNumberAt(Input, static_cast<std::size_t>(At + 8));
        const auto Index = static_cast<std::int32_t>(i);
        if (Code == 0 || Offset == 0 || Size == 0 ||
            (Run.FPicked && !IsPicked(*Run.FPicked, Index))) {
            continue;
        }
        TExpectedEntry Entry{Index, MakeEntryName(Index, Run.FCount, Code),
                             CutEntryData(Input, Offset, Size), HeldOf(Input, Offset, Size)};
        Entry.FStored = std::ssize(Entry.FData);
        if (Run.FCutHeaders) {
            CutHeader(Entry, Input.substr(0, 3), Run.FCount);
        }
        Run.FLog += Entry.FName + " [" + FormatHex(static_cast<std::uint32_t>(At), 8) +
                    "]: " + FormatHex(static_cast<std::uint32_t>(Offset), 8) + ", " +
                    FormatHex(static_cast<std::uint32_t>(Size), 8) + "\r\n";
        Run.FEntries.push_back(std::move(Entry));
    }
    Run.FLog += "=== Finish ===\r\n";
    return Run;
}

// ---- The host, checking every call as it comes ----

// What an earlier run left under every name, when the input asks for earlier files.
constexpr const char* kEarlier = "earlier";

std::string ReadRegularFile(const std::string& Path);

struct TObservedCalls {
    int FErrors = 0;
    int FResets = 0;
    std::size_t FShown = 0;
    std::size_t FWritten = 0;
    int FTableCuts = 0;
    std::optional<std::string> FRefusal; // the text of the host's own refusal of a range
};

class TCheckingHost final : public TPakUnpacker {
public:
    TCheckingHost(const TExpectedRun& Expected, std::string Dir, TObservedCalls& Calls)
        : FExpected(Expected), FDir(std::move(Dir)), FCalls(Calls) {
        FStopped = false;
        CutHeaders(Expected.FCutHeaders);
        if (Expected.FPicked) {
            SelectEntries(TEntrySelection(*Expected.FPicked));
        }
    }

protected:
    void ShowError(const std::string&) override {
        Check(FCalls.FResets == 0 && FCalls.FShown == 0, "ShowError called during a run");
        ++FCalls.FErrors;
    }

    void ResetProgress(std::int32_t Max) override {
        ++FCalls.FResets;
        Check(FExpected.FAccepted, "ResetProgress called for a refused archive");
        Check(FCalls.FResets == 1, "ResetProgress called more than once");
        Check(FCalls.FShown == 0, "ResetProgress called after ShowProgress");
        if (Max != FExpected.FCount) {
            Fail("ResetProgress(" + std::to_string(Max) + "), but the header's count is " +
                 std::to_string(FExpected.FCount));
        }
        try {
            CheckProgressRange(0, Max);
        } catch (const std::exception& Error) {
            FCalls.FRefusal = Error.what();
            throw;
        }
    }

    void ShowProgress(std::int32_t Index, const std::string& Path) override {
        Check(FCalls.FResets == 1, "ShowProgress called before ResetProgress");
        Check(FCalls.FErrors == 0, "ShowProgress called after ShowError");
        Check(FLastIndex < Index, "ShowProgress indices do not strictly increase");
        Check(Index < FExpected.FCount, "ShowProgress index not below the count");
        if (FCalls.FShown >= FExpected.FEntries.size()) {
            Fail("ShowProgress(" + std::to_string(Index) + ") for an entry that is not live");
        }
        const TExpectedEntry& Entry = FExpected.FEntries[FCalls.FShown];
        if (Index != Entry.FIndex) {
            Fail("ShowProgress(" + std::to_string(Index) + "), but the next live entry is " +
                 std::to_string(Entry.FIndex));
        }
        CheckEqual(Path, FDir + "/" + Entry.FName, "ShowProgress path");
        // Before the file is made, its name holds the earlier file, or nothing.
        const int Fd = open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (Fd >= 0) {
            char Old[16] = {};
            const ssize_t Got = read(Fd, Old, sizeof Old);
            close(Fd);
            CheckEqual(std::string(Old, Got > 0 ? static_cast<std::size_t>(Got) : 0), kEarlier,
                       "the file under " + Path + " before it is made");
        } else if (errno != ENOENT) {
            Fail("cannot look at " + Path + " before it is made");
        }
        FLastIndex = Index;
        ++FCalls.FShown;
    }

    void ShowWritten(const TWrittenEntry& Written) override {
        Check(FCalls.FWritten + 1 == FCalls.FShown, "ShowWritten not right after its ShowProgress");
        const TExpectedEntry& Entry = FExpected.FEntries[FCalls.FWritten];
        Check(Written.Index == Entry.FIndex, "ShowWritten for another entry than the one shown");
        CheckEqual(Written.Name, Entry.FName, "ShowWritten name");
        CheckEqual(Written.Path, FDir + "/" + Entry.FName, "ShowWritten path");
        // The file is complete under its name, and its log line written, by now.
        CheckEqual(ReadRegularFile(Written.Path), Entry.FData, "the file as ShowWritten finds it");
        const std::string Log = ReadRegularFile(FDir + "/" + kLogFileName);
        Check(Log.find(Entry.FName + " [") != std::string::npos, "ShowWritten before the log line");
        const bool Damaged = Entry.FHeld == THeld::CutShort || Entry.FHeld == THeld::OutsideOffset;
        Check(Written.Extent.IsDamaged() == Damaged, "ShowWritten tells damage wrongly");
        if (Written.Extent.Stored != Entry.FStored) {
            Fail("ShowWritten says " + std::to_string(Written.Extent.Stored) + " bytes are held, " +
                 std::to_string(Entry.FStored) + " are");
        }
        Check(Written.HeaderCut == Entry.FCut, "ShowWritten tells the header's cut wrongly");
        ++FCalls.FWritten;
    }

    void ShowTableCut(std::int32_t Records, std::int32_t Count) override {
        Check(FCalls.FTableCuts++ == 0, "ShowTableCut called more than once");
        Check(Records == FExpected.FTableCutAfter && Count == FExpected.FCount,
              "ShowTableCut with the wrong numbers");
        Check(FCalls.FWritten == FExpected.FEntries.size(), "ShowTableCut before the last entry");
    }

public:
    std::int32_t DamagedFiles() const { return Damage().IncompleteFiles; }
    std::int32_t TableEndsAfter() const { return Damage().TableEndsAfter; }

private:
    const TExpectedRun& FExpected;
    std::string FDir;
    TObservedCalls& FCalls;
    std::int64_t FLastIndex = -1;
};

// ---- One input ----

void CheckFolderHolds(const std::string& Dir, std::vector<std::string> Names) {
    std::sort(Names.begin(), Names.end());
    const std::vector<std::string> Found = test::ListDir(Dir);
    if (Found != Names) {
        std::string Text = "the folder " + Dir + " holds";
        for (const auto& Name : Found) {
            Text += " " + QuoteText(Name);
        }
        Text += "; expected";
        for (const auto& Name : Names) {
            Text += " " + QuoteText(Name);
        }
        Fail(Text);
    }
}

// The whole of a regular file (a link, a folder or anything else fails the check). Plain system
// calls, and no more of them than needed: this runs for every file of every input.
std::string ReadRegularFile(const std::string& Path) {
    const int Fd = open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0) {
        Fail("cannot open " + Path);
    }
    struct stat Info {};
    if (fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode)) {
        Fail("not a regular file: " + Path);
    }
    std::string Bytes(static_cast<std::size_t>(Info.st_size), '\0');
    std::size_t Done = 0;
    while (Done < Bytes.size()) {
        const ssize_t Arrived = read(Fd, Bytes.data() + Done, Bytes.size() - Done);
        if (Arrived <= 0) {
            Fail("cannot read " + Path);
        }
        Done += static_cast<std::size_t>(Arrived);
    }
    close(Fd);
    return Bytes;
}

// Empties a folder whose names are known, so that removing the temporary folder afterwards finds
// little left to look at.
void RemoveFiles(const std::string& Dir, const std::vector<std::string>& Names) {
    for (const auto& Name : Names) {
        unlink((Dir + "/" + Name).c_str());
    }
    rmdir(Dir.c_str());
}

void RunAndCheck(std::string_view Input, const TExpectedRun& Expected, bool EarlierFiles) {
    const int OpenBefore = test::CountOpenFiles();
    {
        const test::TTempDir Temp;
        const std::string PakPath = Temp / kArchiveName;
        const std::string OutDir = Temp / kOutName;
        test::WriteFile(PakPath, std::string(Input));

        if (EarlierFiles && Expected.FAccepted && Expected.FCount >= 0 && !Expected.FPickRefusal) {
            mkdir(OutDir.c_str(), 0777);
            for (const auto& Entry : Expected.FEntries) {
                test::WriteFile(OutDir + "/" + Entry.FName, kEarlier);
            }
        }

        TObservedCalls Calls;
        std::optional<std::string> Thrown;
        std::int32_t DamagedFiles = 0;
        std::int32_t TableEndsAfter = -1;
        {
            TCheckingHost Host(Expected, OutDir, Calls);
            try {
                Host.Unpack(PakPath, OutDir);
            } catch (const std::exception& Error) {
                Thrown = Error.what();
            }
            DamagedFiles = Host.DamagedFiles();
            TableEndsAfter = Host.TableEndsAfter();
        }
        if (test::CountOpenFiles() != OpenBefore) {
            Fail("the run left " + std::to_string(test::CountOpenFiles() - OpenBefore) +
                 " descriptors open");
        }

        if (!Expected.FAccepted) {
            if (Thrown) {
                Fail("a refused archive ended in an exception: " + *Thrown);
            }
            Check(Calls.FErrors == 1, "a refused archive did not call ShowError once");
            Check(Calls.FResets == 0 && Calls.FShown == 0, "a refused archive made progress");
            CheckFolderHolds(Temp.Path(), {kArchiveName});
        } else if (Expected.FCount < 0) {
            Check(Calls.FResets == 1, "a negative count did not reach ResetProgress");
            Check(Calls.FRefusal.has_value(), "the host did not refuse a negative count");
            if (Thrown != Calls.FRefusal) {
                Fail("a negative count ended in " +
                     (Thrown ? "the exception " + QuoteText(*Thrown) : "no exception") +
                     " instead of the host's refusal");
            }
            Check(Calls.FErrors == 0 && Calls.FShown == 0, "a negative count made progress");
            CheckFolderHolds(Temp.Path(), {kArchiveName});
        } else if (Expected.FPickRefusal) {
            if (Thrown != Expected.FPickRefusal) {
                Fail("a pick the archive cannot serve ended in " +
                     (Thrown ? "the exception " + QuoteText(*Thrown) : "no exception") +
                     " instead of " + QuoteText(*Expected.FPickRefusal));
            }
            Check(Calls.FErrors == 0 && Calls.FResets == 1 && Calls.FShown == 0,
                  "a refused pick made progress");
            CheckFolderHolds(Temp.Path(), {kArchiveName});
        } else {
            if (Thrown) {
                Fail("the run ended in an exception: " + *Thrown);
            }
            Check(Calls.FErrors == 0, "an accepted archive called ShowError");
            Check(Calls.FResets == 1, "an accepted archive did not call ResetProgress once");
            if (Calls.FShown != Expected.FEntries.size() ||
                Calls.FWritten != Expected.FEntries.size()) {
                Fail("ShowProgress called " + std::to_string(Calls.FShown) + " times and " +
                     "ShowWritten " + std::to_string(Calls.FWritten) + " times for " +
                     std::to_string(Expected.FEntries.size()) + " live entries");
            }
            Check(Calls.FTableCuts == (Expected.FTableCutAfter >= 0 ? 1 : 0),
                  "a table cut short not reported once, or one reported that is not");
            const auto Damaged = std::count_if(
                Expected.FEntries.begin(), Expected.FEntries.end(), [](const TExpectedEntry& E) {
                    return E.FHeld == THeld::CutShort || E.FHeld == THeld::OutsideOffset;
                });
            Check(DamagedFiles == Damaged && TableEndsAfter == Expected.FTableCutAfter,
                  "the run's count of damage is wrong");
            CheckFolderHolds(Temp.Path(), {kArchiveName, kOutName});
            std::vector<std::string> Names = {kLogFileName};
            for (const auto& Entry : Expected.FEntries) {
                Names.push_back(Entry.FName);
            }
            CheckFolderHolds(OutDir, Names);
            for (const auto& Entry : Expected.FEntries) {
                CheckEqual(ReadRegularFile(OutDir + "/" + Entry.FName), Entry.FData,
                           "the bytes of " + Entry.FName);
            }
            CheckEqual(ReadRegularFile(OutDir + "/" + kLogFileName), Expected.FLog, "the log");
            RemoveFiles(OutDir, Names);
        }
        CheckEqual(ReadRegularFile(PakPath), std::string(Input), "the archive after the run");
    }
}

} // namespace

} // namespace quorvin::fuzz

// The run's only file-to-file copy goes through here instead of the C library, so that the input
// can choose how the system answers it.
extern "C" ssize_t copy_file_range(int InFd, off64_t* InOffset, int OutFd, off64_t* OutOffset,
                                   std::size_t Count, unsigned int Flags) {
    using namespace quorvin::fuzz;
    const bool Refuse = GCopyMode == TCopyMode::Refused ||
                        (GCopyMode == TCopyMode::ShortOnceThenRefused && GCopiesMade > 0);
    if (Refuse) {
        errno = EXDEV;
        return -1;
    }
    if (GCopyMode != TCopyMode::Whole) {
        Count = std::min(Count, kShortCopy);
    }
    ++GCopiesMade;
    return syscall(SYS_copy_file_range, InFd, InOffset, OutFd, OutOffset, Count, Flags);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    using namespace quorvin::fuzz;
    const std::string_view Input(reinterpret_cast<const char*>(Data), Size);
    const TExpectedRun Expected = PredictRun(Input);
    if (Expected.FEntries.size() > kMaxLiveEntries) {
        return -1;
    }
    GCopyMode = Size > 3 ? static_cast<TCopyMode>(Data[3] & 3) : TCopyMode::Whole;
    GCopiesMade = 0;
    RunAndCheck(Input, Expected, Size > 3 && (Data[3] & kEarlierFilesFlag) != 0);
    GCopyMode = TCopyMode::Whole;
    return 0;
}
