/*
 * Words the notices about removed temporary files: one names a path, the other gives a count,
 * which both picks the plural form and fills the place.
 */
#include "cli/LeftoversText.h"

#include "runtime/NumberText.h"
#include "runtime/Translation.h"

namespace quorvin {

std::string LeftoverRemovedText(const std::string& Path) {
    return FormatText(Tr("removed a temporary file left by an interrupted run: {0}"), {Path});
}

std::string LeftoversRemovedText(int Count) {
    return FormatText(TrN("removed {0} temporary file left by an interrupted run",
                          "removed {0} temporary files left by interrupted runs", Count),
                      {IntToStr(Count)});
}

} // namespace quorvin
