#include "cli/Language.h"

#include "runtime/Translation.h"

#include <clocale>
#include <filesystem>
#include <libintl.h>
#include <system_error>

namespace quorvin {

namespace {

constexpr const char* kDomain = "quorvin";

class TGettextCatalogue final : public TCatalogue {
public:
    std::string Translate(const char* Msgid) const override { return dgettext(kDomain, Msgid); }

    std::string TranslatePlural(const char* One, const char* Many,
                                std::uint64_t Count) const override {
        // gettext takes an unsigned long: on a 32-bit system a larger count is counted as its
        // last digits are, which is what the plural rules look at.
        return dngettext(
            kDomain, One, Many,
            static_cast<unsigned long>(Count > 1000000 ? 1000000 + Count % 1000000 : Count));
    }
};

// The folder of catalogues: share/locale beside the program's bin/ once installed, or the
// build's locale folder beside the program in the build tree.
std::filesystem::path CatalogueFolder() {
    std::error_code Error;
    const std::filesystem::path Program = std::filesystem::read_symlink("/proc/self/exe", Error);
    if (Error) {
        return {};
    }
    const std::filesystem::path Beside = Program.parent_path() / "locale";
    if (std::filesystem::is_directory(Beside, Error)) {
        return Beside;
    }
    const std::filesystem::path Installed = Program.parent_path().parent_path() / "share/locale";
    if (std::filesystem::is_directory(Installed, Error)) {
        return Installed;
    }
    return {};
}

} // namespace

void SpeakUserLanguage() {
    std::setlocale(LC_ALL, "");
    const std::filesystem::path Folder = CatalogueFolder();
    if (!Folder.empty()) {
        bindtextdomain(kDomain, Folder.c_str());
    }
    bind_textdomain_codeset(kDomain, "UTF-8");
    static const TGettextCatalogue Catalogue;
    InstallCatalogue(&Catalogue);
}

} // namespace quorvin
