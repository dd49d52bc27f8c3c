/*
 * Gathers the form's edit controls and reads their texts through messages with a time limit.
 * EnumChildWindows passes each descendant to CollectEdit, which fills the TSearch behind Param;
 * EditBoxes then sorts the finds, and BoxTexts reads them in that order.
 */
#include "tests/windows/FormEdits.h"

#include <algorithm>
#include <cwchar>

namespace quorvin::testing {

namespace {

struct TSearch {
    TEditLines Lines;
    std::vector<std::pair<LONG, HWND>> Found; // the top of each box, and the box
};

BOOL CALLBACK CollectEdit(HWND Window, LPARAM Param) {
    auto& Search = *reinterpret_cast<TSearch*>(Param);
    wchar_t Class[16] = {};
    GetClassNameW(Window, Class, 16);
    // The low style bits mean different things in each window class, so this counts only together
    // with the class test below.
    const bool MultiLine = (GetWindowLongW(Window, GWL_STYLE) & ES_MULTILINE) != 0;
    if (_wcsicmp(Class, L"Edit") == 0 && MultiLine == (Search.Lines == TEditLines::Many)) {
        RECT Place{};
        // Screen coordinates, so that boxes under different parents compare.
        GetWindowRect(Window, &Place);
        Search.Found.emplace_back(Place.top, Window);
    }
    return TRUE;
}

} // namespace

HWND FindForm() {
    return FindWindowW(L"QuorvinForm", nullptr);
}

std::vector<HWND> EditBoxes(HWND Form, TEditLines Lines) {
    TSearch Search{Lines, {}};
    EnumChildWindows(Form, CollectEdit, reinterpret_cast<LPARAM>(&Search));
    // Stable, so boxes with equal tops stay in enumeration order.
    std::stable_sort(Search.Found.begin(), Search.Found.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    std::vector<HWND> Boxes;
    for (const auto& [Top, Box] : Search.Found) {
        Boxes.push_back(Box);
    }
    return Boxes;
}

std::optional<std::wstring> EditText(HWND Edit, UINT TimeoutMs) {
    DWORD_PTR Length = 0;
    // Zero here means failure or timeout; an empty box succeeds with Length 0.
    if (SendMessageTimeoutW(Edit, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, TimeoutMs, &Length) ==
        0) {
        return std::nullopt;
    }
    // Room for the terminating zero, which WM_GETTEXT always writes.
    std::wstring Text(Length + 1, L'\0');
    DWORD_PTR Copied = 0;
    if (SendMessageTimeoutW(Edit, WM_GETTEXT, Text.size(), reinterpret_cast<LPARAM>(Text.data()),
                            SMTO_ABORTIFHUNG, TimeoutMs, &Copied) == 0) {
        return std::nullopt;
    }
    // Drops the terminating zero and any unused room: Length 10 with Copied 7 leaves 7 characters.
    Text.resize(std::min<std::size_t>(Copied, Length));
    return Text;
}

std::vector<std::wstring> BoxTexts(HWND Form) {
    std::vector<std::wstring> Texts;
    for (HWND Box : EditBoxes(Form, TEditLines::One)) {
        // An unanswered box still takes its place, so indexes match EditBoxes.
        Texts.push_back(EditText(Box, 5000).value_or(std::wstring()));
    }
    return Texts;
}

} // namespace quorvin::testing
