#include "integration/images/q7_cairo_image_utils.h"

#include "integration/images/q7_poppler.h"

#include "core_engine/foundation/q7_log.h"
#include "core_engine/render/q7_render_image_if.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace Q7_NS {

namespace CairoImageUtils {

namespace {

// cairo's image surfaces stop at 32767 pixels a side.
constexpr int kLargestSide = 32767;

void releaseJPEGBytes(void* bytes)
{
    delete static_cast<std::shared_ptr<const std::vector<uint8_t>>*>(bytes);
}

bool attachJPEG(cairo_surface_t* surface, const std::shared_ptr<const std::vector<uint8_t>>& jpeg)
{
    auto* held = new std::shared_ptr<const std::vector<uint8_t>>(jpeg);
    if (cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, jpeg->data(), jpeg->size(), releaseJPEGBytes, held)
        != CAIRO_STATUS_SUCCESS) {
        delete held;
        return false;
    }
    return true;
}

} // namespace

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
        const size_t length = (size_t(bytes[at + 2]) << 8) | bytes[at + 3];
        if (length < 2 || at + 2 + length > count)
            return false;
        const bool frame = (marker >= 0xC0 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Sequential and progressive Huffman frames only: PDF readers decode nothing else.
            if (marker > 0xC2 || length < 8)
                return false;
            const uint8_t precision = bytes[at + 4];
            const uint8_t components = bytes[at + 9];
            return precision == 8 && (components == 1 || components == 3);
        }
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
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const size_t rowBytes = static_cast<size_t>(source.width()) * 4;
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
    const std::optional<float> factor = displayScaleFactor(quality, static_cast<double>(std::max(width, height)));
    if (!factor)
        return displayImageFromQImage(image);
    const BitmapSize size = displayBitmapSize(*factor, width, height);
    const QImage scaled = image.scaled(static_cast<int>(size.width), static_cast<int>(size.height),
                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::shared_ptr<const DisplayImage> result = displayImageFromQImage(scaled);
    if (!result)
        q7Log("CairoImageUtils::createScaledImageFromImage_ForDisplay() failed to create Bitmap Context, line %d",
              __LINE__);
    return result;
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
        CairoContextPtr cr(cairo_create(bitmap.get()));
        const double scale = s * static_cast<double>(factor.value_or(1.0f));
        cairo_scale(cr.get(), scale, scale);
        poppler().pageRender(page, cr.get());
    }
    return DisplayImage::fromSurface(std::move(bitmap));
}

} // namespace CairoImageUtils

} // namespace Q7_NS
