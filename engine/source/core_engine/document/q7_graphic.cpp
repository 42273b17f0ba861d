/*
 * Keeps one graphic's derived state in step with its shape, style and image. The shape's path
 * yields an optional filleted outline; getOutline picks between the two, and both layout
 * containers and the style hold a pointer to the result, so whatever replaces a path must bind
 * them again. The image placement is computed last, from the shape's bounds and the style, and may
 * write a location and scale factors back into the style. While reading, the read and attach hooks
 * fill in the parts and refreshGeometry then derives the rest.
 */
#include "core_engine/document/q7_graphic.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/shapes/q7_filleter_set.h"

#include <algorithm>
#include <cmath>

namespace Q7_NS {

namespace {

/// A natural size that can be divided by: both sides finite and not below the tolerance.
bool isUsableSize(const PWExtents& extents)
{
    // Infinity would pass the minimum test, so finiteness is tested separately.
    return std::isfinite(extents.width) && std::isfinite(extents.height) && extents.width >= kPWTolerance
        && extents.height >= kPWTolerance;
}

/// The offset of an image of size scaled inside a frame of size frame, by align type.
PWPosition alignedOffset(int alignType, const PWExtents& frame, const PWExtents& scaled)
{
    // The free space on each axis, with y growing upwards: a 60 x 20 image in a 100 x 80 frame
    // leaves 40 and 60, so top gives (20, 60), bottom (20, 0) and an unlisted type, placed top
    // left, (0, 60). An image larger than the frame gives negative offsets.
    const double dx = frame.width - scaled.width;
    const double dy = frame.height - scaled.height;
    switch (alignType) {
    case kAlignTop: return PWPosition(dx / 2.0, dy);
    case kAlignRight: return PWPosition(dx, dy / 2.0);
    case kAlignBottom: return PWPosition(dx / 2.0, 0.0);
    case kAlignLeft: return PWPosition(0.0, dy / 2.0);
    case kAlignTopRight: return PWPosition(dx, dy);
    case kAlignBottomLeft: return PWPosition(0.0, 0.0);
    case kAlignBottomRight: return PWPosition(dx, 0.0);
    case kAlignCentre: return PWPosition(dx / 2.0, dy / 2.0);
    case kAlignFit: return PWPosition(0.0, 0.0);
    default: return PWPosition(0.0, dy);
    }
}

PWBounds boundsAt(const PWPosition& origin, const PWExtents& extents)
{
    PWBounds bounds;
    bounds.valid = true;
    bounds.origin = origin;
    bounds.extents = extents;
    bounds.centre = origin + PWPosition(extents.width / 2.0, extents.height / 2.0);
    bounds.updateKind();
    return bounds;
}

struct FillPlacement {
    PWExtents scaled;
    PWPosition offset;
};

/// The scaled size and offset of an image of natural size in a frame, by the style's fill
/// type; stores in the style the location and scale factors that the fill type fixes.
FillPlacement placeByFillType(GraphicStyle& style, const PWExtents& frame, const PWExtents& natural,
                              bool keepsUserLocation)
{
    // Divides by natural, so the caller must have passed it through isUsableSize first.
    const auto [rx, ry] = frame / natural;
    const int fillType = style.getImageFillType();
    const int alignType = style.getImageAlignType();
    FillPlacement placed{natural, PWPosition()};
    switch (fillType) {
    case kImageOriginalSize:
        placed.offset = alignedOffset(alignType, frame, placed.scaled);
        if (!keepsUserLocation)
            style.setImageLocation(PWLocation(placed.offset, PWOrientation(0.0)));
        // The factors are fixed at 1 even when the user's location is kept.
        style.setImageScaleFactors({1.0, 1.0});
        break;
    case kImageFit:
    case kImageFill: {
        // For a 200 x 100 frame and a 100 x 100 image the ratios are 2 and 1. Fit takes 1 and
        // centres the image at (50, 0); fill takes 2, giving 200 x 200 at (0, -50), which
        // overhangs the frame equally above and below.
        const double s = fillType == kImageFit ? std::min(rx, ry) : std::max(rx, ry);
        placed.scaled = natural * s;
        placed.offset =
            PWPosition((frame.width - placed.scaled.width) / 2.0, (frame.height - placed.scaled.height) / 2.0);
        style.setImageLocation(PWLocation(placed.offset, PWOrientation(0.0)));
        style.setImageScaleFactors({s, s});
        break;
    }
    case kImageStretch:
        placed.scaled = PWExtents(rx * natural.width, ry * natural.height);
        style.setImageLocation(PWLocation());
        style.setImageScaleFactors({rx, ry});
        break;
    case kImageTile:
    case kImageManual: {
        // Here the style's factors are an input: they set the size and are not written back,
        // unlike in the other cases.
        const auto [sx, sy] = style.getImageScaleFactors();
        placed.scaled = PWExtents(sx * natural.width, sy * natural.height);
        placed.offset = alignedOffset(alignType, frame, placed.scaled);
        if (!keepsUserLocation)
            style.setImageLocation(PWLocation(placed.offset, PWOrientation(0.0)));
        break;
    }
    // An unlisted fill type keeps the natural size at a zero offset and leaves the style
    // untouched.
    default:
        break;
    }
    return placed;
}

} // namespace

PWGraphic::PWGraphic() = default;

PWGraphic::PWGraphic(std::unique_ptr<PWShape_IF> shape) : m_shape(std::move(shape))
{
    bindToOutline();
}

PWGraphic::PWGraphic(const PWGraphic& other)
    : PWGraphic_IF(other),
      m_shape(other.m_shape ? other.m_shape->clone() : nullptr),
      m_boundedLC(other.m_boundedLC),
      m_pathLC(other.m_pathLC),
      m_style(other.m_style),
      m_image(other.m_image ? other.m_image->clone() : nullptr),
      m_filletedOutline(other.m_filletedOutline ? std::make_unique<PWPathDef>(*other.m_filletedOutline) : nullptr),
      m_filletable(other.m_filletable),
      m_filletApplied(other.m_filletApplied)
{
    // The copy's containers and style must follow its own paths, not those of other, which may be
    // destroyed first. The placement is not copied but computed afresh.
    bindToOutline();
    updateImagePlacement();
}

PWGraphic::~PWGraphic() = default;

// A graphic of a book: its shape, containers and style inline, the rare parts aside.
static_assert(sizeof(PWGraphic) <= 952,
              "PWGraphic grew: every graphic of a document pays for it (keep rare parts behind a pointer)");

const ImagePlacement& PWGraphic::getImagePlacement() const
{
    // Shared by all graphics that never had a placement. A reference to it does not turn into the
    // real placement once an image is set, so callers must ask again.
    static const ImagePlacement none;
    return m_imagePlacement ? *m_imagePlacement : none;
}

const PWPathDef& PWGraphic::getFilletedOutline() const
{
    static const PWPathDef none = [] {
        PWPathDef empty;
        empty.clear();
        empty.update();
        return empty;
    }();
    return m_filletedOutline ? *m_filletedOutline : none;
}

PWShape_IF& PWGraphic::shape() const
{
    if (!m_shape)
        throw Q7ProgramError("PWGraphic", "shape", "the graphic has no shape");
    return *m_shape;
}

void PWGraphic::bindToOutline()
{
    const PWPathDef* outline = getOutline();
    m_boundedLC.setOutline(outline);
    m_pathLC.setOutline(outline);
    m_style.setOutline(outline);
}

std::unique_ptr<PWShape_IF> PWGraphic::clone() const
{
    return cloneGraphic();
}

std::unique_ptr<PWGraphic> PWGraphic::cloneGraphic() const
{
    return std::make_unique<PWGraphic>(*this);
}

void PWGraphic::persist(Archiver_IF& archiver) const
{
    // The filleted outline and the placement are not written, since both can be derived again from
    // what is.
    ArchiverElement element = archiver.beginElement("Graphic");
    if (m_shape)
        element.writeChild(*m_shape);
    element.writeChild(m_style);
    element.writeChild(m_boundedLC);
    element.writeChild(m_pathLC);
    if (m_image)
        element.writeChild(*m_image);
}

const PWPathDef* PWGraphic::getOutline() const
{
    // The flag and path date from the last updateFilletedOutline, while getHasFillets is read
    // live. Switching fillets off therefore changes this answer at once, but the containers and
    // style keep their old pointer until they are bound again.
    if (m_style.getHasFillets() && m_filletable && m_filletedOutline && !m_filletedOutline->isEmpty())
        return m_filletedOutline.get();
    return m_shape ? &m_shape->getPath() : nullptr;
}

void PWGraphic::update()
{
    // The order matters: fillets are cut from the shape's refreshed path, the outline can be
    // chosen only once they are made, and the style must be bound to it before refreshOutline.
    if (m_shape)
        m_shape->update();
    updateFilletedOutline();
    const PWPathDef* outline = getOutline();
    m_boundedLC.setOutline(outline);
    m_pathLC.setOutline(outline);
    m_style.setOutline(outline);
    if (outline != nullptr)
        m_style.refreshOutline();
    updateImagePlacement();
}

void PWGraphic::refreshGeometry()
{
    if (m_shape)
        m_shape->update();
    updateFilletedOutline();
    // readStyle bound the style to the outline as it was then, before the corners were made:
    // moving the image against that outline's origin would move it at every read.
    bindToOutline();
    updateImagePlacement();
}

void PWGraphic::updateFilletedOutline()
{
    m_filletApplied = false;
    if (m_style.getHasFillets() && m_shape) {
        PWFilleterSet& filleters = PWFilleterSet::instance();
        m_filletable = filleters.canApply();
        if (m_filletable) {
            if (!m_filletedOutline)
                m_filletedOutline = std::make_unique<PWPathDef>();
            // Writes into the existing path object, so pointers already bound to it stay valid.
            m_filletApplied =
                filleters.applyFillets(m_shape->getPath(), m_style.getFilletSpecification(), *m_filletedOutline);
            if (m_filletApplied)
                return;
        }
    }
    // Reached when fillets are off, cannot be applied or failed. The path is emptied rather than
    // freed because containers and style may still point at it; getOutline then falls back to the
    // shape's path.
    if (m_filletedOutline) {
        m_filletedOutline->clear();
        m_filletedOutline->update();
    }
}

void PWGraphic::setShape(std::unique_ptr<PWShape_IF> shape)
{
    // The old shape is destroyed here, so a pointer to its path is stale until the next line binds
    // again.
    m_shape = std::move(shape);
    bindToOutline();
    updateImagePlacement();
}

void PWGraphic::setGraphicStyle(const GraphicStyle& style)
{
    m_style = style;
    update();
}

void PWGraphic::setImage(std::unique_ptr<RenderImage_IF> image)
{
    m_image = std::move(image);
    updateImagePlacement();
}

void PWGraphic::resetImagePlacement()
{
    // Overwritten in place, so a caller holding the placement sees it become empty.
    if (m_imagePlacement)
        *m_imagePlacement = ImagePlacement();
}

void PWGraphic::updateImagePlacement()
{
    // An image without a usable natural size (one not decoded, or a zero-pixel bitmap) has
    // nowhere to go: it gets no placement rather than a division by zero.
    if (!m_image || !m_image->isValid() || !isUsableSize(m_image->getExtents()) || !m_shape) {
        resetImagePlacement();
        return;
    }
    // Measured on the shape's own bounds, not on the filleted outline.
    const PWExtents frame = m_shape->getBounds().extents;
    const int fillType = m_style.getImageFillType();
    // Placed by the user: the location (and its turn) is kept and the bounds follow it.
    const bool keepsUserLocation =
        (fillType == kImageOriginalSize || fillType == kImageTile || fillType == kImageManual)
        && m_style.getImageAlignType() == kAlignFit;
    const FillPlacement placed = placeByFillType(m_style, frame, m_image->getExtents(), keepsUserLocation);

    if (!m_imagePlacement)
        m_imagePlacement = std::make_unique<ImagePlacement>();
    ImagePlacement& placement = *m_imagePlacement;
    placement.extents = placed.scaled;
    // A kept location, with its turn, is applied to a box at the origin. Otherwise the box is
    // upright at the computed offset, and a stretched image takes the frame itself, free of the
    // rounding in ratio times natural size.
    if (keepsUserLocation)
        placement.bounds = transformBounds(boundsAt(PWPosition(), placed.scaled), m_style.getImageLocation());
    else
        placement.bounds = boundsAt(placed.offset, fillType == kImageStretch ? frame : placed.scaled);
}

void PWGraphic::setImageUserDPI(unsigned widthDPI, unsigned heightDPI)
{
    if (!m_image || !m_image->isValid() || widthDPI == 0 || heightDPI == 0)
        return;
    // Must be read before setUserDPI, after which the natural size may differ. If 200 wide was
    // shown from a natural 100 and the new natural width is 50, the factor goes from 2 to 4.
    const PWExtents displayed = getImagePlacement().extents;
    m_image->setUserDPI(widthDPI, heightDPI);
    const PWExtents natural = m_image->getExtents();
    const int fillType = m_style.getImageFillType();
    if (fillType != kImageTile && fillType != kImageManual)
        return;
    // The image keeps its displayed size; a natural size that cannot be divided by leaves the
    // factors as they were.
    if (!isUsableSize(natural))
        return;
    const auto [sx, sy] = displayed / natural;
    m_style.setImageScaleFactors(
        {std::max(GraphicStyle::kMinImageScaleFactor, sx), std::max(GraphicStyle::kMinImageScaleFactor, sy)});
}

void PWGraphic::setImageFillType(int type)
{
    m_style.setImageFillType(type);
    updateImagePlacement();
}

void PWGraphic::setImageAlignType(int type)
{
    m_style.setImageAlignType(type);
    updateImagePlacement();
}

void PWGraphic::setImageLocation(const PWLocation& location)
{
    // With a usable image and a shape, the location lasts only for original size, tile or manual
    // combined with kAlignFit, or for an unlisted fill type; otherwise the recomputation replaces
    // it.
    m_style.setImageLocation(location);
    updateImagePlacement();
}

void PWGraphic::setImageScaleFactors(const std::pair<double, double>& factors)
{
    // Recomputing replaces these factors for original size, fit, fill and stretch; tile and manual
    // use them as given.
    m_style.setImageScaleFactors(factors);
    updateImagePlacement();
}

void PWGraphic::setImageWidthScaleFactor(double factor)
{
    m_style.setImageWidthScaleFactor(factor);
    updateImagePlacement();
}

void PWGraphic::setImageHeightScaleFactor(double factor)
{
    m_style.setImageHeightScaleFactor(factor);
    updateImagePlacement();
}

void PWGraphic::readShape(std::unique_ptr<PWShape_IF> shape)
{
    // Nothing is bound here, so this has to come before readStyle and the attach calls, which take
    // their outline from the current shape.
    m_shape = std::move(shape);
}

void PWGraphic::readImage(std::unique_ptr<RenderImage_IF> image)
{
    // No placement is computed yet, as the style and corners it depends on may still change.
    m_image = std::move(image);
}

void PWGraphic::readStyle(const GraphicStyle& style)
{
    m_style = style;
    m_style.setOutline(getOutline());
}

void PWGraphic::attachBoundedLayoutContainer(BoundedLayoutContainer& loaded, long flowId, long indexInFlow)
{
    // The outline comes first: the frame's columns are measured on it.
    m_boundedLC.setOutline(getOutline());
    // When the reader filled this graphic's own container there is nothing to copy. The flow
    // manager has to be in place before attachToFlowById, which finds the flow by its id.
    if (&loaded != &m_boundedLC) {
        m_boundedLC.setFlowManager(loaded.flowManager());
        m_boundedLC.setInset(loaded.inset());
        m_boundedLC.setNoColumns(loaded.noColumns());
        m_boundedLC.setGutter(loaded.gutter());
    }
    m_boundedLC.updateGeometry();
    // A -1 in either value means the container belongs to no flow; its settings and geometry are
    // still taken.
    if (flowId == -1 || indexInFlow == -1)
        return;
    m_boundedLC.attachToFlowById(flowId, indexInFlow);
}

void PWGraphic::attachPathLayoutContainer(PathLayoutContainer& loaded, long flowId, long indexInFlow)
{
    // The distances are limited by the outline's length, so the outline comes first.
    m_pathLC.setOutline(getOutline());
    if (&loaded != &m_pathLC) {
        m_pathLC.setFlowManager(loaded.flowManager());
        m_pathLC.setEndDist(loaded.endDist());
        m_pathLC.setStartDist(loaded.startDist());
    }
    m_pathLC.updateGeometry();
    // As for the bounded container, either value being -1 leaves the path outside any flow.
    if (flowId == -1 || indexInFlow == -1)
        return;
    m_pathLC.attachToFlowById(flowId, indexInFlow);
}

void PWGraphicHyperlink::persist(Archiver_IF& archiver) const
{
    // The element is written even when the URL is empty.
    archiver.openElement("GraphicLink");
    archiver.writeTextElement("Url", m_url);
    archiver.closeElement("GraphicLink");
}

} // namespace Q7_NS
