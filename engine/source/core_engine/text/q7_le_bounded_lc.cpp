/*
 * Lays out and draws the text frame of a graphic, split into columns for the text of a flow. One
 * class builds a node per column and passes hits, runarounds and questions about the shown text on
 * to them; the other has no columns and answers as an empty frame does. Both go through the
 * helpers at the top, so drawing, bounds and withdrawal work alike. The frame is reached through
 * the graphic on each call, so flow answers follow its present state. Update must run before
 * applyRunarounds, which relies on the cached box of the columns.
 */
#include "core_engine/text/q7_le_bounded_lc.h"

#include "core_engine/text/q7_column_flow_container.h"

#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_runaround.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/render/q7_clip_scope.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace Q7_NS {

namespace {

/// The outline of a graphic as a region, or an empty one when the graphic has none.
PWRegionDef outlineRegionOf(const DEGraphic& graphic)
{
    const PWPathDef* outline = graphic.getGraphic() ? graphic.getOutline() : nullptr;
    PWRegionDef region = outline ? PWRegionDef(*outline) : PWRegionDef();
    region.update();
    return region;
}

/// Draws a frame node's children clipped to the graphic's outline; a frame without columns
/// sets and restores the clip all the same.
void portrayFrame(LE_IF& node, const DEGraphic& graphic, const LEChildList& children, StyledView_IF& view,
                  const PWLocation& parentLocation, const PortrayContext& context, bool cull)
{
    const PWLocation location = composeLocation(parentLocation, node.getLocation());
    if (cull && !view.isVisible(node.getRenderBounds(view), location))
        return;
    view.setTransform(location);
    const ViewClipScope clip(view, outlineRegionOf(graphic), /*antialias=*/true);
    layout_detail::portrayChildren(children, view, location, context, cull);
    if (!context.simplifiedDrawing)
        view.endShadow();
}

bool isInGraphicOutline(const DEGraphic& graphic, const PWPosition& point)
{
    const PWPathDef* outline = graphic.getGraphic() ? graphic.getOutline() : nullptr;
    return outline && !outline->isEmpty() && isPositionInOutline(*outline, point);
}

PWBounds frameNodeBounds(const DEGraphic& graphic)
{
    return graphic.getGraphic() ? graphic.getBounds() : PWBounds();
}

/// Takes a frame's node and its columns out of the flow the frame is in, if any.
void withdrawFrameNode(Flow* flow, const BoundedLayoutContainer& frame, const LE_IF& node,
                       const std::list<LEFlowContainer_IF*>& columns)
{
    if (!flow)
        return;
    // The flow's entry is cleared only while it still names this node. If another node has taken
    // the frame over, its entry must stay; the columns below are this node's own and go in either
    // case.
    if (flow->getFlowContainer(&frame) == &node)
        flow->setFlowContainer(&frame, nullptr);
    withdrawFlowContainers(*flow, columns);
}

} // namespace

// A graphic's frame in a flow has this node; one in none has the flowless one, text or none.
static_assert(sizeof(LEBoundedLC) <= 240, "the text frame node grew");
static_assert(sizeof(LEFlowlessBoundedLC) <= 64,
              "the flowless text frame node grew: every graphic without text pays for it");

// Builds the columns first and then names this node as the frame's in the flow, so the flow is
// given a node that has its columns. They do not enter the flow's container list here;
// registerFlowContainers does that. The graphic is kept as a plain pointer and must outlive the
// node.
LEBoundedLC::LEBoundedLC(DEGraphic& graphic, FlowRegistration registration) : m_graphic(&graphic)
{
    // A reader's element without its graphic yet has no frame to lay out.
    if (!graphic.getGraphic() || registration == FlowRegistration::Skip || !frame().hasFlow())
        return;
    buildColumns();
    frame().flow()->setFlowContainer(&frame(), this);
}

std::unique_ptr<LE_IF> LEBoundedLC::makeFor(DEGraphic& graphic, FlowRegistration registration)
{
    // The same test as the constructor's: a node made in any other case builds no columns.
    if (!graphic.getGraphic() || registration == FlowRegistration::Skip ||
        !graphic.getGraphic()->getBoundedLayoutContainer().hasFlow())
        return std::make_unique<LEFlowlessBoundedLC>(graphic);
    return std::make_unique<LEBoundedLC>(graphic, registration);
}

LEBoundedLC::~LEBoundedLC()
{
    // The list only points at columns that the child list owns, so it is emptied before they are
    // destroyed and no pointer to a dead column is left.
    m_columns.clear();
    deleteAllChildren();
}

std::unique_ptr<LE_IF> LEBoundedLC::clone() const
{
    throw Q7NotImplementedError("LEBoundedLC", "clone()", "not supported");
}

// The graphic must be set, since it is dereferenced unchecked. isLinked, flow and withdrawFromFlow
// test getGraphic before they come here.
BoundedLayoutContainer& LEBoundedLC::frame() const
{
    return m_graphic->getGraphic()->getBoundedLayoutContainer();
}

// Replaces any earlier columns with a row that starts at the origin of the outline's bounds, moved
// in by the inset. With an origin at x 10, an inset of 2, a column width of 100 and a gutter of
// 12, the first column spans x 12 to 112 and the second 124 to 224; all share one y range.
void LEBoundedLC::buildColumns()
{
    deleteAllChildren();
    m_columns.clear();
    BoundedLayoutContainer& container = frame();
    PWGraphic& graphic = *m_graphic->getGraphic();
    const PWPathDef* outline = graphic.getOutline();
    const PWBounds outlineBounds = outline ? outline->bounds() : PWBounds();
    const PWPosition origin = outlineBounds.valid ? outlineBounds.origin : PWPosition();
    const double inset = container.inset();
    PWPosition p1(origin.x + inset, origin.y + inset);
    PWPosition p2(p1.x + container.columnWidth(), p1.y + container.columnHeight());
    // The count is capped at what a file may ask for: a frame set to more columns than any
    // page holds would otherwise build every one of them.
    const auto count = static_cast<std::size_t>(
        std::min<uint64_t>(container.noColumns(), BoundedLayoutContainer::kMaxColumns));
    for (std::size_t k = 0; k < count; ++k) {
        const PWBounds bounds(p1, p2);
        std::unique_ptr<LEColumnFlowContainer> column;
        // Columns that are not valid still get one node each, of the null class, so the number and
        // order of the nodes match the column count in both cases.
        if (container.columnsValid())
            column = std::make_unique<LEColumnFlowContainer>(graphic, bounds, this);
        else
            column = std::make_unique<LENullColumnFlowContainer>(graphic, bounds, this);
        LEColumnFlowContainer* added = column.get();
        appendChild(std::move(column));
        m_columns.push_back(added);
        const double step = container.columnWidth() + container.gutter();
        p1.x += step;
        p2.x += step;
    }
}

// Unites the bounds of the columns after moving each through its own location into this node's
// coordinates. Columns without valid bounds are left out. A frame in no flow returns early and
// keeps the box it had.
void LEBoundedLC::update()
{
    if (!isLinked())
        return;
    PWBounds box;
    for (auto it = getChildIteratorRO(); !it->isAtEnd(); it->next()) {
        const LE_IF* child = it->current();
        const PWBounds bounds = child->getBounds();
        if (bounds.valid)
            box.unite(transformBounds(bounds, child->getLocation()));
    }
    m_columnsBox.set(box);
}

// ---- drawing and hits ----

PWBounds LEBoundedLC::getBounds() const
{
    return frameNodeBounds(*m_graphic);
}

void LEBoundedLC::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                          bool cull)
{
    portrayFrame(*this, *m_graphic, childList(), view, parentLocation, context, cull);
}

// Reports a hit when the point is in the outline or in a column. The columns are tried even when
// the outline is hit, so that they get the visitor too, and the frame is visited after them.
// suppressVisit silences only the frame itself: the columns are always passed false.
bool LEBoundedLC::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                      bool suppressVisit)
{
    if (!isPositionInBounds(layout_detail::widenBounds(getBounds(), tolerance), point))
        return false;
    const bool inOutline = isInGraphicOutline(*m_graphic, point);
    bool inColumns = false;
    if (isPositionInBounds(layout_detail::widenBounds(subtreeRenderBounds(view), tolerance), point)) {
        for (LEFlowContainer_IF* column : m_columns) {
            if (column->hit(view, mapIntoFrame(point, column->getLocation()), tolerance, visitor,
                            /*suppressVisit=*/false))
                inColumns = true;
        }
    }
    if (!inOutline && !inColumns)
        return false;
    if (visitor && !suppressVisit)
        visitor->visit(*this);
    return true;
}

const ObjectInterface_IF* LEBoundedLC::getInterface(int id) const
{
    return id == kLEBoundedLayoutContainerInterface ? static_cast<const ObjectInterface_IF*>(this) : nullptr;
}

ObjectInterface_IF* LEBoundedLC::getInterface(int id)
{
    return id == kLEBoundedLayoutContainerInterface ? static_cast<ObjectInterface_IF*>(this) : nullptr;
}

// ---- the frame as a whole ----

void LEBoundedLC::registerFlowContainers()
{
    Flow* own = flow();
    if (!own)
        return;
    // Appended in column order, which is the order LEFlowCursor walks the flow's list in, so text
    // is read from the first column to the last. Nothing looks for earlier entries: a second call
    // without a withdrawal adds the columns again.
    for (LEFlowContainer_IF* column : m_columns)
        own->flowContainers().push_back(column);
}

LayoutContainer_IF& LEBoundedLC::layoutContainer()
{
    return frame();
}

const LayoutContainer_IF& LEBoundedLC::layoutContainer() const
{
    return frame();
}

void LEBoundedLC::collectFlowContainers(std::list<LEFlowContainer_IF*>& containers)
{
    containers.assign(m_columns.begin(), m_columns.end());
}

bool LEBoundedLC::isLinked() const
{
    return m_graphic->getGraphic() && frame().hasFlow();
}

Flow* LEBoundedLC::flow()
{
    return m_graphic->getGraphic() ? frame().flow() : nullptr;
}

const Flow* LEBoundedLC::flow() const
{
    return m_graphic->getGraphic() ? std::as_const(frame()).flow() : nullptr;
}

bool LEBoundedLC::hasMappedItems(int mode) const
{
    return std::any_of(m_columns.begin(), m_columns.end(),
                       [mode](const LEFlowContainer_IF* column) { return column->hasMappedItems(mode); });
}

// Takes the first column that shows an item, passing over empty ones, and falls back to the flow's
// end. The cast selects the non-const flow(), whose pointer is handed to flowEndOf.
ContentPosition LEBoundedLC::firstContentPosition(int mode) const
{
    for (const LEFlowContainer_IF* column : m_columns) {
        if (column->hasMappedItems(mode))
            return column->firstContentPosition(mode);
    }
    return flowEndOf(const_cast<LEBoundedLC*>(this)->flow());
}

ContentPosition LEBoundedLC::lastContentPosition(int mode) const
{
    for (auto it = m_columns.rbegin(); it != m_columns.rend(); ++it) {
        if ((*it)->hasMappedItems(mode))
            return (*it)->lastContentPosition(mode);
    }
    return flowEndOf(const_cast<LEBoundedLC*>(this)->flow());
}

bool LEBoundedLC::hasOverflowMarker() const
{
    return !m_columns.empty() && m_columns.back()->hasOverflowMarker();
}

ContentPosition LEBoundedLC::overflowPosition() const
{
    if (m_columns.empty())
        return flowEndOf(const_cast<LEBoundedLC*>(this)->flow());
    return m_columns.back()->overflowPosition();
}

void LEBoundedLC::resetWrapRegions()
{
    for (LEFlowContainer_IF* column : m_columns)
        column->resetWrapRegion();
}

bool LEBoundedLC::applyRunarounds(const std::set<LEGraphic_IF*>& graphics)
{
    // Until update has cached a real area there is nothing to test the graphics against, so the
    // answer is false and no column is asked.
    const PWBounds columns = columnsBox();
    if (!columns.valid || columns.kind != PWBounds::Area)
        return false;
    PWLocation location;
    leLocationToGlobal(*this, location);
    // A copy, because the filter below narrows the set in place and the caller's set is const.
    std::set<LEGraphic_IF*> wrapping = graphics;
    filterRunaroundsByBounds(wrapping, runaroundOutlineBounds(PWPathDef(columns), location));
    if (wrapping.empty())
        return false;
    bool wrapped = false;
    // Each column is given the graphics even after one has wrapped; stopping at the first would
    // leave the later ones without their wrap.
    for (LEFlowContainer_IF* column : m_columns) {
        if (column->applyRunarounds(wrapping))
            wrapped = true;
    }
    return wrapped;
}

void LEBoundedLC::withdrawFromFlow()
{
    if (m_graphic->getGraphic())
        withdrawFrameNode(flow(), frame(), *this, m_columns);
}

// ---- a frame in no flow ----

std::unique_ptr<LE_IF> LEFlowlessBoundedLC::clone() const
{
    throw Q7NotImplementedError("LEBoundedLC", "clone()", "not supported");
}

BoundedLayoutContainer& LEFlowlessBoundedLC::frame() const
{
    return m_graphic->getGraphic()->getBoundedLayoutContainer();
}

void LEFlowlessBoundedLC::portray(StyledView_IF& view, const PWLocation& parentLocation,
                                  const PortrayContext& context, bool cull)
{
    portrayFrame(*this, *m_graphic, childList(), view, parentLocation, context, cull);
}

PWBounds LEFlowlessBoundedLC::getBounds() const
{
    return frameNodeBounds(*m_graphic);
}

// The tolerance widens only the quick test against the bounds; the outline is tested with the
// point itself. With a tolerance of 3, a point 2 units outside a rectangular outline passes the
// first test and is still a miss.
bool LEFlowlessBoundedLC::hit(PWView_IF&, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                              bool suppressVisit)
{
    if (!isPositionInBounds(layout_detail::widenBounds(getBounds(), tolerance), point))
        return false;
    if (!isInGraphicOutline(*m_graphic, point))
        return false;
    if (visitor && !suppressVisit)
        visitor->visit(*this);
    return true;
}

const ObjectInterface_IF* LEFlowlessBoundedLC::getInterface(int id) const
{
    return id == kLEBoundedLayoutContainerInterface ? static_cast<const ObjectInterface_IF*>(this) : nullptr;
}

ObjectInterface_IF* LEFlowlessBoundedLC::getInterface(int id)
{
    return id == kLEBoundedLayoutContainerInterface ? static_cast<ObjectInterface_IF*>(this) : nullptr;
}

LayoutContainer_IF& LEFlowlessBoundedLC::layoutContainer()
{
    return frame();
}

const LayoutContainer_IF& LEFlowlessBoundedLC::layoutContainer() const
{
    return frame();
}

// Asks the frame each time, so it can turn true on a node made before the frame joined a flow,
// although that node still has no columns.
bool LEFlowlessBoundedLC::isLinked() const
{
    return m_graphic->getGraphic() && frame().hasFlow();
}

Flow* LEFlowlessBoundedLC::flow()
{
    return m_graphic->getGraphic() ? frame().flow() : nullptr;
}

const Flow* LEFlowlessBoundedLC::flow() const
{
    return m_graphic->getGraphic() ? std::as_const(frame()).flow() : nullptr;
}

// Having no columns, the node gives the flow's end for the first, last and overflow positions
// alike, whatever the mode.
ContentPosition LEFlowlessBoundedLC::firstContentPosition(int) const
{
    return flowEndOf(const_cast<LEFlowlessBoundedLC*>(this)->flow());
}

ContentPosition LEFlowlessBoundedLC::lastContentPosition(int) const
{
    return flowEndOf(const_cast<LEFlowlessBoundedLC*>(this)->flow());
}

ContentPosition LEFlowlessBoundedLC::overflowPosition() const
{
    return flowEndOf(const_cast<LEFlowlessBoundedLC*>(this)->flow());
}

void LEFlowlessBoundedLC::withdrawFromFlow()
{
    // It never registers, but it answers for its frame as the column node it stands for does.
    if (m_graphic->getGraphic())
        withdrawFrameNode(flow(), frame(), *this, {});
}

} // namespace Q7_NS
