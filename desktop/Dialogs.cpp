/*
 * Sends each request for a file or folder to the seam's replacement if one is set, and to the
 * toolkit's own chooser otherwise.
 */
#include "desktop/Dialogs.h"

#include "desktop/Controls.h"

#include <utility>

namespace quorvin {

namespace {

TDialogSeam& Seam() {
    static TDialogSeam Instance;
    return Instance;
}

} // namespace

void ReplaceDialogs(TDialogSeam Replacement) {
    // The seam is replaced whole: a member left empty in Replacement brings the toolkit's chooser
    // back.
    Seam() = std::move(Replacement);
}

const TDialogSeam& DialogSeam() {
    return Seam();
}

bool TOpenDialog::Execute() {
    const auto& Replacement = Seam().OpenFile;
    const std::optional<std::string> Chosen =
        Replacement ? Replacement(*this) : AskForFileNative(*this);
    // Cancelling leaves FileName as it was.
    if (!Chosen) {
        return false;
    }
    FileName = *Chosen;
    return true;
}

std::string BrowseForFolder(void* Owner, const std::string& Title, std::uint32_t Flags) {
    const auto& Replacement = Seam().ChooseFolder;
    return Replacement ? Replacement(Owner, Title, Flags) : ChooseFolderNative(Owner, Title, Flags);
}

} // namespace quorvin
