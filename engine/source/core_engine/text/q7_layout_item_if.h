#pragma once

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/text/q7_break_kind.h"

#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

class CSItemStyle;
class LE_IF;
struct PlainGlyph;

/// Where an item stands in a placed line: only break and tab items look at it.
enum LineEnd : int32_t { kInsideLine = 0, kAtLineEnd = 1 };

/// The stretch and shrink factors of an item's width (0.5 each for a blank).
struct StretchShrink {
    double stretch = 0.0;
    double shrink = 0.0;
};

/// A position in a paragraph's expanded items; the end stands for "no expanded item".
using ExpandedPosition = ExpandedItems::const_iterator;

/// The unit that line breaking and alignment work with: one glyph of one expanded content item,
/// or a break opportunity between glyphs. Lengths are millimetres along the line.
class LayoutItem_IF {
public:
    virtual ~LayoutItem_IF() = default;

    virtual std::unique_ptr<LayoutItem_IF> clone() const = 0;
    /// The class name, "[", the wrapped item's description ("LayoutItem_IF" for plain items), "]".
    virtual std::string description() const = 0;
    /// `position` is the distance along the line at which the item starts.
    virtual PWPosition advance(LineEnd lineEnd, double position) const = 0;
    virtual PWPosition kerning() const = 0;
    virtual double tracking() const = 0;
    /// The room the item takes at `position`; x is the width.
    virtual PWPosition measure(LineEnd lineEnd, double position) const = 0;
    virtual StretchShrink stretchShrink() const = 0;
    virtual BreakSpec breakSpec() const = 0;
    virtual bool isBreakOpportunity() const = 0;
    /// True when the item takes no visible room at a line end (blanks).
    virtual bool isCollapsible() const = 0;
    virtual void setCollapsible(bool collapsible) = 0;
    virtual bool isContentItem() const = 0;
    virtual ContentPosition contentPosition() const = 0;
    virtual ExpandedPosition expandedPosition() const = 0;
    virtual int32_t glyph() const = 0;
    virtual PWBounds glyphBounds() const = 0;
    /// The pooled style; never owned.
    virtual const CSItemStyle* itemStyle() const = 0;
    virtual int32_t secondaryIndex() const = 0;
    virtual void setTrailing(bool trailing) = 0;
    virtual bool isTrailing() const = 0;
    virtual void setOffset(double offset) = 0;
    virtual double offset() const = 0;
    virtual void setPlacedAdvance(const PWPosition& advance) = 0;
    virtual PWPosition placedAdvance() const = 0;
    /// The laid-out node of the item (the caller owns it); null when the item draws nothing.
    virtual std::unique_ptr<LE_IF> createNode(LineEnd lineEnd) const = 0;
    /// When createNode would make a plain glyph's node (an LEGlyphCSItem): its values, for a
    /// line that keeps them without the node, and true; false (the default) otherwise, and
    /// createNode says what the item makes.
    virtual bool createPlainGlyph(LineEnd, PlainGlyph&) const { return false; }

protected:
    LayoutItem_IF() = default;
    LayoutItem_IF(const LayoutItem_IF&) = default;
    LayoutItem_IF& operator=(const LayoutItem_IF&) = default;
};

/// Which kinds of run a set of layout items may hold beside its glyphs: placing a line looks
/// for underlines, strikethroughs and links only where its items may have them, since nearly
/// every paragraph of a book has none and the search costs a pass over each line's items.
struct LineRunKinds {
    bool underline = true;
    bool strikethrough = true;
    bool links = true;

    /// Looks for every kind: for items whose makings are unknown.
    static LineRunKinds any() { return {}; }
};

/// A paragraph's layout items in line order; the list owns them. It always ends with the
/// forced break of the paragraph's end once built.
using LayoutItemList = std::vector<std::unique_ptr<LayoutItem_IF>>;
using LayoutItemPosition = LayoutItemList::const_iterator;

/// Forwards every operation to the item it owns; the decorating items override a few.
class LayoutItem_IFWrapper : public LayoutItem_IF {
public:
    explicit LayoutItem_IFWrapper(std::unique_ptr<LayoutItem_IF> wrapped);
    ~LayoutItem_IFWrapper() override;

    std::string description() const override;
    PWPosition advance(LineEnd lineEnd, double position) const override;
    PWPosition kerning() const override;
    double tracking() const override;
    PWPosition measure(LineEnd lineEnd, double position) const override;
    StretchShrink stretchShrink() const override;
    BreakSpec breakSpec() const override;
    bool isBreakOpportunity() const override;
    bool isCollapsible() const override;
    void setCollapsible(bool collapsible) override;
    bool isContentItem() const override;
    ContentPosition contentPosition() const override;
    ExpandedPosition expandedPosition() const override;
    int32_t glyph() const override;
    PWBounds glyphBounds() const override;
    const CSItemStyle* itemStyle() const override;
    int32_t secondaryIndex() const override;
    void setTrailing(bool trailing) override;
    bool isTrailing() const override;
    void setOffset(double offset) override;
    double offset() const override;
    void setPlacedAdvance(const PWPosition& advance) override;
    PWPosition placedAdvance() const override;
    std::unique_ptr<LE_IF> createNode(LineEnd lineEnd) const override;
    bool createPlainGlyph(LineEnd lineEnd, PlainGlyph& glyph) const override;

    const LayoutItem_IF& wrapped() const { return *m_wrapped; }
    LayoutItem_IF& wrapped() { return *m_wrapped; }

protected:
    /// A deep copy: the wrapped item is cloned.
    LayoutItem_IFWrapper(const LayoutItem_IFWrapper& other);
    /// The description of this class around the wrapped item's.
    std::string describe(const char* className) const;

private:
    std::unique_ptr<LayoutItem_IF> m_wrapped;
};

} // namespace Q7_NS
