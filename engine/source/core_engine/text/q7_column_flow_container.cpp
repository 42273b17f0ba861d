/*
 * Holds the lines of one text column and works out where along each line text may stand. The
 * usable area is the text region clipped to the column's rectangle, less the outlines of graphics
 * that text runs around. createBaselineAt turns a depth below the column's top into a baseline and
 * gives it the segments on which the full height of the line box is free; the caller then hands
 * the baseline back through appendBaseline or insertBaselines. Lines that enter or leave report
 * their bounds as damage, at once or through an open LineDamageBatch. Runarounds affect baselines
 * created after applyRunarounds, not those already there.
 */
#include "core_engine/text/q7_column_flow_container.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/document/q7_runaround.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/geometry/q7_path_operations.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "core_engine/text/q7_le_straight_baseline.h"
#include "core_engine/text/q7_line_alignment.h"
#include "core_engine/text/q7_page_context_if.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <utility>
#include <vector>

namespace Q7_NS {

namespace {

// An absolute distance, used both for matching edges and as the least width of a segment on the
// short path; a rotation smaller than this counts as none.
constexpr double kTolerance = 1e-6;

bool equal(double a, double b) { return std::fabs(a - b) < kTolerance; }

PWRegionDef textAreaOf(const PWPath_IF& textRegion, const PWBounds& columnBounds)
{
    PWPathDef area;
    // With invalid column bounds or an empty text region the area stays empty, and lines of such a
    // column get no room.
    if (columnBounds.valid && !textRegion.isEmpty())
        pathIntersection(area, PWPathDef(columnBounds), textRegion);
    PWRegionDef region(area);
    region.update();
    return region;
}

PWLineSegDef depthAxisOf(const PWRegion_IF& textArea)
{
    // y grows upwards and depth downwards, so the axis starts at the top edge. Bounds with origin
    // (10, 20) and height 100 give an axis from (10, 120) to (10, 20), and its length is the depth
    // available.
    const PWBounds bounds = textArea.bounds();
    if (!bounds.valid)
        return PWLineSegDef(PWPosition(), PWPosition());
    const PWPosition origin = bounds.origin;
    return PWLineSegDef(PWPosition(origin.x, origin.y + bounds.extents.height), origin);
}

std::vector<PWPosition> pointsOf(const PWContour_IF& contour)
{
    std::list<PWPosition> points;
    contour.appendPoints(points);
    std::vector<PWPosition> result(points.begin(), points.end());
    // Repeats the first point at the end, so that classifyBand, which walks neighbouring points,
    // also sees the closing edge.
    if (result.size() > 1 && result.front() != result.back())
        result.push_back(result.front());
    return result;
}

} // namespace

LEColumnFlowContainer::LEColumnFlowContainer(PWGraphic_IF& graphic, const PWBounds& columnBounds, LE_IF* owner)
    : LEColumnFlowContainer(&graphic, graphic.getBoundedLayoutContainer().flow(),
                            graphic.getBoundedLayoutContainer().insetPath(), columnBounds, owner)
{
}

// m_wrapBands and m_wrapCrossings are built from m_textArea, so it has to be declared before them
// in the class: members are initialised in declaration order. Until a runaround is applied, both
// describe the plain text area.
LEColumnFlowContainer::LEColumnFlowContainer(PWGraphic_IF* graphic, Flow* flow, const PWPath_IF& textRegion,
                                             const PWBounds& columnBounds, LE_IF* owner)
    : m_graphic(graphic), m_columnBounds(columnBounds), m_depthAxis(PWPosition(), PWPosition()),
      m_textArea(textAreaOf(textRegion, columnBounds)), m_wrapBands(m_textArea.path()),
      m_wrapCrossings(m_textArea.path()), m_flow(flow),
      m_baselines(std::make_unique<LEBaseLineCollection>()), m_owner(owner)
{
    m_overflowPosition = flowEnd();
    m_depthAxis = depthAxisOf(m_textArea);
    m_baselines->setParent(this);
}

// The lines are not copied: the copy gets an empty collection of its own. The selection and
// m_lastDepth are not taken over either, as they describe lines that the copy does not have.
// Graphic, flow and owner are shared with the original.
LEColumnFlowContainer::LEColumnFlowContainer(const LEColumnFlowContainer& other)
    : LEHostImpl(other), m_graphic(other.m_graphic), m_columnBounds(other.m_columnBounds),
      m_depthAxis(other.m_depthAxis), m_textArea(other.m_textArea), m_wrapRegion(other.m_wrapRegion),
      m_wrapBands(other.m_wrapBands), m_wrapCrossings(other.m_wrapCrossings),
      m_flow(other.m_flow), m_overflowMarker(other.m_overflowMarker), m_overflowPosition(other.m_overflowPosition),
      m_baselines(std::make_unique<LEBaseLineCollection>()), m_owner(other.m_owner), m_wrapped(other.m_wrapped)
{
    m_baselines->setParent(this);
}

LEColumnFlowContainer::~LEColumnFlowContainer()
{
    // The batch may have noted lines of this column, so it has to drop them while the column still
    // exists.
    if (LineDamageBatch* batch = LineDamageBatch::open())
        batch->forget(*this);
    m_baselines->setParent(nullptr);
    // A cursor may still name this column, even one that holds no line.
    Flow::advanceLayoutEpoch();
}

std::unique_ptr<LE_IF> LEColumnFlowContainer::clone() const
{
    return std::unique_ptr<LE_IF>(new LEColumnFlowContainer(*this));
}

std::unique_ptr<LE_IF> LENullColumnFlowContainer::clone() const
{
    throw Q7NotImplementedError("LENullColumnFlowContainer", "clone()", "not supported");
}

// This position also stands for "no content" in firstContentPosition and lastContentPosition.
ContentPosition LEColumnFlowContainer::flowEnd() const { return m_flow ? m_flow->end() : ContentPosition(); }

long LEColumnFlowContainer::flowIndex() const { return m_flow ? m_flow->indexOfActiveFlowContainer(this) : -1; }

// ---- drawing and hits ----

PWBounds LEColumnFlowContainer::getRenderBounds(PWView_IF& view) const
{
    PWBounds bounds = m_textArea.bounds();
    // Widened by half the view's inverse scale, which leaves room for the hairline that portray
    // draws along the area's edge. Invalid bounds are passed on as they are.
    if (bounds.valid)
        bounds = layout_detail::widenBounds(bounds, view.getInverseScale().x / 2.0);
    return bounds;
}

void LEColumnFlowContainer::portray(StyledView_IF& view, const PWLocation& parentLocation,
                                    const PortrayContext& context, bool cull)
{
    // Master text with page numbers shows the number of the body page it is drawn beneath.
    if (PageContext_IF* pages = PageContextSeam::installed().get();
        pages && pages->portrayWithBodyPageNumber(*this, view, parentLocation, context, cull))
        return;
    const PWLocation location = composeLocation(parentLocation, getLocation());
    if (cull && !view.isVisible(getRenderBounds(view), location))
        return;
    if (context.options & kShowColumnsAndGutters) {
        // The inverse scale makes the dashes keep their length on screen when the view is zoomed.
        const double dash = 0.66 * view.getInverseScale().x * 0.35277777777777775;
        view.setTransform(location);
        view.setAntialias(true);
        view.setDrawMode(kNormalDrawMode);
        StrokeAttributes attributes;
        attributes.hairline = true;
        attributes.width = 0.0;
        attributes.alpha = 1.0;
        attributes.dash.phase = 0.0;
        attributes.dash.entries = {DashEntry{dash, dash}};
        attributes.cap = kButtCap;
        attributes.join = kMiterJoin;
        attributes.miterLimit = 10.0;
        view.setStrokeAttributes(attributes);
        view.setStrokeColour(ColourManagerBody::instance().getStockColour(23));
        // Draws the text area itself, not the wrap region, so the outline does not show
        // runarounds. The lines are drawn afterwards and lie over it.
        view.portray(m_textArea.path(), 0);
    }
    m_baselines->portray(view, location, context, cull);
}

bool LEColumnFlowContainer::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                                bool suppressVisit)
{
    // A quick rejection on the widened bounds, before the lines are asked.
    if (!isPositionInBounds(layout_detail::widenBounds(getRenderBounds(view), tolerance), point))
        return false;
    // The column is hit through its lines alone; a point in its empty part is no hit. The visitor
    // gets the column after the lines have been tested.
    if (!m_baselines->hit(view, point, tolerance, visitor, suppressVisit))
        return false;
    if (visitor && !suppressVisit)
        visitor->visit(*this);
    return true;
}

// ---- baselines ----

std::unique_ptr<LEBaseline_IF> LEColumnFlowContainer::createBaselineAt(double& depth, const double& topAscent,
                                                                       const double& bottomDescent,
                                                                       const LineMetrics& metrics)
{
    if (!std::isfinite(depth) || !std::isfinite(topAscent) || !std::isfinite(bottomDescent))
        return nullptr;
    // Lines have to go strictly downwards. A depth at or above the last one is moved to just below
    // it, and the caller sees the new value because depth is passed by reference.
    if (m_lastDepth && !(depth > *m_lastDepth))
        depth = *m_lastDepth + kMinimumLineAdvance;
    // The line has to fit with its descent. In a column 100 high, depth 97 with descent 3 fits and
    // with descent 4 does not; the small addend absorbs rounding. A refused line leaves
    // m_lastDepth alone, though depth may already have been moved.
    if (std::min(m_depthAxis.length(), kDeepestLine) + 1e-9 < depth + bottomDescent)
        return nullptr;
    m_lastDepth = depth;
    const PWPosition top = m_depthAxis.firstPoint();
    const double y = top.y - depth;
    const double width = m_textArea.bounds().valid ? m_textArea.bounds().extents.width : 0.0;
    // The baseline spans the full width of the area's bounds; its segments tell which parts may
    // hold text.
    auto baseline = std::make_unique<LEStraightBaseline>(PWPosition(top.x, y), PWPosition(top.x + width, y), depth,
                                                         metrics.paraStyle, topAscent, bottomDescent);
    // May add no segment at all, for instance where a runaround covers the whole width. The
    // baseline is returned all the same.
    appendFreeSegments(*baseline, y, topAscent, bottomDescent);
    return baseline;
}

void LEColumnFlowContainer::appendFreeSegments(LEStraightBaseline& baseline, double y, double ascent, double descent)
{
    // Gives the x positions where the baseline's height crosses the region's outline; with fewer
    // than two there is no inside.
    m_wrapCrossings.crossingsAt(y, m_crossings);
    if (m_crossings.size() < 2)
        return;
    const double top = y + ascent;
    const double bottom = y - descent;
    // The crossings are taken in pairs, entry and exit. Crossings at 0, 40, 60 and 100 give the
    // spans 0 to 40 and 60 to 100, and the part between 40 and 60 is outside.
    for (std::size_t i = 0; i + 1 < m_crossings.size(); i += 2) {
        const double s0 = m_crossings[i];
        const double s1 = m_crossings[i + 1];
        if (s0 == s1)
            continue;
        // These sets are members reused from span to span, so what the previous span filed has to
        // go first.
        m_top.clear();
        m_bottom.clear();
        m_cuts.clear();
        m_free.clear();
        // The band of the line box against the wrap region: where no runaround reaches the
        // band that is a row of rectangles found directly, otherwise one clipper operation.
        const PWBounds box(PWPosition(s0, bottom), PWPosition(s1, top));
        if (m_wrapBands.intersect(box, m_pieces)) {
            // Nearly every line of a plain column is one rectangle as high as its box: its
            // top and bottom edges are the only ones filed, they overlap in full and nothing
            // cuts them, so the line is free over the rectangle's width (when it has one),
            // as the interval sets below would find at the cost of a few allocations a line.
            if (m_pieces.ranges.size() == 1 && equal(m_pieces.top, top) && equal(m_pieces.bottom, bottom) &&
                !equal(m_pieces.bottom, top)) {
                const auto [x0, x1] = m_pieces.ranges.front();
                // A rectangle narrower than the tolerance gives no segment.
                if (x1 - x0 >= kTolerance)
                    baseline.addSegmentBetween(PWPosition(x0, y), PWPosition(x1, y));
                continue;
            }
            classifyPieces(m_pieces, top, bottom);
        } else {
            PWPathDef band;
            pathIntersection(band, PWPathDef(box), wrapRegion().path());
            classifyBand(band, top, bottom);
        }
        appendFreePieces(baseline, y);
    }
}

void LEColumnFlowContainer::classifyBand(const PWPath_IF& band, double top, double bottom)
{
    // Files the x range of each edge by where it lies. Take a box from 0 to 100 with a notch from
    // 40 to 60 cut halfway down from its top: m_top gets 0 to 40 and 60 to 100, m_bottom gets 0 to
    // 100, and the notch's floor goes to m_cuts.
    for (const PWContour_IFWrapper& contour : band.contours()) {
        if (contour.isHole()) {
            // A hole blocks the line over its entire width, however little of the box's height it
            // takes.
            const PWBounds b = contour.bounds();
            if (b.valid)
                m_cuts.insert(XInterval{b.origin.x, b.origin.x + b.extents.width});
            continue;
        }
        const std::vector<PWPosition> outline = pointsOf(contour);
        for (std::size_t k = 0; k + 1 < outline.size(); ++k) {
            const PWPosition& p = outline[k];
            const PWPosition& q = outline[k + 1];
            // Edges may run in either direction, so the ends are put in order.
            const XInterval range{std::min(p.x, q.x), std::max(p.x, q.x)};
            if (equal(p.y, top) && equal(q.y, top))
                m_top.insert(range);
            else if (equal(p.y, bottom) && equal(q.y, bottom))
                m_bottom.insert(range);
            else if (!equal(p.x, q.x))
                m_cuts.insert(range);
        }
    }
}

void LEColumnFlowContainer::classifyHorizontal(double edgeY, const XInterval& range, double top, double bottom)
{
    // The top is tested first. In a box thinner than the tolerance both edges therefore count as
    // top, m_bottom stays empty and nothing is free, which is why the short path for one rectangle
    // excludes such boxes.
    if (equal(edgeY, top))
        m_top.insert(range);
    else if (equal(edgeY, bottom))
        m_bottom.insert(range);
    else
        m_cuts.insert(range);
}

void LEColumnFlowContainer::classifyPieces(const BandPieces& pieces, double top, double bottom)
{
    // As classifyBand files a rectangle's edges: its sides are vertical and file nothing.
    for (const auto& [x0, x1] : pieces.ranges) {
        // A piece that ends below the box's top has its upper edge filed as a cut, so it offers no
        // room for the line.
        classifyHorizontal(pieces.bottom, XInterval{x0, x1}, top, bottom);
        classifyHorizontal(pieces.top, XInterval{x0, x1}, top, bottom);
    }
}

void LEColumnFlowContainer::appendFreePieces(LEStraightBaseline& baseline, double y)
{
    // The line is free only where both the top and the bottom of its box lie in the region.
    for (const XInterval& t : m_top)
        for (const XInterval& b : m_bottom)
            if (intervalsOverlap(t, b))
                m_free.insert(XInterval{std::max(t.x0, b.x0), std::min(t.x1, b.x1)});
    for (const XInterval& f : m_free) {
        // Gathers just the cuts that touch this free range; what remains after taking them away
        // may be several pieces, each of which becomes a segment of its own.
        XIntervalSet cuts;
        for (const XInterval& c : m_cuts)
            if (intervalsOverlap(f, c))
                cuts.insert(c);
        for (const XInterval& piece : subtractIntervals(f, cuts))
            baseline.addSegmentBetween(PWPosition(piece.x0, y), PWPosition(piece.x1, y));
    }
}

void LEColumnFlowContainer::recordLineDamage(const PWBounds& area)
{
    // The change is recorded on the enclosing graphic when there is one, otherwise on the column.
    LE_IF* source = findEnclosingGraphic(this);
    recordChange(source ? source : this, &area);
}

void LEColumnFlowContainer::lineLeaving(LEBaseline_IF& baseline)
{
    // The bounds are read from the line itself, so this has to be called before the line is
    // removed or destroyed.
    const PWBounds bounds = baseline.getStyledBounds();
    if (LineDamageBatch* batch = LineDamageBatch::open()) {
        // The damage waits for the batch, the bounds that hold the line do not.
        invalidateBounds();
        batch->lineLeaving(*this, baseline, bounds);
    } else {
        recordLineDamage(bounds);
    }
}

void LEColumnFlowContainer::lineEntered(LEBaseline_IF& baseline)
{
    // Called once the line is in the collection, so that its bounds are those it has in its place.
    const PWBounds bounds = baseline.getStyledBounds();
    if (LineDamageBatch* batch = LineDamageBatch::open()) {
        // The damage waits for the batch, the bounds that hold the line do not.
        invalidateBounds();
        batch->lineEntered(*this, baseline, bounds);
    } else {
        recordLineDamage(bounds);
    }
}

void LEColumnFlowContainer::appendBaseline(std::unique_ptr<LEBaseline_IF> baseline, const LineMetrics&)
{
    // A null is ignored, so the result of createBaselineAt can be passed on even when the line did
    // not fit.
    if (!baseline)
        return;
    // Taken before the move, after which the unique_ptr is empty. m_lastDepth is kept here, so the
    // next line created still has to lie below the last one.
    LEBaseline_IF& added = *baseline;
    m_baselines->appendBaseline(std::move(baseline));
    lineEntered(added);
}

void LEColumnFlowContainer::insertBaselines(std::size_t index, std::vector<std::unique_ptr<LEBaseline_IF>> baselines)
{
    // The raw pointers are kept because the vector gives up its lines in the move; each has to be
    // non-null, since each is dereferenced below.
    std::vector<LEBaseline_IF*> inserted;
    for (const auto& baseline : baselines)
        inserted.push_back(baseline.get());
    m_baselines->insertBaselines(index, std::move(baselines));
    // The last depth created need not be the deepest line any more, so the next createBaselineAt
    // takes the depth it is given. Clearing and removing lines reset it for the same reason.
    m_lastDepth.reset();
    for (LEBaseline_IF* baseline : inserted)
        lineEntered(*baseline);
}

void LEColumnFlowContainer::clearBaselines()
{
    // The lines report their bounds first, while they still exist.
    for (std::size_t i = 0; i < m_baselines->count(); ++i)
        lineLeaving(m_baselines->at(i));
    m_baselines->clear();
    m_selStartIndex = m_selEndIndex = 0;
    m_selActive = false;
    m_lastDepth.reset();
}

bool LEColumnFlowContainer::removeBaselines(const LEFlowContainerCursor& from, const LEFlowContainerCursor& to)
{
    const std::size_t count = m_baselines->count();
    const std::size_t first = from.isAtEnd() ? 0 : from.baselineIndex();
    const std::size_t end = to.isAtEnd() ? count : std::min(count, to.baselineIndex() + 1);
    for (std::size_t i = first; i < end; ++i)
        lineLeaving(m_baselines->at(i));
    m_lastDepth.reset();
    return m_baselines->removeBaselines(first, end);
}

bool LEColumnFlowContainer::removeBaselineRange(std::size_t first, std::size_t end)
{
    // Unlike in removeBaselines, end is the first line that stays. It is cut down to the line
    // count, and an empty range returns before any damage is recorded.
    end = std::min(end, m_baselines->count());
    if (first >= end)
        return false;
    for (std::size_t i = first; i < end; ++i)
        lineLeaving(m_baselines->at(i));
    m_lastDepth.reset();
    return m_baselines->removeBaselines(first, end);
}

// ---- cursors and content ----

LEFlowContainerCursor LEColumnFlowContainer::cursorAtStart(int mode) const { return LEFlowContainerCursor(*this, mode); }

LEFlowContainerCursor LEColumnFlowContainer::cursorForPoint(const PWPosition& point, int mode) const
{
    // Chooses a line by the point's height, then lets that line find the place along it. A column
    // with nothing for this mode returns the start cursor, which is then at its end.
    LEFlowContainerCursor start = cursorAtStart(mode);
    const std::size_t count = m_baselines->count();
    if (start.isAtEnd() || count == 0)
        return start;
    const LEBaseline_IF* chosen = nullptr;
    if (count == 1) {
        chosen = &m_baselines->at(0);
    } else {
        // The height has to be in the column's own coordinates to be compared with the baselines'
        // y.
        const double py = text_detail::mapIntoNode(*this, point).y;
        std::vector<const LEBaseline_IF*> candidates;
        for (std::size_t i = 0; i < count; ++i)
            if (m_baselines->at(i).hasItems(mode))
                candidates.push_back(&m_baselines->at(i));
        if (candidates.empty())
            return start;
        const auto yOf = [](const LEBaseline_IF* b) { return b->getPath().startPosition().y; };
        const std::size_t n = candidates.size();
        // y grows upwards, so a point above the first candidate's baseline belongs to that line.
        if (n == 1 || py > yOf(candidates[0])) {
            chosen = candidates[0];
        } else {
            for (std::size_t j = 1; j < n && !chosen; ++j) {
                // The last candidate takes what no earlier one has claimed, so points below the
                // text land in it.
                if (j == n - 1) {
                    chosen = candidates[j];
                } else if (py > yOf(candidates[j])) {
                    const LEBaseline_IF* above = candidates[j - 1];
                    const LEBaseline_IF* below = candidates[j];
                    // Between two baselines the gap is divided in the ratio of the lower line's
                    // ascent to the upper line's descent. With baselines at 100 and 88, ascent 8
                    // and descent 2, t is 88 + 12 * 8 / 10 = 97.6: a point at 98 goes to the upper
                    // line, one at 97 to the lower.
                    const double t = yOf(below) + (below->depth() - above->depth()) * below->ascent() /
                                                      (below->ascent() + above->descent());
                    chosen = py >= t ? above : below;
                }
            }
        }
    }
    if (!chosen)
        return start;
    return LEFlowContainerCursor(*this, *chosen->cursorAt(point, mode));
}

ContentPosition LEColumnFlowContainer::firstContentPosition(int mode) const
{
    const LEFlowContainerCursor cursor = cursorAtStart(mode);
    return cursor.isAtEnd() ? flowEnd() : cursor.currentCSItem()->contentPosition();
}

ContentPosition LEColumnFlowContainer::lastContentPosition(int mode) const
{
    LEFlowContainerCursor cursor = cursorAtStart(mode);
    // The end lies past the last item, so one step back is needed to reach it; a cursor still at
    // its end afterwards means there is no content for this mode.
    cursor.moveToEnd();
    cursor.prev();
    return cursor.isAtEnd() ? flowEnd() : cursor.currentCSItem()->contentPosition();
}

// ---- selection ----

void LEColumnFlowContainer::selectWhole(std::size_t first, std::size_t end, int kind)
{
    // The range is half open and cut down to the line count; two null ends select the whole line.
    end = std::min(end, m_baselines->count());
    for (std::size_t i = first; i < end; ++i)
        m_baselines->at(i).setSelection(nullptr, nullptr, kind);
}

void LEColumnFlowContainer::clearRange(std::size_t first, std::size_t end)
{
    // An empty or reversed range does nothing. setSelection relies on this when the new selection
    // starts before the old one or ends after it.
    end = std::min(end, m_baselines->count());
    for (std::size_t i = first; i < end; ++i)
        m_baselines->at(i).clearSelection();
}

void LEColumnFlowContainer::setSelection(const LEFlowContainerCursor& from, const LEFlowContainerCursor& to, int kind)
{
    const std::size_t count = m_baselines->count();
    const bool noFrom = from.isAtEnd();
    const bool noTo = to.isAtEnd();
    if (noFrom && noTo) {
        m_selStartIndex = 0;
        m_selEndIndex = count;
        selectWhole(0, count, kind);
    } else if (noFrom) {
        const std::size_t toIndex = to.baselineIndex();
        if (m_selActive)
            clearRange(toIndex + 1, m_selEndIndex);
        m_selStartIndex = 0;
        m_selEndIndex = toIndex;
        selectWhole(0, toIndex, kind);
        m_baselines->at(toIndex).setSelection(nullptr, to.currentNode(), kind);
        // Up to here the index names the last selected line; the step makes it the first line
        // after the selection.
        if (m_selEndIndex < count)
            ++m_selEndIndex;
    } else if (noTo) {
        const std::size_t fromIndex = from.baselineIndex();
        // Lines after the new start need no clearing, as they are all selected again below.
        if (m_selActive)
            clearRange(m_selStartIndex, fromIndex);
        m_selStartIndex = fromIndex;
        m_selEndIndex = count;
        m_baselines->at(fromIndex).setSelection(from.currentNode(), nullptr, kind);
        selectWhole(fromIndex + 1, count, kind);
    } else {
        const std::size_t fromIndex = from.baselineIndex();
        const std::size_t toIndex = to.baselineIndex();
        if (m_selActive) {
            clearRange(m_selStartIndex, fromIndex);
            clearRange(toIndex + 1, m_selEndIndex);
        }
        m_selStartIndex = fromIndex;
        m_selEndIndex = toIndex;
        if (fromIndex == toIndex) {
            // Both ends lie in the same line, so they are passed together; otherwise the first
            // line is open to its end and the last one open from its start.
            m_baselines->at(fromIndex).setSelection(from.currentNode(), to.currentNode(), kind);
        } else {
            m_baselines->at(fromIndex).setSelection(from.currentNode(), nullptr, kind);
            selectWhole(fromIndex + 1, toIndex, kind);
            m_baselines->at(toIndex).setSelection(nullptr, to.currentNode(), kind);
        }
        if (m_selEndIndex < count)
            ++m_selEndIndex;
    }
    m_selActive = true;
}

void LEColumnFlowContainer::clearSelection()
{
    if (!m_selActive)
        return;
    clearRange(m_selStartIndex, m_selEndIndex);
    // An empty range at the end of the lines, with nothing left to clear.
    m_selStartIndex = m_selEndIndex = m_baselines->count();
    m_selActive = false;
}

// ---- wrapping ----

void LEColumnFlowContainer::resetWrapRegion()
{
    if (!m_wrapped)
        return;
    // The bands and the crossings have to describe the same region, since appendFreeSegments
    // combines their answers; they are changed together here and in applyRunarounds.
    m_wrapBands = BandIntersector(m_textArea.path());
    m_wrapCrossings = HorizontalCrossings(m_textArea.path());
    m_wrapRegion = PWRegionDef();
    m_wrapped = false;
}

bool LEColumnFlowContainer::applyRunarounds(const std::set<LEGraphic_IF*>& graphics)
{
    // Graphics and text area are compared in global coordinates, because a graphic need not share
    // this column's position or rotation.
    PWLocation location;
    leLocationToGlobal(*this, location);
    // A copy, as the filter removes the graphics whose bounds do not reach the text area.
    std::set<LEGraphic_IF*> wrapping = graphics;
    filterRunaroundsByBounds(wrapping, runaroundOutlineBounds(m_textArea.path(), location));
    // With nothing to subtract, a wrap region from an earlier call stays in force; resetWrapRegion
    // is what takes it away.
    if (wrapping.empty())
        return m_wrapped;
    PWPathDef wrapped;
    // Starts from the plain text area, so a new set of graphics replaces the earlier wrap and does
    // not add to it.
    subtractRunaroundOutlines(wrapping, runaroundOutline(m_textArea.path(), location), wrapped);
    const double angle = std::fabs(location.orientation.angle) < kTolerance ? 0.0 : -location.orientation.angle;
    for (PWContour_IFWrapper& contour : wrapped.contours()) {
        // Back to the column's coordinates: the shift is undone first and the rotation second,
        // about the column's origin. In the other order a rotated column would get its region in
        // the wrong place.
        translateContour(-location.position, contour);
        if (angle != 0.0)
            transformContourByLocation(PWLocation(PWPosition(), PWOrientation(angle)), contour);
        contour.update();
    }
    wrapped.update();
    m_wrapRegion = PWRegionDef(wrapped);
    m_wrapRegion.update();
    m_wrapped = true;
    // Built from the finished region, after its contours have been moved back, because
    // createBaselineAt asks with heights in the column's own coordinates.
    m_wrapBands = BandIntersector(m_wrapRegion.path());
    m_wrapCrossings = HorizontalCrossings(m_wrapRegion.path());
    return true;
}

} // namespace Q7_NS
