#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/render/q7_view_if.h"

namespace Q7_NS {

/// The scrolling, zooming document view as the zoom and scroll helpers drive it. Its scale is
/// in millimetres per device unit (100 % zoom is 1), always set with equal components.
class BoundedView_IF {
public:
    virtual ~BoundedView_IF() = default;

    virtual ViewScale getScale() const = 0;
    virtual void setScale(const ViewScale& scale) = 0;
    /// The view's size in device units.
    virtual PWExtents getDeviceSize() const = 0;
    /// The visible area in millimetres, before the offset is added.
    virtual PWBounds getVisibleArea() const = 0;
    virtual PWPosition getOffset() const = 0;
    /// Scrolls so that the visible area's left (or bottom) edge lies at the coordinate, in
    /// millimetres; the offset changes, the visible area's own origin does not.
    virtual void scrollX(double x) = 0;
    virtual void scrollY(double y) = 0;
};

} // namespace Q7_NS
