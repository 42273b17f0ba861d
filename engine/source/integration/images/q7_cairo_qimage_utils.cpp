/*
 * Copies Qt images into cairo surfaces, either at full size or scaled down to a quality's bitmap.
 * Both ways end in displayImageFromQImage, which converts the pixel format, copies the rows and
 * may attach the original JPEG bytes. Those bytes are shared, and the surface holds its own
 * reference to them.
 */
#include "integration/images/q7_cairo_image_utils.h"

#include "core_engine/foundation/q7_log.h"
#include "core_engine/render/q7_render_image_if.h"

#include <QImage>

#include <algorithm>
#include <cstddef>
#include <cstring>

// The bitmaps of decoded image files: Qt's images made into cairo's.

namespace Q7_NS {

namespace CairoImageUtils {

namespace {

// Called by cairo when it drops the attached data; deletes the heap-held shared_ptr, and with it
// this surface's claim on the bytes.
void releaseJPEGBytes(void* bytes)
{
    delete static_cast<std::shared_ptr<const std::vector<uint8_t>>*>(bytes);
}

bool attachJPEG(cairo_surface_t* surface, const std::shared_ptr<const std::vector<uint8_t>>& jpeg)
{
    // Cairo keeps only a raw pointer to the bytes, so a heap copy of the shared_ptr travels along
    // as the closure. If attaching fails, cairo does not take it over and it is deleted here.
    auto* held = new std::shared_ptr<const std::vector<uint8_t>>(jpeg);
    if (cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, jpeg->data(), jpeg->size(), releaseJPEGBytes, held)
        != CAIRO_STATUS_SUCCESS) {
        delete held;
        return false;
    }
    return true;
}

} // namespace

std::shared_ptr<const DisplayImage> displayImageFromQImage(const QImage& image,
                                                           std::shared_ptr<const std::vector<uint8_t>> jpeg)
{
    if (image.isNull())
        return nullptr;
    // ARGB32 premultiplied is cairo's ARGB32 on this (little-endian) machine.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    CairoSurfacePtr surface = createRGBDisplayBitmap(source.width(), source.height());
    if (!surface)
        return nullptr;
    // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards. The
    // JPEG goes on last, since cairo discards attached data when a surface is modified.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const size_t rowBytes = static_cast<size_t>(source.width()) * 4;
    // Copied row by row because the two strides may differ: a width of 3 copies 12 bytes, then
    // moves on by cairo's stride.
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride, source.constScanLine(y), rowBytes);
    cairo_surface_mark_dirty(surface.get());
    // Without the bytes the PDF holds the pixels, so a failure costs size, not the picture.
    if (jpeg && !jpeg->empty())
        attachJPEG(surface.get(), jpeg);
    return DisplayImage::fromSurface(std::move(surface));
}

std::shared_ptr<const DisplayImage> createScaledImageFromImage_ForDisplay(const QImage& image, unsigned quality)
{
    if (quality == kNoImageQuality || image.isNull())
        return nullptr;
    const unsigned long width = static_cast<unsigned long>(image.width());
    const unsigned long height = static_cast<unsigned long>(image.height());
    // The longer side picks the factor; without one the image is converted unscaled.
    const std::optional<float> factor = displayScaleFactor(quality, static_cast<double>(std::max(width, height)));
    if (!factor)
        return displayImageFromQImage(image);
    const BitmapSize size = displayBitmapSize(*factor, width, height);
    const QImage scaled = image.scaled(static_cast<int>(size.width), static_cast<int>(size.height),
                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // No JPEG is passed on, because the original bytes would no longer match the scaled size.
    std::shared_ptr<const DisplayImage> result = displayImageFromQImage(scaled);
    if (!result)
        q7Log("CairoImageUtils::createScaledImageFromImage_ForDisplay() failed to create Bitmap Context, line %d",
              __LINE__);
    return result;
}

} // namespace CairoImageUtils

} // namespace Q7_NS
