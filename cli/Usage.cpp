#include "cli/Usage.h"

namespace quorvin {

#define QUORVIN_SYNOPSIS                                                                           \
    "Usage: quorvin-unpack [--cut-headers] [--] ARCHIVE FOLDER [ENTRY...]\n"                       \
    "       quorvin-unpack --list [--tsv] [--] ARCHIVE\n"                                          \
    "       quorvin-unpack --test [--] ARCHIVE\n"

const char* const kSynopsis = QUORVIN_SYNOPSIS;

const char* const kHelp = QUORVIN_SYNOPSIS
    "\n"
    "Unpacks every entry of a sound, texture or model PAK archive (sound.pak,\n"
    "texture.pak, models.pak) into FOLDER as a numbered file of its own, and adds\n"
    "the run to FOLDER/Extract.log. FOLDER and its parents are made when missing.\n"
    "Each extracted file's path is printed on a line of its own.\n"
    "\n"
    "ENTRY picks entries by their index, as --list shows it: 7, or 7-9 for 7, 8 and\n"
    "9. Only those are unpacked, under the names they have in the whole archive;\n"
    "a single index must name a live entry, a range may hold empty records.\n"
    "\n"
    "  -l, --list         list the entry records, one a line, and a summary:\n"
    "                     index, file name, type code (hex), record offset, data\n"
    "                     offset, data size and state (ok, empty, no data, cut,\n"
    "                     bad offset). Nothing is written\n"
    "      --tsv          with --list: tab-separated fields, no header or summary,\n"
    "                     and an eighth field, the bytes the archive holds\n"
    "  -t, --test         check the archive without writing anything: every entry\n"
    "                     inside the file, the table whole. Entries that share\n"
    "                     bytes are noted, not counted as damage\n"
    "      --cut-headers  write the TGA image inside each texture entry as NN.tga,\n"
    "                     and the 3D Studio model inside each model entry as NN.3ds,\n"
    "                     without the game's header in front of it. An entry in\n"
    "                     which none is found is written whole, with a warning\n"
    "  -h, --help         show this text and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "An entry that the archive holds only in part is written as far as it goes,\n"
    "and each such file, like a table that ends early, gets a warning.\n"
    "A file appears under its name only once it is complete; a file it replaces\n"
    "stays as it was until then.\n"
    "\n"
    "Exit status: 0 done, 1 the archive was refused, 2 any other error (usage\n"
    "errors included), 3 unpacked but the archive is damaged (some files are\n"
    "incomplete or missing), or --test found damage, 130 stopped.\n"
#ifdef _WIN32
    "The first Ctrl+C or Ctrl+Break stops a run after the entry in progress;\n"
    "a second one ends the program at once.\n";
#else
    "The first SIGINT or SIGTERM stops a run after the entry in progress; a\n"
    "second one ends the program at once.\n";
#endif

#undef QUORVIN_SYNOPSIS

} // namespace quorvin
