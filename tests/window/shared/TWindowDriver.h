#pragma once

// What the window's run-control scenarios need of a toolkit: the main form's message boxes
// answered and recorded, actions run while a run lets pending events run, and the application's
// own message loop. Each toolkit's test program supplies one.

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

class TWindowDriver {
public:
    virtual ~TWindowDriver() = default;

    // The next message box that the main form owns is recorded in Boxes and answered with
    // Answer; WhileShown runs first, with the box up.
    virtual void AnswerNextBox(TModalResult Answer, std::function<void()> WhileShown = {}) = 0;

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
};

} // namespace quorvin::test
