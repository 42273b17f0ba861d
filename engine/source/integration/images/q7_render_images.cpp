#include "integration/images/q7_render_images.h"

#include "integration/images/q7_eps_image.h"
#include "integration/images/q7_image_data.h"
#include "integration/images/q7_pdf_image.h"
#include "integration/images/q7_raster_image.h"

namespace Q7_NS {

std::unique_ptr<RenderImage_IF> createRenderImageFromFile(const std::string& path)
{
    std::vector<uint8_t> bytes = readFileBytes(path).value_or(std::vector<uint8_t>());
    const std::string uti = sniffTypeIdentifier(bytes.data(), bytes.size());
    if (uti == kPDFTypeIdentifier)
        return std::make_unique<PDFImage>(std::move(bytes));
    if (uti == "com.adobe.encapsulated-postscript")
        return std::make_unique<EPSImage>(bytes);
    return std::make_unique<RasterImage>(std::move(bytes));
}

std::unique_ptr<RenderImage_IF> createRenderImageForType(const std::string& uti)
{
    if (uti == kPDFTypeIdentifier)
        return std::make_unique<PDFImage>();
    return std::make_unique<RasterImage>();
}

} // namespace Q7_NS
