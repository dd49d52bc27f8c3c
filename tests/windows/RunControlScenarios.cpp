// The run-control scenarios that every toolkit shares, played on the Win32 window. The boxes and
// the choosers are the system's own dialogs, found among the windows of this thread, read through
// their controls and answered by a press of one of their buttons. Drops come as the shell makes
// them: a WM_DROPFILES with the paths in the system's drop format.

#include "desktop/TApplication.h"
#include "desktop/win32/Win32Support.h"
#include "runtime/win32/WideText.h"
#include "tests/window/shared/RunScenarios.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>

namespace quorvin::test {
namespace {

constexpr const wchar_t* kDriverClass = L"QuorvinTestDriver";
constexpr UINT kRunAction = WM_APP;
constexpr UINT_PTR kWatchdogId = 1;
constexpr UINT kPollMilliseconds = 5;
constexpr UINT kWatchdogMilliseconds = 60000;

std::string ClassOf(HWND Window) {
    wchar_t Name[64] = {};
    GetClassNameW(Window, Name, 64);
    return win32::Utf8FromWide(Name);
}

struct TBoxSearch {
    HWND Owner;
    HWND Found = nullptr;
};

BOOL CALLBACK FindBox(HWND Window, LPARAM Param) {
    auto& Search = *reinterpret_cast<TBoxSearch*>(Param);
    if (ClassOf(Window) == "#32770" && IsWindowVisible(Window) &&
        GetWindow(Window, GW_OWNER) == Search.Owner) {
        Search.Found = Window;
        return FALSE;
    }
    return TRUE;
}

// A dialog (a message box or a chooser) up and owned by the main form, or none.
HWND OpenBox() {
    TBoxSearch Search{win32::MainWindow()};
    EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&Search));
    return Search.Found;
}

// The shell's folder chooser shows the folders as a tree; the file chooser has a box for the
// file's name (a combo box's in the dialog of the Explorer's look, an edit box's in the old one).
constexpr int kFileNameCombo = 0x47C;
constexpr int kFileNameEdit = 0x480;

std::optional<TChooser> ChooserKind(HWND Dialog) {
    if (FindWindowExW(Dialog, nullptr, WC_TREEVIEWW, nullptr) != nullptr) {
        return TChooser::Folder;
    }
    if (GetDlgItem(Dialog, kFileNameCombo) != nullptr ||
        GetDlgItem(Dialog, kFileNameEdit) != nullptr) {
        return TChooser::File;
    }
    return std::nullopt;
}

void PressDialogButton(HWND Dialog, int Id) {
    PostMessageW(Dialog, WM_COMMAND, MAKEWPARAM(Id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(Dialog, Id)));
}

// A drop as the shell makes it: DROPFILES, then the paths in UTF-16, each ended by a zero, and a
// zero after the last, in memory the receiver lets go (DragFinish).
HGLOBAL MakeDrop(POINT Point, const std::vector<std::string>& Paths) {
    std::wstring Names;
    for (const std::string& Path : Paths) {
        Names += win32::ToWide(Path);
        Names += L'\0';
    }
    Names += L'\0';
    DROPFILES Header{};
    Header.pFiles = sizeof Header;
    Header.pt = Point;
    Header.fNC = FALSE;
    Header.fWide = TRUE;
    HGLOBAL Drop = GlobalAlloc(GHND, sizeof Header + Names.size() * sizeof(wchar_t));
    if (auto* Bytes = static_cast<char*>(GlobalLock(Drop))) {
        std::memcpy(Bytes, &Header, sizeof Header);
        std::memcpy(Bytes + sizeof Header, Names.data(), Names.size() * sizeof(wchar_t));
        GlobalUnlock(Drop);
    }
    return Drop;
}

// What a box shows, and its button for each answer.
struct TBoxParts {
    TMessageBoxSeen Seen;
    std::map<TModalResult, HWND> Buttons;
};

TMsgIcon IconOf(HICON Icon) {
    if (Icon == nullptr) {
        return TMsgIcon::None;
    }
    if (Icon == LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_WARNING))) {
        return TMsgIcon::Warning;
    }
    EXPECT_EQ(Icon, LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_ERROR)))
        << "an icon the window never shows";
    return TMsgIcon::Error;
}

TBoxParts ReadBox(HWND Box) {
    TBoxParts Parts;
    Parts.Seen.Caption = win32::WindowText(Box);
    for (HWND Child = GetWindow(Box, GW_CHILD); Child != nullptr;
         Child = GetWindow(Child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(Child)) {
            continue;
        }
        const std::string Class = ClassOf(Child);
        if (Class == "Static") {
            if ((GetWindowLongW(Child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
                Parts.Seen.Icon =
                    IconOf(reinterpret_cast<HICON>(SendMessageW(Child, STM_GETICON, 0, 0)));
            } else if (Parts.Seen.Text.empty()) {
                Parts.Seen.Text = win32::WindowText(Child);
            }
        } else if (Class == "Button") {
            switch (GetDlgCtrlID(Child)) {
            case IDOK:
                Parts.Buttons[TModalResult::Ok] = Child;
                break;
            case IDYES:
                Parts.Buttons[TModalResult::Yes] = Child;
                break;
            case IDNO:
                Parts.Buttons[TModalResult::No] = Child;
                break;
            default:
                ADD_FAILURE() << "a button the window never shows: " << GetDlgCtrlID(Child);
            }
        }
    }
    const bool YesNo = Parts.Buttons.size() == 2 && Parts.Buttons.contains(TModalResult::Yes) &&
                       Parts.Buttons.contains(TModalResult::No);
    EXPECT_TRUE(YesNo || (Parts.Buttons.size() == 1 && Parts.Buttons.contains(TModalResult::Ok)))
        << "buttons the window never shows";
    Parts.Seen.Buttons = YesNo ? TMsgButtons::YesNo : TMsgButtons::Ok;
    return Parts;
}

// A window of messages only: the actions and the polls come to it as its own messages and
// timers, which the run's pass over pending events and the boxes' own loops dispatch.
class TWin32Driver final : public TWindowDriver {
public:
    TWin32Driver() {
        static const bool Registered = [] {
            WNDCLASSEXW Def{};
            Def.cbSize = sizeof Def;
            Def.lpfnWndProc = WindowProc;
            Def.hInstance = GetModuleHandleW(nullptr);
            Def.lpszClassName = kDriverClass;
            return RegisterClassExW(&Def) != 0;
        }();
        EXPECT_TRUE(Registered);
        FWindow = CreateWindowExW(0, kDriverClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    TWin32Driver(const TWin32Driver&) = delete;
    TWin32Driver& operator=(const TWin32Driver&) = delete;
    ~TWin32Driver() override {
        StopWaiting();
        DestroyWindow(FWindow);
    }

    void AnswerNextBox(TModalResult Answer, std::function<void()> WhileShown) override {
        Poll([this, Answer, WhileShown = std::move(WhileShown)] {
            HWND Box = OpenBox();
            if (Box == nullptr) {
                return false;
            }
            const TBoxParts Parts = ReadBox(Box);
            Boxes.push_back(Parts.Seen);
            if (WhileShown) {
                WhileShown();
            }
            // A box without the button asked for gets No.
            auto Button = Parts.Buttons.find(Answer);
            if (Button == Parts.Buttons.end()) {
                Button = Parts.Buttons.find(TModalResult::No);
            }
            if (Button != Parts.Buttons.end()) {
                PostMessageW(Box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Button->second), BN_CLICKED),
                             reinterpret_cast<LPARAM>(Button->second));
            }
            return true;
        });
    }

    // The path goes into the file chooser's name box, or is made the folder chooser's selection
    // (as its own caller may make it), and OK is pressed; or Cancel.
    void AnswerNextChooser(std::string Path) override {
        Poll([this, Path = std::move(Path)] {
            HWND Dialog = OpenBox();
            const std::optional<TChooser> Kind =
                Dialog != nullptr ? ChooserKind(Dialog) : std::nullopt;
            if (!Kind) {
                return false;
            }
            Choosers.push_back(*Kind);
            if (Path.empty()) {
                PressDialogButton(Dialog, IDCANCEL);
                return true;
            }
            const std::wstring Wide = win32::ToWide(Path);
            if (*Kind == TChooser::Folder) {
                SendMessageW(Dialog, BFFM_SETSELECTIONW, TRUE,
                             reinterpret_cast<LPARAM>(Wide.c_str()));
            } else {
                HWND Name = GetDlgItem(Dialog, kFileNameCombo);
                SetWindowTextW(Name != nullptr ? Name : GetDlgItem(Dialog, kFileNameEdit),
                               Wide.c_str());
            }
            PressDialogButton(Dialog, IDOK);
            return true;
        });
    }

    // Sent, not posted: the form has taken the drop when this returns.
    void DropFiles(const TControl& Onto, const std::vector<std::string>& Paths) override {
        HWND Form = win32::MainWindow();
        RECT Place{};
        GetWindowRect(win32::Hwnd(Onto), &Place);
        POINT Middle = {(Place.left + Place.right) / 2, (Place.top + Place.bottom) / 2};
        ScreenToClient(Form, &Middle);
        SendMessageW(Form, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(Middle, Paths)), 0);
    }

    void DuringRun(std::function<void()> Action) override {
        auto Posted = std::make_unique<std::function<void()>>(std::move(Action));
        if (PostMessageW(FWindow, kRunAction, 0, reinterpret_cast<LPARAM>(Posted.get()))) {
            Posted.release();
        }
    }

    void Poll(std::function<bool()> Check) override {
        const UINT_PTR Id = ++FLastId;
        FPolls[Id] = std::move(Check);
        SetTimer(FWindow, Id, kPollMilliseconds, nullptr);
    }

    void StopWaiting() override {
        for (const auto& Poll : FPolls) {
            KillTimer(FWindow, Poll.first);
        }
        FPolls.clear();
        MSG Message{};
        while (PeekMessageW(&Message, FWindow, kRunAction, kRunAction, PM_REMOVE)) {
            delete reinterpret_cast<std::function<void()>*>(Message.lParam);
        }
    }

    void RunMessageLoop(std::function<void()> Action) override {
        DuringRun(std::move(Action));
        SetTimer(FWindow, kWatchdogId, kWatchdogMilliseconds, nullptr);
        Application->Run();
        KillTimer(FWindow, kWatchdogId);
    }

private:
    static LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
        auto* Driver = reinterpret_cast<TWin32Driver*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
        if (Driver != nullptr && Message == kRunAction) {
            const std::unique_ptr<std::function<void()>> Action(
                reinterpret_cast<std::function<void()>*>(LParam));
            (*Action)();
            return 0;
        }
        if (Driver != nullptr && Message == WM_TIMER) {
            Driver->Tick(WParam);
            return 0;
        }
        return DefWindowProcW(Window, Message, WParam, LParam);
    }

    void Tick(UINT_PTR Id) {
        if (Id == kWatchdogId) {
            KillTimer(FWindow, Id);
            ADD_FAILURE() << "the message loop did not end";
            PostQuitMessage(1);
            return;
        }
        const auto Poll = FPolls.find(Id);
        if (Poll == FPolls.end()) {
            KillTimer(FWindow, Id);
            return;
        }
        // A check may wait in a box of its own: it runs once at a time.
        KillTimer(FWindow, Id);
        const std::function<bool()> Check = Poll->second;
        if (Check()) {
            FPolls.erase(Id);
        } else if (FPolls.contains(Id)) {
            SetTimer(FWindow, Id, kPollMilliseconds, nullptr);
        }
    }

    HWND FWindow = nullptr;
    std::map<UINT_PTR, std::function<bool()>> FPolls;
    UINT_PTR FLastId = kWatchdogId;
};

// An application of its own for each scenario: a close during a run ends the application it
// runs in.
class TWin32RunControl : public ::testing::TestWithParam<TRunScenario> {
protected:
    int Argc = 1;
    char Name[20] = "window_win32_tests";
    char* Argv[2] = {Name, nullptr};
    TApplication App{Argc, Argv};
    TFrmMain& Form = MakeForm(App);
    TWin32Driver Driver;

    static TFrmMain& MakeForm(TApplication& App) {
        App.SetTitle("Quorvin");
        return App.CreateForm<TFrmMain>();
    }
};

TEST_P(TWin32RunControl, Plays) {
    TRunScene Scene(Form, Driver);
    GetParam().Play(Scene);
}

INSTANTIATE_TEST_SUITE_P(Win32, TWin32RunControl, ::testing::ValuesIn(RunScenarios()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
} // namespace quorvin::test
