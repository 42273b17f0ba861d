/*
 * Strokes a hyperlink band around a graphic or group and emits link rectangles for output. A
 * graphic's band is built once, in the constructor, and drawn under the composed location. A
 * group's band is built during portray() from the outline in global coordinates, drawn under the
 * transfer location and kept until the group's global location changes. Element and owner are held
 * as plain pointers, so both must outlive the badge.
 */
#include "core_engine/portrayal/q7_link_badge.h"

#include "core_engine/document/q7_de_if.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_path_operations.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/layout/q7_styled_geometry.h"
#include "core_engine/portrayal/q7_text_link_nodes.h"
#include "core_engine/render/q7_render_attributes.h"
#include "core_engine/render/q7_styled_view_if.h"

#include <memory>

namespace Q7_NS {

namespace {


// Falls back to a copy of the outline when the offset fails or yields an empty path, so callers
// still get something to stroke.
PWPathDef grownOutline(const PWPath_IF& outline, double distance)
{
    PWPathDef grown;
    if (offsetPathOutward(grown, outline, distance) && !grown.isEmpty())
        return grown;
    return PWPathDef(outline);
}

} // namespace

HandleType<StrokeRenderStyle> hyperlinkBadgeStyle()
{
    StrokeAttributes attributes;
    attributes.hairline = false;
    attributes.width = 1.5;
    attributes.alpha = kDefaultHyperlinkAlpha;
    attributes.dash.entries = {{0.0, 0.0}};
    attributes.cap = kButtCap;
    attributes.join = kMiterJoin;
    attributes.miterLimit = 10.0;
    return RenderStylePools::instance()->pooled(StrokeRenderStyle(attributes, defaultHyperlinkColour(), /*antialias=*/true, 0));
}

PW_LEGraphicHyperlink::PW_LEGraphicHyperlink(LE_IF& owner) : m_element(owner.getDE()), m_owner(&owner)
{
    // Without an element or outline the badge path stays empty; portray() returns early on the
    // same condition.
    const PWPathDef* outline = m_element ? m_element->getOutline() : nullptr;
    if (!outline)
        return;
    if (isGroupBadge()) {
        m_badgePath = PWPathDef(*outline);
        return;
    }
    const double w = strokeWidth();
    // The band is 1.5 wide and centred on this path, so 0.75 of the pad is its inner half and 0.25
    // is a gap. A stroke of 2 gives 1 + 0.25 + 0.75 = 2; without a stroke the pad is 1.
    const double pad = w > 0.0 ? w * 0.5 + 0.25 + 0.75 : 1.0;
    m_badgePath = grownOutline(*outline, pad);
}

std::unique_ptr<LE_IF> PW_LEGraphicHyperlink::clone() const
{
    return std::unique_ptr<LE_IF>(new PW_LEGraphicHyperlink(*this));
}

bool PW_LEGraphicHyperlink::isGroupBadge() const
{
    return m_element && m_element->isGroup();
}

double PW_LEGraphicHyperlink::strokeWidth() const
{
    if (!m_element || !m_element->getHasStroke())
        return 0.0;
    return m_element->getStrokeWidth();
}

PWBounds PW_LEGraphicHyperlink::getBounds() const
{
    return m_owner ? m_owner->getBounds() : PWBounds();
}

PWBounds PW_LEGraphicHyperlink::getStyledBounds() const
{
    const bool stroked = m_element && m_element->getHasStroke();
    // The unstroked value is the same formula with a width of zero: (0.25 + 1.5) * 2 = 3.5. A
    // stroke of 2 gives (1 + 0.25 + 1.5) * 2 = 5.5.
    const double e = stroked ? (m_element->getStrokeWidth() * 0.5 + 0.25 + 1.5) * 2.0 : 3.5;
    return widenedBounds(getBounds(), e);
}

PWPathDef PW_LEGraphicHyperlink::globalOutline(const PWLocation& global) const
{
    // Dereferences element and outline unchecked, so callers must have tested both, as portray()
    // does. The contours are changed in place, hence the update() before anyone reads the bounds.
    PWPathDef path(*m_element->getOutline());
    for (PWContour_IFWrapper& contour : path.contours())
        transformContourByLocation(global, *contour.get());
    path.update();
    return path;
}

void PW_LEGraphicHyperlink::makeGroupBand(const PWPathDef& outline, const PWLocation& global)
{
    const PWBounds bounds = outline.bounds();
    // Invalid bounds give an empty band, which still counts as made and is not tried again until
    // the group moves.
    m_badgePath = bounds.valid ? PWPathDef(widenedBounds(bounds, 1.0)) : PWPathDef();
    m_bandLocation = global;
    m_hasGroupBand = true;
}

void PW_LEGraphicHyperlink::portray(StyledView_IF& view, const PWLocation& parentLocation,
                                    const PortrayContext& context, bool cull)
{
    if (!m_element || !m_element->getOutline())
        return;
    const PWLocation composed = composeLocation(parentLocation, getLocation());
    const PWLocation global = globalLocationOf(*this);
    const PWLocation transfer = linkTransferLocation(composed, global);
    const bool group = isGroupBadge();

    // Culling applies to the band alone; the link output below is emitted even when the badge is
    // out of view.
    if ((context.options & kShowHyperlinks) && !(cull && !view.isVisible(getRenderBounds(view), composed))) {
        if (group) {
            // The band lies in the root frame: made again only when the group has moved there.
            const bool moved = !m_hasGroupBand || m_bandLocation.position.x != global.position.x ||
                               m_bandLocation.position.y != global.position.y ||
                               m_bandLocation.orientation.angle != global.orientation.angle;
            if (moved)
                makeGroupBand(globalOutline(global), global);
        }
        view.setTransform(group ? transfer : composed);
        view.portray(m_badgePath, hyperlinkBadgeStyle(), 0);
    }

    if (context.linkOutput) {
        const PWPathDef outline = globalOutline(global);
        std::vector<PWBounds> rectangles;
        if (group) {
            if (outline.bounds().valid)
                rectangles.push_back(outline.bounds());
        } else {
            const double w = strokeWidth();
            // Strokes wider than 1 extend the link area by half their width, so a stroke of 3
            // grows the outline by 1.5. Thinner ones leave the outline as it is.
            rectangles = buildLinkOutlinePath(w > 1.0 ? grownOutline(outline, w * 0.5) : outline);
        }
        view.setTransform(transfer);
        portrayLinkRects(view, m_element->getHyperlink().getURL(), rectangles);
    }
}

bool PW_LEGraphicHyperlink::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                                bool suppressVisit)
{
    const PWBounds within = layout_detail::widenBounds(getRenderBounds(view), tolerance);
    if (!isPositionInBounds(within, point))
        return false;
    const HandleType<StrokeRenderStyle> style = hyperlinkBadgeStyle();
    const bool result = LEGeomHitTest(m_badgePath, point, tolerance, &style);
    if (result && visitor && !suppressVisit)
        visitor->visit(*this);
    return result;
}

} // namespace Q7_NS
