/*
 * Turns changed world areas into device rectangles for repainting, then merges, shifts or submits
 * lists of them. dirtyDeviceRectangle maps, widens and pads one area, and its results are what the
 * other functions work on. No state is kept here: the lists belong to the caller, and moveRegions
 * edits them in place.
 */
#include "core_engine/render/q7_screen_view.h"

#include <algorithm>

namespace Q7_NS {

namespace {

/// Below one device unit a rectangle would vanish on screen: one unit is added each way.
void widenToOneUnit(double& low, double& high)
{
    // A span from 10.0 to 10.4 becomes 9.0 to 11.4; a span of exactly one unit is left alone.
    if (high - low >= 1.0)
        return;
    high += 1.0;
    low -= 1.0;
}

} // namespace

PWBounds dirtyDeviceRectangle(const PWView_IF& view, const PWBounds& worldBounds, double unitsPerMillimetreX,
                              double unitsPerMillimetreY)
{
    const PWPosition worldFar =
        worldBounds.origin + PWPosition(worldBounds.extents.width, worldBounds.extents.height);
    const PWBounds canvas(view.worldToCanvas(worldBounds.origin), view.worldToCanvas(worldFar));
    PWPosition q1(canvas.origin.x * unitsPerMillimetreX, canvas.origin.y * unitsPerMillimetreY);
    PWPosition q2((canvas.origin.x + canvas.extents.width) * unitsPerMillimetreX,
                  (canvas.origin.y + canvas.extents.height) * unitsPerMillimetreY);
    widenToOneUnit(q1.x, q2.x);
    widenToOneUnit(q1.y, q2.y);
    PWBounds device(q1, q2);
    // One unit more on every side covers antialiased edges drawn past the bounds.
    device.origin -= PWPosition(1.0, 1.0);
    device.extents = PWExtents(device.extents.width + 2.0, device.extents.height + 2.0);
    // The centre is stored beside origin and extents, so it must be recomputed after they are
    // edited directly.
    device.centre = device.origin + PWPosition(0.5 * device.extents.width, 0.5 * device.extents.height);
    device.updateKind();
    return device;
}

PWBounds dirtyRegionUnion(const std::vector<const std::vector<PWBounds>*>& lists)
{
    PWBounds result;
    for (const std::vector<PWBounds>* list : lists) {
        for (const PWBounds& region : *list) {
            if (region.valid)
                result.unite(region);
        }
    }
    return result.valid ? result : PWBounds(0.0, 0.0);
}

void moveRegions(std::vector<PWBounds>& regions, const PWPosition& by)
{
    for (PWBounds& region : regions) {
        region.origin += by;
        // Moved with the origin to keep the two consistent; the extents do not change.
        region.centre += by;
    }
}

void requestRepaint(RepaintRequest_IF* repaint, const std::vector<PWBounds>& regions)
{
    if (!repaint)
        return;
    for (const PWBounds& region : regions)
        repaint->setNeedsDisplayInRect(region);
}

} // namespace Q7_NS
