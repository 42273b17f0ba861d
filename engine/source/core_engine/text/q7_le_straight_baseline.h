#pragma once

#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/text/q7_glyph_runs.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_text_selection_region.h"

#include <memory>
#include <optional>
#include <vector>

namespace Q7_NS {

/// A straight line stroked with a pooled style: the underline and strikethrough nodes.
struct LEStrokedLineImpl {
    PWLineSegDef line{PWPosition(), PWPosition()};
    HandleType<StrokeRenderStyle> stroke;

    static const char* name() { return "LEGeomImpl<PWLineSegDef>"; }
    PWBounds getBounds() const { return line.bounds(); }
    PWBounds getStyledBounds() const;
    PWBounds getRenderBounds(PWView_IF&) const { return getStyledBounds(); }
    void draw(StyledView_IF& view) const;
};
using LEDecorationLine = LEHost<LEStrokedLineImpl, LE_IF, CompositeLeafImpl>;

/// The parts both baseline kinds share: segments, selection regions and link highlights,
/// the selected items, and the bounds that include the selection.
///
/// A line keeps the plain glyphs a straight segment gives it (PlainGlyph, a third of a node's
/// size and no object of its own) for as long as it has no other children and no caller asks
/// for its children: it draws, bounds and describes them from those values. The first call
/// that hands out or changes children (iterators, first and last child, the child list, a hit
/// test, appending another node) makes their LEGlyphCSItem nodes, which the line then keeps as
/// any children until it goes or is cleared.
class LEBaselineBase : public LEHostImpl<LENullImpl, LEBaseline_IF, CompositeNodeImpl> {
protected:
    using ChildPolicy = CompositeNodeImpl<LEBaseline_IF>;

public:
    LEBaselineBase();
    ~LEBaselineBase() override;

    void appendChild(std::unique_ptr<LE_IF> child) override;
    void insertChild(IterRWI_IF<LE_IF*>& position, LE_IF* child) override;
    bool detachChild(LE_IF* child) override;
    void detachAllChildren() override;
    bool deleteChild(LE_IF* child) override;
    void deleteAllChildren() override;
    bool hasChild(const LE_IF* child) const override;
    bool hasChildren() const override;
    std::size_t getChildCount() const override;
    std::unique_ptr<IterRWI_IF<LE_IF*>> getChildIterator() override;
    std::unique_ptr<IterRO_IF<LE_IF*>> getChildIteratorRO() const override;
    const LE_IF* getFirstChild() const override;
    LE_IF* getFirstChild() override;
    const LE_IF* getLastChild() const override;
    LE_IF* getLastChild() override;
    /// The children as nodes (made from the kept glyphs first).
    const LEChildList& childList() const;

    /// Adds a plain glyph following the line at its distance along it: kept as a value while
    /// the line has no nodes, else as a node after them.
    void addPlainGlyph(const PlainGlyph& glyph);
    /// The glyphs kept as values; empty once the line made their nodes.
    const std::vector<PlainGlyph>& plainGlyphs() const { return m_glyphs; }
    /// Makes room for this many more children (kept glyphs or nodes) at once.
    void reserveItems(std::size_t count);

    LEBaselineSegments& segments() override { return m_segments; }
    const LEBaselineSegments& segments() const override { return m_segments; }
    std::unique_ptr<PW_LEBaselineCursor_IF> createCursor(int mode) const override;
    bool hasItems(int mode) const override;
    bool hasSelection() const override { return !m_selectionRegions.empty(); }
    void clearSelection() override;
    void addLinkRuns(std::unique_ptr<LE_IF> linkNode) override;
    void releaseSpareRoom() override;

    PWBounds getBounds() const override;
    PWBounds getStyledBounds() const override;
    PWBounds getRenderBounds(PWView_IF&) const override { return getStyledBounds(); }
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;

    const std::vector<std::unique_ptr<LETextSelectionRegion>>& selectionRegions() const { return m_selectionRegions; }
    const LE_IF* selectionFirst() const { return m_selFirst; }
    const LE_IF* selectionLast() const { return m_selLast; }
    const LEGroupHost& links() const { return m_links ? *m_links : noGroup(); }

protected:
    /// The defaulted ends of a selection; false when the line has no children.
    bool beginSelection(const LE_IF*& first, const LE_IF*& last, bool& lastDefaulted);
    void addRegion(std::unique_ptr<LETextSelectionRegion> region);
    void portrayRegions(StyledView_IF& view, const PWLocation& location, const PortrayContext& context);
    /// The group a line without links or decorations answers with.
    static const LEGroupHost& noGroup();
    /// Makes the nodes of the kept glyphs, in order, as the line's children.
    void makeGlyphNodes() const;
    /// The kept glyphs' ink (plain and styled bounds alike) united, each at its place.
    virtual PWBounds keptGlyphBounds() const;
    /// Draws the kept glyphs as their nodes would draw under the line at `location`.
    void portrayKeptGlyphs(StyledView_IF& view, const PWLocation& location, const PortrayContext& context,
                           bool cull) const;

    LEBaselineSegments m_segments;
    const LE_IF* m_selFirst = nullptr;
    const LE_IF* m_selLast = nullptr;
    std::vector<std::unique_ptr<LETextSelectionRegion>> m_selectionRegions;
    /// Made with the first link run: most lines of a book have none.
    std::unique_ptr<LEGroupHost> m_links;
    /// The plain glyphs kept as values; never beside child nodes.
    mutable std::vector<PlainGlyph> m_glyphs;
};

/// The content position of the line's first (last) child when that child is a content node;
/// nullopt otherwise. Read from the glyphs a line keeps without their nodes where it has
/// them, so that layout's walks over a story's lines make no nodes.
std::optional<ContentPosition> firstContentPosition(const LEBaseline_IF& line);
std::optional<ContentPosition> lastContentPosition(const LEBaseline_IF& line);

/// A baseline straight across one column at a depth below the column's top.
class LEStraightBaseline final : public LEBaselineBase {
public:
    LEStraightBaseline(const PWPosition& start, const PWPosition& end, double depth, const CSParaStyle* lineContext,
                       double ascent, double descent);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEStraightBaseline[D: LEHostImpl]"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getStyledBounds() const override;
    PWPathDef getOutline() const override { return PWPathDef(getPath()); }

    bool addSegment(const double& start, const double& end) override;
    /// Appends a segment over a piece of the line (from its first to its last point); false
    /// when the piece does not lie on the line's span.
    bool addSegmentFromPiece(const PWLineSegDef& piece);
    bool hasGeometry() const override { return m_hasDirection; }
    PWLocation locationAt(double distance) const override;
    const CSParaStyle* getLineContext() const override { return m_lineContext; }
    double depth() const override { return m_depth; }
    double ascent() const override { return m_ascent; }
    double descent() const override { return m_descent; }
    void clearLine() override;
    /// Made on first request: a book's lines are laid out and drawn without it.
    const PWPath_IF& getPath() const override;
    std::unique_ptr<PW_LEBaselineCursor_IF> cursorAt(const PWPosition& point, int mode) const override;
    void setSelection(const LE_IF* first, const LE_IF* last, int kind) override;
    bool isStraight() const override { return true; }

    /// The line from its start to its end.
    PWLineSegDef getGeom() const { return PWLineSegDef(m_first, m_last); }
    const LEGroupHost& decorations() const { return m_decorations ? *m_decorations : noGroup(); }
    /// Makes the group on first use.
    LEGroupHost& decorations();

protected:
    /// As the base's, from the ink boxes' numbers and the line's direction: a book's every
    /// line is bounded as it enters its column.
    PWBounds keptGlyphBounds() const override;

private:
    // The line's ends and what a PWLineSegDef between them computes, without its point list,
    // bounds and vtables: a book holds tens of thousands of lines.
    PWPosition m_first;
    PWPosition m_last;
    double m_angle;
    double m_length;
    bool m_hasDirection;
    /// cos and sin of the angle, which every item placed on the line needs.
    PWPosition m_direction;
    mutable std::unique_ptr<PWPathDef> m_path;
    double m_depth;
    const CSParaStyle* m_lineContext;
    double m_ascent;
    double m_descent;
    /// Made with the first underline or strikethrough: most lines have none.
    std::unique_ptr<LEGroupHost> m_decorations;
};

/// A free stretch of a straight baseline.
class LEStraightBaselineSegment final : public LEBaselineSegment_IF {
public:
    /// The distances must satisfy 0 <= start < end <= the owner's length (see addSegment).
    LEStraightBaselineSegment(LEStraightBaseline& owner, double start, double end);

    double length() const override { return m_endDist - m_startDist; }
    double startOffset() const override { return m_startDist; }
    PWPosition startPoint() const override { return m_owner->locationAt(m_startDist).position; }
    PWPosition endPoint() const override { return m_owner->locationAt(m_endDist).position; }
    void portrayGuide(StyledView_IF& view) const override;
    void addItemNode(std::unique_ptr<LE_IF> item, const double& offset, const double& advanceX) override;
    bool addPlainGlyph(const PlainGlyph& glyph, const double& offset) override;
    void willAddItemNodes(std::size_t count) override { m_owner->reserveItems(count); }
    void addDecorationLine(const DecorationRun& run) override;

private:
    LEStraightBaseline* m_owner;
    double m_startDist;
    double m_endDist;
};

} // namespace Q7_NS
