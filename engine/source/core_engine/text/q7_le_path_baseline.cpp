/*
 * Lays text items along a path, measuring every position as an arc length. A segment turns an
 * item's offset into a distance on the path, works out where the item's centre falls and hands the
 * baseline a locator with the item inside. Cursor search, selection and drawing then work from
 * those children, so the items have to be placed first. Segments keep a plain pointer to the
 * baseline that owns them.
 */
#include "core_engine/text/q7_le_path_baseline.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "core_engine/text/q7_locator_nodes.h"

#include <cmath>
#include <memory>
#include <utility>

namespace Q7_NS {

namespace {

/// The location at arc length s + c with the position moved back by c along its tangent: the
/// origin of an item whose centre is c from its start, turned by the tangent at that centre.
PWLocation centredLocation(const LEPathBaseline& baseline, double s, double c)
{
    // With s = 10 and c = 2 the path is read at 12. If the angle there is 90 degrees, the centre
    // (x, y) becomes (x, y - 2), and the turned item has its middle back on the path.
    PWLocation centre = baseline.locationAt(s + c);
    const double a = centre.orientation.angle;
    centre.position -= PWPosition(std::cos(a), std::sin(a)) * c;
    return centre;
}

// Invalid bounds give 0, which makes centredLocation() read position and tangent at the item's
// start instead.
double centreX(const LE_IF& item)
{
    const PWBounds bounds = item.getBounds();
    return bounds.valid ? bounds.centre.x : 0.0;
}

} // namespace

// ---- LEPathBaseline ----

LEPathBaseline::LEPathBaseline(const PWPath_IF& path, const CSParaStyle* lineContext)
    : m_path(path), m_lineContext(lineContext)
{
}

std::unique_ptr<LE_IF> LEPathBaseline::clone() const
{
    throw Q7NotImplementedError("LEPathBaseline", "clone()", "not implemented");
}

double LEPathBaseline::ascent() const
{
    return m_lineContext ? m_lineContext->itemStyle.font.stretchedMetrics.ascent : 0.0;
}

double LEPathBaseline::descent() const
{
    // The absolute value lets setSelection() use -descent() as the lower edge whichever sign the
    // font metrics carry.
    return m_lineContext ? std::fabs(m_lineContext->itemStyle.font.stretchedMetrics.descent) : 0.0;
}

PWBounds LEPathBaseline::getStyledBounds() const
{
    // The base class covers the line's items; link runs and selection regions live outside the
    // child list and have to be united here.
    PWBounds bounds = LEBaselineBase::getStyledBounds();
    if (const LEGroupHost* links = linkHost())
        bounds.unite(links->getStyledBounds());
    if (hasSelection())
        bounds.unite(m_selectionBounds);
    return bounds;
}

bool LEPathBaseline::addSegment(const double& start, const double& end)
{
    double s = start;
    double e = end;
    // The range is clamped in local copies because the parameters are const; a rejected range adds
    // no segment.
    if (!text_detail::clampSegmentRange(s, e, m_path.length()))
        return false;
    m_segments.push_back(std::make_unique<LEPathBaselineSegment>(*this, s, e));
    return true;
}

void LEPathBaseline::clearLine()
{
    // The selection's ends point at children deleted here, so they are reset right after. The
    // segments stay, and the line can be filled again.
    deleteAllChildren();
    clearSelection();
}

void LEPathBaseline::clearSelection()
{
    LEBaselineBase::clearSelection();
    // beginSelection() reaches this override by a virtual call, so the union built in
    // setSelection() starts from empty bounds and not from the previous selection's.
    m_selectionBounds = PWBounds();
}

std::unique_ptr<PW_LEBaselineCursor_IF> LEPathBaseline::cursorAt(const PWPosition& point, int mode) const
{
    const PWPosition p = text_detail::mapIntoNode(*this, point);
    std::unique_ptr<PW_LEBaselineCursor_IF> walker = createCursor(mode);
    walker->moveToFirst();
    if (walker->isAtEnd())
        return walker->clone();
    std::unique_ptr<PW_LEBaselineCursor_IF> candidate;
    double nearest = 0.0;
    // The strict comparison keeps the earlier of two equally near items. The walker is not at its
    // end here, so the loop sets a candidate.
    for (; !walker->isAtEnd(); walker->next()) {
        const double d = distance(walker->currentLocation().position, p);
        if (!candidate || d < nearest) {
            candidate = walker->clone();
            nearest = d;
        }
    }
    std::unique_ptr<PW_LEBaselineCursor_IF> after = candidate->clone();
    after->next();
    // Only the last item can be hit on its trailing side. With that item at (100, 0), angle 0 and
    // width 10, a point at (107, 0) is 3 from the end and 7 from the start, so the cursor becomes
    // trailing.
    if (after->isAtEnd()) {
        const PWLocation location = candidate->currentLocation();
        const PWBounds bounds = candidate->currentNode()->getBounds();
        const double width = bounds.valid ? bounds.origin.x + bounds.extents.width : 0.0;
        const double a = location.orientation.angle;
        const PWPosition endPoint = location.position + PWPosition(std::cos(a), std::sin(a)) * width;
        if (distance(endPoint, p) < distance(location.position, p))
            candidate->setTrailing(true);
    }
    return candidate;
}

void LEPathBaseline::setSelection(const LE_IF* first, const LE_IF* last, int kind)
{
    bool lastDefaulted = false;
    if (!beginSelection(first, last, lastDefaulted))
        return;
    if (m_segments.size() == 1) {
        const double up = ascent();
        const double down = descent();
        const auto regionFor = [&](const LE_IF& child, double width) {
            // Children added by addItemNode() are locators that answer for the item inside, so the
            // centre and the distance used below are the item's own.
            const auto* item = interfaceCast<LELayoutItem_IF>(child, kLELayoutItemInterface);
            if (!item)
                throw Q7ProgramError("LEPathBaseline", "setSelection()", "could not find LELayoutItem_IF");
            const double c = centreX(*item);
            auto region = std::make_unique<LETextSelectionRegion>(
                PWBounds(PWPosition(0.0, -down), PWPosition(width, up)), kind);
            region->setLocation(centredLocation(*this, item->baselineDistance(), c));
            addRegion(std::move(region));
        };
        const LEChildList& children = childList();
        auto it = std::find(children.begin(), children.end(), first);
        // The last item is left out: from A to C, regions arise for A and B, each as wide as the
        // distance to the next item. Only when the caller gave no last item does C get one too, as
        // wide as its own bounds reach.
        for (; it != children.end() && *it != last; ++it) {
            const auto next = std::next(it);
            const double width = next == children.end()
                                     ? 0.0
                                     : distance((*it)->getLocation().position, (*next)->getLocation().position);
            regionFor(**it, width);
        }
        if (lastDefaulted) {
            const auto* item = interfaceCast<LELayoutItem_IF>(*last, kLELayoutItemInterface);
            const PWBounds bounds = item ? static_cast<const LE_IF*>(item)->getBounds() : PWBounds();
            regionFor(*last, bounds.valid ? bounds.origin.x + bounds.extents.width : 0.0);
        }
        // Each region's bounds are in its own turned frame and have to be brought into the
        // baseline's before they are united.
        for (const auto& region : selectionRegions())
            m_selectionBounds.unite(transformBounds(region->getStyledBounds(), region->getLocation()));
    }
    recordChange(this, nullptr);
}

void LEPathBaseline::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                             bool cull)
{
    const PWLocation location = composeLocation(parentLocation, getLocation());
    if (cull && !view.isVisible(getRenderBounds(view), location))
        return;
    portrayRegions(view, location, context);
    if (LEGroupHost* links = linkHost())
        links->portray(view, location, context, cull);
    layout_detail::portrayChildren(childList(), view, location, context, cull);
}

// ---- LEPathBaselineSegment ----

LEPathBaselineSegment::LEPathBaselineSegment(LEPathBaseline& owner, double start, double end)
    : m_owner(&owner), m_startDist(start), m_endDist(end)
{
}

void LEPathBaselineSegment::addItemNode(std::unique_ptr<LE_IF> item, const double& offset, const double&)
{
    if (!item)
        return;
    const double s = m_startDist + offset;
    const double c = centreX(*item);
    const PWLocation start = m_owner->locationAt(s);
    const PWLocation centre = centredLocation(*m_owner, s, c);
    // setSelection() reads this distance back to find the item's start on the path.
    if (auto* layoutItem = interfaceCast<LELayoutItem_IF>(*item, kLELayoutItemInterface))
        layoutItem->setBaselineDistance(s);
    double a1 = start.orientation.angle;
    if (std::fabs(a1) < 1e-6)
        a1 = 0.0;
    // The item's place is stored relative to its locator: with a tangent of 0.2 at the start and
    // 0.3 at the centre, the item is turned by 0.1 inside it. On a straight stretch both shift and
    // turn come out as zero.
    item->setLocation(PWLocation(mapIntoFrame(centre.position, PWLocation(start.position, PWOrientation(a1))),
                                 PWOrientation(centre.orientation.angle - a1)));
    m_owner->appendChild(std::make_unique<LELocator>(std::move(item), start));
}

} // namespace Q7_NS
