#pragma once

#include "integration/canvas/q7_cairo_handles.h"
#include "integration/images/q7_display_image.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class QImage;

namespace Q7_NS {

/// The scaling functions of the render images: display bitmaps made once per quality.
namespace CairoImageUtils {

/// A cleared ARGB32 bitmap; null, with a log line, when it cannot be made.
CairoSurfacePtr createRGBDisplayBitmap(int width, int height);
/// The image as a bitmap at its own size; null for a null image. With `jpeg` (the bytes the
/// image was decoded from, at its size and orientation) a PDF embeds those bytes instead of
/// the pixels; the bitmap keeps them alive.
std::shared_ptr<const DisplayImage> displayImageFromQImage(
    const QImage& image, std::shared_ptr<const std::vector<uint8_t>> jpeg = nullptr);
/// Whether JPEG bytes can go into a PDF as they stand: baseline or progressive, 8 bits, grey
/// or colour. CMYK is left out: such files are mostly stored inverted, which a PDF reader
/// cannot tell from the bytes alone.
bool isEmbeddableJPEG(const uint8_t* bytes, size_t count);
/// The quality's display bitmap of a raster image (a copy even when the factor is 1);
/// null for quality 7; the image itself at full size for a quality outside the table.
std::shared_ptr<const DisplayImage> createScaledImageFromImage_ForDisplay(const QImage& image, unsigned quality);
/// The quality's bitmap of a PDF page of width x height points, supersampled as the table
/// says; a quality outside the table renders as quality 5; null for quality 7.
std::shared_ptr<const DisplayImage> createScaledImageFromPDF_ForDisplay(PopplerPage* page, double width,
                                                                       double height, unsigned quality);

} // namespace CairoImageUtils

} // namespace Q7_NS
