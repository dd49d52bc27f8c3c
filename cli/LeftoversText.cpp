#include "cli/LeftoversText.h"

#include "runtime/NumberText.h"
#include "runtime/Translation.h"

namespace quorvin {

std::string LeftoversRemovedText(int Count) {
    return FormatText(TrN("removed {0} temporary file left by an interrupted run",
                          "removed {0} temporary files left by interrupted runs", Count),
                      {IntToStr(Count)});
}

} // namespace quorvin
