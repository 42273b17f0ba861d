#include "core_engine/render/q7_render_image_if.h"

#include "core_engine/render/q7_image_display_quality.h"

#include <cmath>

namespace Q7_NS {

std::string getImageTypeName(int index)
{
    static const char* const kNames[kImageTypeCount] = {
        "Unknown", "ICNS", "BMP", "GIF", "EPS", "JPEG", "JP2K", "ICO", "PDF", "PIC", "PNG", "PSD", "TIFF"};
    if (index < 0 || index >= kImageTypeCount)
        return kNames[kUnknownImage];
    return kNames[index];
}

namespace {

// Grow past the threshold only by the square root of the excess, so large pictures keep
// some detail while their bitmaps stay small.
float softCap(float m, float threshold, float base)
{
    if (m <= threshold)
        return 1.0f;
    return (base + std::sqrt(m - base)) / m;
}

float hardCap(float m, float limit)
{
    return m <= limit ? 1.0f : limit / m;
}

} // namespace

std::optional<float> displayScaleFactor(unsigned quality, double largerSide)
{
    const float m = static_cast<float>(largerSide);
    switch (quality) {
    case kImageQualityThumbnail: return hardCap(m, 400.0f);
    case kImageQualityMedium: return softCap(m, 1001.0f, 1000.0f);
    case kImageQualityFast: return softCap(m, 201.0f, 200.0f);
    case kImageQualityMoving: return softCap(m, 51.0f, 50.0f);
    case kImageQualitySmall: return hardCap(m, 120.0f);
    default: return std::nullopt;
    }
}

bool hasDisplayBitmap(unsigned quality)
{
    // The qualities with a scale factor are those drawn from a bitmap.
    return displayScaleFactor(quality, 0.0).has_value();
}

unsigned pdfSupersampling(unsigned quality)
{
    switch (quality) {
    case kImageQualityFast:
    case kImageQualityMoving:
    case kImageQualitySmall: return 1;
    default: return 4;
    }
}

BitmapSize displayBitmapSize(float factor, unsigned long width, unsigned long height)
{
    // The product in single precision, as the factors are: 3000 x (120 / 3000) is 120.
    auto side = [factor](unsigned long length) {
        double scaled = std::trunc(static_cast<float>(length) * factor);
        return scaled < 1.0 ? 1ul : static_cast<unsigned long>(scaled);
    };
    return {side(width), side(height)};
}

std::unique_ptr<RenderImage_IF> makeRenderImageForType(const std::string& uti)
{
    const RenderImageFactory& factory = RenderImageFactorySeam::installed();
    if (!factory)
        return nullptr;
    return factory(uti);
}

} // namespace Q7_NS
