/*
 * Computes control rectangles for a resized window from their design rectangles. AnchoredBounds
 * solves the horizontal and vertical axes separately through AnchorAxis; ArrangeControls applies
 * it item by item, using places already computed as the parents of later items, and stacks
 * bottom-aligned items itself.
 */
#include "desktop/Anchors.h"

#include <algorithm>
#include <cmath>

namespace quorvin {

namespace {

// One axis: a control at Start with Extent, in a parent that went from DesignParent to Parent.
struct TSpan {
    int Start, Extent;
};

// Near is the left or top edge, Far the right or bottom one.
TSpan AnchorAxis(TSpan Design, bool Near, bool Far, int DesignParent, int Parent) {
    // With Start 10 and Extent 100, a parent going from 200 to 260 gives Extent 160. A shrinking
    // parent can make it negative; AnchoredBounds cuts that to 0.
    if (Near && Far) {
        return {Design.Start, Design.Extent + Parent - DesignParent};
    }
    if (Far) {
        return {Design.Start + Parent - DesignParent, Design.Extent};
    }
    // A design parent without extent has no share to keep, and would be a division by zero below.
    if (Near || DesignParent <= 0) {
        return Design;
    }
    // Start 10 and Extent 20 in a parent going from 100 to 200: the centre moves from 20 to 40, so
    // Start becomes 30.
    const double Centre = (Design.Start + Design.Extent / 2.0) * Parent / DesignParent;
    return {static_cast<int>(std::lround(Centre - Design.Extent / 2.0)), Design.Extent};
}

} // namespace

TRect AnchoredBounds(const TRect& Design, TAnchors Anchors, TSize DesignParent, TSize Parent) {
    const TSpan X = AnchorAxis({Design.Left, Design.Width}, Anchors & akLeft, Anchors & akRight,
                               DesignParent.Width, Parent.Width);
    const TSpan Y = AnchorAxis({Design.Top, Design.Height}, Anchors & akTop, Anchors & akBottom,
                               DesignParent.Height, Parent.Height);
    return {X.Start, Y.Start, std::max(0, X.Extent), std::max(0, Y.Extent)};
}

std::vector<TRect> ArrangeControls(std::span<const TLayoutItem> Items, TSize DesignClient,
                                   TSize Client) {
    // Filled in index order, so a parent listed after its child would still be read as an empty
    // rectangle.
    std::vector<TRect> Places(Items.size());
    const auto DesignParentOf = [&](const TLayoutItem& Item) {
        return Item.Parent < 0 ? DesignClient : Items[Item.Parent].Design.Size();
    };
    const auto ParentOf = [&](const TLayoutItem& Item) {
        return Item.Parent < 0 ? Client : Places[Item.Parent].Size();
    };

    // Bottom-aligned controls first, lowest in the design first, each parent's stack apart.
    std::vector<std::size_t> Aligned;
    for (std::size_t i = 0; i < Items.size(); ++i) {
        if (Items[i].Align == TAlign::Bottom) {
            Aligned.push_back(i);
        }
    }
    // Items with equal Top keep their listed order, the earlier one ending up lower.
    std::stable_sort(Aligned.begin(), Aligned.end(), [&](std::size_t A, std::size_t B) {
        return Items[A].Design.Top > Items[B].Design.Top;
    });

    for (std::size_t i = 0; i < Items.size(); ++i) {
        const TLayoutItem& Item = Items[i];
        if (Item.Align == TAlign::Bottom) {
            const TSize Parent = ParentOf(Item);
            int Bottom = Parent.Height;
            for (const std::size_t Below : Aligned) {
                if (Below == i) {
                    break;
                }
                // In a parent 400 high, items of heights 20 and 30 get tops 380 and 350.
                if (Items[Below].Parent == Item.Parent) {
                    Bottom -= Items[Below].Design.Height;
                }
            }
            Places[i] = {0, Bottom - Item.Design.Height, Parent.Width, Item.Design.Height};
        } else {
            Places[i] =
                AnchoredBounds(Item.Design, Item.Anchors, DesignParentOf(Item), ParentOf(Item));
        }
    }
    return Places;
}

} // namespace quorvin
