#include "desktop/Dialogs.h"

#include <utility>

namespace quorvin {

namespace {

TDialogSeam& Seam() {
    static TDialogSeam Instance;
    return Instance;
}

} // namespace

void ReplaceDialogs(TDialogSeam Replacement) {
    Seam() = std::move(Replacement);
}

const TDialogSeam& DialogSeam() {
    return Seam();
}

} // namespace quorvin
