#include "runtime/FileSystem.h"

#include "runtime/Sys.h"
#include "runtime/TError.h"
#include "runtime/TFileHandle.h"

#include <algorithm>
#include <cerrno>

namespace quorvin {

namespace {

#ifdef _WIN32
bool IsDelim(char Letter) {
    return Letter == PathDelim || Letter == '/';
}

// The part of Dir that names no folder to make: a drive ("C:", "C:\"), the server and share of a
// network name (\\server\share\), or a leading separator.
std::string::size_type RootLength(const std::string& Dir) {
    std::string::size_type End = 0;
    const auto SkipName = [&] {
        while (End < Dir.size() && !IsDelim(Dir[End])) {
            ++End;
        }
    };
    const auto SkipDelim = [&] {
        if (End < Dir.size() && IsDelim(Dir[End])) {
            ++End;
        }
    };
    if (Dir.size() >= 2 && Dir[1] == ':') {
        End = 2;
    } else if (Dir.size() >= 2 && IsDelim(Dir[0]) && IsDelim(Dir[1])) {
        End = 2;
        SkipName();
        SkipDelim();
        SkipName();
    }
    SkipDelim();
    return End;
}
#else
bool IsDelim(char Letter) {
    return Letter == PathDelim;
}

std::string::size_type RootLength(const std::string& Dir) {
    return IsDelim(Dir[0]) ? 1 : 0;
}
#endif

// The first separator at or after From.
std::string::size_type NextDelim(const std::string& Dir, std::string::size_type From) {
    while (From < Dir.size() && !IsDelim(Dir[From])) {
        ++From;
    }
    return From < Dir.size() ? From : std::string::npos;
}

} // namespace

bool FileExists(const std::string& Name) {
    struct stat Info {};
    return !Name.empty() && sys::Stat(Name.c_str(), &Info) == 0 && !S_ISDIR(Info.st_mode);
}

bool NameTaken(const std::string& Name) {
    sys::TNameKind Kind = sys::TNameKind::Missing;
    return !Name.empty() && sys::NameKind(Name.c_str(), &Kind) == 0 &&
           Kind != sys::TNameKind::Missing;
}

bool FolderExists(const std::string& Name) {
    struct stat Info {};
    return !Name.empty() && sys::Stat(Name.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

TFolderFailure ForceDirectories(const std::string& Dir) {
    if (Dir.empty()) {
        throw TError("Unable to create directory",
                     FileError(TFileAction::MakeFolder, Dir, ENOENT).ConsoleText());
    }
    // Every prefix that ends before a separator is a parent; the ones that exist already are
    // refused by the system, which is fine.
    TFolderFailure Failure;
    const auto Make = [&](const std::string& Folder) {
        if (sys::MakeDir(Folder.c_str()) != 0 && errno != EEXIST && Failure.Errno == 0) {
            Failure = {Folder, errno};
        }
    };
    const std::string::size_type Root = RootLength(Dir);
    for (std::string::size_type End = NextDelim(Dir, Root); End != std::string::npos;
         End = NextDelim(Dir, End + 1)) {
        if (End > Root) {
            Make(Dir.substr(0, End));
        }
    }
    if (Dir.size() > Root) {
        Make(Dir);
    }
    // A file of the folder's name is there already.
    struct stat Info {};
    if (Failure.Errno == 0 && sys::Stat(Dir.c_str(), &Info) == 0 && !S_ISDIR(Info.st_mode)) {
        Failure = {Dir, EEXIST};
    }
    return Failure;
}

// The names are UTF-8 both ways, whatever the system's code page.
std::size_t NameStart(const std::string& Path) {
#ifdef _WIN32
    const std::size_t Delim = Path.find_last_of("\\/:");
#else
    const std::size_t Delim = Path.rfind('/');
#endif
    return Delim == std::string::npos ? 0 : Delim + 1;
}

std::string FolderOf(const std::string& Path) {
    const std::size_t Last = NameStart(Path);
    return Last == 0 ? std::string(".") : Path.substr(0, Last);
}

// Through the system's own calls, which take a Windows path of any length (std::filesystem in
// the MinGW run-time does not).
std::vector<TFolderItem> ListFolder(const std::string& Dir) {
    std::vector<TFolderItem> Items;
    if (sys::ReadFolder(Dir.c_str(), [&](std::string_view Name) {
            Items.push_back({std::string(Name), false});
        }) != 0) {
        throw FileError(TFileAction::Open, Dir, errno);
    }
    for (TFolderItem& Item : Items) {
        struct stat Info {};
        Item.IsFile =
            sys::Stat((Dir + PathDelim + Item.Name).c_str(), &Info) == 0 && S_ISREG(Info.st_mode);
    }
    std::sort(Items.begin(), Items.end(),
              [](const TFolderItem& A, const TFolderItem& B) { return A.Name < B.Name; });
    return Items;
}

std::optional<sys::TFileId> IdentifyFile(const std::string& Name) {
    const TFileHandle Handle(sys::Open(Name.c_str(), O_RDONLY | sys::kNoWait | sys::kShareAll));
    sys::TFileId Id;
    if (!Handle || sys::Identify(Handle.Get(), &Id) != 0) {
        return std::nullopt;
    }
    return Id;
}

namespace {

// The links followed from one name before the system would say they go round.
constexpr int kMaxLinks = 40;

// The kind of file the system describes.
TFileKind KindOf(const struct stat& Info) {
    if (S_ISREG(Info.st_mode)) {
        return TFileKind::File;
    }
    if (S_ISDIR(Info.st_mode)) {
        return TFileKind::Folder;
    }
    if (S_ISCHR(Info.st_mode) || S_ISBLK(Info.st_mode)) {
        return TFileKind::Device;
    }
    if (S_ISFIFO(Info.st_mode)) {
        return TFileKind::Pipe;
    }
#ifdef S_ISSOCK
    if (S_ISSOCK(Info.st_mode)) {
        return TFileKind::Socket;
    }
#endif
    return TFileKind::Other;
}

} // namespace

TNewFilePlace PlaceNewFile(const std::string& Name) {
    const auto Fail = [&](int Errno) { throw FileError(TFileAction::Create, Name, Errno); };
    TNewFilePlace Place{Name};
    for (int Links = 0;; ++Links) {
        sys::TNameKind Kind = sys::TNameKind::Missing;
        if (sys::NameKind(Place.Path.c_str(), &Kind) != 0) {
            Fail(errno);
        }
        if (Kind != sys::TNameKind::Link) {
            break;
        }
        Place.Linked = true;
        if (Links == kMaxLinks) {
            Fail(ELOOP);
        }
        std::string Target;
        if (sys::ReadLink(Place.Path.c_str(), &Target) != 0) {
            if (errno == ENOSYS) {
                break;
            }
            Fail(errno);
        }
        Place.Path = !Target.empty() && Target[0] == PathDelim
                         ? Target
                         : Place.Path.substr(0, NameStart(Place.Path)) + Target;
    }
    // What the name leads to is what the system finds through it: a link of the system's own
    // (/proc/self/fd/1) may lead to a pipe that has no name to follow.
    struct stat Info {};
    if (sys::Stat(Name.c_str(), &Info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            Fail(errno);
        }
        return Place;
    }
    Place.Kind = KindOf(Info);
    // A file that its links' text does not name (one removed, under /proc) has no place to be
    // written in.
    struct stat Found {};
    if (Place.Kind == TFileKind::File && Place.Linked &&
        (sys::Stat(Place.Path.c_str(), &Found) != 0 || Found.st_dev != Info.st_dev ||
         Found.st_ino != Info.st_ino)) {
        Place.Kind = TFileKind::Other;
    }
    return Place;
}

void FlushToDisk(const std::string& Folder, const std::vector<std::string>& Paths) {
    if (sys::SyncFileSystem(Folder.c_str()) == 0) {
        return;
    }
    if (errno != ENOSYS) {
        throw FileError(TFileAction::Write, Folder, errno);
    }
    for (const std::string& Path : Paths) {
        const TFileHandle File(sys::Open(Path.c_str(), O_WRONLY | sys::kShareAll));
        if (!File || sys::Sync(File.Get()) != 0) {
            throw FileError(TFileAction::Write, Path, errno);
        }
    }
    if (sys::SyncFolder(Folder.c_str()) != 0) {
        throw FileError(TFileAction::Write, Folder, errno);
    }
}

} // namespace quorvin
