// The parts of the controls that are the same whatever toolkit shows them.

#include "desktop/Controls.h"

#include "runtime/ProgressRange.h"

#include <algorithm>

namespace quorvin {

void TStatusBar::SetSimpleText(const std::string& Text) {
    FSimpleText = Text;
    ScheduleRefresh();
}

// The check comes first, so a refused maximum leaves the bar unchanged. Lowering the maximum pulls
// the position down too: 80 becomes 50 under a maximum of 50.
void TProgressBar::SetMax(std::int32_t Max) {
    CheckProgressRange(FMin, Max);
    FMax = Max;
    FPosition = std::clamp(FPosition, FMin, FMax);
    ScheduleRefresh();
}

// Out-of-range positions are clamped, not refused.
void TProgressBar::SetPosition(std::int32_t Position) {
    FPosition = std::clamp(Position, FMin, FMax);
    ScheduleRefresh();
}

void TMemo::AddLine(const std::string& Line) {
    FPending += Line;
    FPending += '\n';
    ScheduleRefresh();
}

TOpenDialog::TOpenDialog(TForm& Owner, const TComponentDef& Def)
    : TComponent(Owner, Def), DefaultExt(Def.DefaultExt), Options(Def.Options) {
    // "Caption|Pattern|Caption|Pattern..."
    std::string_view Rest = Def.Text;
    while (!Rest.empty()) {
        const auto Take = [&Rest] {
            // Without a further bar, the part is all that remains and Rest becomes empty, which
            // ends the loop.
            const auto Bar = Rest.find('|');
            const std::string Part(Rest.substr(0, Bar));
            Rest.remove_prefix(Bar == std::string_view::npos ? Rest.size() : Bar + 1);
            return Part;
        };
        // The caption is taken before its pattern; a last caption without one gets an empty
        // pattern.
        std::string Caption = Take();
        Filters.push_back({std::move(Caption), Take()});
    }
}

} // namespace quorvin
