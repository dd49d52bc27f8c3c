#pragma once

// The controls a form is made of. Each wraps a native control of the toolkit underneath (a
// widget, a window handle); that native side is implemented once per toolkit, and nothing here
// names one. Controls keep their own state, so what they show can be read back at once even
// where the toolkit shows it a moment later.

#include "desktop/FormDefinition.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvin {

class TComponent;
class TForm;

using TNotifyEvent = std::function<void(TComponent* Sender)>;

class TComponent {
public:
    TComponent(TForm& Owner, const TComponentDef& Def) : FOwner(Owner), FDef(Def) {}
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    virtual ~TComponent() = default;

    std::string_view Name() const { return FDef.Name; }
    const TComponentDef& Definition() const { return FDef; }
    TForm& Owner() const { return FOwner; }

private:
    TForm& FOwner;
    const TComponentDef& FDef;
};

// A visible control. Its native side is made by the toolkit when the control is made.
class TControl : public TComponent {
public:
    TControl(TForm& Owner, const TComponentDef& Def, TControl* Parent);
    ~TControl() override;

    TControl* Parent() const { return FParent; }
    TRect BoundsRect() const { return FBounds; }
    void SetBounds(const TRect& Bounds);
    bool Focused() const;
    void SetFocus();

    void* Handle() const { return FHandle; }

    // Hands what the control keeps to the screen now, instead of with the next batch.
    virtual void Refresh() {}

    // The batch of screen updates has come: a control that is not due yet asks for a later one.
    virtual void RefreshWhenDue() { Refresh(); }

protected:
    // Asks for Refresh with the next batch of screen updates, a few times a second at most.
    void ScheduleRefresh();

    void* FHandle = nullptr; // the toolkit's own control; the parent's native side owns it

private:
    TControl* FParent;
    TRect FBounds;
};

class TGroupBox final : public TControl {
public:
    TGroupBox(TForm& Owner, const TComponentDef& Def, TControl* Parent);
    std::string Caption() const;
};

class TLabel final : public TControl {
public:
    TLabel(TForm& Owner, const TComponentDef& Def, TControl* Parent);
    std::string Caption() const;
};

// A one-line edit box.
class TEdit final : public TControl {
public:
    TEdit(TForm& Owner, const TComponentDef& Def, TControl* Parent);
    std::string Text() const;
    void SetText(const std::string& Text);
};

class TButton final : public TControl {
public:
    TButton(TForm& Owner, const TComponentDef& Def, TControl* Parent);
    std::string Caption() const;
    void SetCaption(const std::string& Caption);
    // Presses the button the way a click does.
    void Click();

    TNotifyEvent OnClick;
};

// A status bar showing one text across its whole width.
class TStatusBar final : public TControl {
public:
    TStatusBar(TForm& Owner, const TComponentDef& Def, TControl* Parent);
    const std::string& SimpleText() const { return FSimpleText; }
    void SetSimpleText(const std::string& Text);
    void Refresh() override;

private:
    std::string FSimpleText;
};

// A progress bar from Min to Max. A maximum below the minimum is refused with an error; a bar
// whose maximum equals its minimum stands empty.
class TProgressBar final : public TControl {
public:
    TProgressBar(TForm& Owner, const TComponentDef& Def, TControl* Parent);
    std::int32_t Min() const { return FMin; }
    std::int32_t Max() const { return FMax; }
    std::int32_t Position() const { return FPosition; }
    void SetMax(std::int32_t Max);
    void SetPosition(std::int32_t Position);
    void Refresh() override;

private:
    std::int32_t FMin = 0;
    std::int32_t FMax = 100;
    std::int32_t FPosition = 0;
};

// A multi-line edit box that wraps its lines and has no scroll bars. Added lines reach the
// screen in batches, so that adding many lines in a row stays cheap. Where a batch grows slow as
// the text grows (the Windows edit box), batches come less often, so that the list never costs
// more than a small share of a run.
class TMemo final : public TControl {
public:
    TMemo(TForm& Owner, const TComponentDef& Def, TControl* Parent);
    // The lines as the box holds them, the user's edits included.
    std::vector<std::string> Lines();
    void Clear();
    void AddLine(const std::string& Line);
    void Refresh() override;
    void RefreshWhenDue() override;

private:
    std::string FPending; // lines added since the last batch, each ended by '\n'
    // Where batches are paced: none before this, so that the last one, its drawing included,
    // took a fiftieth of the time since it began.
    std::chrono::steady_clock::time_point FQuietUntil;
};

// A file-open dialog. It keeps the file chosen last and offers it again next time.
class TOpenDialog final : public TComponent {
public:
    struct TFilter {
        std::string Caption; // what the user reads, e.g. "PAK File (*.pak)"
        std::string Pattern; // e.g. "*.pak"
    };

    // The settings come from the definition: filter, default extension, options.
    TOpenDialog(TForm& Owner, const TComponentDef& Def);

    std::string DefaultExt;
    std::vector<TFilter> Filters;
    unsigned Options = 0;
    std::string FileName;

    // Shows the dialog; true when the user chose a file, which FileName then holds.
    bool Execute();
};

} // namespace quorvin
