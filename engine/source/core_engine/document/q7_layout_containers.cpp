/*
 * Links layout containers into flows and works out the space each one offers to text. A link has
 * two sides, the container's flow pointer and its entry in the flow's chain, so the joining and
 * leaving methods of the shared base change both together. The bounded container turns its outline
 * into bounds, columns and an inset path; the path container turns its outline into a length less
 * a distance at each end. Both recompute when an outline is bound or a setting changes. Reading
 * attributes only returns the stored flow link, and joining is a separate call.
 */
#include "core_engine/document/q7_layout_containers.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_number.h"
#include "core_engine/geometry/q7_path_operations.h"

#include <algorithm>
#include <cmath>

namespace Q7_NS {

namespace {

/// Below this inset the frame's text area is the outline itself: shrinking by less would
/// only add flattening error.
constexpr double kMinimumInset = 0.05;

// Insertion may name the place after the last entry, access may not: with 3 entries, index 3
// passes only when allowEnd is true.
void checkChainIndex(long index, std::size_t length, bool allowEnd)
{
    const bool outside = index < 0 || (allowEnd ? static_cast<std::size_t>(index) > length
                                                : static_cast<std::size_t>(index) >= length);
    if (outside)
        throw Q7RangeError("ArraySequence", "checkRange()", rangeErrorText(index, length));
}

/// A length from a file or a caller that geometry can use: not finite or negative gives 0.
double nonNegative(double value)
{
    return std::isfinite(value) && value > 0.0 ? value : 0.0;
}

} // namespace

// ---- LayoutContainerBase ----

template <class I>
LayoutContainerBase<I>::LayoutContainerBase(const LayoutContainerBase& other)
    : I(other)
    , Persist_IF(other)
    , m_flowManager(other.m_flowManager)
    , m_listenerKind(other.m_listenerKind)
{
}

// The chain holds a plain pointer to this container, so the entry has to go before the object
// does.
template <class I>
LayoutContainerBase<I>::~LayoutContainerBase()
{
    removeFromFlow();
}

// The position is looked up on each call and not stored, because joins and departures of other
// containers shift it.
template <class I>
long LayoutContainerBase<I>::indexInFlow() const
{
    return m_flow ? m_flow->indexOfLayoutContainer(this) : -1;
}

template <class I>
bool LayoutContainerBase<I>::hasPrevious() const
{
    return m_flow && indexInFlow() > 0;
}

template <class I>
bool LayoutContainerBase<I>::hasNext() const
{
    // The size is made signed before 1 is taken off, so an empty chain gives -1 and does not wrap
    // round to a huge number.
    return m_flow && indexInFlow() < static_cast<long>(m_flow->lcInfos().size()) - 1;
}

template <class I>
LayoutContainer_IF* LayoutContainerBase<I>::next() const
{
    if (!hasNext())
        return nullptr;
    return m_flow->lcInfos()[static_cast<std::size_t>(indexInFlow() + 1)].layoutContainer();
}

template <class I>
LayoutContainer_IF* LayoutContainerBase<I>::previous() const
{
    if (!hasPrevious())
        return nullptr;
    return m_flow->lcInfos()[static_cast<std::size_t>(indexInFlow() - 1)].layoutContainer();
}

// Containers in different flows have no order: the answer is false both ways round.
template <class I>
bool LayoutContainerBase<I>::isBefore(const LayoutContainer_IF& other) const
{
    return sharesFlowWith(other) && indexInFlow() < other.indexInFlow();
}

template <class I>
bool LayoutContainerBase<I>::sharesFlowWith(const LayoutContainer_IF& other) const
{
    return m_flow && other.hasFlow() && other.flow() == m_flow;
}

// The flow may be gone after this call, so callers must not use it again. Without a manager an
// empty flow stays.
template <class I>
void LayoutContainerBase<I>::deleteIfEmpty(Flow& flow)
{
    if (flow.lcInfos().empty() && m_flowManager)
        m_flowManager->deleteFlow(&flow);
}

template <class I>
void LayoutContainerBase<I>::detachBefore(const Flow* target)
{
    // Leaving the flow about to be joined must not delete it, even when this container was
    // its only link.
    if (m_flow && m_flow == target) {
        leaveFlow();
        return;
    }
    // Any other flow is left for good, and deleted if this was its last link.
    removeFromFlow();
}

// Adds an entry and moves the later ones back by one; an index equal to the chain's length
// appends.
template <class I>
void LayoutContainerBase<I>::insertEntry(Flow& flow, long index)
{
    checkChainIndex(index, flow.lcInfos().size(), /*allowEnd=*/true);
    m_flow = &flow;
    flow.lcInfos().insert(flow.lcInfos().begin() + index, LCInfo(this, nullptr));
}

// Lets a repeated attachment to the same place end early. Detaching first would erase the entry
// and shift those behind it.
template <class I>
bool LayoutContainerBase<I>::holdsEntry(const Flow& flow, long index) const
{
    return m_flow == &flow && indexInFlow() == index;
}

template <class I>
void LayoutContainerBase<I>::claimEntry(Flow& flow, long index, const char* method)
{
    // Claiming fills a place that already exists and never lengthens the chain, so the end index
    // is refused.
    checkChainIndex(index, flow.lcInfos().size(), /*allowEnd=*/false);
    LCInfo& entry = flow.lcInfos()[static_cast<std::size_t>(index)];
    // Overwriting another container's entry would leave that container naming a flow whose
    // chain no longer holds it.
    if (entry.hasLayoutContainer() && entry.layoutContainer() != this) {
        q7Log("LayoutContainerBase::%s INDEX %ld OF FLOW %ld ALREADY TAKEN, CONTAINER LEFT WITHOUT FLOW, line %d",
              method, index, static_cast<long>(flow.id()), __LINE__);
        return;
    }
    m_flow = &flow;
    entry = LCInfo(this, nullptr);
}

template <class I>
void LayoutContainerBase<I>::startNewFlow(FlowManager& flowManager)
{
    prepareForFlow();
    removeFromFlow();
    // The manager is replaced only after the old flow has been left, since removeFromFlow()
    // deletes an emptied flow through the manager held at that moment.
    setFlowManager(&flowManager);
    Flow& flow = flowManager.createFlow();
    m_flow = &flow;
    flow.lcInfos().push_back(LCInfo(this, nullptr));
}

template <class I>
void LayoutContainerBase<I>::appendToFlow(Flow& flow, FlowManager& flowManager)
{
    prepareForFlow();
    detachBefore(&flow);
    setFlowManager(&flowManager);
    m_flow = &flow;
    flow.lcInfos().push_back(LCInfo(this, nullptr));
}

// For a container already in this flow, the index counts the chain without its own entry: in a
// chain of 3 it may be 0 to 2, and 2 puts the container last.
template <class I>
void LayoutContainerBase<I>::insertIntoFlow(Flow& flow, FlowManager& flowManager, long index)
{
    // The index is checked before anything changes, so a bad one leaves the links as they were.
    checkChainIndex(index, flow.lcInfos().size() - (m_flow == &flow ? 1 : 0), /*allowEnd=*/true);
    prepareForFlow();
    detachBefore(&flow);
    setFlowManager(&flowManager);
    insertEntry(flow, index);
}

// Does not call prepareForFlow(), so a bounded container keeps the inset path it has until its
// geometry or inset is next set.
template <class I>
void LayoutContainerBase<I>::insertIntoFlowWithoutDetach(Flow& flow, FlowManager& flowManager, long index)
{
    checkChainIndex(index, flow.lcInfos().size(), /*allowEnd=*/true);
    // Meant for a container without a flow; one that has a flow anyway leaves it (without
    // deleting it), since a second chain naming it would outlive the container.
    if (m_flow)
        leaveFlow();
    setFlowManager(&flowManager);
    insertEntry(flow, index);
}

// Takes the two numbers that readFlowLink() returns. Without a manager, or with an id it does not
// find, the container's links stay as they are.
template <class I>
void LayoutContainerBase<I>::attachToFlowById(long flowId, long index)
{
    Flow* flow = m_flowManager ? m_flowManager->findFlow(flowId) : nullptr;
    if (!flow)
        return;
    prepareForFlow();
    if (holdsEntry(*flow, index))
        return;
    detachBefore(flow);
    claimEntry(*flow, index, "attachToFlowById()");
}

template <class I>
void LayoutContainerBase<I>::placeInFlowAt(Flow& flow, FlowManager& flowManager, long index)
{
    prepareForFlow();
    setFlowManager(&flowManager);
    // Even when the place is already held, the manager given by the caller has been taken over by
    // now.
    if (holdsEntry(flow, index))
        return;
    detachBefore(&flow);
    claimEntry(flow, index, "placeInFlowAt()");
}

template <class I>
void LayoutContainerBase<I>::moveToFlow(Flow& target, LayoutContainer_IF::EmptiedFlow emptied)
{
    if (!m_flow)
        throw Q7ProgramError("LayoutContainerBase", "moveToFlow()", "hasFlow()");
    Flow& old = *m_flow;
    // The entry is taken out before it is appended, so a move within the same flow puts the
    // container at the end of the chain.
    const LCInfo entry = old.removeLCInfo(this);
    // The flow is never deleted when it is also the target.
    if (emptied == LayoutContainer_IF::EmptiedFlow::Delete && &old != &target)
        deleteIfEmpty(old);
    m_flow = &target;
    target.appendLCInfo(entry.hasLayoutContainer() ? entry : LCInfo(this, nullptr));
}

template <class I>
void LayoutContainerBase<I>::removeFromFlow()
{
    if (!m_flow)
        return;
    // The reference keeps the flow reachable after m_flow is cleared. Clearing comes before the
    // possible deletion, so the container never points to a deleted flow.
    Flow& flow = *m_flow;
    flow.eraseLCInfo(this);
    m_flow = nullptr;
    deleteIfEmpty(flow);
}

// Unlike removeFromFlow(), leaves an emptied flow alive, which matters when the caller is about to
// join that same flow again.
template <class I>
void LayoutContainerBase<I>::leaveFlow()
{
    if (!m_flow)
        return;
    m_flow->eraseLCInfo(this);
    m_flow = nullptr;
}

template <class I>
void LayoutContainerBase<I>::notifyFlowChange()
{
    if (m_listener)
        m_listener->flowChanged(m_listenerKind);
}

template <class I>
void LayoutContainerBase<I>::setFlowChangeListener(FlowChangeNotification_IF* listener, int kind)
{
    m_listener = listener;
    m_listenerKind = kind;
}

// A container without a flow writes neither attribute, and on reading the link then keeps its
// default values.
template <class I>
void LayoutContainerBase<I>::writeFlowLink(PlainAttributes& attributes) const
{
    if (!m_flow)
        return;
    attributes.addSigned("flow_ID", m_flow->id());
    attributes.addSigned("index_in_flow", indexInFlow());
}

template <class I>
FlowLink LayoutContainerBase<I>::readFlowLink(const AttributeList& attributes)
{
    FlowLink link;
    for (const Attribute& attribute : attributes) {
        if (attribute.first == "flow_ID")
            link.flowId = parseAtoi(attribute.second);
        else if (attribute.first == "index_in_flow")
            link.indexInFlow = parseAtoi(attribute.second);
    }
    return link;
}

// The member templates are defined in this source file, so each interface used as a base needs its
// instantiation here to link.
template class LayoutContainerBase<BoundedLayoutContainer_IF>;
template class LayoutContainerBase<PathLayoutContainer_IF>;

// ---- BoundedLayoutContainer ----

BoundedLayoutContainer::BoundedLayoutContainer(const BoundedLayoutContainer& other)
    : LayoutContainerBase(other)
    , m_bounds(other.m_bounds)
    , m_inset(other.m_inset)
    , m_noColumns(other.m_noColumns)
    , m_columnWidth(other.m_columnWidth)
    , m_columnHeight(other.m_columnHeight)
    , m_gutter(other.m_gutter)
    , m_columnsValid(other.m_columnsValid)
    , m_insetPath(other.m_insetPath)
{
}

// The copy constructor takes over the measured bounds and columns but not the outline pointer, so
// the copy keeps these bounds until an outline is bound to it.
std::unique_ptr<LayoutContainer_IF> BoundedLayoutContainer::clone() const
{
    return std::make_unique<BoundedLayoutContainer>(*this);
}

void BoundedLayoutContainer::updateColumns()
{
    // A value that is not finite (from a caller; files are checked on reading) counts as 0,
    // so no NaN ever reaches a column or the layout.
    const double width = m_bounds.valid ? nonNegative(m_bounds.extents.width) : 0.0;
    const double height = m_bounds.valid ? nonNegative(m_bounds.extents.height) : 0.0;
    const double inset = std::isfinite(m_inset) ? m_inset : 0.0;
    const double gutter = std::isfinite(m_gutter) ? m_gutter : 0.0;
    const auto columns = static_cast<double>(std::max<uint64_t>(m_noColumns, 1));
    // The insets and gutters come off the width before it is shared out: width 210, inset 10,
    // gutter 5 and 3 columns give (210 - 20 - 10) / 3 = 60.
    const double columnWidth = (width - 2.0 * inset - (columns - 1.0) * gutter) / columns;
    const double columnHeight = height - 2.0 * inset;
    m_columnWidth = columnWidth > 0.0 ? columnWidth : 0.0;
    m_columnHeight = columnHeight > 0.0 ? columnHeight : 0.0;
    // Tests the column width before it was clamped. A height used up exactly by the two insets
    // still counts as valid.
    m_columnsValid = columnWidth > 0.0 && 2.0 * inset <= height;
}

void BoundedLayoutContainer::rebuildInsetPath(bool evenWithoutFlow)
{
    // The inset path is only kept current while the container is in a flow; prepareForFlow()
    // forces it when one is joined.
    if (!m_flow && !evenWithoutFlow)
        return;
    if (!m_outline) {
        m_insetPath = PWPathDef();
        return;
    }
    // The negated comparison also catches an inset that is not a number. If the inward offset
    // fails, the outline itself becomes the text area.
    if (!(m_inset >= kMinimumInset) || !offsetPathInward(m_insetPath, *m_outline, m_inset))
        m_insetPath = PWPathDef(*m_outline);
}

// The bounds come first because the columns are computed from them. A null outline gives empty
// bounds, and so columns of width 0.
void BoundedLayoutContainer::updateGeometry()
{
    m_bounds = m_outline ? m_outline->bounds() : PWBounds();
    updateColumns();
    rebuildInsetPath(/*evenWithoutFlow=*/false);
}

void BoundedLayoutContainer::setOutline(const PWPath_IF* outline)
{
    m_outline = outline;
    updateGeometry();
}

// The result tells whether the columns have any width left; the height is not part of it.
bool BoundedLayoutContainer::setNoColumns(uint64_t columns)
{
    m_noColumns = columns == 0 ? 1 : columns;
    updateColumns();
    return m_columnWidth > 0.0;
}

// Keeps the inset and the column count and lets the gutter take up the difference. With frame
// width 200, inset 10 and 3 columns, 180 is available, 60 for each: a width of 50 gives a gutter
// of (180 - 150) / 2 = 15, while 70 is cut to 60 with no gutter.
void BoundedLayoutContainer::setColumnWidth(double width)
{
    if (!(width > 0.0)) {
        m_columnWidth = 0.0;
        m_columnsValid = false;
        return;
    }
    const double frameWidth = m_bounds.valid ? nonNegative(m_bounds.extents.width) : 0.0;
    const double frameHeight = m_bounds.valid ? nonNegative(m_bounds.extents.height) : 0.0;
    const auto columns = static_cast<double>(m_noColumns);
    const double available = frameWidth - 2.0 * m_inset;
    const double perColumn = available / columns;
    if (width >= perColumn) {
        m_gutter = 0.0;
        m_columnWidth = std::max(perColumn, 0.0);
    } else {
        m_columnWidth = width;
        // One column has no gap to fill, and the division would be by zero.
        m_gutter = m_noColumns == 1 ? 0.0 : (available - columns * width) / (columns - 1.0);
    }
    m_columnsValid = m_columnWidth > 0.0 && 2.0 * m_inset <= frameHeight;
}

// A negative inset is kept here and widens the columns, whereas one read from a file becomes 0.
// The inset path is then the plain outline.
void BoundedLayoutContainer::setInset(double inset)
{
    m_inset = std::isfinite(inset) ? inset : 0.0;
    updateColumns();
    rebuildInsetPath(/*evenWithoutFlow=*/false);
}

bool BoundedLayoutContainer::setGutter(double gutter)
{
    m_gutter = std::isfinite(gutter) ? gutter : 0.0;
    updateColumns();
    return m_columnWidth > 0.0;
}

// Must run before the join sets m_flow, because the test depends on it. A container already in a
// flow has its path kept current by the setters.
void BoundedLayoutContainer::prepareForFlow()
{
    if (!m_flow)
        rebuildInsetPath(/*evenWithoutFlow=*/true);
}

// Column sizes are not written, as they follow from the outline and these three values.
void BoundedLayoutContainer::persist(Archiver_IF& archiver) const
{
    PlainAttributes attributes;
    attributes.addDouble("inset", m_inset);
    attributes.addUnsigned("no_columns", m_noColumns);
    attributes.addDouble("gutter", m_gutter);
    writeFlowLink(attributes);
    archiver.emptyPlainElement("BoundedLC", attributes);
}

FlowLink BoundedLayoutContainer::readAttributes(const AttributeList& attributes)
{
    for (const Attribute& attribute : attributes) {
        if (attribute.first == "inset") {
            m_inset = nonNegative(parseSingle(attribute.second));
            continue;
        }
        if (attribute.first == "gutter") {
            m_gutter = nonNegative(parseSingle(attribute.second));
            continue;
        }
        if (attribute.first != "no_columns")
            continue;
        // A count below 1 means one column; a huge one would have the layout make a flow
        // container per column, so it is bounded.
        const int columns = parseAtoi(attribute.second);
        m_noColumns = static_cast<uint64_t>(std::clamp<long>(columns, 1, static_cast<long>(kMaxColumns)));
    }
    // Done once after the loop, since the columns depend on all three values and the attributes
    // may come in any order.
    updateColumns();
    return readFlowLink(attributes);
}

// ---- PathLayoutContainer ----

std::unique_ptr<LayoutContainer_IF> PathLayoutContainer::clone() const
{
    return std::make_unique<PathLayoutContainer>(*this);
}

// The part between the two distances must be longer than 0; distances that just meet make the path
// invalid.
void PathLayoutContainer::updateValidity()
{
    m_pathValid = m_pathLength - m_startDist - m_endDist > 0.0;
}

// The distances are not shortened to suit a new length, so they can exceed it, and the path is
// then invalid.
void PathLayoutContainer::updateGeometry()
{
    m_pathLength = m_outline ? nonNegative(m_outline->length()) : 0.0;
    updateValidity();
}

void PathLayoutContainer::setOutline(const PWPath_IF* outline)
{
    m_outline = outline;
    updateGeometry();
}

// Never negative: length 100 with distances 70 and 40 would leave -10 and gives 0.
double PathLayoutContainer::usableLength() const
{
    return std::max(m_pathLength - m_startDist - m_endDist, 0.0);
}

void PathLayoutContainer::setStartDist(double distance)
{
    // Clamped at 0 too: an end distance beyond a shortened outline must not make it negative.
    m_startDist = distance > 0.0 ? std::max(std::min(distance, m_pathLength - m_endDist), 0.0) : 0.0;
    updateValidity();
}

void PathLayoutContainer::setEndDist(double distance)
{
    // The end distance can take only what the start leaves: with length 100 and start 30, asking
    // for 90 gives 70. Negative values and NaN give 0.
    m_endDist = distance > 0.0 ? std::max(std::min(distance, m_pathLength - m_startDist), 0.0) : 0.0;
    updateValidity();
}

void PathLayoutContainer::persist(Archiver_IF& archiver) const
{
    PlainAttributes attributes;
    attributes.addDouble("start_dist", m_startDist);
    attributes.addDouble("end_dist", m_endDist);
    writeFlowLink(attributes);
    archiver.emptyPlainElement("PathLC", attributes);
}

// The distances are not limited to the path's length here, unlike in the setters; updateValidity()
// only judges whether they leave any room.
FlowLink PathLayoutContainer::readAttributes(const AttributeList& attributes)
{
    for (const Attribute& attribute : attributes) {
        if (attribute.first == "start_dist")
            m_startDist = nonNegative(parseSingle(attribute.second));
        else if (attribute.first == "end_dist")
            m_endDist = nonNegative(parseSingle(attribute.second));
    }
    updateValidity();
    return readFlowLink(attributes);
}

} // namespace Q7_NS
