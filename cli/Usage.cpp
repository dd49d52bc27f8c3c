/*
 * Holds the help as text only, in pieces that Tr translates when they are asked for, so the user's
 * language has to be set first, as Main does with SpeakUserLanguage. SynopsisText stands alone
 * after a usage error and also opens HelpText, which keeps the call forms in one place. The
 * options themselves are read by ParseCommandLine and the exit statuses come from TExitStatus;
 * nothing ties these texts to either, so a change there has to be made here by hand.
 */
#include "cli/Usage.h"

#include "runtime/Translation.h"

namespace quorvin {

// Each paragraph is one text of the catalogue, so that a translation is made and checked a
// paragraph at a time.
std::string SynopsisText() {
    // The adjacent literals join into one argument of Tr, so an edit to one line changes the text
    // looked up for the whole synopsis. The second line is indented by 22 spaces, the length of
    // "Usage: quorvin-unpack ", to continue the first. The closing line end is needed: FailUsage
    // prints its hint straight after this text, and HelpText adds just one more "\n" to get a
    // blank line.
    return Tr("Usage: quorvin-unpack [-kq] [--sync] [--cut-headers | --convert] [--] ARCHIVE\n"
              "                      [FOLDER [ENTRY...]]\n"
              "       quorvin-unpack --list [--tsv] [--cut-headers | --convert] [--] ARCHIVE\n"
              "       quorvin-unpack --test [-q | -v] [--] ARCHIVE\n");
}

// Joins the paragraphs with a bare "\n" between them. These stay outside Tr, so a translation
// cannot lose the blank lines, but each paragraph must end its own last line.
std::string HelpText() {
    // In the option list the descriptions start after 21 columns: "      --cut-headers" takes 19
    // and two spaces follow. "  -k, --keep-old-files" takes 22, so its description begins on the
    // next line instead. The statuses further down repeat the values of TExitStatus, 0 to 3 and
    // 130. No "\n" follows them, so the sentence about stopping reads on as part of the same
    // paragraph.
    return SynopsisText() + "\n" +
           Tr("Unpacks every entry of a sound, texture or model PAK archive (sound.pak,\n"
              "texture.pak, models.pak) into FOLDER as a numbered file of its own, and adds\n"
              "the run to FOLDER/Extract.log. FOLDER and its parents are made when missing.\n"
              "Without FOLDER, the archive is unpacked into a folder named after it in the\n"
              "current folder: sound.pak into sound. Each extracted file's path is printed\n"
              "on a line of its own, as it was given (not made absolute).\n") +
           "\n" +
           Tr("ENTRY picks entries by their index or their name, as --list shows them: 7,\n"
              "07.mp3, 07.tga, 07.png, 7-9 for 7, 8 and 9, or 7- for 7 to the last. Only\n"
              "those are unpacked, under the names they have in the whole archive; a single\n"
              "index or name must name a live entry, a range may hold empty records.\n") +
           "\n" +
           Tr("  -l, --list         list the entry records, one a line, and a summary:\n"
              "                     index, file name, type code (hex), record offset, data\n"
              "                     offset, data size and state (ok, empty, no data, cut,\n"
              "                     bad offset). Nothing is written\n"
              "      --tsv          with --list: tab-separated fields, no header or summary,\n"
              "                     and an eighth field, the bytes the archive holds\n"
              "  -t, --test         check the archive without writing anything: every entry\n"
              "                     inside the file, the table whole. Entries that share\n"
              "                     bytes are counted in a note, not as damage\n"
              "      --cut-headers  write the TGA image inside each texture entry as NN.tga,\n"
              "                     and the 3D Studio model inside each model entry as NN.3ds,\n"
              "                     without the game's header in front of it. An entry in\n"
              "                     which none is found is written whole, with a warning.\n"
              "                     Sounds are plain files already, and stay as they are.\n"
              "                     With --list: the names such a run gives the files\n"
              "      --convert      as --cut-headers, then each TGA image written as a PNG\n"
              "                     image, NN.png, and each 3D Studio model as a binary glTF\n"
              "                     2.0 model, NN.glb. A payload that cannot be converted is\n"
              "                     written as --cut-headers writes it, with a warning that\n"
              "                     says why. quorvin-pack takes NN.png back\n"
              "  -k, --keep-old-files\n"
              "                     replace no file of FOLDER: an entry whose name is taken\n"
              "                     (by a file edited since, say) is passed over, with a line\n"
              "                     each, and not logged\n"
              "      --sync         write every file to its disk, and wait until it is there,\n"
              "                     before the run ends (and its log says so): the files\n"
              "                     outlast a power loss after it\n"
              "  -q, --quiet        print nothing but errors and warnings: no paths, and with\n"
              "                     --test no notes and no verdict (the exit status tells);\n"
              "                     with -k, a count of the entries passed over; a count of\n"
              "                     the temporary files of interrupted runs removed\n"
              "  -v, --verbose      with --test: list every pair of entries that share bytes\n"
              "                     (the first 100), not only their number\n"
              "  -h, --help         show this text and exit\n"
              "      --version      show the version and exit\n") +
           "\n" +
           Tr("An entry that the archive holds only in part is written as far as it goes,\n"
              "and each such file, like a table that ends early, gets a warning.\n"
              "A file appears under its name only once it is complete; a file it replaces\n"
              "stays as it was until then.\n") +
           "\n" +
           Tr("Exit status: 0 done, 1 the archive was refused, 2 any other error (usage\n"
              "errors included), 3 unpacked but the archive is damaged (some files are\n"
              "incomplete or missing), or --test found damage, 130 stopped.\n") +
#ifdef _WIN32
           Tr("The first Ctrl+C or Ctrl+Break stops a run after the entry in progress;\n"
              "a second one ends the program at once.\n");
#else
           // Each branch of the #ifdef ends the return statement with its own semicolon, so a
           // paragraph meant for both systems has to go above it. The "second one" leaves out a
           // detail: a signal within 500 ms of the first can count as the same stop (IsSameStop).
           Tr("The first SIGINT or SIGTERM stops a run after the entry in progress; a\n"
              "second one ends the program at once.\n");
#endif
}

} // namespace quorvin
