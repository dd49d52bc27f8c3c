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

// Mounts Folder at MountPoint and serves it, on several threads, until it is unmounted or a
// SIGINT, SIGTERM or SIGHUP comes; in the background unless Foreground. FsName names the file
// system in the mount table. Returns false, once libfuse has said why, where it cannot be
// mounted.
bool ServeFolder(TFuseFolder& Folder, const std::string& MountPoint, const std::string& FsName,
                 bool Foreground);

} // namespace quorvin
