#pragma once

// A program of the window and its command line: the arguments it was started with, and the
// texts it prints before any window opens (help, version, usage errors).

#include <string>
#include <vector>

namespace quorvin {

// The arguments in UTF-8, the program's name left out. On Windows they are taken as the system
// has them, in UTF-16, whatever the code page.
std::vector<std::string> ProgramArguments(int Argc, char** Argv);

enum class TOutputStream { Out, Err };

// Writes Text for the user who started the program: to its standard output or standard error.
// A Windows program of the window has neither when started from a console; there the text goes
// to that console, and when there is none either, into a message box captioned Caption.
void WriteForUser(TOutputStream Stream, const std::string& Text, const std::string& Caption);

} // namespace quorvin
