#pragma once

// How controls follow a change of their parent's size.
//
// A control anchored to both opposite edges of its parent stretches with it; anchored to one, it
// keeps its distance to that edge; anchored to neither, it keeps its centre at the same share of
// the parent's extent. Controls aligned to the bottom edge take the parent's whole width and
// stack upwards from the bottom, the one placed lowest in the design at the very bottom.

#include "desktop/Geometry.h"

#include <span>
#include <vector>

namespace quorvin {

enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;

enum class TAlign { None, Bottom };

struct TLayoutItem {
    TRect Design; // place in the design, within the parent's design client area
    TAnchors Anchors = akLeft | akTop;
    TAlign Align = TAlign::None;
    int Parent = -1; // index of the parent item (listed earlier), or -1 for the window
};

// Where a control goes when its parent's client area changes from DesignParent to Parent.
TRect AnchoredBounds(const TRect& Design, TAnchors Anchors, TSize DesignParent, TSize Parent);

// The places of all items for a window whose client area changed from DesignClient to Client.
// Always computed from the design, so that no rounding builds up over many resizes.
std::vector<TRect> ArrangeControls(std::span<const TLayoutItem> Items, TSize DesignClient,
                                   TSize Client);

} // namespace quorvin
