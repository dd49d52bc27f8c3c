#include "runtime/Translation.h"

#include <gtest/gtest.h>

namespace quorvin {
namespace {

TEST(FormatText, PutsEachValueInItsNumberedPlace) {
    const struct {
        const char* Pattern;
        std::string Text;
    } Cases[] = {
        {"{0}: no such file", "a.pak: no such file"},
        // A translation may put the values in another order, or use one twice.
        {"[{1}] {0}", "[b] a.pak"},
        {"{0}{0}", "a.paka.pak"},
        // A place with no value, and other braces, stay as they are.
        {"{2} {x} {} {1", "{2} {x} {} {1"},
        {"{", "{"},
        {"", ""},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(FormatText(Case.Pattern, {"a.pak", "b"}), Case.Text) << Case.Pattern;
    }
    // A value is put in as it is, its own braces included.
    EXPECT_EQ(FormatText("{0} and {1}", {"{1}", "x"}), "{1} and x");
}

class TTestCatalogue final : public TCatalogue {
public:
    std::string Translate(const char* Msgid) const override { return std::string("<") + Msgid; }
    std::string TranslatePlural(const char*, const char*, std::uint64_t Count) const override {
        return "form for " + std::to_string(Count);
    }
};

TEST(Translation, KeysAreTheTextUntilACatalogueIsInstalled) {
    EXPECT_EQ(Tr("disk full"), "disk full");
    EXPECT_EQ(TrN("{0} byte", "{0} bytes", 1), "{0} byte");
    EXPECT_EQ(TrN("{0} byte", "{0} bytes", 0), "{0} bytes");
    EXPECT_EQ(TrN("{0} byte", "{0} bytes", -1), "{0} byte");
    EXPECT_EQ(TrN("{0} byte", "{0} bytes", 21), "{0} bytes");

    const TTestCatalogue Catalogue;
    InstallCatalogue(&Catalogue);
    EXPECT_EQ(Tr("disk full"), "<disk full");
    // The catalogue gets the count's size.
    EXPECT_EQ(TrN("{0} byte", "{0} bytes", -5), "form for 5");
    EXPECT_EQ(TrN("{0} byte", "{0} bytes", INT64_MIN), "form for 9223372036854775808");
    InstallCatalogue(nullptr);
    EXPECT_EQ(Tr("disk full"), "disk full");
}

} // namespace
} // namespace quorvin
