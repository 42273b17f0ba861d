#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/render/q7_render_attributes.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_font_if.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Q7_NS {

class PWContour_IF;
class PWCurve_IF;
class PWLineSegment_IF;
class PWPath_IF;
class PWRegion_IF;
class RenderImage_IF;

/// The engine's drawing surface. Lengths and positions are millimetres of the canvas's own
/// frame (y up, already placed and zoomed by the view); the canvas converts them to device
/// units through its render context. A drawing pass is prepare, activate, the portray
/// calls, deactivate; setters work in any state. Nothing here throws.
class Canvas_IF {
public:
    virtual ~Canvas_IF() = default;

    virtual void activate() = 0;
    virtual void deactivate() = 0;
    virtual bool isPrepared() const = 0;
    /// Obtains or creates the target's drawing context; false when there is none.
    virtual bool prepare() = 0;
    virtual void updateMapping() = 0;
    virtual bool canDraw() const = 0;
    virtual const PWExtents& getExtents() const = 0;
    virtual PWPosition deviceToMillimetres(const PWPosition& device) const = 0;
    virtual PWPosition deviceExtentToMillimetres(const PWPosition& device) const = 0;
    virtual PWPosition millimetresToDevice(const PWPosition& millimetres) const = 0;

    /// Stored in single precision; getAlpha returns the rounded value.
    virtual void setAlpha(const double& alpha) = 0;
    virtual double getAlpha() const = 0;
    /// Saves the drawing state and clips to the region by the current fill rule; each call
    /// must be balanced by restoreClippingRegion.
    virtual void setClippingRegion(const PWRegion_IF& region) = 0;
    virtual void restoreClippingRegion() = 0;
    virtual void setAntialias(bool antialias) = 0;
    virtual bool getAntialias() const = 0;
    virtual uint16_t getDrawMode() const = 0;
    virtual void setDrawMode(const uint16_t& drawMode) = 0;
    virtual ShadowAttributes getShadow() const = 0;
    /// Used by the next beginShadowGroup.
    virtual void setShadow(const ShadowAttributes& shadow) = 0;
    /// Everything drawn until endShadowGroup casts one shadow; groups do not nest.
    virtual void beginShadowGroup() = 0;
    virtual void endShadowGroup() = 0;
    virtual void setStrokeColour(const ColourVal& colour) = 0;
    virtual ColourVal getStrokeColour() const = 0;
    virtual void setStrokeAttributes(const StrokeAttributes& attributes) = 0;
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
    virtual void setTextAttributes(const GlyphRenderAttributes& attributes) = 0;
    virtual GlyphRenderAttributes getTextAttributes() const = 0;

    virtual void portray(const PWLineSegment_IF& segment) = 0;
    virtual void portray(const PWCurve_IF& polyline, bool closed) = 0;
    /// A Bezier curve, stroked as its flattening.
    virtual void portray(const PWCurve_IF& bezier) = 0;
    virtual void portray(const PWContour_IF& contour) = 0;
    virtual void portray(const PWPath_IF& path) = 0;
    /// Fills the region; `frame` (the region's bounding rectangle as the view placed it)
    /// directs gradients.
    virtual void portray(const PWRegion_IF& region, const PWCurve_IF& frame) = 0;
    /// The glyph identifier of a glyph record, with the current font and text attributes.
    virtual void portray(const Glyph& glyph, const PWLocation& location) = 0;
    /// Draws the first glyph of the collection only.
    virtual void portray(const std::vector<Glyph>& glyphs, const std::vector<PWPosition>& advances,
                         const PWLocation& location) = 0;
    /// The image scaled into `size` at the location, at a display quality (0 full; see
    /// RenderImage_IF::getDisplayImage), with an alpha multiplying the canvas alpha.
    virtual void portray(const RenderImage_IF& image, int displayQuality, const PWLocation& location,
                         const PWExtents& size, bool flipHorizontally, bool flipVertically,
                         const double& alpha) = 0;
    /// Link and destination records; only PDF targets keep them.
    virtual void portrayExternalLinkSourceRect(const std::string& url, const PWBounds& bounds) = 0;
    virtual void portrayInternalLinkSourceRect(const std::string& destinationName, const PWBounds& bounds) = 0;
    virtual void addLinkDestination(const std::string& destinationName, const PWPosition& point) = 0;
    virtual void portrayGradient(const PWRegion_IF& region, const PWCurve_IF& frame) = 0;
    virtual void portrayGradientWithAlpha(const PWRegion_IF& region, const PWCurve_IF& frame) = 0;

protected:
    Canvas_IF() = default;
    Canvas_IF(const Canvas_IF&) = default;
    Canvas_IF& operator=(const Canvas_IF&) = default;
};

} // namespace Q7_NS
