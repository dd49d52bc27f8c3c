#pragma once

// A catalogue read from the bytes of a compiled one (the .mo format msgfmt writes): a table of
// original texts and one of their translations, each string given by its length and offset; a
// plural entry holds its forms one after another, each ended by a zero byte. The header, the
// translation of the empty text, says how many forms there are and which to use for a count.

#include "cli/PluralRule.h"
#include "runtime/Translation.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace quorvin {

class TMoCatalogue final : public TCatalogue {
public:
    // std::invalid_argument for bytes that are no compiled catalogue, or one whose tables lie
    // outside them.
    explicit TMoCatalogue(std::string_view Bytes);

    std::string Translate(const char* Msgid) const override;
    std::string TranslatePlural(const char* One, const char* Many,
                                std::uint64_t Count) const override;

private:
    // The translation of each original, by its text up to the first zero byte (a plural's
    // English singular form).
    std::unordered_map<std::string, std::string> FTexts;
    TPluralRule FRule;
};

} // namespace quorvin
