/*
 * Changes one element's image through its setters and restores the earlier state on undo. The
 * operations' apply step captures a state for every leaf graphic, then runs change; a false result
 * means no notification and nothing for undo to restore. Position and angle edits go through
 * moveImage, and resolution edits through setUserDPI. Capture and restore share one piece of
 * state, the memento's list, which is matched to graphics purely by visiting order.
 */
#include "core_engine/commands/q7_image_ops.h"

#include <cmath>

namespace Q7_NS {

namespace {

PWPosition turned(const PWPosition& point, double angle)
{
    // A negligible angle returns the point itself, so its coordinates pick up no rounding from a
    // rotation.
    return std::fabs(angle) < kPWTolerance ? point : point.rotated(angle);
}

/// Sets the image location through a changed copy, when the element has an image.
template <class Change>
bool moveImage(DE_IF& element, Change&& change)
{
    if (!element.hasImage())
        return false;
    PWLocation location = element.getImageLocation();
    // The placement passed here is the one from before the edit, because the changed copy is
    // stored only afterwards; the callbacks measure their shifts against it.
    change(location, element.getImagePlacement());
    element.setImageLocation(location);
    return true;
}

bool setUserDPI(DE_IF& element, unsigned long width, unsigned long height)
{
    if (!element.hasImage())
        return false;
    element.setImageUserDPI(static_cast<unsigned>(width), static_cast<unsigned>(height));
    element.update();
    return true;
}

} // namespace

ImageMemento captureImageStates(DE_IF& element, bool keepImages)
{
    ImageMemento memento;
    forEachLeafGraphic(element, [&](DE_IF& graphic) {
        // A graphic without an image still gets an entry, with both resolutions 0, so that the nth
        // state belongs to the nth leaf graphic.
        ImageState state{graphic.getGraphicStyle(), ImageCopy(), 0, 0};
        if (const RenderImage_IF* image = graphic.getImage()) {
            state.widthDPI = image->getUserWidthDPI();
            state.heightDPI = image->getUserHeightDPI();
            if (keepImages)
                state.image = ImageCopy(image->clone());
        }
        memento.states.push_back(std::move(state));
    });
    return memento;
}

void restoreImageStates(DE_IF& element, const ImageMemento& memento, bool keepImages)
{
    // Relies on forEachLeafGraphic visiting the same graphics in the same order as at capture.
    // Graphics beyond the stored states are left untouched.
    std::size_t next = 0;
    forEachLeafGraphic(element, [&](DE_IF& graphic) {
        if (next >= memento.states.size())
            return;
        const ImageState& state = memento.states[next++];
        // An empty copy clones to null, which takes away an image the operation had added. The
        // memento keeps its own image, so it can be restored again.
        if (keepImages)
            graphic.setImage(state.image.clone());
        // Read only after setImage, since that call may have replaced the image. A stored width of
        // 0 marks a graphic that had no resolution to put back.
        const RenderImage_IF* image = graphic.getImage();
        if (image != nullptr && state.widthDPI != 0 &&
            (image->getUserWidthDPI() != state.widthDPI || image->getUserHeightDPI() != state.heightDPI))
            graphic.setImageUserDPI(static_cast<unsigned>(state.widthDPI), static_cast<unsigned>(state.heightDPI));
        // The style last: it carries the scale factors and location the placement started from.
        graphic.setGraphicStyle(state.style);
    });
    element.styleChanged();
}

bool GraphicOp_SetImage::change(const ImageCopy& image, DE_IF& element)
{
    if (image.get() == nullptr) {
        element.setImage(nullptr);
        return true;
    }
    // Tested before the new image goes in, as afterwards the element would have one. An element
    // that already has an image keeps its fill type.
    if (!element.hasImage()) {
        GraphicStyle style = element.getGraphicStyle();
        style.setImageFillType(kImageFit);
        element.setGraphicStyle(style);
    }
    element.setImage(image.clone());
    return true;
}

bool GraphicOp_SetImageFillType::change(int type, DE_IF& element)
{
    element.setImageFillType(type);
    return true;
}

bool GraphicOp_SetImageAlignType::accept(int& align)
{
    // Two separate ranges are valid; a value in a gap between them is refused.
    return (align >= kAlignTop && align <= kAlignBottomRight) || (align >= kAlignHCentre && align <= kAlignFit);
}

bool GraphicOp_SetImageAlignType::change(int align, DE_IF& element)
{
    element.setImageAlignType(align);
    return true;
}

bool GraphicOp_SetImageFillAndAlignType::accept(std::pair<int, int>& types)
{
    // Both halves must pass, so a valid fill type with an invalid alignment is refused as a whole.
    return GraphicOp_SetImageFillType::accept(types.first) && GraphicOp_SetImageAlignType::accept(types.second);
}

bool GraphicOp_SetImageFillAndAlignType::change(const std::pair<int, int>& types, DE_IF& element)
{
    element.setImageFillType(types.first);
    element.setImageAlignType(types.second);
    return true;
}

bool GraphicOp_SetImageUserDPI::change(unsigned dpi, DE_IF& element)
{
    // 0 leaves the resolution alone (the element ignores it), yet the graphic is told all the
    // same, as for any value the palette sends.
    return setUserDPI(element, dpi, dpi);
}

bool GraphicOp_ResetImageUserDPI::change(const NoValue&, DE_IF& element)
{
    const RenderImage_IF* image = element.getImage();
    // The null test comes first and guards the reads of the source resolution. Without an image
    // the result is false and the element is not notified.
    return image != nullptr && setUserDPI(element, image->getSourceWidthDPI(), image->getSourceHeightDPI());
}

bool GraphicOp_SetImageUserXPos::change(double x, DE_IF& element)
{
    return moveImage(element, [x](PWLocation& location, const ImagePlacement& placement) {
        // The location need not be the corner of the bounds, so it is shifted by the difference:
        // with bounds starting at 12 and x = 20, a position of 35 becomes 43.
        location.position.x += x - placement.bounds.origin.x;
    });
}

bool GraphicOp_SetImageUserYPos::change(double y, DE_IF& element)
{
    return moveImage(element, [y](PWLocation& location, const ImagePlacement& placement) {
        location.position.y += y - placement.bounds.origin.y;
    });
}

bool GraphicOp_SetImageAngle::change(double angle, DE_IF& element)
{
    return moveImage(element, [angle](PWLocation& location, const ImagePlacement& placement) {
        // The requested angle is absolute, so only the difference from the current one is applied.
        const double turn = angle - location.orientation.angle;
        if (std::fabs(turn) >= kPWTolerance) {
            const PWPosition centre = placement.bounds.centre;
            // Swings the location around the centre so that the image turns in place. With centre
            // (10, 10), position (0, 10) and a half turn, the offset (-10, 0) becomes (10, 0) and
            // the position (20, 10).
            location.position = centre + turned(location.position - centre, turn);
        }
        location.orientation.angle += turn;
    });
}

bool GraphicOp_ImageTranslate::change(const PWPosition& offset, DE_IF& element)
{
    PWLocation location = element.getImageLocation();
    // The offset is turned back by the element's own angle: on an element turned by half a turn,
    // (5, 0) becomes (-5, 0).
    location.position += turned(offset, -element.getLocation().orientation.angle);
    element.setImageLocation(location);
    return true;
}

bool GraphicOp_SetImageWidth::change(double width, DE_IF& element)
{
    if (!element.hasImage())
        return false;
    const double drawn = element.getImagePlacement().extents.width;
    const double x = element.getImageScaleFactors().first;
    // Scales the current factor by wanted over drawn width: factor 0.5, drawn 80 and width 120
    // give 0.75. A drawn width near zero cannot be divided by, so the factor becomes 1 and the
    // requested width is not used.
    element.setImageWidthScaleFactor(std::fabs(drawn) < kPWTolerance ? 1.0 : x * width / drawn);
    return true;
}

bool GraphicOp_SetImageHeight::change(double height, DE_IF& element)
{
    if (!element.hasImage())
        return false;
    const double drawn = element.getImagePlacement().extents.height;
    const double y = element.getImageScaleFactors().second;
    // Same rule as for the width, on the y factor: 2.0 with drawn 100 and height 50 gives 1.0.
    element.setImageHeightScaleFactor(std::fabs(drawn) < kPWTolerance ? 1.0 : y * height / drawn);
    return true;
}

bool GraphicOp_SetImageWidthScale::change(double factor, DE_IF& element)
{
    if (!element.hasImage())
        return false;
    element.setImageWidthScaleFactor(factor);
    return true;
}

bool GraphicOp_SetImageHeightScale::change(double factor, DE_IF& element)
{
    if (!element.hasImage())
        return false;
    element.setImageHeightScaleFactor(factor);
    return true;
}

bool GraphicOp_ResetImageSize::change(const NoValue&, DE_IF& element)
{
    if (!element.hasImage())
        return false;
    // Sets both factors in one call instead of through the single-axis setters, which follow the
    // aspect lock.
    element.setImageScaleFactors({1.0, 1.0});
    return true;
}

} // namespace Q7_NS
