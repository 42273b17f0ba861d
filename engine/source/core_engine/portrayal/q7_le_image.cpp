/*
 * Draws an image over a wrapped layout node, once or as a tiled fill, and finds hits on it. When
 * images are switched off, portray() hands over to a placeholder of outline, diagonal cross and
 * optional type label. For a tiled fill, imageTilePositions() works out the cells in frame
 * coordinates, and drawImageAt() turns each position into a view transform. The frame's bounds are
 * taken from the outline once, at construction, and serve as the origin for both drawing and hit
 * testing.
 */
#include "core_engine/portrayal/q7_le_image.h"

#include "core_engine/document/q7_de_if.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/layout/q7_styled_geometry.h"
#include "core_engine/portrayal/q7_overlay_builders.h"
#include "core_engine/render/q7_image_display_quality.h"
#include "core_engine/render/q7_render_attributes.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/render/q7_render_styles.h"
#include "core_engine/render/q7_styled_view_if.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/text/q7_locator_nodes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace Q7_NS {

namespace {

constexpr double kRotationTolerance = 1e-6;
constexpr double kSmallestTile = 1e-6;

// Turns a point about the origin, for example (1, 0) by a quarter turn to (0, 1). Angles under the
// tolerance return the point untouched, so unrotated images gain no rounding error.
PWPosition rotated(const PWPosition& p, double angle)
{
    if (std::fabs(angle) < kRotationTolerance)
        return p;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return PWPosition(c * p.x - s * p.y, s * p.x + c * p.y);
}

// Bounds that merely share an edge count as meeting, and invalid bounds meet nothing.
bool boundsMeet(const PWBounds& a, const PWBounds& b)
{
    if (!a.valid || !b.valid)
        return false;
    return a.origin.x <= b.origin.x + b.extents.width && b.origin.x <= a.origin.x + a.extents.width &&
           a.origin.y <= b.origin.y + b.extents.height && b.origin.y <= a.origin.y + a.extents.height;
}

HandleType<StrokeRenderStyle> hairline(int stockColour)
{
    StrokeAttributes attributes;
    attributes.hairline = true;
    attributes.width = 0.0;
    attributes.alpha = 1.0;
    attributes.dash.entries = {{0.0, 0.0}};
    const ColourVal& colour = ColourManagerBody::instance().getStockColour(stockColour);
    return RenderStylePools::instance()->pooled(StrokeRenderStyle(attributes, colour, /*antialias=*/true, 0));
}

} // namespace

// Returns cell positions row by row, relative to the frame's corner. With a 100 by 50 frame and a
// 40 by 30 image at (0, 0), unrotated, columns run from -1 to 2 and rows from -1 to 1. All 12
// cells are returned: 6 cover part of the frame and 6 only touch its left or top edge.
std::vector<PWPosition> imageTilePositions(const PWExtents& frameSize, const PWLocation& imageLocation,
                                           const PWExtents& imageSize)
{
    std::vector<PWPosition> cells;
    const double w = imageSize.width;
    const double h = imageSize.height;
    // The negated comparisons also reject NaN, which would pass a plain "less than" test. Later
    // steps divide by both sizes.
    if (!(w >= kSmallestTile) || !(h >= kSmallestTile) || !std::isfinite(w) || !std::isfinite(h))
        return cells;
    const double angle = imageLocation.orientation.angle;
    const PWPosition& origin = imageLocation.position;
    const PWBounds frame(PWPosition(0, 0), PWPosition(frameSize.width, frameSize.height));
    const PWBounds image(PWPosition(0, 0), PWPosition(w, h));
    const auto cellAt = [&](double i, double j) {
        const PWPosition step = rotated(PWPosition(i * w, j * h), angle);
        return PWPosition(origin.x + step.x, origin.y + step.y);
    };
    const auto meetsFrame = [&](const PWPosition& at) {
        return boundsMeet(transformBounds(image, PWLocation(at, PWOrientation(angle))), frame);
    };
    // The lattice starts from the image's own cell: if that one misses the frame, nothing is
    // tiled, even where other cells would meet it.
    if (!meetsFrame(cellAt(0, 0)))
        return cells;

    // The frame's corners in cell units bound the columns and rows that can meet it; one more
    // on each side takes the cells that only touch its edges.
    double iMin = 0, iMax = 0, jMin = 0, jMax = 0;
    for (const PWPosition& corner : {PWPosition(0, 0), PWPosition(frameSize.width, 0),
                                     PWPosition(0, frameSize.height), PWPosition(frameSize.width, frameSize.height)}) {
        // Undoing the image's offset and rotation puts the corner on the lattice's axes, where
        // dividing by the cell size gives its column and row. The ranges start at 0, so the
        // image's own cell stays included.
        const PWPosition local = rotated(PWPosition(corner.x - origin.x, corner.y - origin.y), -angle);
        iMin = std::min(iMin, std::floor(local.x / w));
        iMax = std::max(iMax, std::floor(local.x / w));
        jMin = std::min(jMin, std::floor(local.y / h));
        jMax = std::max(jMax, std::floor(local.y / h));
    }
    // The low end needs the extra cell because a corner at 0 floors to 0 and skips cell -1, which
    // ends there. At the high end, a corner at 80 with 40-wide cells already floors to 2, the cell
    // starting on that edge.
    --iMin;
    --jMin;
    // These stay floating point because a tiny image in a large frame could give counts beyond an
    // integer's range; they are used only in the log message.
    const double columns = iMax - iMin + 1;
    const double rows = jMax - jMin + 1;
    // Cells tried are bounded too: a rotated lattice has cells in the range that miss the
    // frame, and a huge range must not keep the loop going.
    const std::size_t maxTried = 16 * kMaxImageTiles;
    std::size_t tried = 0;
    bool truncated = false;
    for (double j = jMin; j <= jMax && !truncated; ++j) {
        for (double i = iMin; i <= iMax; ++i) {
            if (++tried > maxTried) {
                truncated = true;
                break;
            }
            const PWPosition at = cellAt(i, j);
            if (!meetsFrame(at))
                continue;
            // Testing before the push keeps the result within the limit, and marks it truncated
            // only when a further cell really meets the frame.
            if (cells.size() == kMaxImageTiles) {
                truncated = true;
                break;
            }
            cells.push_back(at);
        }
    }
    if (truncated)
        q7Log("LERenderImage::portray() tiling cut short at %zu of about %.0f tiles, line %d", kMaxImageTiles,
              columns * rows, __LINE__);
    return cells;
}

// A null outline becomes an empty path, so m_outline can be dereferenced without a check. The
// frame bounds are read from m_outline, so that member has to be declared before m_frameBounds.
LERenderImage::LERenderImage(std::unique_ptr<LE_IF> wrapped, const RenderImage_IF* image, PWSharedPath outline,
                             int fillType, int alignType, double alpha, bool horizontalFlip, bool verticalFlip,
                             const PWLocation& imageLocation, const PWExtents& imageSize)
    : LE_IFWrapper(std::move(wrapped)),
      m_image(image),
      m_outline(outline ? std::move(outline) : std::make_shared<const PWPathDef>()),
      m_frameBounds(m_outline->bounds()),
      m_fillType(fillType),
      m_alignType(alignType),
      m_horizontalFlip(horizontalFlip),
      m_verticalFlip(verticalFlip),
      m_alpha(alpha),
      m_imageLocation(imageLocation),
      m_imageSize(imageSize)
{
}

LERenderImage::LERenderImage(std::unique_ptr<LE_IF> wrapped, const RenderImage_IF* image, const PWPath_IF& outline,
                             int fillType, int alignType, double alpha, bool horizontalFlip, bool verticalFlip,
                             const PWLocation& imageLocation, const PWExtents& imageSize)
    : LERenderImage(std::move(wrapped), image, std::make_shared<const PWPathDef>(outline), fillType, alignType, alpha,
                    horizontalFlip, verticalFlip, imageLocation, imageSize)
{
}

// The wrapped node is cloned in depth, while the image and the immutable outline are shared with
// the original.
std::unique_ptr<LE_IF> LERenderImage::clone() const
{
    std::unique_ptr<LE_IF> inner = wrappedOrNull() ? wrappedOrNull()->clone() : nullptr;
    return std::make_unique<LERenderImage>(std::move(inner), m_image, m_outline, m_fillType, m_alignType, m_alpha,
                                           m_horizontalFlip, m_verticalFlip, m_imageLocation, m_imageSize);
}

std::string LERenderImage::getDebugName() const
{
    return "LERenderImage[D: " + (wrappedOrNull() ? wrappedOrNull()->getDebugName() : std::string()) + "]";
}

PWBounds LERenderImage::getBounds() const
{
    PWBounds bounds = m_frameBounds;
    if (const LE_IF* inner = wrappedOrNull())
        bounds.unite(inner->getBounds());
    return bounds;
}

PWBounds LERenderImage::getRenderBounds(PWView_IF& view) const
{
    PWBounds bounds = m_frameBounds;
    if (const LE_IF* inner = wrappedOrNull())
        bounds.unite(inner->getRenderBounds(view));
    return bounds;
}

// The image position is relative to the frame's corner and is turned by the node's own angle
// before being added. With the node at (10, 20), unrotated, a frame origin of (5, 5) and an image
// position of (3, 4), the image lands at (18, 29) in the parent. The two angles add up.
void LERenderImage::drawImageAt(StyledView_IF& view, const PWLocation& parentLocation, const PWPosition& imagePosition,
                                int quality) const
{
    const PWLocation own = getLocation();
    const double ownAngle = own.orientation.angle;
    const PWPosition offset = rotated(imagePosition, ownAngle);
    const PWLocation local(PWPosition(own.position.x + m_frameBounds.origin.x + offset.x,
                                      own.position.y + m_frameBounds.origin.y + offset.y),
                           PWOrientation(ownAngle + m_imageLocation.orientation.angle));
    view.setTransform(composeLocation(parentLocation, local));
    view.portray(*m_image, quality, m_imageSize, m_alpha, m_horizontalFlip, m_verticalFlip, false);
}

void LERenderImage::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                            bool cull)
{
    const PWLocation composed = composeLocation(parentLocation, getLocation());
    if ((context.options & kDrawImages) == 0) {
        if (!cull || view.isVisible(getRenderBounds(view), composed))
            drawPlaceholder(view, parentLocation, context, cull);
        return;
    }
    // This return comes before the wrapped node is drawn, so a missing or invalid image hides that
    // node too.
    if (!m_image || !m_image->isValid())
        return;
    if (cull && !view.isVisible(getRenderBounds(view), composed))
        return;
    // The wrapped node goes first so that the image lies on top of it.
    if (LE_IF* inner = wrappedOrNull())
        inner->portray(view, parentLocation, context, cull);

    view.setDrawMode(kNormalDrawMode);
    // Kept so that the view gets its own setting back after the last tile.
    const bool antialias = view.getAntialias();
    view.setAntialias(true);
    // The reduced quality needs both the simplified drawing flag and the fast drawing option;
    // either alone leaves the context's quality in force.
    const int quality = context.simplifiedDrawing && (context.options & kFastDrawing) != 0
                            ? kImageQualityMoving
                            : context.imageDisplayQuality;
    if (m_fillType != kTiledImageFill) {
        drawImageAt(view, parentLocation, m_imageLocation.position, quality);
    } else {
        const PWBounds frame = getBounds();
        for (const PWPosition& cell : imageTilePositions(frame.extents, m_imageLocation, m_imageSize))
            drawImageAt(view, parentLocation, cell, quality);
    }
    view.setAntialias(antialias);
}

// Stands in for the image when drawing images is off; the caller has already done the visibility
// test. Without an element outline only the wrapped node appears.
void LERenderImage::drawPlaceholder(StyledView_IF& view, const PWLocation& parentLocation,
                                    const PortrayContext& context, bool cull)
{
    if (LE_IF* inner = wrappedOrNull())
        inner->portray(view, parentLocation, context, cull);
    const DE_IF* element = getDE();
    if (!element || !element->getOutline())
        return;
    const PWPathDef& outline = *element->getOutline();
    const PWBounds bounds = outline.bounds();

    // The view's alpha is set aside so that the placeholder's lines don't fade with it, and is put
    // back at the end. Any return added in between must restore it too.
    const double alpha = view.getAlpha();
    view.setAlpha(1.0);
    view.setTransform(parentLocation);
    if (context.options & kShowImageColouredBackground) {
        FillAttributes tint;
        tint.kind = kFlatFill;
        tint.primaryAlpha = 0.05;
        tint.secondaryAlpha = 1.0;
        const ColourVal& black = ColourManagerBody::instance().getStockColour(1);
        PWRegionDef region(outline);
        region.update();
        view.portray(region, RenderStylePools::instance()->pooled(FillRenderStyle(tint, black, /*antialias=*/true, black, 0)), false);
    }
    view.portray(outline, hairline(11), 0);
    view.setTransform(parentLocation);
    // An outline without valid bounds has no corners to join, so it gets neither cross nor label.
    if (bounds.valid) {
        const HandleType<StrokeRenderStyle> cross = hairline(7);
        const double x = bounds.origin.x, y = bounds.origin.y, w = bounds.extents.width, h = bounds.extents.height;
        view.portray(PWLineSegDef(PWPosition(x, y), PWPosition(x + w, y + h)), cross, 0);
        view.portray(PWLineSegDef(PWPosition(x, y + h), PWPosition(x + w, y)), cross, 0);
    }
    if ((context.options & kShowImageType) && m_image && bounds.valid) {
        const std::string name = getImageTypeName(m_image->getImageType());
        LEAligner<CentreAlignPolicy> label(makeImageTypeLabel(&name, view.getDeviceScale()));
        label.setLocation(PWLocation(bounds.centre, PWOrientation(0.0)));
        PortrayContext labelContext;
        // Images are switched on for the label although they are off for this node; otherwise an
        // image node inside the label would become a placeholder in its turn.
        labelContext.options = kLabelPortrayOptions | kDrawImages;
        labelContext.imageDisplayQuality = kImageQualityFull;
        labelContext.linkOutput = true;
        labelContext.simplifiedDrawing = false;
        label.portray(view, parentLocation, labelContext, /*cull=*/false);
    }
    // The restored alpha is rounded to single precision, so a value such as 0.1 comes back very
    // slightly changed.
    view.setAlpha(static_cast<double>(static_cast<float>(alpha)));
}

// Tries the image's rectangle first, in its own unrotated axes and widened by the tolerance, then
// the node's bounds. With an image 100 wide at x = 50 in a 200-wide frame at the origin, x = 45
// and a tolerance of 3 miss the image but fall within the frame. That still returns true, but
// without a visit unless the fill is tiled. The suppress flag is ignored.
bool LERenderImage::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor, bool)
{
    const PWPosition local = rotated(PWPosition(point.x - m_frameBounds.origin.x - m_imageLocation.position.x,
                                                point.y - m_frameBounds.origin.y - m_imageLocation.position.y),
                                     -m_imageLocation.orientation.angle);
    if (local.x >= -tolerance && local.y >= -tolerance && local.x <= m_imageSize.width + tolerance &&
        local.y <= m_imageSize.height + tolerance) {
        if (visitor)
            visitor->visit(*this);
        return true;
    }
    const PWBounds within = layout_detail::widenBounds(getBounds(), tolerance);
    if (!isPositionInBounds(within, point))
        return false;
    // In a tiled fill the other cells lie outside the rectangle tested above, so a point anywhere
    // in the bounds counts as being on the image.
    if (visitor && m_fillType == kTiledImageFill)
        visitor->visit(*this);
    (void)view;
    return true;
}

} // namespace Q7_NS
