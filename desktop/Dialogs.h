#pragma once

// Message boxes, the folder chooser, and the seam through which tests replace the choosers.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quorvin {

class TOpenDialog;

enum class TMsgButtons { Ok, YesNo };
enum class TMsgIcon { None, Warning, Error };
enum class TModalResult { Ok, Yes, No };

// Returns the full path of the folder the user chose, or an empty text when the user cancelled
// or chose something that is no folder of the file system. Owner is the owning window's handle.
std::string BrowseForFolder(void* Owner, const std::string& Title, std::uint32_t Flags);

// Stand-ins for the toolkit's choosers, for tests. An empty member keeps the real one.
struct TDialogSeam {
    // Answers TOpenDialog::Execute: the chosen file, or nothing when cancelled.
    std::function<std::optional<std::string>(const TOpenDialog& Dialog)> OpenFile = {};
    // Answers the folder chooser behind BrowseForFolder: the chosen path, empty when cancelled.
    std::function<std::string(void* Owner, const std::string& Title, std::uint32_t Flags)>
        ChooseFolder = {};
};

void ReplaceDialogs(TDialogSeam Seam);
const TDialogSeam& DialogSeam();

// The toolkit's own choosers, behind the seam; each toolkit side defines them.
std::optional<std::string> AskForFileNative(const TOpenDialog& Dialog);
std::string ChooseFolderNative(void* Owner, const std::string& Title, std::uint32_t Flags);

} // namespace quorvin
