#include "core_engine/layout/q7_le_host.h"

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
        return child.getRenderBounds(*view);
    }
    throw Q7ProgramError("LEHostImpl", "childBounds()", "unknown bounds kind");
}

/// Bounds as plain numbers, for uniting the children of a line (one per character of a book):
/// moved and united with the very operations of transformBounds and PWBounds::unite, in the
/// same order, so that the result is the same to the last bit, without their temporaries.
struct BoundsNumbers {
    bool valid = false;
    int kind = PWBounds::Point;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    double centreX = 0.0;
    double centreY = 0.0;

    static BoundsNumbers of(const PWBounds& bounds)
    {
        return {bounds.valid, bounds.kind, bounds.origin.x, bounds.origin.y, bounds.extents.width,
                bounds.extents.height, bounds.centre.x, bounds.centre.y};
    }
    PWBounds bounds() const
    {
        PWBounds result;
        result.valid = valid;
        result.kind = kind;
        result.origin = PWPosition(x, y);
        result.extents = PWExtents(width, height);
        result.centre = PWPosition(centreX, centreY);
        return result;
    }
    /// As PWBounds::updateKind.
    static int kindOf(double width, double height)
    {
        const bool noWidth = std::fabs(width) < kPWTolerance;
        const bool noHeight = std::fabs(height) < kPWTolerance;
        if (noWidth)
            return noHeight ? PWBounds::Point : PWBounds::Line;
        return noHeight ? PWBounds::Line : PWBounds::Area;
    }
    /// As transformBounds for a location without a turn, then unite.
    void uniteMoved(const PWBounds& other, const PWPosition& by)
    {
        const double otherX = other.origin.x + by.x;
        const double otherY = other.origin.y + by.y;
        if (!valid) {
            *this = BoundsNumbers{true,    kindOf(other.extents.width, other.extents.height),
                                  otherX,  otherY,
                                  other.extents.width, other.extents.height,
                                  other.centre.x + by.x, other.centre.y + by.y};
            return;
        }
        bool changed = false;
        const double otherRight = otherX + other.extents.width;
        if (otherRight > x + width) {
            width += otherRight - (x + width);
            changed = true;
        }
        const double otherTop = otherY + other.extents.height;
        if (otherTop > y + height) {
            height += otherTop - (y + height);
            changed = true;
        }
        if (y > otherY) {
            height += y - otherY;
            y = otherY;
            changed = true;
        }
        if (x > otherX) {
            width += x - otherX;
            x = otherX;
            changed = true;
        }
        if (changed) {
            centreX = x + 0.5 * width;
            centreY = y + 0.5 * height;
        }
        kind = kindOf(width, height);
    }
};

} // namespace

PWBounds uniteChildBounds(PWBounds own, const LEChildList& children, BoundsKind kind, PWView_IF* view)
{
    BoundsNumbers united = BoundsNumbers::of(own);
    for (const LE_IF* child : children) {
        if (!child)
            continue;
        const PWBounds bounds = childBounds(*child, kind, view);
        // Invalid bounds move to invalid ones, which unite with nothing.
        if (!bounds.valid)
            continue;
        const PWLocation location = child->getLocation();
        if (std::fabs(location.orientation.angle) < kPWTolerance) {
            united.uniteMoved(bounds, location.position);
            continue;
        }
        PWBounds turned = united.bounds();
        turned.unite(transformBounds(bounds, location));
        united = BoundsNumbers::of(turned);
    }
    return united.bounds();
}

PWBounds widenBounds(const PWBounds& bounds, double tolerance)
{
    if (!bounds.valid)
        return bounds;
    PWBounds widened = bounds;
    widened.origin -= PWPosition(tolerance, tolerance);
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
    const LE_IF* owner = node.getDEOwner();
    if (!owner)
        return false;
    const LE_IF* ownerParent = owner->getParent();
    return ownerParent && ownerParent->isGroup();
}

const LE_IF* outermostGroup(const LE_IF& node)
{
    if (node.isInGroup())
        return node.getParent()->getOutermostGroup();
    return node.isGroup() ? &node : nullptr;
}

} // namespace Q7_NS::layout_detail
