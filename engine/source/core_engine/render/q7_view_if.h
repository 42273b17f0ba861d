#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/render/q7_canvas_if.h"
#include "core_engine/render/q7_render_attributes.h"
#include "core_engine/styles/q7_font_if.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

class ColourVal;
class PWBezier_IF;
class PWContour_IF;
class PWLineSegment_IF;
class PWPath_IF;
class PWPolyLine_IF;
class PWRegion_IF;
class RenderImage_IF;

/// A pair of scale factors, x and y.
struct ViewScale {
    double x = 1.0;
    double y = 1.0;
};

/// One glyph to draw: its identifier and its bounds in the frame of the current transform
/// (used for culling only).
struct GlyphRecord {
    Glyph glyph = 0;
    PWBounds bounds;
};

/// A transformed view over a canvas: callers speak document millimetres in the frame of the
/// node being drawn; the view places that frame in the world (setTransform), maps the world
/// into its own rectangle (its location and zoom) and hands the canvas the result.
///
/// Two placements are kept apart: setLocation places the view itself in the world (scrolling),
/// setTransform names the frame the caller is drawing in. Layout nodes compose their own
/// placement and hand it to setTransform before drawing. Sizes that are not positions (stroke
/// width, dashes, text size, shadow blur and offset) are scaled by the horizontal scale only.
class PWView_IF {
public:
    virtual ~PWView_IF() = default;

    /// A drawing pass is activate, the state and portray calls, deactivate.
    virtual void activate() = 0;
    virtual void deactivate() = 0;
    virtual bool isPrepared() const = 0;
    /// Prepares the canvas and derives the mapping; false (nothing derived) when the canvas
    /// cannot be prepared. Called when the canvas is new.
    virtual bool beginDrawing() = 0;
    /// After the canvas's size changed: derives the mapping again without preparing.
    virtual void updateMapping() = 0;
    virtual bool canDraw() const = 0;

    /// The canvas the view draws on (owned by the view; may be null).
    virtual Canvas_IF* getCanvas() = 0;
    virtual const Canvas_IF* getCanvas() const = 0;
    /// Replaces (and deletes) the canvas; nothing is derived.
    virtual void setCanvas(std::unique_ptr<Canvas_IF> canvas) = 0;

    /// The world position of the view's origin and the view's angle.
    virtual void setLocation(const PWLocation& location) = 0;
    virtual const PWLocation& getLocation() const = 0;
    /// The world-to-view placement, the inverse of the location.
    virtual const PWLocation& getInverseLocation() const = 0;
    /// The centre of the view's rectangle moved by the location's position (angle not applied).
    virtual PWPosition getCentre() const = 0;
    /// Derives the mapping from the canvas's extents (the argument is not used).
    virtual void setExtents(const PWExtents& extents) = 0;
    /// The view's extents: the canvas extents times the extents factor.
    virtual const PWExtents& getExtents() const = 0;
    virtual const PWExtents& getCanvasExtents() const = 0;
    virtual const PWBounds& getBounds() const = 0;
    /// Below 1 magnifies; derives the mapping without touching the canvas state.
    virtual void setExtentsFactor(const ViewScale& factor) = 0;
    /// Canvas millimetres to view millimetres.
    virtual ViewScale getInverseScale() const = 0;
    virtual PWPosition deviceToWorld(const PWPosition& device) const = 0;
    virtual PWPosition deviceExtentToWorld(const PWPosition& device) const = 0;
    /// A world point in canvas millimetres.
    virtual PWPosition worldToCanvas(const PWPosition& world) const = 0;
    virtual PWPosition worldToDevice(const PWPosition& world) const = 0;
    /// The placement of the frame that the next drawing calls are given in (object to world).
    virtual void setTransform(const PWLocation& placement) = 0;
    /// Whether bounds given in a frame placed by `placement` overlap the visible region (the
    /// clip bounds while clipping); touching edges count as visible and the bounds' valid flag
    /// is not consulted.
    virtual bool isVisible(const PWBounds& bounds, const PWLocation& placement) const = 0;
    /// Clips drawing and culling to world bounds until clearClipBounds. False, changing
    /// nothing, while already clipping or when the bounds cover no area of the view.
    virtual bool setClipBounds(const PWBounds& bounds) = 0;
    virtual void clearClipBounds() = 0;
    /// The culling rectangle in world millimetres (1 mm wider on every side than asked for);
    /// invalid when not clipping.
    virtual PWBounds getClipBounds() const = 0;
    /// Document millimetres covered by one device unit at the current zoom.
    virtual double getDeviceScale() const = 0;

    virtual void setAlpha(const double& alpha) = 0;
    virtual double getAlpha() const = 0;
    /// Clips to the region (in the frame of the current transform) until restoreClippingRegion.
    virtual void setClippingRegion(const PWRegion_IF& region, bool antialias) = 0;
    virtual void restoreClippingRegion() = 0;
    virtual void setAntialias(bool antialias) = 0;
    virtual bool getAntialias() const = 0;
    /// Everything drawn until endShadowGroup casts one shadow.
    virtual void beginShadowGroup() = 0;
    virtual void endShadowGroup() = 0;
    /// 0 normal; values above 255 blend by difference.
    virtual uint16_t getDrawMode() const = 0;
    virtual void setDrawMode(const uint16_t& mode) = 0;
    /// The shadow as the caller set it (unscaled).
    virtual ShadowAttributes getShadow() const = 0;
    virtual void setShadow(const ShadowAttributes& shadow) = 0;
    /// Closes the shadow group that beginShadow opened, if any.
    virtual void endShadow() = 0;
    /// Opens a shadow group with the shadow; consecutive calls with an equal shadow keep one
    /// group open, so runs of equally shadowed objects share it.
    virtual void beginShadow(const ShadowAttributes& shadow) = 0;
    virtual void setStrokeColour(const ColourVal& colour) = 0;
    virtual ColourVal getStrokeColour() const = 0;
    /// Lengths in world millimetres; the view scales them for the canvas.
    virtual void setStrokeAttributes(const StrokeAttributes& attributes) = 0;
    /// The canvas's (scaled) copy.
    virtual StrokeAttributes getStrokeAttributes() const = 0;
    virtual void setFillColour(const ColourVal& colour) = 0;
    virtual ColourVal getFillColour() const = 0;
    virtual void setSecondaryFillColour(const ColourVal& colour) = 0;
    virtual ColourVal getSecondaryFillColour() const = 0;
    virtual void setFillAttributes(const FillAttributes& attributes) = 0;
    virtual FillAttributes getFillAttributes() const = 0;
    /// Not owned; may be null.
    virtual void setFont(const Font_IF* font) = 0;
    virtual const Font_IF* getFont() const = 0;
    /// Sizes in world millimetres; the view scales them for the canvas.
    virtual void setTextAttributes(const GlyphRenderAttributes& attributes) = 0;
    /// The canvas's (scaled) copy.
    virtual GlyphRenderAttributes getTextAttributes() const = 0;

    /// Geometry in the frame of the current transform, stroked or (region) filled with the
    /// current state. The trailing arguments are handed on and change nothing in the view.
    virtual void portray(const PWLineSegment_IF& segment, int flag) = 0;
    virtual void portray(const PWPolyLine_IF& polyLine, int flag) = 0;
    virtual void portray(const PWBezier_IF& bezier, int flag) = 0;
    virtual void portray(const PWContour_IF& contour, int flag) = 0;
    virtual void portray(const PWPath_IF& path, int flag) = 0;
    virtual void portray(const PWRegion_IF& region, bool flag) = 0;
    /// The glyph at the origin of the current transform, with the current font and text
    /// attributes; with cull, nothing happens when its bounds are not visible.
    virtual void portray(const GlyphRecord& glyph, bool cull) = 0;
    /// A glyph collection; the transformed view draws nothing for it.
    virtual void portray(const std::vector<Glyph>& glyphs, const std::vector<PWPosition>& advances,
                         const PWLocation& placement) = 0;
    /// The image in the rectangle of `size` at the origin of the current transform; with cull,
    /// nothing happens when that rectangle is not visible.
    virtual void portray(const RenderImage_IF& image, int displayQuality, const PWExtents& size, const double& alpha,
                         bool flipHorizontally, bool flipVertically, bool cull) = 0;
    /// Link rectangles in the frame of the current transform; only PDF targets keep them.
    virtual void portrayExternalLinkSourceRect(const std::string& url, const PWBounds& bounds) = 0;
    virtual void portrayInternalLinkSourceRect(const std::string& destinationName, const PWBounds& bounds) = 0;
    virtual void addLinkDestination(const std::string& destinationName, const PWPosition& point) = 0;
};

} // namespace Q7_NS
