/*
 * Looks up texts by their English keys through one shared catalogue pointer, and fills the
 * numbered places of a pattern with values.
 */
#include "runtime/Translation.h"

namespace quorvin {

namespace {

const TCatalogue* Installed = nullptr;

} // namespace

void InstallCatalogue(const TCatalogue* Catalogue) noexcept {
    Installed = Catalogue;
}

std::string Tr(const char* Msgid) {
    return Installed != nullptr ? Installed->Translate(Msgid) : std::string(Msgid);
}

std::string TrN(const char* One, const char* Many, std::int64_t Count) {
    // A negative count is counted by its size, as the catalogues' plural rules take no sign.
    const std::uint64_t Size =
        Count < 0 ? 0 - static_cast<std::uint64_t>(Count) : static_cast<std::uint64_t>(Count);
    if (Installed != nullptr) {
        return Installed->TranslatePlural(One, Many, Size);
    }
    // English rule: a Count of -1 has Size 1 and takes One, while 0 takes Many.
    return Size == 1 ? One : Many;
}

std::string FormatText(std::string_view Pattern, std::initializer_list<std::string_view> Values) {
    std::string Text;
    Text.reserve(Pattern.size());
    for (std::size_t i = 0; i < Pattern.size(); ++i) {
        // A place is exactly one digit in braces, so {10} stays as text; the bound on i + 2 keeps
        // both lookaheads inside Pattern.
        if (Pattern[i] == '{' && i + 2 < Pattern.size() && Pattern[i + 1] >= '0' &&
            Pattern[i + 1] <= '9' && Pattern[i + 2] == '}') {
            const auto Place = static_cast<std::size_t>(Pattern[i + 1] - '0');
            if (Place < Values.size()) {
                // The value is not scanned again, so one that itself holds {0} goes in literally.
                Text += *(Values.begin() + Place);
                i += 2;
                continue;
            }
        }
        Text += Pattern[i];
    }
    return Text;
}

} // namespace quorvin
