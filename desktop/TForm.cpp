// The parts of a form that are the same whatever toolkit shows it.

#include "desktop/TForm.h"

#include "desktop/TApplication.h"

#include <algorithm>

namespace quorvin {

namespace {

std::unique_ptr<TComponent> MakeComponent(TForm& Owner, const TComponentDef& Def,
                                          TControl* Parent) {
    switch (Def.Kind) {
    case TComponentKind::GroupBox:
        return std::make_unique<TGroupBox>(Owner, Def, Parent);
    case TComponentKind::Label:
        return std::make_unique<TLabel>(Owner, Def, Parent);
    case TComponentKind::Edit:
        return std::make_unique<TEdit>(Owner, Def, Parent);
    case TComponentKind::Button:
        return std::make_unique<TButton>(Owner, Def, Parent);
    case TComponentKind::StatusBar:
        return std::make_unique<TStatusBar>(Owner, Def, Parent);
    case TComponentKind::ProgressBar:
        return std::make_unique<TProgressBar>(Owner, Def, Parent);
    case TComponentKind::Memo:
        return std::make_unique<TMemo>(Owner, Def, Parent);
    // A dialog is no control, so it gets no parent and takes no part in layout or tab order.
    case TComponentKind::OpenDialog:
        return std::make_unique<TOpenDialog>(Owner, Def);
    }
    throw std::logic_error("unknown kind of component");
}

bool TakesFocus(TComponentKind Kind) {
    return Kind == TComponentKind::Edit || Kind == TComponentKind::Button ||
           Kind == TComponentKind::Memo;
}

} // namespace

// FDef is a reference, so the definition must outlive the form.
TForm::TForm(const TFormDef& Def) : FDef(Def) {
    CreateNative();
    // A constructor that throws runs no destructor: what was made so far goes here instead.
    try {
        for (const TComponentDef& Component : FDef.Components) {
            // The parent is looked up among the components made so far: a container's row must
            // come before the rows of its contents, or Find throws.
            FComponents.push_back(MakeComponent(*this, Component, ParentOf(Component)));
        }
        ApplyTabOrder();
        Realign();
    } catch (...) {
        FComponents.clear();
        DestroyNative();
        throw;
    }
}

TForm::~TForm() {
    // Cleared by hand because members are destroyed only after this body, when the native window
    // would already be gone.
    FComponents.clear();
    DestroyNative();
}

TControl* TForm::ParentOf(const TComponentDef& Def) const {
    return Def.Parent.empty() ? nullptr : &Find<TControl>(Def.Parent);
}

// Each pass starts from the definition's places, not the current bounds, so rounding never adds up
// over repeated resizes. Controls and Items grow in step, which makes a parent's index in one its
// index in the other. For a group box, an edit inside it, a file dialog and a label on the window,
// the dialog is skipped and the parent indices are -1, 0 and -1.
void TForm::Realign() {
    std::vector<TControl*> Controls;
    std::vector<TLayoutItem> Items;
    for (const auto& Component : FComponents) {
        auto* Control = dynamic_cast<TControl*>(Component.get());
        if (Control == nullptr) {
            continue;
        }
        const auto Parent = std::find(Controls.begin(), Controls.end(), Control->Parent());
        const TComponentDef& Def = Control->Definition();
        Items.push_back(
            {ScaleToScreen(Def.Place, FPixelsPerInch), Def.Anchors, Def.Align,
             Parent == Controls.end() ? -1 : static_cast<int>(Parent - Controls.begin())});
        Controls.push_back(Control);
    }
    // Both the places and the design's client size are scaled before they are compared with the
    // real client size. At 144 pixels to the inch a length of 75 becomes (75 * 144 + 48) / 96 =
    // 113.
    const std::vector<TRect> Places =
        ArrangeControls(Items, ScaleToScreen(FDef.ClientSize, FPixelsPerInch), ClientSize());
    for (std::size_t i = 0; i < Controls.size(); ++i) {
        Controls[i]->SetBounds(Places[i]);
    }
}

void TForm::SetPixelsPerInch(int PixelsPerInch) {
    // Zero or a negative figure falls back to 96, which leaves the design unscaled.
    FPixelsPerInch = PixelsPerInch > 0 ? PixelsPerInch : kDesignPixelsPerInch;
    Realign();
}

void TForm::ApplyTabOrder() {
    // Depth first: the window's controls in their tab order, a container's own controls in
    // theirs at the container's place.
    std::vector<TControl*> Chain;
    // The lambda receives itself as Self because it cannot name itself while being defined. With a
    // group box of order 0 holding buttons of orders 1 and 0, and an edit of order 1 beside it,
    // the chain is the button of order 0, the button of order 1, then the edit.
    const auto Walk = [&](auto& Self, const TControl* Parent) -> void {
        std::vector<TControl*> Level;
        for (const auto& Component : FComponents) {
            auto* Control = dynamic_cast<TControl*>(Component.get());
            // A container without a tab order is left out together with everything inside it,
            // since the walk never descends into it.
            if (Control != nullptr && Control->Parent() == Parent &&
                Control->Definition().TabOrder != kNoTabStop) {
                Level.push_back(Control);
            }
        }
        // Stable, so controls with equal tab orders keep the order of their rows.
        std::stable_sort(Level.begin(), Level.end(), [](const TControl* A, const TControl* B) {
            return A->Definition().TabOrder < B->Definition().TabOrder;
        });
        for (TControl* Control : Level) {
            if (TakesFocus(Control->Definition().Kind)) {
                Chain.push_back(Control);
            }
            Self(Self, Control);
        }
    };
    Walk(Walk, nullptr);
    ChainFocus(Chain);
}

// Has to run before DoCreate, or the creation event finds no handler. A name in the definition
// that Handlers lacks throws, while a handler that no row names is ignored.
void TForm::ConnectEvents(
    std::initializer_list<std::pair<std::string_view, TNotifyEvent>> Handlers) {
    const auto HandlerNamed = [&](std::string_view Name) -> TNotifyEvent {
        for (const auto& [HandlerName, Handler] : Handlers) {
            if (HandlerName == Name) {
                return Handler;
            }
        }
        throw std::logic_error("no handler " + std::string(Name));
    };
    for (const auto& Component : FComponents) {
        if (auto* Button = dynamic_cast<TButton*>(Component.get());
            Button != nullptr && !Button->Definition().OnClick.empty()) {
            Button->OnClick = HandlerNamed(Button->Definition().OnClick);
        }
    }
    if (!FDef.OnCreate.empty()) {
        FOnCreate = HandlerNamed(FDef.OnCreate);
    }
}

void TForm::AcceptFiles(TDropFilesEvent Handler) {
    FOnDropFiles = std::move(Handler);
    AcceptFilesNative();
}

void TForm::DropFiles(TControl* Target, const std::vector<std::string>& Paths) {
    // Without a handler, paths or an application object the drop is ignored. Dispatch shows an
    // error from the handler in the error box instead of letting it reach the toolkit.
    if (FOnDropFiles && !Paths.empty() && Application != nullptr) {
        Application->Dispatch([&] { FOnDropFiles(Target, Paths); });
    }
}

TControl* TForm::ControlOf(const void* Handle) const {
    for (const auto& Component : FComponents) {
        auto* Control = dynamic_cast<TControl*>(Component.get());
        if (Control != nullptr && Control->Handle() == Handle) {
            return Control;
        }
    }
    return nullptr;
}

void TForm::DoCreate() {
    // Empty when the definition names no creation handler.
    if (FOnCreate) {
        FOnCreate(nullptr);
    }
}

} // namespace quorvin
