/*
 * Builds the usage and help texts as strings, looking up each paragraph with Tr when called, so
 * the language must be installed first, as main does with SpeakUserLanguage. The help starts with
 * the same synopsis that main prints after a usage error, so the two cannot drift apart. Nothing
 * is printed here: main sends the help to standard output and the synopsis to standard error.
 */
#include "cli/pack/PackUsage.h"

#include "runtime/Translation.h"

namespace quorvin {

// Each paragraph is one text of the catalogue, so that a translation is made and checked a
// paragraph at a time.
std::string PackSynopsisText() {
    // The text ends its own last line, because main prints its hint about --help directly after it
    // with no separator.
    return Tr("Usage: quorvin-pack [--dry-run] [--allow-new-size] [--any-folder] [--] ORIGINAL\n"
              "                   FOLDER NEW\n");
}

// The blank lines between paragraphs are joined on outside Tr, so no translation can lose them. Tr
// is handed the whole English paragraph as its key: with gettext, changing even a space or a line
// break here leaves that paragraph in English until its translation is updated. Lines are broken
// and option columns aligned by hand, and a translation has to do the same within its own text.
std::string PackHelpText() {
    return PackSynopsisText() + "\n" +
           Tr("Writes NEW, a copy of the PAK archive ORIGINAL in which every entry whose file\n"
              "in FOLDER differs from it is replaced by that file. Files go by the names\n"
              "quorvin-unpack gives: NN.wav, NN.mp3, NN.XX (the type code), and NN.tga and\n"
              "NN.3ds as --cut-headers names them; such a file goes back behind the game's\n"
              "header of its entry, which is kept as it was. A file named after an entry the\n"
              "archive does not have is refused before anything is written; other files are\n"
              "passed over, each with a line saying so.\n") +
           "\n" +
           Tr("A texture may also come back as NN.png, as quorvin-unpack --convert names it,\n"
              "or as an NN.tga that an image editor saved in another kind than it read: it is\n"
              "written as a TGA image of its entry's own kind (bits per pixel, colour map,\n"
              "run-length encoding, row order, alpha bits). An image whose pixels are the\n"
              "entry's changes nothing. An image that its entry's kind cannot hold without\n"
              "loss (transparent pixels in a texture without alpha, colours its colour map\n"
              "does not hold), or of another size than the entry's image, is refused. An\n"
              "NN.tga or NN.3ds that is no whole TGA image or 3D Studio model is refused too.\n"
              "Models come back as NN.3ds only: an NN.glb is passed over.\n") +
           "\n" +
           Tr("Everything else of ORIGINAL is kept byte for byte. A replaced entry goes back\n"
              "into its own place when it fits there and no other entry shares it; otherwise\n"
              "it is appended to the end. An archive that would pass 2 GiB is refused.\n"
              "Each replaced entry is printed on a line of its own.\n") +
           "\n" +
           Tr("  -n, --dry-run         print what would be replaced, and where, and write\n"
              "                        nothing\n"
              "      --allow-new-size  let a texture go back in another size than its entry's\n"
              "                        image; the game's header in front of it, kept as it\n"
              "                        was, may still give the old size\n"
              "      --any-folder      pack FOLDER even where its Extract.log says its files\n"
              "                        came from another archive than ORIGINAL\n"
              "  -h, --help            show this text and exit\n"
              "      --version         show the version and exit\n") +
           "\n" +
           Tr("ORIGINAL and the files of FOLDER are only read: NEW may not name any file the\n"
              "pack reads, nor FOLDER itself. NEW appears only once it is complete; a file it\n"
              "replaces stays as it was until then.\n") +
           "\n" +
           Tr("Exit status: 0 done, 1 ORIGINAL was refused, 2 any other error (usage errors\n"
              "included), 130 stopped.\n") +
#ifdef _WIN32
           Tr("Ctrl+C or Ctrl+Break stops the program; NEW is not written.\n");
#else
           // Each branch ends the whole expression with its own semicolon, so a paragraph added
           // after this one has to go into both or before the #ifdef. No blank line comes before
           // it: it closes the exit status paragraph, next to status 130.
           Tr("SIGINT or SIGTERM stops the program; NEW is not written.\n");
#endif
}

} // namespace quorvin
