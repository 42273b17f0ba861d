/*
 * Checks whether JPEG bytes can be embedded unchanged, and renders PDF pages into cairo bitmaps
 * for display. The page path settles the quality, works out a supersampled pixel size, gets a
 * surface from createRGBDisplayBitmap, draws through poppler and hands the surface to
 * DisplayImage. The JPEG check stands apart and reads segment headers without decoding.
 */
#include "integration/images/q7_cairo_image_utils.h"

#include "integration/images/q7_poppler.h"

#include "core_engine/foundation/q7_log.h"
#include "core_engine/render/q7_render_image_if.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace Q7_NS {

namespace CairoImageUtils {

namespace {

// cairo's image surfaces stop at 32767 pixels a side.
constexpr int kLargestSide = 32767;

} // namespace

// Walks the marker segments up to the first frame header, which alone decides; bytes that run out
// before one give false.
bool isEmbeddableJPEG(const uint8_t* bytes, size_t count)
{
    if (!bytes || count < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return false;
    size_t at = 2;
    while (at + 4 <= count) {
        if (bytes[at] != 0xFF)
            return false;
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) // end of image or scan data before any frame
            return false;
        // The big-endian length counts its own two bytes but not the marker. Together with the
        // minimum of 8 for a frame, the bound below keeps the component count at offset 9 inside
        // the buffer.
        const size_t length = (size_t(bytes[at + 2]) << 8) | bytes[at + 3];
        if (length < 2 || at + 2 + length > count)
            return false;
        // C4, C8 and CC fall within the frame range but are not frame headers.
        const bool frame = (marker >= 0xC0 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Sequential and progressive Huffman frames only: PDF readers decode nothing else.
            if (marker > 0xC2 || length < 8)
                return false;
            const uint8_t precision = bytes[at + 4];
            const uint8_t components = bytes[at + 9];
            return precision == 8 && (components == 1 || components == 3);
        }
        // A segment at 2 with length 16 puts the next marker at 20.
        at += 2 + length;
    }
    return false;
}

CairoSurfacePtr createRGBDisplayBitmap(int width, int height)
{
    if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide) {
        q7Log("CairoImageUtils::createRGBDisplayBitmap(): unable to allocate memory, line %d", __LINE__);
        return nullptr;
    }
    CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        q7Log("CairoImageUtils::createRGBDisplayBitmap(): unable to allocate memory, line %d", __LINE__);
        return nullptr;
    }
    return surface;
}

std::shared_ptr<const DisplayImage> createScaledImageFromPDF_ForDisplay(PopplerPage* page, double width,
                                                                       double height, unsigned quality)
{
    if (quality == kNoImageQuality || !page)
        return nullptr;
    if (!hasDisplayBitmap(quality))
        quality = kDefaultDisplayQuality;
    const std::optional<float> factor = displayScaleFactor(quality, std::max(width, height));
    const unsigned s = pdfSupersampling(quality);
    const BitmapSize size = displayBitmapSize(factor.value_or(1.0f), static_cast<unsigned long>(width),
                                              static_cast<unsigned long>(height));
    // Kept in double so the limit is tested before narrowing to int: s = 2 and a width of 20000
    // give 40000, above 32767, so no bitmap is made.
    const double pixelWidth = static_cast<double>(s) * size.width;
    const double pixelHeight = static_cast<double>(s) * size.height;
    CairoSurfacePtr bitmap = pixelWidth <= kLargestSide && pixelHeight <= kLargestSide
        ? createRGBDisplayBitmap(static_cast<int>(pixelWidth), static_cast<int>(pixelHeight))
        : nullptr;
    if (!bitmap) {
        q7Log("CairoImageUtils::createScaledImageFromPDF_ForDisplay() failed to create Bitmap Context, line %d",
              __LINE__);
        return nullptr;
    }
    {
        // The inner scope releases the context before the surface is moved away.
        CairoContextPtr cr(cairo_create(bitmap.get()));
        const double scale = s * static_cast<double>(factor.value_or(1.0f));
        cairo_scale(cr.get(), scale, scale);
        poppler().pageRender(page, cr.get());
    }
    return DisplayImage::fromSurface(std::move(bitmap));
}

} // namespace CairoImageUtils

} // namespace Q7_NS
