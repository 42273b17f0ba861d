#pragma once

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/foundation/q7_pooled_allocation.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/render/q7_render_styles.h"
#include "core_engine/text/q7_le_layout_item.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Q7_NS {

struct PortrayContext;
class StyledView_IF;

/// The ink bounds pushed out on every side by 0.08 of their extent (kind recomputed); bounds
/// that are not valid come back unchanged.
PWBounds glyphRenderBox(const PWBounds& inkBounds);

/// Whether a glyph of this size can be drawn: none at no size or at a size that is not a number.
bool drawableGlyphSize(const PWExtents& size);
/// Outlines the ink box as a hairline in stock colour 23 (display option 0x400).
void outlineGlyphInkBox(StyledView_IF& view, const PWBounds& ink);

/// What the plain glyphs of one character style share: the pooled glyph style, the metrics
/// their content nodes report, whether they are marks of invisible characters (drawn only when
/// the view shows invisibles), and the ink box of every glyph of the style met so far. Pooled
/// for the process, as the render styles it names are.
class GlyphRunStyle {
public:
    /// The record of these values, made on first request; the same one for equal values.
    static const GlyphRunStyle& pooled(HandleType<GlyphRenderStyle> render, double ascent, double descent,
                                       double baselineShift, bool hidden);

    GlyphRunStyle(HandleType<GlyphRenderStyle> render, double ascent, double descent, double baselineShift,
                  bool hidden);

    /// Records the glyph's ink box; false, recording nothing, for a glyph beyond the table or
    /// one met before with another box (its node then keeps its own).
    bool noteInk(int32_t glyph, const PWBounds& ink) const
    {
        // Nearly every glyph was met before: its box is compared here, without the call.
        const std::size_t page = static_cast<std::size_t>(glyph) / kPageSize;
        if (glyph >= 0 && page < m_pages.size() && m_pages[page]) {
            const InkBox& box = (*m_pages[page])[static_cast<std::size_t>(glyph) % kPageSize];
            if (box.known)
                return sameInk(box, ink);
        }
        return noteFirstInk(glyph, ink);
    }
    /// The box noted for the glyph.
    PWBounds ink(int32_t glyph) const;

    /// The numbers of a noted box, which a line's bounds unite without making a PWBounds of
    /// each of its glyphs.
    struct InkBox {
        double x = 0.0;
        double y = 0.0;
        double width = 0.0;
        double height = 0.0;
        int8_t kind = PWBounds::Point;
        bool valid = false;
        bool known = false;
    };
    /// The box noted for the glyph, as numbers.
    const InkBox& inkBox(int32_t glyph) const
    {
        return (*m_pages[static_cast<std::size_t>(glyph) / kPageSize])[static_cast<std::size_t>(glyph) % kPageSize];
    }
    /// The record's number among the pooled ones, from 0 in order of making; kNoIndex for a
    /// record made outside the pool or past the numbers a glyph node can hold.
    uint32_t index() const { return m_index; }
    /// The pooled record of that number (which must be one pooled() gave).
    static const GlyphRunStyle& at(uint32_t index);

    static constexpr uint32_t kIndexBits = 19;
    static constexpr uint32_t kNoIndex = 1U << kIndexBits;

    const HandleType<GlyphRenderStyle> render;
    const double ascent;
    const double descent;
    const double baselineShift;
    const bool hidden;

private:
    static constexpr std::size_t kPageSize = 256;
    /// Glyph indices of fonts stay far below this.
    static constexpr int32_t kMaxGlyph = 1 << 20;

    using Page = std::array<InkBox, kPageSize>;
    /// noteInk for a glyph whose box is not known yet (or one beyond the table).
    bool noteFirstInk(int32_t glyph, const PWBounds& ink) const;
    static bool sameInk(const InkBox& box, const PWBounds& ink)
    {
        // Kind and validity are compared as one number made in registers: compared byte by
        // byte, the compiler joins them through the stack, and that store stalls the load
        // that follows on every glyph of a layout.
        const auto tag = [](int kind, bool valid) { return kind * 2 + (valid ? 1 : 0); };
        return box.x == ink.origin.x && box.y == ink.origin.y && box.width == ink.extents.width &&
               box.height == ink.extents.height &&
               tag(box.kind, box.valid) == tag(static_cast<int8_t>(ink.kind), ink.valid);
    }
    mutable std::vector<std::unique_ptr<Page>> m_pages;
    uint32_t m_index = kNoIndex;
};

/// A plain glyph as a straight line keeps it while no caller asks for the line's nodes: what
/// an LEGlyphCSItem following the line holds, without the node's object around it (a
/// laid-out book holds one per character).
struct PlainGlyph {
    ContentPosition position;
    /// The distance along the line.
    double along = 0.0;
    uint64_t glyph : 20;
    uint64_t expansionIndex : 12;
    uint64_t expansionLength : 12;
    uint64_t run : 19;
};

/// Draws the glyph of the run at the composed location as an LEGlyphCSItem there draws it.
void portrayRunGlyph(StyledView_IF& view, const GlyphRunStyle& run, int32_t glyph, const PWLocation& composed,
                     const PortrayContext& context, bool cull);

/// The laid-out node of a character drawn as one plain glyph (no shadow, no script shift), or
/// of the mark of an invisible one:
/// the content node and the glyph it draws in one object. A laid-out book holds one per
/// character, so it keeps the glyph's index, a shared GlyphRunStyle for the rest, and on a
/// straight line only its distance along the line, whose location there is the line's to say
/// (anywhere else its location is kept beside it); it draws, bounds and hits as the glyph node
/// under a content node does, and reports itself to a visitor in the glyph node's place.
class LEGlyphCSItem final : public CompositeLeafImpl<LE_CSItem_IF>, public PooledAllocation<LEGlyphCSItem> {
public:
    /// Whether a node can stand for the glyph of this run at this place in its expansion:
    /// the node keeps them in a few bits (a longer expansion keeps the content node).
    static bool fits(const GlyphRunStyle& run, int64_t expansionIndex, int64_t expansionLength);
    /// `run` must have the glyph's ink noted, and fits() must hold.
    LEGlyphCSItem(const GlyphRunStyle& run, int32_t glyph, const ContentPosition& position, uint16_t expansionIndex,
                  uint16_t expansionLength);
    ~LEGlyphCSItem() override;
    LEGlyphCSItem(const LEGlyphCSItem&) = delete;
    LEGlyphCSItem& operator=(const LEGlyphCSItem&) = delete;

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LE_CSItem[LELayoutItemStub[LEHost[LEGlyphImpl]]]"; }
    bool supports(int id) const override { return id == kLELayoutItemInterface || id == kLECSItemInterface; }
    const ObjectInterface_IF* getInterface(int id) const override;
    ObjectInterface_IF* getInterface(int id) override;
    int getObjectID() const override { return -1; }

    void update() override {}
    void finishUpdate() override {}
    /// With display option 0x400 the ink box is outlined as a hairline in stock colour 23.
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getBounds() const override { return runStyle().ink(glyph()); }
    PWBounds getStyledBounds() const override { return runStyle().ink(glyph()); }
    PWBounds getRenderBounds(PWView_IF&) const override { return glyphRenderBox(runStyle().ink(glyph())); }
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;

    bool hasDE() const override { return false; }
    const DE_IF* getDE() const override { return layout_detail::parentDE(*this); }
    DE_IF* getDE() override { return const_cast<DE_IF*>(layout_detail::parentDE(*this)); }
    const LE_IF* getDEOwner() const override { return layout_detail::parentDEOwner(*this); }
    LE_IF* getDEOwner() override { return const_cast<LE_IF*>(layout_detail::parentDEOwner(*this)); }
    bool isGroup() const override { return false; }
    bool isInGroup() const override { return layout_detail::isInGroup(*this); }
    const LE_IF* getOutermostGroup() const override { return layout_detail::outermostGroup(*this); }
    LE_IF* getOutermostGroup() override { return const_cast<LE_IF*>(layout_detail::outermostGroup(*this)); }

    /// Leaving the line it follows, the node keeps the location the line gave it.
    void setParent(LE_IF* parent) override;
    void setLocation(const PWLocation& location) override;
    PWLocation getLocation() const override;
    void recordChange(const LE_IF* node, const PWBounds* area) override;
    PWPathDef getOutline() const override { return PWPathDef(); }

    void setBaselineDistance(const double& distance) override;
    double baselineDistance() const override;
    bool canFollowBaseline() const override { return true; }
    void followBaseline(double distance) override;
    /// Whether the location is the parent line's at the baseline distance.
    bool followsBaseline() const { return m_followsBaseline; }

    const ContentPosition& contentPosition() const override { return m_position; }
    double ascent() const override { return runStyle().ascent; }
    double descent() const override { return runStyle().descent; }
    double baselineShift() const override { return runStyle().baselineShift; }
    int64_t expansionLength() const override { return m_expansionLength; }
    int64_t expansionIndex() const override { return m_expansionIndex; }

    int32_t glyph() const { return static_cast<int32_t>(m_glyph); }
    const GlyphRunStyle& runStyle() const { return GlyphRunStyle::at(m_run); }
    /// What the node holds, at that distance along its line.
    PlainGlyph plainGlyph(double along) const;
    /// The node of a plain glyph on the line that kept it, a child of that line following it
    /// (the caller lists it among the line's children); made without reporting a change,
    /// since the line draws and bounds the same with it as without.
    static LEGlyphCSItem* makeOnLine(const PlainGlyph& plain, LE_IF& line);
    /// The node of a plain glyph with no parent yet (its distance along a line not kept).
    static std::unique_ptr<LEGlyphCSItem> make(const PlainGlyph& plain);
    /// The pooled run style holds everything but the glyph and the location.
    std::optional<LayoutItemDrawing> drawing() const override { return LayoutItemDrawing{&runStyle(), glyph()}; }

private:
    static constexpr uint32_t kExpansionBits = 12;

    /// Where a node that follows no line lies, and its baseline distance.
    struct Placement {
        PWLocation location;
        double baselineDistance = 0.0;
    };

    /// At the origin with no turn; a negative zero counts as a value of its own.
    static bool isIdentity(const PWLocation& location);
    /// Keeps the location and distance the node has now as its own (nothing when both are nil).
    void placeApart();
    /// The placement, made on first need.
    Placement& placement();

    ContentPosition m_position;
    /// On a line: the distance along it. Elsewhere: the placement, owned by the node (made by
    /// placement() and placeApart(), freed by followBaseline() and the destructor), null for
    /// the identity location at distance 0 (a node not yet placed). The two share one word,
    /// which a std::unique_ptr beside the distance would double for every glyph of a book.
    union {
        double m_along;
        Placement* m_placement;
    };
    // One word for the rest: GlyphRunStyle notes no glyph from 2^20 on, and fits() keeps the
    // expansion and the run's number within their bits.
    uint64_t m_glyph : 20;
    uint64_t m_followsBaseline : 1;
    uint64_t m_expansionIndex : kExpansionBits;
    uint64_t m_expansionLength : kExpansionBits;
    uint64_t m_run : GlyphRunStyle::kIndexBits;
};

} // namespace Q7_NS
