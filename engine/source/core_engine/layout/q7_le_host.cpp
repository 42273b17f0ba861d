/*
 * Holds the parts of the generic layout host that don't depend on its template parameters, so that
 * LEHostImpl only forwards to them. One group walks the child list to unite bounds, test hits,
 * draw or clone; the other climbs through the parents to find the document element, its owner and
 * the outermost group. Null entries in a child list are skipped throughout.
 */
#include "core_engine/layout/q7_le_host.h"

#include "core_engine/foundation/q7_exception.h"

#include <cmath>
#include <memory>

namespace Q7_NS::layout_detail {

namespace {

PWBounds childBounds(const LE_IF& child, BoundsKind kind, PWView_IF* view)
{
    switch (kind) {
    case BoundsKind::Plain:
        return child.getBounds();
    case BoundsKind::Styled:
        return child.getStyledBounds();
    case BoundsKind::Render:
        // Only this kind uses the view, so the other kinds may pass null.
        return child.getRenderBounds(*view);
    }
    throw Q7ProgramError("LEHostImpl", "childBounds()", "unknown bounds kind");
}

} // namespace

PWBounds uniteChildBounds(PWBounds own, const LEChildList& children, BoundsKind kind, PWView_IF* view)
{
    BoundsNumbers united = BoundsNumbers::of(own);
    for (const LE_IF* child : children) {
        if (!child)
            continue;
        const PWBounds bounds = childBounds(*child, kind, view);
        // Invalid bounds move to invalid ones, which unite with nothing.
        if (bounds.valid)
            united.unitePlaced(bounds, child->getLocation());
    }
    return united.bounds();
}

void BoundsNumbers::unitePlaced(const PWBounds& other, const PWLocation& location)
{
    // Without a turn, adding the position is enough. A turned box needs new extents, which
    // transformBounds works out.
    if (std::fabs(location.orientation.angle) < kPWTolerance) {
        uniteMoved(other, location.position);
        return;
    }
    PWBounds turned = bounds();
    turned.unite(transformBounds(other, location));
    *this = BoundsNumbers::of(turned);
}

PWBounds widenBounds(const PWBounds& bounds, double tolerance)
{
    if (!bounds.valid)
        return bounds;
    PWBounds widened = bounds;
    widened.origin -= PWPosition(tolerance, tolerance);
    // Twice the tolerance, because the origin has already moved by one: x 10 and width 5 with
    // tolerance 2 become x 8 and width 9, so the right edge goes from 15 to 17. The centre stays
    // where it was.
    widened.extents.width += 2.0 * tolerance;
    widened.extents.height += 2.0 * tolerance;
    widened.updateKind();
    return widened;
}

bool hitChildren(const LEChildList& children, PWView_IF& view, const PWPosition& point, double& tolerance,
                 LEVisitor_IF* visitor)
{
    bool anyHit = false;
    for (LE_IF* child : children) {
        if (!child)
            continue;
        const PWPosition local = mapIntoFrame(point, child->getLocation());
        // The tolerance is passed by reference, so a value changed by one child is what the next
        // children see.
        if (child->hit(view, local, tolerance, visitor, /*suppressVisit=*/false))
            anyHit = true;
    }
    return anyHit;
}

void portrayChildren(const LEChildList& children, StyledView_IF& view, const PWLocation& composed,
                     const PortrayContext& context, bool cull)
{
    for (LE_IF* child : children) {
        if (child)
            child->portray(view, composed, context, cull);
    }
}

void appendClonesOf(const LEChildList& children, LE_IF& target)
{
    for (const LE_IF* child : children) {
        if (!child)
            continue;
        target.appendChild(child->clone());
    }
}

const DE_IF* parentDE(const LE_IF& node)
{
    const LE_IF* parent = node.getParent();
    return parent ? parent->getDE() : nullptr;
}

const LE_IF* parentDEOwner(const LE_IF& node)
{
    const LE_IF* parent = node.getParent();
    return parent ? parent->getDEOwner() : nullptr;
}

bool isInGroup(const LE_IF& node)
{
    // The question is asked of the node that owns the document element, so inner nodes of an
    // element's layout answer as the element does.
    const LE_IF* owner = node.getDEOwner();
    if (!owner)
        return false;
    const LE_IF* ownerParent = owner->getParent();
    return ownerParent && ownerParent->isGroup();
}

const LE_IF* outermostGroup(const LE_IF& node)
{
    // Climbs one parent at a time until a node is in no group: from an element in group A inside
    // group B, the walk goes to A, then to B, which returns itself. A node that is neither in a
    // group nor a group gives null.
    if (node.isInGroup())
        return node.getParent()->getOutermostGroup();
    return node.isGroup() ? &node : nullptr;
}

void throwLocationKeptElsewhere()
{
    throw Q7ProgramError("LEHostImpl", "setLocation", "the node's class keeps its location");
}

} // namespace Q7_NS::layout_detail
