/*
 * Blurs 8-bit alpha pixels in place by averaging along rows and then columns, three times over.
 * blurSpread turns the deviation into the total reach of the three rounds, and blurAlphaRegion
 * takes a third of it as the radius of each box, so the reported spread and the actual blur agree.
 * blurAlphaSurface is the same work on the whole surface.
 */
#include "integration/canvas/q7_cairo_blur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Q7_NS {

namespace {

// One box pass of width 2r+1 over `count` values spaced `step` apart; edges count as 0,
// so the shadow fades out at the raster's border.
void boxPass(uint8_t* data, int count, int step, int r, std::vector<uint32_t>& line)
{
    // The results overwrite data, yet the window still needs the original values behind it, hence
    // the copy.
    line.assign(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i)
        line[static_cast<size_t>(i)] = data[i * step];
    const uint32_t width = static_cast<uint32_t>(2 * r + 1);
    uint32_t sum = 0;
    for (int i = 0; i <= std::min(r, count - 1); ++i)
        sum += line[static_cast<size_t>(i)];
    for (int i = 0; i < count; ++i) {
        // Adding half the width rounds to nearest: with r = 1, a lone 255 becomes (255 + 1) / 3 =
        // 85 in three pixels. The divisor stays the full width at the edges too.
        data[i * step] = static_cast<uint8_t>((sum + width / 2) / width);
        const int add = i + r + 1;
        const int drop = i - r;
        if (add < count)
            sum += line[static_cast<size_t>(add)];
        if (drop >= 0)
            sum -= line[static_cast<size_t>(drop)];
    }
}

} // namespace

int blurSpread(double sigma)
{
    if (!std::isfinite(sigma) || sigma < 0.5)
        return 0;
    // The box width that three passes need for a Gaussian of this deviation (as SVG's
    // feGaussianBlur specifies).
    const double box = std::floor(sigma * 3.0 * std::sqrt(2.0 * M_PI) / 4.0 + 0.5);
    if (!(box < 1e6))
        return 1 << 20; // a radius beyond any raster: the whole surface is blurred
    // For sigma 2, box is 4, the radius 2 and the spread 6. The minimum radius of 1 makes the
    // smallest spread 3.
    return 3 * std::max(1, static_cast<int>(box) / 2);
}

void blurAlphaSurface(cairo_surface_t* surface, double sigma)
{
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_A8)
        return;
    blurAlphaRegion(surface, sigma, 0, 0, cairo_image_surface_get_width(surface),
                    cairo_image_surface_get_height(surface));
}

void blurAlphaRegion(cairo_surface_t* surface, double sigma, int x, int y, int width, int height)
{
    if (!std::isfinite(sigma) || sigma < 0.5 || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_A8)
        return;
    const int surfaceWidth = cairo_image_surface_get_width(surface);
    const int surfaceHeight = cairo_image_surface_get_height(surface);
    const int left = std::clamp(x, 0, surfaceWidth);
    const int top = std::clamp(y, 0, surfaceHeight);
    // Uses the unclamped x, so a box hanging over the left edge is cut, not moved: x = -3 with
    // width 10 gives 0..7.
    const int right = std::clamp(x + std::max(0, width), left, surfaceWidth);
    const int bottom = std::clamp(y + std::max(0, height), top, surfaceHeight);
    if (right <= left || bottom <= top)
        return;
    // Cairo requires a flush before its pixels are accessed directly and mark_dirty after they are
    // changed.
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    uint8_t* data = cairo_image_surface_get_data(surface) + static_cast<std::ptrdiff_t>(top) * stride + left;
    const int r = blurSpread(sigma) / 3;
    std::vector<uint32_t> line;
    for (int pass = 0; pass < 3; ++pass) {
        for (int row = 0; row < bottom - top; ++row)
            boxPass(data + static_cast<std::ptrdiff_t>(row) * stride, right - left, 1, r, line);
        for (int column = 0; column < right - left; ++column)
            boxPass(data + column, bottom - top, stride, r, line);
    }
    cairo_surface_mark_dirty(surface);
}

} // namespace Q7_NS
