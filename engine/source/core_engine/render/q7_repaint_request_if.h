#pragma once

#include "core_engine/foundation/q7_value_types.h"

namespace Q7_NS {

/// How a screen view asks the window system to display its window again; the desktop layer
/// implements it over its widget. Rectangles are in the view's device units, y up from the
/// lower-left corner.
class RepaintRequest_IF {
public:
    virtual ~RepaintRequest_IF() = default;
    /// The whole view.
    virtual void setNeedsDisplay() = 0;
    virtual void setNeedsDisplayInRect(const PWBounds& deviceRect) = 0;
    /// Moves what the window shows of the view by a device offset, as the view's buffer was
    /// moved, and asks for the part that came into view. False, with nothing moved, where the
    /// window cannot move its picture that way: the view is then displayed whole.
    virtual bool scrollDisplay(const PWPosition& deviceOffset)
    {
        (void)deviceOffset;
        return false;
    }
};

} // namespace Q7_NS
