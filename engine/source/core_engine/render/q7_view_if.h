#pragma once

#include "core_engine/foundation/q7_value_types.h"

#include <cstdint>

namespace Q7_NS {

class Canvas_IF;
class ColourVal;
class PWBezier_IF;
class PWContour_IF;
class PWLineSegment_IF;
class PWPath_IF;
class PWPolyLine_IF;
class PWRegion_IF;
class RenderImage_IF;

/// A transformed view over a canvas: callers speak document millimetres in the frame of the
/// node being drawn; the view places that frame in the world (setTransform), maps the world
/// into its own rectangle (its location and zoom) and hands the canvas the result.
///
/// Two placements are kept apart: setLocation places the view itself in the world (scrolling),
/// setTransform names the frame the caller is drawing in. Layout nodes compose their own
/// placement and hand it to setTransform before drawing.
class PWView_IF {
public:
    virtual ~PWView_IF() = default;

    /// The canvas the view draws on (not owned by the caller; may be null).
    virtual Canvas_IF* getCanvas() = 0;
    virtual const Canvas_IF* getCanvas() const = 0;

    /// The world position of the view's origin and the view's angle.
    virtual void setLocation(const PWLocation& location) = 0;
    virtual const PWLocation& getLocation() const = 0;
    /// The placement of the frame that the next drawing calls are given in (object to world).
    virtual void setTransform(const PWLocation& placement) = 0;
    /// Whether bounds given in a frame placed by `placement` overlap the visible region;
    /// touching edges count as visible and the bounds' valid flag is not consulted.
    virtual bool isVisible(const PWBounds& bounds, const PWLocation& placement) const = 0;
    /// Document millimetres covered by one device unit at the current zoom.
    virtual double getDeviceScale() const = 0;

    virtual void setAlpha(const double& alpha) = 0;
    virtual double getAlpha() const = 0;
    /// Clips to the region (in the frame of the current transform) until restoreClippingRegion.
    virtual void setClippingRegion(const PWRegion_IF& region, bool antialias) = 0;
    virtual void restoreClippingRegion() = 0;
    virtual void setAntialias(bool antialias) = 0;
    virtual bool getAntialias() const = 0;
    /// 0 normal; values above 255 blend by difference.
    virtual uint16_t getDrawMode() const = 0;
    virtual void setDrawMode(const uint16_t& mode) = 0;
    virtual void setStrokeColour(const ColourVal& colour) = 0;
    virtual void setFillColour(const ColourVal& colour) = 0;

    /// Geometry in the frame of the current transform, stroked or (region) filled with the
    /// current state. The trailing arguments are handed on and change nothing in the view.
    virtual void portray(const PWLineSegment_IF& segment, int flag) = 0;
    virtual void portray(const PWPolyLine_IF& polyLine, int flag) = 0;
    virtual void portray(const PWBezier_IF& bezier, int flag) = 0;
    virtual void portray(const PWContour_IF& contour, int flag) = 0;
    virtual void portray(const PWPath_IF& path, int flag) = 0;
    virtual void portray(const PWRegion_IF& region, bool flag) = 0;
    /// The image in the rectangle of `size` at the origin of the current transform; with cull,
    /// nothing happens when that rectangle is not visible.
    virtual void portray(const RenderImage_IF& image, int displayQuality, const PWExtents& size, const double& alpha,
                         bool flipHorizontally, bool flipVertically, bool cull) = 0;
};

} // namespace Q7_NS
