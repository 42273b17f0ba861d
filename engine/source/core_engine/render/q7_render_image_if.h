#pragma once

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_persist.h"
#include "core_engine/foundation/q7_seam.h"
#include "core_engine/foundation/q7_value_types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Q7_NS {

/// A drawable of the platform layer (a bitmap, or a vector document); opaque to the engine.
class DisplayImage;

/// The picture of an image fill: a raster image, a PDF page or an EPS picture. Knows its
/// size in millimetres, writes itself as an "Image" element and hands the canvas a drawable
/// per display quality. The document reader's order is fixed: default construction (by
/// makeRenderImageForType), readAttributes, setData, prepareDisplayImages.
class RenderImage_IF : public Persist_IF {
public:
    ~RenderImage_IF() override = default;

    virtual std::unique_ptr<RenderImage_IF> clone() const = 0;
    virtual bool isValid() const = 0;
    /// Millimetres; 0 x 0 while invalid.
    virtual const PWExtents& getExtents() const = 0;
    /// Pixels (vector images: points, truncated).
    virtual unsigned long getDataWidth() const = 0;
    virtual unsigned long getDataHeight() const = 0;
    virtual unsigned long getSourceWidthDPI() const = 0;
    virtual unsigned long getSourceHeightDPI() const = 0;
    virtual unsigned long getUserWidthDPI() const = 0;
    virtual unsigned long getUserHeightDPI() const = 0;
    /// Raster images: sets the resolution that sizes the image (each raised to 72) and
    /// answers validity. Vector images ignore it.
    virtual bool setUserDPI(unsigned long x, unsigned long y) = 0;
    /// Qualities 4, 5, 6, 8, 9: a cached down-scaled bitmap made on first request; 7: none;
    /// any other: the full picture. Null when there is nothing to draw. Owned by the image.
    virtual const DisplayImage* getDisplayImage(unsigned quality) const = 0;
    /// An index of the image type table (getImageTypeName).
    virtual int getImageType() const = 0;
    /// The "Image" element's attributes as read.
    virtual void readAttributes(const AttributeList& attributes) = 0;
    /// The decoded "Bytes" of the element; nothing for an empty block.
    virtual void setData(std::vector<uint8_t> bytes) = 0;
    /// Makes the cached display bitmaps of qualities 8, 4 and 9 where missing.
    virtual void prepareDisplayImages() = 0;
    /// True for data kept but not decodable here (a placeholder is drawn in its place and
    /// the bytes are written back unchanged).
    virtual bool isPlaceholder() const = 0;

protected:
    RenderImage_IF() = default;
    RenderImage_IF(const RenderImage_IF&) = default;
    RenderImage_IF& operator=(const RenderImage_IF&) = default;
};

/// The image type table.
enum ImageType : int {
    kUnknownImage = 0, kICNSImage = 1, kBMPImage = 2, kGIFImage = 3, kEPSImage = 4, kJPEGImage = 5,
    kJP2KImage = 6, kICOImage = 7, kPDFImage = 8, kPICImage = 9, kPNGImage = 10, kPSDImage = 11,
    kTIFFImage = 12
};
inline constexpr int kImageTypeCount = 13;

/// "Unknown", "ICNS", ..., "TIFF"; "Unknown" for an index outside the table.
std::string getImageTypeName(int index);

/// The type identifiers "Image" elements store.
inline constexpr const char* kPDFTypeIdentifier = "com.adobe.pdf";
inline constexpr const char* kPhotoshopTypeIdentifier = "com.adobe.photoshop-image";
inline constexpr const char* kPICTTypeIdentifier = "com.apple.pict";

/// Display qualities with a cached bitmap, and the one that draws nothing.
inline constexpr unsigned kNoImageQuality = 7;
inline constexpr unsigned kDefaultDisplayQuality = 5;

/// The down-scaling factor of a display quality for a picture whose larger side is m
/// (pixels, or points for vector pictures), computed in single precision; none for
/// quality 7 and for qualities outside the table (their meaning depends on the image kind).
std::optional<float> displayScaleFactor(unsigned quality, double largerSide);
/// Whether a quality has a cached display bitmap (4, 5, 6, 8, 9).
bool hasDisplayBitmap(unsigned quality);
/// The supersampling of a vector picture's bitmap at a quality: 4 for qualities 4 and 5
/// (and qualities outside the table, which render as 5), else 1.
unsigned pdfSupersampling(unsigned quality);
/// Pixel size of a display bitmap: max(1, trunc(side * factor)) on each side.
struct BitmapSize {
    unsigned long width = 0;
    unsigned long height = 0;
};
BitmapSize displayBitmapSize(float factor, unsigned long width, unsigned long height);

/// Makes a default render image for an "Image" element's uti ("com.adobe.pdf": a PDF
/// picture; anything else: a raster image). The platform layer supplies it to the engine's
/// start-up.
using RenderImageFactory = std::function<std::unique_ptr<RenderImage_IF>(const std::string& uti)>;
using RenderImageFactorySeam = Seam<RenderImageFactory>;
/// Null when no factory is installed.
std::unique_ptr<RenderImage_IF> makeRenderImageForType(const std::string& uti);

} // namespace Q7_NS
