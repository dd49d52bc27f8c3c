// Files dropped onto a form from the shell: the form's window takes them (DragAcceptFiles) and
// the system tells it of a drop with WM_DROPFILES.

#include "desktop/TForm.h"
#include "desktop/win32/Win32FormWindow.h"
#include "desktop/win32/Win32Support.h"
#include "runtime/win32/WideText.h"

#include <memory>
#include <shellapi.h>
#include <string>
#include <type_traits>
#include <vector>

namespace quorvin {

namespace {

struct TDropDeleter {
    void operator()(HDROP Drop) const { DragFinish(Drop); }
};
using TDrop = std::unique_ptr<std::remove_pointer_t<HDROP>, TDropDeleter>;

std::vector<std::string> DroppedPaths(HDROP Drop) {
    std::vector<std::string> Paths;
    const UINT Count = DragQueryFileW(Drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < Count; ++i) {
        const UINT Length = DragQueryFileW(Drop, i, nullptr, 0);
        if (Length == 0) {
            continue;
        }
        std::wstring Path(Length + 1, L'\0');
        Path.resize(DragQueryFileW(Drop, i, Path.data(), Length + 1));
        Paths.push_back(win32::Utf8FromWide(Path));
    }
    return Paths;
}

// The innermost control under a point of a form's client area, or none.
TControl* ControlAt(HWND Form, POINT Point) {
    TControl* Found = nullptr;
    for (HWND Parent = Form;;) {
        HWND Child = ChildWindowFromPointEx(Parent, Point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        if (Child == nullptr || Child == Parent) {
            return Found;
        }
        if (TControl* Control = win32::ControlOf(Child)) {
            Found = Control;
        }
        MapWindowPoints(Parent, Child, &Point, 1);
        Parent = Child;
    }
}

} // namespace

void TForm::AcceptFilesNative() {
    if (HWND Window = win32::Hwnd(*this)) {
        DragAcceptFiles(Window, TRUE);
    }
}

void win32::TakeDroppedFiles(TFormWindow& Native, HDROP Dropped) {
    const TDrop Drop(Dropped);
    POINT Point{};
    DragQueryPoint(Drop.get(), &Point);
    const std::vector<std::string> Paths = DroppedPaths(Drop.get());
    Native.Form.DropFiles(ControlAt(Native.Window, Point), Paths);
}

} // namespace quorvin
