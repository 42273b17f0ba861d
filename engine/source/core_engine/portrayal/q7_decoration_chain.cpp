/*
 * Turns a graphic's outline and style into a nest of owned nodes, built from the inside out: a
 * leaf host, then fill and image, stroke with its line ends, shadow, overall alpha and the hit
 * logger. buildDecorationChain drives it, moving the growing node from step to step; a step with
 * nothing to add gives the node back as it came. The steps share one const copy of the outline and
 * take their fill and stroke styles from the RenderStylePools instance. Their order decides which
 * nodes the shadow and the alpha enclose, so it must not change casually.
 */
#include "core_engine/portrayal/q7_decoration_chain.h"

#include "core_engine/document/q7_de_if.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/layout/q7_outline_path.h"
#include "core_engine/layout/q7_styled_geometry.h"
#include "core_engine/portrayal/q7_graphic_decorators.h"
#include "core_engine/portrayal/q7_le_image.h"
#include "core_engine/render/q7_render_attributes.h"
#include "core_engine/render/q7_render_styles.h"
#include "core_engine/shapes/q7_shape_builders.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/text/q7_locator_nodes.h"

#include <cmath>
#include <optional>
#include <utility>

namespace Q7_NS {

namespace {

constexpr double kPi = 3.141592653589793;

const ColourVal& stockBlack()
{
    return ColourManagerBody::instance().getStockColour(1);
}

} // namespace

// Lengths scale with the stroke width, so a pattern keeps its proportions: at width 2, type 1
// gives (2, 2), type 3 gives (16, 2) and type 4 gives (10, 2) then (2, 2).
std::vector<DashEntry> strokeDashList(int strokeType, double width)
{
    switch (strokeType) {
    case 1:
        return {{width, width}};
    case 2:
        return {{3.0 * width, width}};
    case 3:
        return {{8.0 * width, width}};
    case 4:
        return {{5.0 * width, width}, {width, width}};
    // Type 0 lands here too. Solid is one pair of zeros, not an empty list.
    default:
        return {{0.0, 0.0}};
    }
}

PWPathDef lineEndShape(int endStyle, double strokeWidth, const PWLocation& location)
{
    // The constant term keeps the ends of very thin lines from vanishing: width 0 still gives k =
    // 0.91, and width 1 gives 2.31.
    const double k = 1.4 * strokeWidth + 0.91;
    const double x = location.position.x;
    const double y = location.position.y;
    const double s = std::sin(location.orientation.angle);
    const double c = std::cos(location.orientation.angle);
    PWPathDef shape;
    // At angle 0 and width 1 the base corners are (x, y + 2.31) and (x, y - 2.31) and the tip is
    // (x - 6.237, y). The tip points against the orientation, so the caller must pass the
    // direction that leads from the end into the line.
    if (endStyle == 2) {
        PWPolyLineDef triangle;
        triangle.appendPoint(PWPosition(x - k * s, y + k * c));
        triangle.appendPoint(PWPosition(x + k * s, y - k * c));
        triangle.appendPoint(PWPosition(x - 2.7 * k * c, y - 2.7 * k * s));
        triangle.update();
        shape = buildOutlinePath(triangle);
    } else if (endStyle == 1) {
        // The blob takes just the position; the orientation has no effect on it.
        shape = PWPathDef(buildEllipseContour(k, 100, location.position));
    } else {
        return shape;
    }
    // The triangle was given three points and no edge back to the first, so it is closed here
    // before it serves as a filled region.
    shape.closeAll();
    shape.update();
    return shape;
}

std::unique_ptr<LE_IF> addFillAndImage(std::unique_ptr<LE_IF> node, const PWSharedPath& outline, const DE_IF& graphic)
{
    // The fill and the image's clip share one closed form of the outline, itself when it is
    // closed already.
    std::optional<PWSharedRegion> area;
    // Builds the closed region on first use, so a graphic with neither fill nor image does not pay
    // for it. The reference stays good until the function returns.
    const auto closedArea = [&]() -> const PWSharedRegion& {
        if (!area)
            area.emplace(outline);
        return *area;
    };
    const PWAttribute_IF& style = graphic;
    // A fill type other than 0 (flat) or 1 (gradient) adds no fill node, even when the style says
    // it has a fill.
    if (style.getHasFill() && (style.getFillType() == 0 || style.getFillType() == 1)) {
        FillAttributes attributes;
        ColourVal primary;
        ColourVal secondary;
        if (style.getFillType() == 1) {
            attributes.kind = style.getGradType() == 1 ? kRadialGradientFill : kLinearGradientFill;
            attributes.primaryAlpha = style.getPrimaryFillAlpha();
            attributes.secondaryAlpha = style.getSecondaryFillAlpha();
            attributes.gradientAngle = style.getGradAngle();
            primary = style.getPrimaryFillColour();
            secondary = style.getSecondaryFillColour();
        } else {
            // The secondary colour, its alpha and the angle get fixed values, so gradient settings
            // still held by the style do not leak into a flat fill's pooled style.
            attributes.kind = kFlatFill;
            attributes.primaryAlpha = style.getFlatFillAlpha();
            attributes.secondaryAlpha = 1.0;
            attributes.gradientAngle = 0.0;
            primary = style.getFlatFillColour();
            secondary = stockBlack();
        }
        attributes.fillRule = 0;
        const HandleType<FillRenderStyle> pooled =
            RenderStylePools::instance()->pooled(FillRenderStyle(attributes, primary, /*antialias=*/true, secondary, 0));
        node = std::make_unique<LEStyledRegion>(std::move(node), LERegionImpl(closedArea(), pooled));
    }
    // The image is laid out against the outline as it stands, while the clip needs the closed
    // region. The clipper wraps the fill and the image; the stroke is added later, outside it, and
    // so is not wrapped by the clipper.
    if (graphic.hasImage()) {
        node = std::make_unique<LERenderImage>(std::move(node), graphic.getImage(), outline, style.getImageFillType(),
                                               style.getImageAlignType(), style.getImageFillAlpha(),
                                               style.getImageHorizFlip(), style.getImageVertFlip(),
                                               style.getImageLocation(), graphic.getImagePlacement().extents);
        node = std::make_unique<LEClipperDecorator>(std::move(node), closedArea(), /*clip=*/true);
    }
    return node;
}

std::unique_ptr<LE_IF> addStroke(std::unique_ptr<LE_IF> node, const PWSharedPath& outline, const PWAttribute_IF& style)
{
    if (!style.getHasStroke())
        return node;
    const double width = style.getStrokeWidth();
    StrokeAttributes attributes;
    attributes.hairline = false;
    attributes.width = width;
    attributes.alpha = style.getStrokeAlpha();
    attributes.dash.phase = 0.0;
    attributes.dash.entries = strokeDashList(style.getStrokeType(), width);
    attributes.cap = style.getCapStyle();
    attributes.join = style.getJoinStyle();
    attributes.miterLimit = 10.0;
    const HandleType<StrokeRenderStyle> pooled =
        RenderStylePools::instance()->pooled(StrokeRenderStyle(attributes, style.getStrokeColour(), /*antialias=*/true, 0));
    // The stroke goes on before the line ends, and an outline whose ends are both style 0 is
    // finished at the next test.
    node = std::make_unique<LEStrokedPath>(std::move(node), LEGeomImpl<PWPathDef>(outline, pooled));

    if (style.getFirstEndStyle() == 0 && style.getLastEndStyle() == 0)
        return node;
    if (outline->contours().empty())
        return node;
    // Line ends go on the first contour alone, and a closed contour has no ends to decorate.
    // Further contours of a compound outline are stroked without ends.
    const PWContour_IF* first = outline->contours().front().get();
    if (!first || first->isClosed())
        return node;
    return addLineEnds(std::move(node), *first, style);
}

std::unique_ptr<LE_IF> addLineEnds(std::unique_ptr<LE_IF> node, const PWContour_IF& contour,
                                   const PWAttribute_IF& style)
{
    // At the start the contour's own direction already leads into the line, which is what
    // lineEndShape expects.
    if (style.getFirstEndStyle() != 0)
        node = makeLineEnd(std::move(node), style, style.getFirstEndStyle(), contour.getPosTanNormal(0.0));
    if (style.getLastEndStyle() != 0) {
        // At the far end the direction leads out of the line, so it is turned by half a circle.
        // For a line running right at angle 0, the end's angle becomes pi and the arrow tip lands
        // at x + 2.7k, beyond the line.
        PWLocation end = contour.getPosTanNormal(contour.length());
        end.orientation.angle += kPi;
        node = makeLineEnd(std::move(node), style, style.getLastEndStyle(), end);
    }
    return node;
}

std::unique_ptr<LE_IF> makeLineEnd(std::unique_ptr<LE_IF> node, const PWAttribute_IF& style, int endStyle,
                                   const PWLocation& location)
{
    // A line end is a filled region in the stroke's colour and alpha, so that it matches the line
    // it finishes; the style's own fill settings are not consulted.
    FillAttributes attributes;
    attributes.kind = kFlatFill;
    attributes.primaryAlpha = style.getStrokeAlpha();
    attributes.secondaryAlpha = 1.0;
    attributes.fillRule = 0;
    attributes.gradientAngle = 0.0;
    const HandleType<FillRenderStyle> pooled = RenderStylePools::instance()->pooled(
        FillRenderStyle(attributes, style.getStrokeColour(), /*antialias=*/true, stockBlack(), 1));
    PWRegionDef region(lineEndShape(endStyle, style.getStrokeWidth(), location));
    region.update();
    return std::make_unique<LEStyledRegion>(std::move(node), LERegionImpl(region, pooled));
}

std::unique_ptr<LE_IF> addShadow(std::unique_ptr<LE_IF> node, const PWAttribute_IF& style)
{
    // Without a shadow the node goes back unwrapped.
    if (!style.getHasShadow())
        return node;
    const double angle = style.getShadowAngle();
    const double offset = style.getShadowOffset();
    ShadowAttributes shadow;
    shadow.colour = style.getShadowColour();
    shadow.alpha = style.getShadowAlpha();
    shadow.blur = style.getShadowBlur();
    // Turns the angle, in radians, and the distance into x and y: distance 4 at pi / 2 gives about
    // (0, 4). Angles within 1e-6 of zero give exactly (distance, 0).
    shadow.offset = std::fabs(angle) < 1e-6 ? PWPosition(offset, 0.0)
                                            : PWPosition(offset * std::cos(angle), offset * std::sin(angle));
    return std::make_unique<LEShadowGeom>(std::move(node), shadow, /*endGroup=*/true, /*textShadow=*/false);
}

std::unique_ptr<LE_IF> buildDecorationChain(const DE_IF& graphic)
{
    // A null result tells the caller there is nothing to draw, so it must be checked before use.
    const PWPathDef* source = graphic.getOutline();
    if (!source || source->isEmpty())
        return nullptr;
    // One copy serves every node of the chain: the graphic's own outline changes in place
    // when it is edited, the chain's stays as built until the chain is rebuilt.
    const PWSharedPath outline = std::make_shared<const PWPathDef>(*source);
    const PWAttribute_IF& style = graphic;
    // The leaf is the innermost node and gives the first decorator something to wrap.
    std::unique_ptr<LE_IF> node = std::make_unique<LELeafHost>();
    node = addFillAndImage(std::move(node), outline, graphic);
    node = addStroke(std::move(node), outline, style);
    // The shadow wraps fill, image, stroke and line ends together, so it must follow them; the
    // overall alpha then wraps the shadow as well.
    node = addShadow(std::move(node), style);
    node = std::make_unique<LEOverallAlpha>(std::move(node), style.getOverallAlpha());
    if (!style.getHasStroke())
        node = std::make_unique<LEShapeOutlineDash>(std::move(node), outline);
    return std::make_unique<LEGeometryHitLogger>(std::move(node));
}

} // namespace Q7_NS
