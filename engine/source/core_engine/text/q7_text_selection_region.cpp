/*
 * Builds, draws and hit-tests the flat filled rectangle that marks selected text. The rectangle
 * and its fill style are put together once, at construction, and handed to the base class; drawing
 * and hit-testing then read them back through impl(). The colour depends only on the kind passed
 * in.
 */
#include "core_engine/text/q7_text_selection_region.h"

#include "core_engine/geometry/q7_geometry_utilities.h"

namespace Q7_NS {

TextHighlightColours& TextHighlightColours::instance()
{
    static TextHighlightColours colours;
    return colours;
}

ColourVal TextHighlightColours::colourFor(int kind) const
{
    ColourManagerBody& manager = ColourManagerBody::instance();
    // Kind 5 gets a light purple and every other kind a light blue; the channels are given as
    // fractions of 255.
    if (kind == 5)
        return manager.makeRGBColour(211.0 / 255.0, 190.0 / 255.0, 226.0 / 255.0);
    return manager.makeRGBColour(181.0 / 255.0, 213.0 / 255.0, 1.0);
}

namespace {

LERegionImpl highlightImpl(const PWBounds& bounds, int kind)
{
    PWRegionDef region{PWPathDef(bounds)};
    region.update();
    FillAttributes attributes;
    attributes.kind = kFlatFill;
    attributes.primaryAlpha = 1.0;
    attributes.secondaryAlpha = 1.0;
    const FillRenderStyle style(attributes, TextHighlightColours::instance().colourFor(kind), true,
                                ColourManagerBody::instance().getStockColour(1), 0);
    return LERegionImpl(region, RenderStylePools::instance()->pooled(style));
}

} // namespace

LETextSelectionRegion::LETextSelectionRegion(const PWBounds& bounds, int kind) : Base(highlightImpl(bounds, kind)) {}

std::unique_ptr<LE_IF> LETextSelectionRegion::clone() const
{
    // The copy constructor is private, so std::make_unique could not call it; the new has to stand
    // inside the class.
    return std::unique_ptr<LE_IF>(new LETextSelectionRegion(*this));
}

void LETextSelectionRegion::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext&,
                                    bool cull)
{
    const PWLocation location = composeLocation(parentLocation, getLocation());
    // Without cull the region is drawn unconditionally; with it, both the render bounds and the
    // plain bounds must be visible.
    if (cull && (!view.isVisible(getRenderBounds(view), location) || !view.isVisible(impl().getBounds(), location)))
        return;
    view.setTransform(location);
    impl().draw(view);
}

bool LETextSelectionRegion::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                                bool suppressVisit)
{
    // The tolerance widens only this first bounds test; the region test after it is given none and
    // has the last word.
    if (!isPositionInBounds(layout_detail::widenBounds(getRenderBounds(view), tolerance), point))
        return false;
    if (!isPositionInRegion(impl().region(), point))
        return false;
    if (visitor && !suppressVisit)
        visitor->visit(*this);
    return true;
}

const ObjectInterface_IF* LETextSelectionRegion::getInterface(int id) const
{
    // The cast selects the LETextSelection_IF base among the class's several bases; a caller must
    // convert back from that same base.
    return id == kLETextSelectionInterface ? static_cast<const LETextSelection_IF*>(this) : nullptr;
}

ObjectInterface_IF* LETextSelectionRegion::getInterface(int id)
{
    return id == kLETextSelectionInterface ? static_cast<LETextSelection_IF*>(this) : nullptr;
}

} // namespace Q7_NS
