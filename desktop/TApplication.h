#pragma once

// The application object: the title, the forms, the message loop, pending events, message boxes,
// and the dispatch of event handlers, which catches every error a handler lets out and shows it
// in the error box, so that no error ever unwinds through the toolkit.

#include "desktop/Dialogs.h"
#include "desktop/TForm.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvin {

// Called when the toolkit finds no display to open windows on, with the reason in a few words
// ("DISPLAY is not set"). It ends the program: the toolkit cannot go on from there.
using TNoDisplayHandler = void (*)(const std::string& Reason);

class TApplication {
public:
    // Without OnNoDisplay, a start without a display ends the way the toolkit ends it.
    TApplication(int& Argc, char** Argv, TNoDisplayHandler OnNoDisplay = nullptr);
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;
    ~TApplication();

    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& Title);

    // Makes a form; the first one made becomes the main form. Its creation event runs here.
    template <class TF> TF& CreateForm() {
        auto Form = std::make_unique<TF>();
        TF& Made = *Form;
        AddForm(std::move(Form));
        return Made;
    }
    TForm* MainForm() const { return FForms.empty() ? nullptr : FForms.front().get(); }
    // Destroys a form made by CreateForm; the next one made after the main form's end becomes
    // the main form.
    void DestroyForm(TForm& Form);

    // Shows the main form and handles events until the application is told to end.
    void Run();
    // Lets every pending event run, and returns when none is left.
    void ProcessMessages();
    // Asks the message loop to end once the handler now running (if any) has returned; until
    // then that handler goes on undisturbed, and every message box still waits for its answer.
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // True while an event handler runs.
    bool InHandler() const { return FHandlerDepth > 0; }

    // A modal message box owned by the main form.
    TModalResult MessageBox(const std::string& Text, const std::string& Caption,
                            TMsgButtons Buttons, TMsgIcon Icon);
    // The error box: the title as caption, an error icon, one OK button.
    void ShowException(const std::exception& Error);

    // Runs an event handler. An error it lets out is shown in the error box; false then.
    bool Dispatch(const std::function<void()>& Handler) noexcept;

private:
    void AddForm(std::unique_ptr<TForm> Form);
    void QuitLoop();
    void ShowErrorBox(const std::exception& Error) noexcept;

    struct TNative;
    std::unique_ptr<TNative> FNative;
    std::string FTitle;
    std::vector<std::unique_ptr<TForm>> FForms;
    int FHandlerDepth = 0;
    bool FTerminated = false;
};

// The one application object, while it exists.
extern TApplication* Application;

} // namespace quorvin
