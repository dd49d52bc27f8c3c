// The reader of compiled catalogues (the Windows programs' own) and the plural rules it follows.

#include "cli/MoCatalogue.h"
#include "cli/PluralRule.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quorvin {
namespace {

// Checks the plural rule on its own, then the catalogue reader that applies such a rule.
// CompiledCatalogue builds the bytes of a catalogue in memory from kEntries, whose header entry
// carries this same Russian rule, so both halves expect the same forms. The reading tests look
// texts up in both byte orders, and the refusal test damages or cuts those bytes and expects the
// constructor to throw.
constexpr const char* kRussianRule = "(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 "
                                     "|| n%100>=20) ? 1 : 2)";

TEST(PluralRule, PicksTheFormOfEachCount) {
    const TPluralRule Russian(kRussianRule);
    // Each pair is a count and its form. 11 ends in 1, but 11 % 100 is 11, so it falls through to
    // form 2, while 21 gets form 0. The last two exceed 32 bits: 4294967301 ends in 01 and gives
    // 0, but cut to 32 bits it would be 5 and give 2.
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> Forms = {
        {0, 2},   {1, 0},   {2, 1},    {4, 1},    {5, 2},          {11, 2},
        {12, 2},  {14, 2},  {21, 0},   {22, 1},   {25, 2},         {101, 0},
        {111, 2}, {112, 2}, {1004, 1}, {1011, 2}, {4294967297, 2}, {4294967301, 0}};
    for (const auto& [Count, Form] : Forms) {
        EXPECT_EQ(Russian.FormFor(Count), Form) << Count;
    }
    // Without an expression the rule is the English one: form 0 for exactly 1, form 1 for the
    // rest, zero included.
    const TPluralRule English;
    EXPECT_EQ(English.FormFor(1), 0u);
    EXPECT_EQ(English.FormFor(0), 1u);
    EXPECT_EQ(English.FormFor(2), 1u);
    // Precedence as in C, and no division by zero.
    EXPECT_EQ(TPluralRule("1 + 2 * 3 == 7 ? 4 - 1 : 9").FormFor(0), 3u);
    // For 3 the left side of || is already true, so the result is 1 and the division by zero must
    // do no harm.
    EXPECT_EQ(TPluralRule("!(n <= 2) && n >= 3 || n / 0").FormFor(3), 1u);
    // A conditional nested in the last branch: 3 is neither below 2 nor above 4, which leaves 1.
    EXPECT_EQ(TPluralRule("n < 2 ? 0 : n > 4 ? 2 : 1").FormFor(3), 1u);
    // In turn: nothing at all, a missing operand, an open bracket, a conditional without its
    // colon, an unknown variable, and text left over after a whole expression.
    for (const char* Broken : {"", "n +", "(n", "n ? 1", "x", "n n"}) {
        EXPECT_THROW(TPluralRule{Broken}, std::invalid_argument) << Broken;
    }
}

// A compiled catalogue of Entries, as msgfmt writes one (without the optional hash table), its
// numbers in little- or big-endian order.
std::string CompiledCatalogue(const std::vector<std::pair<std::string, std::string>>& Entries,
                              bool BigEndian = false) {
    std::string Bytes;
    // Appends one 32-bit number to Bytes, lowest byte first, or highest first when BigEndian is
    // set: i = 0 shifts by 0 or by 24.
    const auto Put = [&](std::uint32_t Value) {
        for (int i = 0; i < 4; ++i) {
            Bytes += static_cast<char>(Value >> (BigEndian ? 8 * (3 - i) : 8 * i));
        }
    };
    const auto Count = static_cast<std::uint32_t>(Entries.size());
    // The header is seven 32-bit numbers, 28 bytes. Each table then takes 8 bytes an entry, a
    // length and an offset, so four entries put the translations at 60 and the strings at 92.
    const std::uint32_t Originals = 28;
    const std::uint32_t Translations = Originals + 8 * Count;
    Put(0x950412DE);
    Put(0);
    Put(Count);
    Put(Originals);
    Put(Translations);
    // The size and offset of the hash table, both zero because there is none.
    Put(0);
    Put(0);
    std::string Strings;
    // Offsets count from the start of the file, so the first string lies just behind both tables.
    std::uint32_t At = Translations + 8 * Count;
    std::string Tables[2];
    for (int Side = 0; Side < 2; ++Side) {
        for (const auto& Entry : Entries) {
            const std::string& Text = Side == 0 ? Entry.first : Entry.second;
            // Put writes only to Bytes, so the header is set aside while one table record is built
            // there, and put back afterwards.
            std::string Saved = std::move(Bytes);
            Bytes.clear();
            // The length leaves out the closing zero byte but counts zeros inside the text: "{0}
            // byte\0{0} bytes" is 18. The offset below moves on by one more, for the closing zero.
            Put(static_cast<std::uint32_t>(Text.size()));
            Put(At);
            Tables[Side] += Bytes;
            Bytes = std::move(Saved);
            Strings += Text + '\0';
            At += static_cast<std::uint32_t>(Text.size() + 1);
        }
    }
    return Bytes + Tables[0] + Tables[1] + Strings;
}

// A literal with the zero bytes inside it.
template <std::size_t N> std::string Forms(const char (&Text)[N]) {
    // N counts the literal's closing zero, which is dropped. The length must be given, since a
    // string made from the bare pointer would end at the first inner zero.
    return std::string(Text, N - 1);
}

// The entry with the empty original is the catalogue's header, from which the plural rule is read.
// Plural originals and translations hold their forms in order, parted by zero bytes.
const std::vector<std::pair<std::string, std::string>> kEntries = {
    {"", "Language: ru\nPlural-Forms: nplurals=3; plural=" + std::string(kRussianRule) + ";\n"},
    {"disk full", "диск заполнен"},
    {Forms("{0} byte\0{0} bytes"), Forms("{0} байт\0{0} байта\0{0} байт")},
    {"untranslated", ""},
};

TEST(MoCatalogue, TranslatesTextsAndPluralsInEitherByteOrder) {
    for (const bool BigEndian : {false, true}) {
        const TMoCatalogue Catalogue(CompiledCatalogue(kEntries, BigEndian));
        EXPECT_EQ(Catalogue.Translate("disk full"), "диск заполнен") << BigEndian;
        EXPECT_EQ(Catalogue.Translate("not there"), "not there");
        EXPECT_EQ(Catalogue.Translate("untranslated"), "untranslated");
        // Forms 0 and 2 have the same text here, so 1, 11 and 21 look alike; 3 and 24 prove that
        // form 1 is picked.
        const std::vector<std::pair<std::uint64_t, const char*>> Plurals = {{1, "{0} байт"},
                                                                            {3, "{0} байта"},
                                                                            {11, "{0} байт"},
                                                                            {21, "{0} байт"},
                                                                            {24, "{0} байта"}};
        for (const auto& [Count, Text] : Plurals) {
            EXPECT_EQ(Catalogue.TranslatePlural("{0} byte", "{0} bytes", Count), Text) << Count;
        }
        // A plural the catalogue lacks comes back in the caller's own words, chosen by the English
        // rule and not the Russian one.
        EXPECT_EQ(Catalogue.TranslatePlural("{0} file", "{0} files", 1), "{0} file");
        EXPECT_EQ(Catalogue.TranslatePlural("{0} file", "{0} files", 3), "{0} files");
    }
}

TEST(MoCatalogue, RefusesWhatIsNoCatalogue) {
    const std::string Whole = CompiledCatalogue(kEntries);
    std::string WrongMagic = Whole;
    WrongMagic[0] = 'x';
    std::string StringOutside = Whole;
    // The second original's record starts at 36 and its offset at 40, so in little-endian order
    // byte 43 is the offset's highest.
    StringOutside[28 + 8 + 7] = '\x7F'; // the offset of the second original, far past the end
    // The 20 bytes end inside the header; the 60 bytes hold the header and the whole table of
    // originals, but nothing of the translations' table.
    for (const std::string& Bytes :
         {std::string(), Whole.substr(0, 20), WrongMagic, StringOutside, Whole.substr(0, 60)}) {
        EXPECT_THROW(TMoCatalogue{Bytes}, std::invalid_argument) << Bytes.size();
    }
}

} // namespace
} // namespace quorvin
