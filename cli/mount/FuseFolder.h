#pragma once

// The folder of an archive (archive/ArchiveFolder.h) as a FUSE file system: one folder of
// read-only files, owned by the user who mounts it and dated like the archive. The only code that
// knows libfuse.

#include "archive/ArchiveFolder.h"
#include "cli/mount/MountReport.h"

#include <ctime>
#include <string>
#include <sys/types.h>

namespace quorvin {

struct TFuseFolder {
    TArchiveFolder& Folder;
    TMountReport& Report;
    timespec Time{}; // the archive's last write
    uid_t Owner = 0;
    gid_t Group = 0;
    // The kernel opens files by itself, without asking: set when it can.
    bool OpensAlone = false;
};

// How serving a folder ended.
enum class TServeEnd {
    NotMounted, // libfuse has said why
    Unmounted,
    // The unmount failed: the folder is still mounted, at the path in TServed::StillAt, and
    // fusermount3 -u has to clear it.
    LeftMounted,
};

struct TServed {
    TServeEnd End = TServeEnd::NotMounted;
    std::string StillAt;
};

// Mounts Folder at MountPoint and serves it, on several threads, until it is unmounted or a
// SIGINT, SIGTERM or SIGHUP comes; in the background unless Foreground. MountPoint must be an
// absolute path: the program leaves its working folder for "/" once mounted, and unmounts by that
// path. FsName names the file system in the mount table. A change of the archive already seen
// when the folder is mounted is said before the program goes to the background.
TServed ServeFolder(TFuseFolder& Folder, const std::string& MountPoint, const std::string& FsName,
                    bool Foreground);

} // namespace quorvin
