#include "integration/images/q7_cairo_image_utils.h"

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

} // namespace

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

std::shared_ptr<const DisplayImage> displayImageFromQImage(const QImage& image)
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
        poppler_page_render(page, cr.get());
    }
    return DisplayImage::fromSurface(std::move(bitmap));
}

} // namespace CairoImageUtils

} // namespace Q7_NS
