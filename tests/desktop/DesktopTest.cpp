/*
 * Checks the arithmetic of window layout and the text of an error box against values worked out by
 * hand. The layout cases go from one rectangle in a resized parent to a list of controls that nest
 * and stack. No window is opened here: the tested functions take plain values and return them.
 */
#include "desktop/Anchors.h"
#include "desktop/TApplication.h"
#include "runtime/TError.h"

#include <gtest/gtest.h>

namespace quorvin {
namespace {

// With opposite edges anchored the size takes the growth: 20 + 100 = 120 wide, 10 + 60 = 70 high.
// With only the far edges anchored the position takes it: 100 + 100 = 200, 50 + 60 = 110.
TEST(AnchoredBounds, StretchesKeepsDistanceOrKeepsItsShare) {
    const TRect Design = {100, 50, 20, 10};
    const TSize Was = {200, 100};
    const TSize Now = {300, 160}; // 100 wider, 60 taller
    const struct {
        const char* Name;
        TAnchors Anchors;
        TRect Expected;
    } Cases[] = {
        {"left top", akLeft | akTop, {100, 50, 20, 10}},
        {"all edges", akLeft | akTop | akRight | akBottom, {100, 50, 120, 70}},
        {"right bottom", akRight | akBottom, {200, 110, 20, 10}},
        // The centre at 110 of 200 moves to 165 of 300; at 55 of 100 to 88 of 160.
        {"none", 0, {155, 83, 20, 10}},
        {"top and bottom only", akTop | akBottom, {155, 50, 20, 70}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(AnchoredBounds(Design, Case.Anchors, Was, Now), Case.Expected) << Case.Name;
    }
    // The width would be 20 - 150 = -130.
    EXPECT_EQ(AnchoredBounds(Design, akLeft | akRight, Was, {50, 100}).Width, 0); // never negative
}

TEST(ArrangeControls, NestsAndStacksBottomAlignedBars) {
    const TLayoutItem Items[] = {
        {.Design = {5, 5, 190, 50}, .Anchors = akLeft | akTop | akRight}, // 0: a box
        {.Design = {10, 10, 170, 20}, .Anchors = akLeft | akTop | akRight, .Parent = 0},
        {.Design = {0, 180, 200, 20}, .Align = TAlign::Bottom}, // lowest
        {.Design = {0, 164, 200, 16}, .Align = TAlign::Bottom}, // above it
    };
    // Places are relative to the parent: the inner item stays at 10, 10 and widens by the box's
    // 50. Bottom bars stack upwards in list order: 300 - 20 = 280, then 280 - 16 = 264.
    const std::vector<TRect> Places = ArrangeControls(Items, {200, 200}, {250, 300});
    EXPECT_EQ(Places[0], (TRect{5, 5, 240, 50}));
    EXPECT_EQ(Places[1], (TRect{10, 10, 220, 20}));
    EXPECT_EQ(Places[2], (TRect{0, 280, 250, 20}));
    EXPECT_EQ(Places[3], (TRect{0, 264, 250, 16}));
}

// The last character decides: '!' and '-' sort before '.', while '/' and '?' sort after it. The
// Cyrillic case ends in a byte above 0x7F, which must not be compared as a negative char.
TEST(ErrorBoxText, AddsAFullStopAfterACharacterThatSortsAfterIt) {
    const struct {
        const char* Text;
        const char* Shown;
    } Cases[] = {
        {"Disk full", "Disk full."},
        {"Done.", "Done."},
        {"", ""},
        {"What?", "What?."},
        {"Hm!", "Hm!"},
        {"a-", "a-"},
        {"a/", "a/."},
        {"Ошибка", "Ошибка."},
        {"I/O error 5", "I/O error 5."},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(ErrorBoxText(Case.Text), Case.Shown) << Case.Text;
    }
}

} // namespace
} // namespace quorvin
