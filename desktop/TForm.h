#pragma once

// A top-level window made from its definition: the form makes every component the definition
// lists, owns them for its whole life, places them, and moves them when its size changes.

#include "desktop/Controls.h"
#include "desktop/FormDefinition.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quorvin {

// Files and folders dropped onto a form from a file manager, in the order they came: Target is
// the control they were dropped on (the innermost one under the drop point), or none when they
// were dropped onto the form itself.
using TDropFilesEvent =
    std::function<void(TControl* Target, const std::vector<std::string>& Paths)>;

class TForm {
public:
    explicit TForm(const TFormDef& Def);
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;
    virtual ~TForm();

    const TFormDef& Definition() const { return FDef; }
    std::string Caption() const;
    TSize ClientSize() const;
    void SetClientSize(TSize Size);
    void Show();
    bool Visible() const;
    // Asks the window to close, as its close button does.
    void Close();

    void* Handle() const { return FHandle; }

    // From now on the form takes files dropped onto it and hands them to Handler.
    void AcceptFiles(TDropFilesEvent Handler);
    // Files dropped: hands them to the handler, through the application's dispatch. Paths of no
    // file of this system (web addresses, say) never come here.
    void DropFiles(TControl* Target, const std::vector<std::string>& Paths);
    bool AcceptsFiles() const { return static_cast<bool>(FOnDropFiles); }

    // The control whose native side Handle is, or none.
    TControl* ControlOf(const void* Handle) const;

    // The component of that name and kind; an error when there is none.
    template <class T> T& Find(std::string_view Name) const {
        for (const auto& Component : FComponents) {
            if (Component->Name() == Name) {
                if (auto* Found = dynamic_cast<T*>(Component.get())) {
                    return *Found;
                }
            }
        }
        throw std::logic_error("no component " + std::string(Name) + " of that kind");
    }

    // Places every control for the current client size, the design scaled to the form's
    // pixels to the inch.
    void Realign();

    // The pixels to the inch of the screen the form is on, as far as the form has to scale its
    // design for it: 96 where the toolkit scales by itself.
    int PixelsPerInch() const { return FPixelsPerInch; }
    // The form moved to a screen of other pixels to the inch: the design is laid out anew.
    void SetPixelsPerInch(int PixelsPerInch);

    // Runs the creation event; the application calls it once the form is whole.
    void DoCreate();

protected:
    // Connects the handlers the definition names (the controls' events and the creation event)
    // with the code that handles them.
    void ConnectEvents(std::initializer_list<std::pair<std::string_view, TNotifyEvent>> Handlers);

private:
    TControl* ParentOf(const TComponentDef& Def) const;
    void CreateNative();
    void DestroyNative();
    void AcceptFilesNative();
    void ApplyTabOrder();
    // Makes Tab move through the controls in this order.
    void ChainFocus(const std::vector<TControl*>& Chain);

    const TFormDef& FDef;
    void* FHandle = nullptr; // the toolkit's window
    std::vector<std::unique_ptr<TComponent>> FComponents;
    TNotifyEvent FOnCreate;
    TDropFilesEvent FOnDropFiles;
    int FPixelsPerInch = kDesignPixelsPerInch;
};

} // namespace quorvin
