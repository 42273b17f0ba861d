#pragma once

#include <cairo.h>

namespace Q7_NS {

/// Blurs an A8 image surface in place with three box blurs, which together approximate a
/// Gaussian of standard deviation `sigma` pixels. Nothing happens for a sigma below half a
/// pixel or a surface of another format.
void blurAlphaSurface(cairo_surface_t* surface, double sigma);

} // namespace Q7_NS
