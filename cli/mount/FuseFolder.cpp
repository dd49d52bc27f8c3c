#include "cli/mount/FuseFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <fuse.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvin {

namespace {

TFuseFolder& Mounted() {
    return *static_cast<TFuseFolder*>(fuse_get_context()->private_data);
}

// The record of the file at Path ("/07.wav"), if there is one.
std::optional<std::int32_t> FileAt(const char* Path) {
    const std::string_view Name(Path);
    if (Name.size() < 2 || Name[0] != '/' || Name.find('/', 1) != std::string_view::npos) {
        return std::nullopt;
    }
    return Mounted().Folder.Find(Name.substr(1));
}

// Runs an operation: what a file's making or reading throws becomes EIO, said once.
template <class TOperation> int Guarded(TOperation&& Operation) {
    try {
        return Operation();
    } catch (const TError& Error) {
        Mounted().Report.Once(Error.ConsoleText());
    } catch (const std::exception& Error) {
        Mounted().Report.Once(Error.what());
    }
    return -EIO;
}

void StampOf(struct stat* Info, mode_t Mode) {
    const TFuseFolder& Folder = Mounted();
    Info->st_mode = Mode;
    Info->st_uid = Folder.Owner;
    Info->st_gid = Folder.Group;
    Info->st_atim = Folder.Time;
    Info->st_mtim = Folder.Time;
    Info->st_ctim = Folder.Time;
}

void* Init(fuse_conn_info* Connection, fuse_config* Config) {
    // The files never change while mounted: the kernel may keep their pages and attributes.
    Config->kernel_cache = 1;
    Config->entry_timeout = 3600;
    Config->attr_timeout = 3600;
    Config->negative_timeout = 3600;
    Config->use_ino = 1;
    // Files read straight from the archive need nothing of an open: where the kernel can, it
    // opens them alone after the first, and keeps their pages as it does for every open here.
    TFuseFolder& Folder = Mounted();
    Folder.OpensAlone = (Connection->capable & FUSE_CAP_NO_OPEN_SUPPORT) != 0 &&
                        Folder.Folder.Mode() != TFolderMode::Convert;
    return &Folder;
}

// The attributes of the file of Record.
void FileStat(std::int32_t Record, struct stat* Info) {
    std::memset(Info, 0, sizeof *Info);
    StampOf(Info, S_IFREG | 0444);
    Info->st_nlink = 1;
    Info->st_ino = static_cast<ino_t>(Record) + 2;
    Info->st_size = Mounted().Folder.SizeOf(Record);
    Info->st_blksize = 64 * 1024;
    Info->st_blocks = (Info->st_size + 511) / 512;
}

int GetAttr(const char* Path, struct stat* Info, fuse_file_info*) {
    return Guarded([&] {
        if (std::string_view(Path) == "/") {
            std::memset(Info, 0, sizeof *Info);
            StampOf(Info, S_IFDIR | 0555);
            Info->st_nlink = 2;
            Info->st_ino = 1;
            return 0;
        }
        const std::optional<std::int32_t> Record = FileAt(Path);
        if (!Record) {
            return -ENOENT;
        }
        FileStat(*Record, Info);
        return 0;
    });
}

// The offsets of a listing: 1 and 2 for "." and "..", then 3 on for the files. Where the kernel
// asks for the attributes with the names (ls -l of a large folder), they come with them, and no
// file is looked up on its own.
int ReadDir(const char* Path, void* Buffer, fuse_fill_dir_t Fill, off_t Offset, fuse_file_info*,
            fuse_readdir_flags Asked) {
    return Guarded([&] {
        if (std::string_view(Path) != "/") {
            return -ENOTDIR;
        }
        const bool Plus = (Asked & FUSE_READDIR_PLUS) != 0;
        const auto NoFlags = static_cast<fuse_fill_dir_flags>(0);
        if (Offset < 1 && Fill(Buffer, ".", nullptr, 1, NoFlags) != 0) {
            return 0;
        }
        if (Offset < 2 && Fill(Buffer, "..", nullptr, 2, NoFlags) != 0) {
            return 0;
        }
        TArchiveFolder& Folder = Mounted().Folder;
        const std::vector<std::int32_t>& Files = Folder.Files();
        struct stat Info {};
        for (auto i = static_cast<std::size_t>(std::max<off_t>(Offset, 2) - 2); i < Files.size();
             ++i) {
            if (Plus) {
                FileStat(Files[i], &Info);
            }
            if (Fill(Buffer, Folder.NameOf(Files[i]).c_str(), Plus ? &Info : nullptr,
                     static_cast<off_t>(i) + 3, Plus ? FUSE_FILL_DIR_PLUS : NoFlags) != 0) {
                break;
            }
        }
        return 0;
    });
}

int Open(const char* Path, fuse_file_info* File) {
    return Guarded([&] {
        const std::optional<std::int32_t> Record = FileAt(Path);
        if (!Record) {
            return -ENOENT;
        }
        if ((File->flags & O_ACCMODE) != O_RDONLY) {
            return -EROFS;
        }
        if (Mounted().OpensAlone) {
            return -ENOSYS;
        }
        // An open converted file holds its bytes, whatever the cache lets go meanwhile.
        if (TConvertedBytes Bytes = Mounted().Folder.ConvertedOf(*Record)) {
            File->fh = reinterpret_cast<std::uint64_t>(new TConvertedBytes(std::move(Bytes)));
        }
        File->keep_cache = 1;
        return 0;
    });
}

int Read(const char* Path, char* Buffer, std::size_t Size, off_t Offset, fuse_file_info* File) {
    return Guarded([&] {
        const std::span<std::byte> Into(reinterpret_cast<std::byte*>(Buffer), Size);
        if (File->fh != 0) {
            const auto& Bytes = **reinterpret_cast<const TConvertedBytes*>(File->fh);
            return static_cast<int>(TArchiveFolder::ReadConverted(Bytes, Offset, Into));
        }
        const std::optional<std::int32_t> Record = FileAt(Path);
        if (!Record) {
            return -ENOENT;
        }
        return static_cast<int>(Mounted().Folder.Read(*Record, Offset, Into));
    });
}

int Release(const char*, fuse_file_info* File) {
    delete reinterpret_cast<TConvertedBytes*>(File->fh);
    File->fh = 0;
    return 0;
}

fuse_operations Operations() {
    fuse_operations Made{};
    Made.init = Init;
    Made.getattr = GetAttr;
    Made.readdir = ReadDir;
    Made.open = Open;
    Made.read = Read;
    Made.release = Release;
    return Made;
}

// A value of a -o option with its commas and backslashes escaped, as libfuse reads them: an
// archive's name cannot add options of its own.
std::string OptionValue(const std::string& Text) {
    std::string Escaped;
    for (const char Letter : Text) {
        if (Letter == ',' || Letter == '\\') {
            Escaped += '\\';
        }
        Escaped += Letter;
    }
    return Escaped;
}

struct TFuseArgs {
    fuse_args Args = FUSE_ARGS_INIT(0, nullptr);
    ~TFuseArgs() { fuse_opt_free_args(&Args); }
};

struct TFuseDestroyer {
    void operator()(fuse* Fuse) const { fuse_destroy(Fuse); }
};

// A path as the mount table writes it, back to what it stands for: a space, a tab, a line break
// and a backslash in it are written \040, \011, \012 and \134.
std::string MountTablePath(std::string_view Field) {
    std::string Path;
    for (std::size_t i = 0; i < Field.size(); ++i) {
        if (Field[i] == '\\' && i + 3 < Field.size() &&
            std::all_of(Field.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        Field.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                        [](char Digit) { return Digit >= '0' && Digit <= '7'; })) {
            Path += static_cast<char>((Field[i + 1] - '0') * 64 + (Field[i + 2] - '0') * 8 +
                                      (Field[i + 3] - '0'));
            i += 3;
        } else {
            Path += Field[i];
        }
    }
    return Path;
}

// A file system of this program, mounted by this run or another, as the mount table shows it.
struct TMountEntry {
    std::string Id; // the system's number of the mount, unique while it is mounted
    std::string Point;
};

// The file systems of this program, oldest first; none where the system has no mount table to
// read.
std::vector<TMountEntry> OwnMounts() {
    std::vector<TMountEntry> Mounts;
    std::ifstream Table("/proc/self/mountinfo");
    std::string Line;
    // ID PARENT MAJOR:MINOR ROOT MOUNTPOINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPEROPTIONS
    while (std::getline(Table, Line)) {
        std::istringstream Fields(Line);
        std::string Id, Parent, Device, Root, Point, Field, Type;
        Fields >> Id >> Parent >> Device >> Root >> Point;
        while (Fields >> Field && Field != "-") {
        }
        if (Fields >> Type && Type == "fuse.quorvin") {
            Mounts.push_back({Id, MountTablePath(Point)});
        }
    }
    return Mounts;
}

// Mounted from its making to its end: unmounted on every path. Which mount it is, is taken from
// the mount table when it is made, so that Unmount can tell whether that very mount is gone.
class TMount {
public:
    TMount(fuse* Fuse, const std::string& Point) : FFuse(Fuse) {
        for (const TMountEntry& Mount : OwnMounts()) {
            if (Mount.Point == Point) {
                FId = Mount.Id; // the newest of them is the last
            }
        }
    }
    TMount(const TMount&) = delete;
    TMount& operator=(const TMount&) = delete;
    ~TMount() {
        if (FFuse != nullptr) {
            fuse_unmount(FFuse);
        }
    }

    // Unmounts, and returns where the mount still is if it could not be unmounted (libfuse has
    // said so, but goes on as if it had been), or "". A mount the table did not show is taken to
    // be gone.
    std::string Unmount() {
        fuse_unmount(std::exchange(FFuse, nullptr));
        for (const TMountEntry& Mount : OwnMounts()) {
            if (!FId.empty() && Mount.Id == FId) {
                return Mount.Point;
            }
        }
        return "";
    }

private:
    fuse* FFuse;
    std::string FId;
};

struct TSignalHandlers {
    fuse_session* Session;
    ~TSignalHandlers() { fuse_remove_signal_handlers(Session); }
};

struct TLoopConfigDestroyer {
    void operator()(fuse_loop_config* Config) const { fuse_loop_cfg_destroy(Config); }
};

} // namespace

TServed ServeFolder(TFuseFolder& Folder, const std::string& MountPoint, const std::string& FsName,
                    bool Foreground) {
    TFuseArgs Args;
    const std::string Options =
        "ro,default_permissions,subtype=quorvin,fsname=" + OptionValue(FsName);
    for (const char* Arg : {"quorvin-mount", "-o", Options.c_str()}) {
        if (fuse_opt_add_arg(&Args.Args, Arg) != 0) {
            return {};
        }
    }
    const fuse_operations Ops = Operations();
    const std::unique_ptr<fuse, TFuseDestroyer> Fuse(
        fuse_new(&Args.Args, &Ops, sizeof Ops, &Folder));
    if (!Fuse || fuse_mount(Fuse.get(), MountPoint.c_str()) != 0) {
        return {};
    }
    TMount Mount(Fuse.get(), MountPoint);
    fuse_session* const Session = fuse_get_session(Fuse.get());
    // Said while standard error is still there to say it on.
    try {
        Folder.Folder.CheckUnchanged();
    } catch (const TError& Error) {
        Folder.Report.Once(Error.ConsoleText());
    }
    if (fuse_daemonize(Foreground ? 1 : 0) != 0) {
        return {};
    }
    if (!Foreground) {
        Folder.Report.ToSystemLog();
    }
    if (fuse_set_signal_handlers(Session) != 0) {
        return {};
    }
    const TSignalHandlers Handlers{Session};
    const std::unique_ptr<fuse_loop_config, TLoopConfigDestroyer> Loop(fuse_loop_cfg_create());
    if (!Loop) {
        return {};
    }
    fuse_loop_cfg_set_max_threads(Loop.get(), 16);
    // A signal that ends the loop (its number comes back) is the way out in the foreground.
    if (fuse_loop_mt(Fuse.get(), Loop.get()) < 0) {
        return {};
    }
    std::string StillAt = Mount.Unmount();
    if (!StillAt.empty()) {
        return {TServeEnd::LeftMounted, std::move(StillAt)};
    }
    return {TServeEnd::Unmounted, ""};
}

} // namespace quorvin
