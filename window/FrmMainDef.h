#pragma once

// The definition of the main window: its properties and every component, as data.

#include "desktop/FormDefinition.h"

namespace quorvin {

extern const TIconImage kAppIcon;
extern const TFormDef kFrmMainDef;

// The ten lines memLog holds when the window opens.
extern const std::string_view kHelpText;

} // namespace quorvin
