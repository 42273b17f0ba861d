#pragma once

#include <cairo.h>

namespace Q7_NS {

/// Blurs an A8 image surface in place with three box blurs, which together approximate a
/// Gaussian of standard deviation `sigma` pixels. Nothing happens for a sigma below half a
/// pixel or a surface of another format.
void blurAlphaSurface(cairo_surface_t* surface, double sigma);

/// As blurAlphaSurface, for the pixels of one box of the surface only (clamped to it);
/// pixels outside the box count as transparent and stay as they are.
void blurAlphaRegion(cairo_surface_t* surface, double sigma, int x, int y, int width, int height);

/// How many pixels the blur of deviation `sigma` spreads a pixel on each side (0: no blur).
int blurSpread(double sigma);

} // namespace Q7_NS
