// drive-form: drives the window of a running quorvin.exe through the handles of its controls,
// as the scripts under Wine need it, with no place of the screen known beforehand:
//
//   drive-form set pak|ext TEXT   puts TEXT into the archive's or the folder's box, as typing
//                                 does, and checks that the box then holds it
//   drive-form text pak|ext|unpack
//                                 prints the text of that box, or the button's caption, as UTF-8
//   drive-form press              presses the unpack button (BM_CLICK), whatever its caption
//   drive-form where pak|ext|list|unpack
//                                 prints the middle of that control: "X Y" in the window's
//                                 client area, then "X Y" on the screen
//
// The boxes are the one-line edit boxes from top to bottom, the list the multi-line one, and the
// unpack button the push button that is no "..." button. Exit status: 0 done, 1 no window, no
// such control, or the box did not take the text, 2 usage.

#include "runtime/win32/WideText.h"
#include "tests/windows/FormEdits.h"

#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace quorvin::testing;

constexpr UINT kTimeoutMs = 5000;

int Usage() {
    std::fputs("usage: drive-form set pak|ext TEXT | text pak|ext|unpack | press |"
               " where pak|ext|list|unpack\n",
               stderr);
    return 2;
}

int Fail(const char* What) {
    std::fprintf(stderr, "drive-form: %s\n", What);
    return 1;
}

BOOL CALLBACK CollectButton(HWND Window, LPARAM Param) {
    wchar_t Class[16] = {};
    GetClassNameW(Window, Class, 16);
    const LONG Style = GetWindowLongW(Window, GWL_STYLE);
    if (_wcsicmp(Class, L"Button") == 0 && (Style & BS_TYPEMASK) <= BS_DEFPUSHBUTTON &&
        EditText(Window, kTimeoutMs).value_or(L"...") != L"...") {
        reinterpret_cast<std::vector<HWND>*>(Param)->push_back(Window);
    }
    return TRUE;
}

HWND UnpackButton(HWND Form) {
    std::vector<HWND> Found;
    EnumChildWindows(Form, CollectButton, reinterpret_cast<LPARAM>(&Found));
    return Found.size() == 1 ? Found.front() : nullptr;
}

HWND ControlNamed(HWND Form, const std::wstring& Name) {
    const auto Nth = [](const std::vector<HWND>& Boxes, std::size_t Index) {
        return Index < Boxes.size() ? Boxes[Index] : nullptr;
    };
    if (Name == L"pak" || Name == L"ext") {
        return Nth(EditBoxes(Form, TEditLines::One), Name == L"pak" ? 0 : 1);
    }
    if (Name == L"list") {
        return Nth(EditBoxes(Form, TEditLines::Many), 0);
    }
    if (Name == L"unpack") {
        return UnpackButton(Form);
    }
    return nullptr;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::vector<std::wstring> Args(argv + 1, argv + argc);
    if (Args.empty()) {
        return Usage();
    }
    HWND Form = FindForm();
    if (Form == nullptr) {
        return Fail("no window of quorvin.exe");
    }
    if (Args[0] == L"press" && Args.size() == 1) {
        HWND Button = UnpackButton(Form);
        if (Button == nullptr) {
            return Fail("no unpack button");
        }
        // Posted: the press starts a run, which the window runs before it reads its next message.
        return PostMessageW(Button, BM_CLICK, 0, 0) ? 0 : Fail("the press was not posted");
    }
    if (Args[0] == L"set" && Args.size() == 3) {
        HWND Box = ControlNamed(Form, Args[1]);
        if (Box == nullptr || Args[1] == L"list" || Args[1] == L"unpack") {
            return Fail("no such box");
        }
        DWORD_PTR Ignored = 0;
        SendMessageTimeoutW(Box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Args[2].c_str()),
                            SMTO_ABORTIFHUNG, kTimeoutMs, &Ignored);
        return EditText(Box, kTimeoutMs) == Args[2] ? 0 : Fail("the box did not take the text");
    }
    if (Args[0] == L"text" && Args.size() == 2 && Args[1] != L"list") {
        HWND Control = ControlNamed(Form, Args[1]);
        const std::optional<std::wstring> Text =
            Control != nullptr ? EditText(Control, kTimeoutMs) : std::nullopt;
        if (!Text) {
            return Fail("no such control, or it did not answer");
        }
        std::printf("%s\n", quorvin::win32::Utf8FromWide(*Text).c_str());
        return 0;
    }
    if (Args[0] == L"where" && Args.size() == 2) {
        HWND Control = ControlNamed(Form, Args[1]);
        if (Control == nullptr) {
            return Fail("no such control");
        }
        RECT Place{};
        GetWindowRect(Control, &Place);
        POINT Screen = {(Place.left + Place.right) / 2, (Place.top + Place.bottom) / 2};
        POINT Client = Screen;
        ScreenToClient(Form, &Client);
        std::printf("%ld %ld\n%ld %ld\n", Client.x, Client.y, Screen.x, Screen.y);
        return 0;
    }
    return Usage();
}
