/*
 * Holds the single line of text that runs along a graphic's outline and answers for it as a flow
 * container. createBaselineAt makes an empty path baseline, appendBaseline takes it over as the
 * held line, and drawing, hits, cursors and selection are then passed on to it. Replacing or
 * clearing the line cuts its parent link and advances the flow's layout epoch, because cursors may
 * still name it. The graphic, flow and owner are plain pointers that the container does not own.
 */
#include "core_engine/text/q7_path_flow_container.h"

#include "core_engine/text/q7_baseline_cursor.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "core_engine/text/q7_le_path_baseline.h"
#include "core_engine/text/q7_line_alignment.h"

#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/layout/q7_composite_utils.h"

namespace Q7_NS {

namespace {

// Null when the document element has no graphic; its path container is asked for only when there
// is one.
Flow* pathFlowOf(DEGraphic& graphic)
{
    return graphic.getGraphic() ? graphic.getPathLayoutContainer()->flow() : nullptr;
}

} // namespace

// The flow is looked up once, here; a different path flow given to the graphic later is not
// followed.
LEPathFlowContainer::LEPathFlowContainer(DEGraphic& graphic, LE_IF* owner)
    : m_graphic(&graphic), m_flow(pathFlowOf(graphic)), m_owner(owner)
{
    m_overflowPosition = flowEnd();
}

LEPathFlowContainer::LEPathFlowContainer(const LEPathFlowContainer& other)
    : LEHostImpl(other), m_graphic(other.m_graphic), m_flow(other.m_flow), m_owner(other.m_owner)
{
    // Not copied from the other container: the copy has no line yet, so it starts at the flow's
    // end like a new one.
    m_overflowPosition = flowEnd();
}

LEPathFlowContainer::~LEPathFlowContainer()
{
    // The baseline is destroyed with the members, after this body, so it is cut loose first and
    // cannot reach back into a container that is half gone.
    if (m_baseline)
        m_baseline->setParent(nullptr);
    // A cursor may still name this container.
    Flow::advanceLayoutEpoch();
}

std::unique_ptr<LE_IF> LEPathFlowContainer::clone() const
{
    return std::unique_ptr<LE_IF>(new LEPathFlowContainer(*this));
}

ContentPosition LEPathFlowContainer::flowEnd() const
{
    return m_flow ? m_flow->end() : ContentPosition();
}

long LEPathFlowContainer::flowIndex() const
{
    return m_flow ? m_flow->indexOfActiveFlowContainer(this) : -1;
}

// ---- drawing and hits ----

PWBounds LEPathFlowContainer::getBounds() const
{
    return m_baseline ? m_baseline->getBounds() : PWBounds();
}

PWBounds LEPathFlowContainer::getRenderBounds(PWView_IF& view) const
{
    return m_baseline ? m_baseline->getRenderBounds(view) : PWBounds();
}

void LEPathFlowContainer::portray(StyledView_IF& view, const PWLocation& parentLocation,
                                  const PortrayContext& context, bool cull)
{
    // The line lies in the container's frame, so the container's location is composed here; hit
    // maps the point the opposite way.
    if (m_baseline)
        m_baseline->portray(view, composeLocation(parentLocation, getLocation()), context, cull);
}

bool LEPathFlowContainer::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                              bool suppressVisit)
{
    if (!m_baseline)
        return false;
    if (!m_baseline->hit(view, mapIntoFrame(point, getLocation()), tolerance, visitor, suppressVisit))
        return false;
    if (visitor && !suppressVisit)
        visitor->visit(*this);
    return true;
}

// ---- the line ----

std::unique_ptr<LEBaseline_IF> LEPathFlowContainer::createBaselineAt(double&, const double&, const double&,
                                                                     const LineMetrics& metrics)
{
    // Without a graphic or an outline, the baseline is made on an empty path and returned with no
    // segment. The held line is not touched: it stays until appendBaseline replaces it.
    const PWPathDef* outline = m_graphic->getGraphic() ? m_graphic->getOutline() : nullptr;
    const PWPathDef none;
    auto baseline = std::make_unique<LEPathBaseline>(outline ? *outline : none, metrics.paraStyle);
    if (!outline)
        return baseline;
    const PathLayoutContainer& container = *std::as_const(*m_graphic).getPathLayoutContainer();
    const double start = container.startDist();
    // Both distances are measured inwards from their own end of the path. A length of 200 with
    // distances 20 and 30 gives a segment from 20 to 170; with an end distance of 190 the end
    // would be 10, before the start, and no segment is added.
    const double end = outline->length() - container.endDist();
    // Distances that meet or cross leave a line without room: nothing is set on it.
    if (end > start)
        baseline->addSegment(start, end);
    return baseline;
}

// Records the area of the line held at the time of the call, so it must run while m_baseline is
// set. The change is reported from the enclosing graphic, or from the container itself when there
// is none.
void LEPathFlowContainer::redrawBaseline()
{
    if (!m_baseline)
        return;
    const PWBounds bounds = m_baseline->getStyledBounds();
    LE_IF* source = findEnclosingGraphic(this);
    recordChange(source ? source : this, &bounds);
}

void LEPathFlowContainer::appendBaseline(std::unique_ptr<LEBaseline_IF> baseline, const LineMetrics&)
{
    // A null baseline leaves the held line in place.
    if (!baseline)
        return;
    if (m_baseline) {
        // The assignment below destroys the old line, so its parent link is cut and the epoch
        // advanced before that.
        m_baseline->setParent(nullptr);
        Flow::advanceLayoutEpoch();
    }
    m_baseline = std::move(baseline);
    m_baseline->setParent(this);
    redrawBaseline();
}

void LEPathFlowContainer::insertBaselines(std::size_t, std::vector<std::unique_ptr<LEBaseline_IF>> baselines)
{
    // The vector was passed by value, so baselines after the first are destroyed on return. An
    // empty vector changes nothing. Default metrics will do, because appendBaseline does not read
    // them.
    if (!baselines.empty())
        appendBaseline(std::move(baselines.front()), LineMetrics{});
}

void LEPathFlowContainer::clearBaselines()
{
    if (!m_baseline)
        return;
    // Must come before the reset, as the area is read from the line itself.
    redrawBaseline();
    m_baseline->setParent(nullptr);
    m_baseline.reset();
    Flow::advanceLayoutEpoch();
}

bool LEPathFlowContainer::removeBaselines(const LEFlowContainerCursor&, const LEFlowContainerCursor&)
{
    const bool had = m_baseline != nullptr;
    clearBaselines();
    return had;
}

long LEPathFlowContainer::indexOfBaseline(const LEBaseline_IF* baseline) const
{
    // The null test keeps a null argument from matching an empty container, where both pointers
    // would be null.
    return baseline && baseline == m_baseline.get() ? 0 : -1;
}

LEBaseline_IF& LEPathFlowContainer::baselineAt(std::size_t index) const
{
    if (!m_baseline)
        throw Q7RangeError("LEPathFlowContainer", "baselineAt", "no line at index " + std::to_string(index));
    return *m_baseline;
}

// ---- cursors and content ----

LEFlowContainerCursor LEPathFlowContainer::cursorAtStart(int mode) const
{
    return LEFlowContainerCursor(*this, mode);
}

LEFlowContainerCursor LEPathFlowContainer::cursorForPoint(const PWPosition& point, int mode) const
{
    if (m_baseline) {
        // Falls back to the start of the line when the baseline has no cursor for the point.
        if (const std::unique_ptr<PW_LEBaselineCursor_IF> cursor = m_baseline->cursorAt(point, mode))
            return LEFlowContainerCursor(*this, *cursor);
    }
    return cursorAtStart(mode);
}

ContentPosition LEPathFlowContainer::firstContentPosition(int mode) const
{
    const LEFlowContainerCursor cursor = cursorAtStart(mode);
    return cursor.isAtEnd() ? flowEnd() : cursor.currentCSItem()->contentPosition();
}

ContentPosition LEPathFlowContainer::lastContentPosition(int mode) const
{
    LEFlowContainerCursor cursor = cursorAtStart(mode);
    // Goes past the last item, then steps back onto it. The end test afterwards covers a line with
    // no item in this mode, which gives the flow's end.
    cursor.moveToEnd();
    cursor.prev();
    return cursor.isAtEnd() ? flowEnd() : cursor.currentCSItem()->contentPosition();
}

// ---- selection ----

void LEPathFlowContainer::setSelection(const LEFlowContainerCursor& from, const LEFlowContainerCursor& to, int kind)
{
    if (!m_baseline)
        return;
    // The old selection goes first, so that it does not remain beside the new one.
    clearSelection();
    // A cursor at the end has no node to name, so null is passed to the baseline for that side.
    const LE_IF* first = from.isAtEnd() ? nullptr : from.currentNode();
    const LE_IF* last = to.isAtEnd() ? nullptr : to.currentNode();
    m_baseline->setSelection(first, last, kind);
}

void LEPathFlowContainer::clearSelection()
{
    if (m_baseline)
        m_baseline->clearSelection();
}

} // namespace Q7_NS
