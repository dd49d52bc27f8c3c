#pragma once

// What the helpers that drive quorvin.exe under test share: its main window, the edit boxes in
// it, and their texts, read from another process.

#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace quorvin::testing {

// The main window of a running quorvin.exe, or none.
HWND FindForm();

enum class TEditLines { One, Many };

// The form's edit boxes of one kind (ES_MULTILINE or not), from top to bottom.
std::vector<HWND> EditBoxes(HWND Form, TEditLines Lines);

// The whole text of a box, however long: the system copies it across from the window's
// process. None when the window did not answer within the time given.
std::optional<std::wstring> EditText(HWND Edit, UINT TimeoutMs);

// The texts of the form's one-line edit boxes, from top to bottom; empty for a box that did not
// answer within 5 s.
std::vector<std::wstring> BoxTexts(HWND Form);

} // namespace quorvin::testing
