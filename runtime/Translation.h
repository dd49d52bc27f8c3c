#pragma once

// The command line's words in its user's language. Every console text of the core is marked with
// Tr or TrN, its English words being the key; a front end that speaks its user's language installs
// a catalogue that gives the words for a key, and without one the keys are the text. The window's
// texts are its own and pass through none of this.
//
// Values go into a text through numbered places, {0}, {1}, so that a language may put them in
// another order: FormatText(Tr("{0} holds {1} bytes"), {Name, Size}).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quorvin {

class TCatalogue {
public:
    virtual ~TCatalogue() = default;
    // The words for Msgid, or Msgid itself when the catalogue has none.
    virtual std::string Translate(const char* Msgid) const = 0;
    // The form for Count of a text that counts something: One and Many are the English forms (a
    // language may have more, as Russian has three).
    virtual std::string TranslatePlural(const char* One, const char* Many,
                                        std::uint64_t Count) const = 0;
};

// The catalogue every later Tr and TrN reads; nullptr for the English keys. It must outlive its
// use; a program installs it once, at its start, before other threads begin.
void InstallCatalogue(const TCatalogue* Catalogue) noexcept;

std::string Tr(const char* Msgid);

// One or Many by Count, in the catalogue's language.
std::string TrN(const char* One, const char* Many, std::int64_t Count);

// Msgid itself: marks a text kept in a table for the catalogue's extractor, Tr being applied where
// it is read.
constexpr const char* TrNoop(const char* Msgid) noexcept {
    return Msgid;
}

// Pattern with each {N} replaced by Values[N]; a place with no value, and any other brace, stays
// as it is.
std::string FormatText(std::string_view Pattern, std::initializer_list<std::string_view> Values);

} // namespace quorvin
