#pragma once

// What the window's run-control scenarios need of a toolkit: the main form's message boxes and
// choosers answered and recorded, files dropped as a file manager drops them, actions run while a
// run lets pending events run, and the application's own message loop. Each toolkit's test
// program supplies one.

#include "desktop/Controls.h"
#include "desktop/Dialogs.h"

#include <functional>
#include <string>
#include <vector>

namespace quorvin::test {

// What a message box showed.
struct TMessageBoxSeen {
    std::string Caption, Text;
    TMsgIcon Icon = TMsgIcon::None;
    TMsgButtons Buttons = TMsgButtons::Ok;
};

// The two choosers of the window.
enum class TChooser { File, Folder };

class TWindowDriver {
public:
    virtual ~TWindowDriver() = default;

    // The next message box that the main form owns is recorded in Boxes and answered with
    // Answer; WhileShown runs first, with the box up.
    virtual void AnswerNextBox(TModalResult Answer, std::function<void()> WhileShown = {}) = 0;

    // The next chooser that comes up (the toolkit's own, as the user sees it) is recorded in
    // Choosers and answered as the user answers it: Path is picked in it, or it is cancelled
    // when Path is empty.
    virtual void AnswerNextChooser(std::string Path) = 0;

    // Drops Paths onto the middle of Onto, as a file manager drops them onto the window.
    virtual void DropFiles(const TControl& Onto, const std::vector<std::string>& Paths) = 0;

    // Runs Action the next time pending events run: during a run, inside the entry on show.
    virtual void DuringRun(std::function<void()> Action) = 0;

    // Runs Check every few milliseconds while events run, until it returns true.
    virtual void Poll(std::function<bool()> Check) = 0;

    // Forgets every answer and every poll still waiting.
    virtual void StopWaiting() = 0;

    // Shows the main form and runs Action inside the application's message loop
    // (TApplication::Run), and returns once that loop has ended.
    virtual void RunMessageLoop(std::function<void()> Action) = 0;

    std::vector<TMessageBoxSeen> Boxes;
    std::vector<TChooser> Choosers;
};

} // namespace quorvin::test
