// read-list: writes the text of the list of a running quorvin.exe (its multi-line edit box)
// as UTF-8, lines apart by CR LF as the box keeps them.
//
//   read-list [FILE]
//
// To FILE, or to the standard output when none is given. Exit status: 0 done, 1 no window, no
// list, or the text could not be read or written, 2 usage.

#include "runtime/win32/WideText.h"
#include "tests/windows/FormEdits.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>

namespace {

using namespace quorvin::testing;

int Fail(const char* What) {
    std::fprintf(stderr, "read-list: %s\n", What);
    return 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 2) {
        std::fputs("usage: read-list [FILE]\n", stderr);
        return 2;
    }
    HWND Form = FindForm();
    if (Form == nullptr) {
        return Fail("no window of quorvin.exe");
    }
    const std::vector<HWND> Lists = EditBoxes(Form, TEditLines::Many);
    if (Lists.size() != 1) {
        return Fail("the window has no list, or more than one");
    }
    // A list of a hundred thousand paths is some megabytes to copy across.
    const std::optional<std::wstring> Wide = EditText(Lists.front(), 60000);
    if (!Wide) {
        return Fail("the window did not hand over the list's text");
    }
    const std::string Text = quorvin::win32::Utf8FromWide(*Wide);

    FILE* Out = stdout;
    if (argc == 2) {
        Out = _wfopen(argv[1], L"wb");
        if (Out == nullptr) {
            return Fail("cannot open the file to write");
        }
    } else {
        _setmode(_fileno(stdout), _O_BINARY);
    }
    const bool Written = std::fwrite(Text.data(), 1, Text.size(), Out) == Text.size();
    if (std::fclose(Out) != 0 || !Written) {
        return Fail("cannot write the text");
    }
    return 0;
}
