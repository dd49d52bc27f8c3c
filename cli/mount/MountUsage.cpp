/*
 * Builds the usage text from translated paragraphs. The synopsis stands alone so that a usage
 * error can show it without the rest, and the full help puts it first, so both agree.
 */
#include "cli/mount/MountUsage.h"

#include "archive/ArchiveFolder.h"
#include "runtime/NumberText.h"
#include "runtime/Translation.h"

namespace quorvin {

// Each paragraph is one text of the catalogue, so that a translation is made and checked a
// paragraph at a time.
std::string MountSynopsisText() {
    // The text ends its own line: after a usage error, main prints the hint about --help straight
    // behind it.
    return Tr("Usage: quorvin-mount [--cut-headers | --convert] [-f] [--] ARCHIVE MOUNTPOINT\n");
}

// Each paragraph ends in a line break, so the "\n" between two of them makes one blank line, and
// the last needs nothing after it when main writes the text with fputs. Only the options paragraph
// goes through FormatText, which puts the cache limit at {0}: the shift by 20 turns bytes into
// whole MiB, rounding down, so 100,000,000 bytes would show as 95.
std::string MountHelpText() {
    return MountSynopsisText() + "\n" +
           Tr("Shows the entries of a sound, texture or model PAK archive as the files of a\n"
              "read-only folder at MOUNTPOINT, an empty folder, without unpacking them: each\n"
              "file has the name and the bytes that quorvin-unpack with the same options\n"
              "would write, and is read from the archive when a program reads it. There is\n"
              "no Extract.log: nothing is unpacked. The archive is opened once, for reading,\n"
              "and must not change while it is mounted: once it does, reads fail (EIO).\n") +
           "\n" +
           FormatText(
               Tr("      --cut-headers  show the TGA image or 3D Studio model inside each\n"
                  "                     texture or model entry, without the game's header\n"
                  "      --convert      show textures as PNG images and models as binary glTF\n"
                  "                     files, each made when it is first looked at and kept\n"
                  "                     in memory, up to {0} MiB of them\n"
                  "  -f, --foreground   stay in the foreground until unmounted, SIGINT or\n"
                  "                     SIGTERM; without it, the program goes to the\n"
                  "                     background once the folder is mounted\n"
                  "  -h, --help         show this text and exit\n"
                  "      --version      show the version and exit\n"),
               {IntToStr(kFolderCacheBytes >> 20)}) +
           "\n" +
           Tr("fusermount3 -u MOUNTPOINT unmounts the folder, as it does for any FUSE file\n"
              "system; so it does after the program was killed.\n") +
           "\n" +
           Tr("Exit status: 0 mounted and unmounted, 1 the archive was refused, 2 any other\n"
              "error (usage errors and a mount point that is no empty folder included).\n");
}

} // namespace quorvin
