#pragma once

#include "core_engine/render/q7_render_image_if.h"

#include <memory>
#include <string>

namespace Q7_NS {

/// The render image of an image file, its class chosen by the type group of the file's name
/// (bitmap: a raster image; EPS: an EPS image; other vector files: a PDF image); none for a
/// file of any other type, which is not opened. An unreadable or undecodable image file gives
/// an invalid image, which callers test with isValid.
std::unique_ptr<RenderImage_IF> createRenderImageFromFile(const std::string& path);

/// The factory the document reader's "Image" element uses: "com.adobe.pdf" makes a PDFImage,
/// any other uti a RasterImage.
std::unique_ptr<RenderImage_IF> createRenderImageForType(const std::string& uti);

} // namespace Q7_NS
