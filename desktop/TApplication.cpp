#include "desktop/TApplication.h"

#include "runtime/TError.h"

namespace quorvin {

TApplication* Application = nullptr;

void TApplication::AddForm(std::unique_ptr<TForm> Form) {
    TForm& Made = *Form;
    FForms.push_back(std::move(Form));
    Dispatch([&] { Made.DoCreate(); });
}

void TApplication::DestroyForm(TForm& Form) {
    std::erase_if(FForms, [&](const auto& Made) { return Made.get() == &Form; });
}

// A handler that runs when the request comes (a run, say) is neither cut short nor told: it goes
// on to its end, the message boxes it shows still wait for their answer, and the loop ends once
// it has returned.
void TApplication::Terminate() {
    FTerminated = true;
    if (!InHandler()) {
        QuitLoop();
    }
}

bool TApplication::Dispatch(const std::function<void()>& Handler) noexcept {
    ++FHandlerDepth;
    bool Done = false;
    try {
        Handler();
        Done = true;
    } catch (const std::exception& Error) {
        ShowErrorBox(Error);
    } catch (...) {
        ShowErrorBox(std::runtime_error("Unknown error"));
    }
    --FHandlerDepth;
    if (FHandlerDepth == 0 && FTerminated) {
        QuitLoop();
    }
    return Done;
}

void TApplication::ShowErrorBox(const std::exception& Error) noexcept {
    try {
        ShowException(Error);
    } catch (...) {
        // Nothing is left to show it with; the message loop goes on.
    }
}

void TApplication::ShowException(const std::exception& Error) {
    MessageBox(ErrorBoxText(ErrorText(Error)), FTitle, TMsgButtons::Ok, TMsgIcon::Error);
}

} // namespace quorvin
