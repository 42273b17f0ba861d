#pragma once

// The image palette's and image tool's operations: the image itself, its fill type and
// alignment, opacity and flips, resolution, position, angle and size.
//
// Any change to an image's fill, resolution, place or size makes the graphic place its image
// again, and that placement writes scale factors and image locations back into the style. So
// these operations keep, for every graphic below the element, its whole style and both
// resolutions (and, when the image itself changes, the old image): undo puts back exactly what
// was there, both resolutions and the fill type included, rather than recomputing it.

#include "core_engine/commands/q7_graphic_ops.h"
#include "core_engine/render/q7_render_image_if.h"

#include <memory>
#include <utility>
#include <vector>

namespace Q7_NS {

/// An image held by value: every copy is a deep copy; empty for "no image".
class ImageCopy {
public:
    ImageCopy() = default;
    /// Takes the image over; null makes an empty copy.
    explicit ImageCopy(std::unique_ptr<RenderImage_IF> image) : m_Image(std::move(image)) {}
    ImageCopy(const ImageCopy& other) : m_Image(other.m_Image ? other.m_Image->clone() : nullptr) {}
    ImageCopy& operator=(const ImageCopy& other)
    {
        if (this != &other)
            m_Image = other.m_Image ? other.m_Image->clone() : nullptr;
        return *this;
    }
    ImageCopy(ImageCopy&&) noexcept = default;
    ImageCopy& operator=(ImageCopy&&) noexcept = default;
    ~ImageCopy() = default;

    const RenderImage_IF* get() const { return m_Image.get(); }
    /// A new clone, owned by the caller; null for an empty copy.
    std::unique_ptr<RenderImage_IF> clone() const { return m_Image ? m_Image->clone() : nullptr; }

private:
    std::unique_ptr<RenderImage_IF> m_Image;
};

/// What one graphic's image state was before an image operation.
struct ImageState {
    GraphicStyle style;
    /// Kept only by the operation that replaces images.
    ImageCopy image;
    unsigned long widthDPI = 0;
    unsigned long heightDPI = 0;
};

/// Every graphic's image state below an element; acted is false when the operation left the
/// element alone (it had no image to act on), and undo then leaves it alone too.
struct ImageMemento {
    std::vector<ImageState> states;
    bool acted = false;
};

ImageMemento captureImageStates(DE_IF& element, bool keepImages);
/// Puts back each graphic's image (when kept), resolutions and style, then tells the element.
void restoreImageStates(DE_IF& element, const ImageMemento& memento, bool keepImages);

/// The operations that change an image's placement: Derived::change acts on the element and
/// answers whether it did; the element is told that its style changed.
template <class Derived, class V, bool kKeepsImages = false>
struct ImageStateOp {
    using Value = V;
    using Memento = ImageMemento;
    static constexpr bool kUseMemento = true;
    static constexpr bool kRunaroundUpdate = false;

    static Memento apply(const Value& value, DE_IF& element)
    {
        Memento old = captureImageStates(element, kKeepsImages);
        old.acted = Derived::change(value, element);
        if (old.acted)
            element.styleChanged();
        return old;
    }

    static void restore(const Value&, DE_IF& element, const Memento& old)
    {
        if (old.acted)
            restoreImageStates(element, old, kKeepsImages);
    }
};

/// Gives every graphic a copy of the image, or takes its image away when the value is empty;
/// a graphic that had none is first set to fit its new image.
struct GraphicOp_SetImage : ImageStateOp<GraphicOp_SetImage, ImageCopy, true> {
    static constexpr const char* kName = "GraphicOp_SetImage";
    static bool accept(ImageCopy&) { return true; }
    static bool change(const ImageCopy& image, DE_IF& element);
};

/// 0 original size, 1 fit, 2 fill, 3 stretch, 4 tile, 5 manual.
struct GraphicOp_SetImageFillType : ImageStateOp<GraphicOp_SetImageFillType, int> {
    static constexpr const char* kName = "GraphicOp_SetImageFillType";
    static bool accept(int& type) { return type >= kImageOriginalSize && type <= kImageManual; }
    static bool change(int type, DE_IF& element);
};

/// The alignments of PWImageAlignType; 13 places the image by its own location.
struct GraphicOp_SetImageAlignType : ImageStateOp<GraphicOp_SetImageAlignType, int> {
    static constexpr const char* kName = "GraphicOp_SetImageAlignType";
    static bool accept(int& align);
    static bool change(int align, DE_IF& element);
};

/// Fill type, then alignment, as one change.
struct GraphicOp_SetImageFillAndAlignType
    : ImageStateOp<GraphicOp_SetImageFillAndAlignType, std::pair<int, int>> {
    static constexpr const char* kName = "GraphicOp_SetImageFillAndAlignType";
    static bool accept(std::pair<int, int>& types);
    static bool change(const std::pair<int, int>& types, DE_IF& element);
};

/// The same resolution on both axes (dots per inch); a bitmap raises it to at least 72, vector
/// pictures keep theirs, and tile and manual images keep their drawn size. 0 changes nothing
/// but the graphic is still told its style changed.
struct GraphicOp_SetImageUserDPI : ImageStateOp<GraphicOp_SetImageUserDPI, unsigned> {
    static constexpr const char* kName = "GraphicOp_SetImageUserDPI";
    static bool accept(unsigned&) { return true; }
    static bool change(unsigned dpi, DE_IF& element);
};

/// The resolution the image file gives, per axis.
struct GraphicOp_ResetImageUserDPI : ImageStateOp<GraphicOp_ResetImageUserDPI, NoValue> {
    static constexpr const char* kName = "GraphicOp_ResetImageUserDPI";
    static bool accept(NoValue&) { return true; }
    static bool change(const NoValue&, DE_IF& element);
};

/// The smallest x of the image's bounds in the graphic's frame (millimetres).
struct GraphicOp_SetImageUserXPos : ImageStateOp<GraphicOp_SetImageUserXPos, double> {
    static constexpr const char* kName = "GraphicOp_SetImageUserXPos";
    static bool accept(double& x) { return std::isfinite(x); }
    static bool change(double x, DE_IF& element);
};

/// The smallest y of the image's bounds in the graphic's frame (millimetres).
struct GraphicOp_SetImageUserYPos : ImageStateOp<GraphicOp_SetImageUserYPos, double> {
    static constexpr const char* kName = "GraphicOp_SetImageUserYPos";
    static bool accept(double& y) { return std::isfinite(y); }
    static bool change(double y, DE_IF& element);
};

/// The image's angle in the graphic's frame (radians), turned about the centre of its bounds.
struct GraphicOp_SetImageAngle : ImageStateOp<GraphicOp_SetImageAngle, double> {
    static constexpr const char* kName = "GraphicOp_SetImageAngle";
    static bool accept(double& angle) { return std::isfinite(angle); }
    static bool change(double angle, DE_IF& element);
};

/// Moves the image by an offset seen from the spread, turned into the graphic's frame; the
/// image location moves also on a graphic without an image.
struct GraphicOp_ImageTranslate : ImageStateOp<GraphicOp_ImageTranslate, PWPosition> {
    static constexpr const char* kName = "GraphicOp_ImageTranslate";
    static bool accept(PWPosition& offset) { return std::isfinite(offset.x) && std::isfinite(offset.y); }
    static bool change(const PWPosition& offset, DE_IF& element);
};

/// The drawn width (millimetres), through the x scale factor and the aspect lock.
struct GraphicOp_SetImageWidth : ImageStateOp<GraphicOp_SetImageWidth, double> {
    static constexpr const char* kName = "GraphicOp_SetImageWidth";
    static bool accept(double& width) { return std::isfinite(width); }
    static bool change(double width, DE_IF& element);
};

/// The drawn height (millimetres), through the y scale factor and the aspect lock.
struct GraphicOp_SetImageHeight : ImageStateOp<GraphicOp_SetImageHeight, double> {
    static constexpr const char* kName = "GraphicOp_SetImageHeight";
    static bool accept(double& height) { return std::isfinite(height); }
    static bool change(double height, DE_IF& element);
};

/// The x scale factor (1 the natural width), at least 0.01, with the aspect lock.
struct GraphicOp_SetImageWidthScale : ImageStateOp<GraphicOp_SetImageWidthScale, double> {
    static constexpr const char* kName = "GraphicOp_SetImageWidthScale";
    static bool accept(double& factor) { return std::isfinite(factor); }
    static bool change(double factor, DE_IF& element);
};

/// The y scale factor (1 the natural height), at least 0.01, with the aspect lock.
struct GraphicOp_SetImageHeightScale : ImageStateOp<GraphicOp_SetImageHeightScale, double> {
    static constexpr const char* kName = "GraphicOp_SetImageHeightScale";
    static bool accept(double& factor) { return std::isfinite(factor); }
    static bool change(double factor, DE_IF& element);
};

/// Both scale factors back to 1, whatever the aspect lock.
struct GraphicOp_ResetImageSize : ImageStateOp<GraphicOp_ResetImageSize, NoValue> {
    static constexpr const char* kName = "GraphicOp_ResetImageSize";
    static bool accept(NoValue&) { return true; }
    static bool change(const NoValue&, DE_IF& element);
};

// The settings that only decide how the image is drawn: each graphic keeps its own old value.

/// Opacity, clamped into 0 to 1.
struct GraphicOp_SetImageAlpha : StyleAccessorOp<GraphicOp_SetImageAlpha, double> {
    static constexpr const char* kName = "GraphicOp_SetImageAlpha";
    static bool accept(double& alpha) { return acceptOpacity(alpha); }
    static double get(const DE_IF& graphic) { return graphic.getImageFillAlpha(); }
    static void set(DE_IF& graphic, double alpha) { graphic.setImageFillAlpha(alpha); }
};

struct GraphicOp_SetImageHFlip : StyleAccessorOp<GraphicOp_SetImageHFlip, bool> {
    static constexpr const char* kName = "GraphicOp_SetImageHFlip";
    static bool get(const DE_IF& graphic) { return graphic.getImageHorizFlip(); }
    static void set(DE_IF& graphic, bool flip) { graphic.setImageHorizFlip(flip); }
};

struct GraphicOp_SetImageVFlip : StyleAccessorOp<GraphicOp_SetImageVFlip, bool> {
    static constexpr const char* kName = "GraphicOp_SetImageVFlip";
    static bool get(const DE_IF& graphic) { return graphic.getImageVertFlip(); }
    static void set(DE_IF& graphic, bool flip) { graphic.setImageVertFlip(flip); }
};

/// Stores the flag only; the scale factors stay as they are.
struct GraphicOp_LockImageScaleAspect : StyleAccessorOp<GraphicOp_LockImageScaleAspect, bool> {
    static constexpr const char* kName = "GraphicOp_LockImageScaleAspect";
    static bool get(const DE_IF& graphic) { return graphic.getImageScaleAspectLocked(); }
    static void set(DE_IF& graphic, bool locked) { graphic.setImageScaleAspectLocked(locked); }
};

} // namespace Q7_NS
