/*
 * Chooses the class for an image: by the type group of the name for a file, by the stored type
 * identifier for a document being read.
 */
#include "integration/images/q7_render_images.h"

#include "integration/images/q7_eps_image.h"
#include "integration/images/q7_image_conversion.h"
#include "integration/images/q7_image_data.h"
#include "integration/images/q7_pdf_image.h"
#include "integration/images/q7_raster_image.h"
#include "integration/text/q7_file_types.h"

namespace Q7_NS {

std::unique_ptr<RenderImage_IF> createRenderImageFromFile(const std::string& path)
{
    if (isFileOfType(path, kBitmapFileGroup))
        return std::make_unique<RasterImage>(path);
    // Tested before the vector group, so a file that belongs to both is treated as EPS.
    if (isFileOfType(path, kEPSFileGroup))
        return makeVectorImage(ImageConversion::Kind::EPS, readFileBytes(path).value_or(std::vector<uint8_t>()));
    if (isFileOfType(path, kVectorFileGroup))
        return makeVectorImage(ImageConversion::Kind::PDF, readFileBytes(path).value_or(std::vector<uint8_t>()));
    return nullptr;
}

std::unique_ptr<RenderImage_IF> createRenderImageForType(const std::string& uti)
{
    if (uti == kPDFTypeIdentifier)
        return makeReadVectorImage();
    // The identifier is not handed over: the image starts empty as PNG and learns its type from
    // readAttributes and setData.
    return std::make_unique<RasterImage>();
}

} // namespace Q7_NS
