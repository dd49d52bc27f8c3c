#pragma once

// The language a command-line program speaks: its user's. Russian for a Russian user, English
// otherwise; the texts are the catalogue's (po/), whose keys are the English texts
// (runtime/Translation.h). On Linux the user's locale decides and the catalogue is the installed
// one (share/locale beside the program's bin/, or the build's own locale folder beside the
// program); on Windows the user's interface language decides, and the catalogues are built into
// the program. Platform sides: posix/ and win32/.
//
// Every program of the command line calls this first thing; its texts marked with Tr, TrN and
// TrNoop then come from the catalogue, which the build checks against the sources.

namespace quorvin {

void SpeakUserLanguage();

} // namespace quorvin
