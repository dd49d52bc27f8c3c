#include "cli/Language.h"

#include "cli/EmbeddedCatalogues.h"
#include "cli/MoCatalogue.h"

#include <clocale>
#include <optional>
#include <stdexcept>
#include <string_view>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace quorvin {

void SpeakUserLanguage() {
    std::setlocale(LC_ALL, "");
    // The language of the user's interface, not of the formats: a Russian Windows speaks Russian.
    if (PRIMARYLANGID(GetUserDefaultUILanguage()) != LANG_RUSSIAN) {
        return;
    }
    for (const TEmbeddedCatalogue* Embedded = kEmbeddedCatalogues; Embedded->Language != nullptr;
         ++Embedded) {
        if (std::string_view(Embedded->Language) != "ru") {
            continue;
        }
        static std::optional<TMoCatalogue> Catalogue;
        try {
            Catalogue.emplace(
                std::string_view(reinterpret_cast<const char*>(Embedded->Bytes), Embedded->Size));
            InstallCatalogue(&*Catalogue);
        } catch (const std::invalid_argument&) {
            // A catalogue that the build made is whole; were it not, the texts stay English.
        }
        return;
    }
}

} // namespace quorvin
