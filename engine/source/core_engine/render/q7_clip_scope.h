#pragma once

#include "core_engine/render/q7_canvas_if.h"
#include "core_engine/render/q7_view_if.h"

namespace Q7_NS {

class PWRegion_IF;

/// Clips a view or a canvas to a region for the guard's lifetime. Setting a clip saves the
/// drawing state until it is restored, so every way out of the scope (an exception from the
/// drawing inside included) must restore it, or everything drawn after stays clipped.
template <class Surface>
class ClipScope {
public:
    /// A view clip: the region in the frame of the current transform.
    ClipScope(Surface& surface, const PWRegion_IF& region, bool antialias) : m_surface(surface)
    {
        surface.setClippingRegion(region, antialias);
    }
    /// A canvas clip: the region in the canvas's own frame.
    ClipScope(Surface& surface, const PWRegion_IF& region) : m_surface(surface)
    {
        surface.setClippingRegion(region);
    }
    ~ClipScope() { m_surface.restoreClippingRegion(); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    Surface& m_surface;
};

using ViewClipScope = ClipScope<PWView_IF>;
using CanvasClipScope = ClipScope<Canvas_IF>;

} // namespace Q7_NS
