/*
 * Decodes picture bytes with Qt, works out their type, resolution and size in millimetres, and
 * hands out display bitmaps that are made on demand and cached by quality. The constructors that
 * take content and setData go through loadFromData and then setUserDPI, which has the last word on
 * extents and validity. The constructor passes the resolution of the bytes, setData the user
 * resolution already held, so a reader must call readAttributes before setData. Bytes that do not
 * decode make the image an invalid placeholder, yet persist still writes them.
 */
#include "integration/images/q7_raster_image.h"

#include "integration/images/q7_cairo_image_utils.h"
#include "integration/images/q7_image_data.h"

#include "core_engine/foundation/q7_number.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageIOHandler>
#include <QImageReader>

#include <cmath>

namespace Q7_NS {

namespace {

constexpr unsigned long kBaseDPI = 72;
constexpr double kMillimetresPerInch = 25.4;
constexpr unsigned kFullImage = 0;
const char* const kDefaultIdentifier = "public.png";

// Every stated value up to 72 counts as 72, the resolution of images that state none.
unsigned long sourceDPIFrom(double statedDPI)
{
    // Rounds before comparing: 72.4 becomes 72 and 299.9994 becomes 300, while 0 or a negative
    // value ends up as 72.
    const long rounded = std::lround(statedDPI);
    return rounded < 73 ? kBaseDPI : static_cast<unsigned long>(rounded);
}

// The resolution Qt gives an image whose file states none, to tell it from a stated one.
int defaultDotsPerMetre()
{
    // Read once from a throwaway one-pixel image, since the default is Qt's to choose and is not a
    // constant here.
    static const int dpm = QImage(1, 1, QImage::Format_ARGB32).dotsPerMeterX();
    return dpm;
}

StatedResolution resolutionOf(const std::vector<uint8_t>& bytes, const QImage& image)
{
    if (std::optional<StatedResolution> stated = readStatedResolution(bytes.data(), bytes.size()))
        return *stated;
    // PNG and JPEG state theirs in the headers read above; for the other formats Qt's
    // reader is asked, and a value equal to Qt's own default means "none".
    const bool headerFormat = !bytes.empty() && (bytes[0] == 0x89 || bytes[0] == 0xFF);
    const int dpmX = image.dotsPerMeterX();
    const int dpmY = image.dotsPerMeterY();
    // A PNG or JPEG that gets this far had no usable statement in its header, so Qt's values are
    // not consulted for it. For the other formats both axes must equal the default to count as
    // unstated.
    if (headerFormat || (dpmX == defaultDotsPerMetre() && dpmY == defaultDotsPerMetre()))
        return {double(kBaseDPI), double(kBaseDPI)};
    // An inch is 0.0254 m, so 11811 dots per metre gives 299.9994 dpi, which sourceDPIFrom rounds
    // to 300.
    const double x = dpmX * 0.0254;
    const double y = dpmY * 0.0254;
    // One implausible axis discards both, so a believable value is not paired with a made-up one.
    if (!isPlausibleResolution(x) || !isPlausibleResolution(y))
        return {double(kBaseDPI), double(kBaseDPI)};
    return {x, y};
}

// A negative number becomes 0 instead of wrapping round to a huge unsigned value; setUserDPI later
// raises 0 to 72.
unsigned long dpiAttribute(const std::string& text)
{
    const int value = parseAtoi(text);
    return value < 0 ? 0ul : static_cast<unsigned long>(value);
}

} // namespace

RasterImage::RasterImage() : m_uti(kDefaultIdentifier) {}

// A file that cannot be read is passed on as empty bytes, which loadFromData ignores.
RasterImage::RasterImage(const std::string& path)
    : RasterImage(readFileBytes(path).value_or(std::vector<uint8_t>()))
{
}

RasterImage::RasterImage(std::vector<uint8_t> bytes) : RasterImage()
{
    loadFromData(std::move(bytes));
    // Starts the picture at its natural size. When nothing was decoded the pixel size is 0, so
    // this call leaves the image invalid and no bitmaps are made.
    setUserDPI(m_sourceDPIX, m_sourceDPIY);
    if (m_valid) {
        getDisplayImage(4);
        getDisplayImage(9);
        getDisplayImage(8);
    }
}

RasterImage::RasterImage(const RasterImage& other) = default;

RasterImage::~RasterImage() = default;

void RasterImage::loadFromData(std::vector<uint8_t> bytes)
{
    if (bytes.empty())
        return;
    // getDisplayImage returns a cached bitmap without checking which pixels it came from, so the
    // old ones must go first. Copies have their own map and keep theirs.
    m_displayImages.clear();
    auto data = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    m_data = data;
    // fromRawData does not copy: the array and the buffer over it read straight from the shared
    // bytes, which the local pointer keeps alive until decoding ends.
    QByteArray raw = QByteArray::fromRawData(reinterpret_cast<const char*>(data->data()),
                                             static_cast<qsizetype>(data->size()));
    QBuffer buffer(&raw);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The Exif orientation is applied while reading, so the width and height taken below are those
    // of the upright picture.
    reader.setAutoTransform(true);
    // Asked before the read, because the reader may report no format once the image has been
    // consumed.
    const std::string format = reader.format().toStdString();
    QImage image;
    if (!reader.read(&image) || image.isNull() || image.width() <= 0 || image.height() <= 0) {
        // Kept as they came, under the type they were stored with when nothing better is
        // known, so a save writes them back.
        const std::string sniffed = sniffTypeIdentifier(data->data(), data->size());
        if (!sniffed.empty())
            m_uti = sniffed;
        m_placeholder = true;
        m_embedsAsJPEG = false;
        m_valid = false;
        // setData may run on an image that already holds a picture, so its pixels and size are
        // cleared too. The zero size also makes the setUserDPI call that follows fail.
        m_image = QImage();
        m_dataWidth = m_dataHeight = 0;
        m_extents = PWExtents();
        return;
    }
    // The type comes from Qt's format name, then from the bytes' signature, then falls back to
    // PNG. After a successful decode it replaces a uti taken from the attributes.
    std::string uti = typeIdentifierForQtFormat(format);
    if (uti.empty())
        uti = sniffTypeIdentifier(data->data(), data->size());
    m_uti = uti.empty() ? std::string(kDefaultIdentifier) : uti;
    m_placeholder = false;
    // Turned or mirrored by its Exif orientation, the picture no longer matches its bytes.
    m_embedsAsJPEG = format == "jpeg" && reader.transformation() == QImageIOHandler::TransformationNone
        && CairoImageUtils::isEmbeddableJPEG(data->data(), data->size());
    m_image = image;
    m_dataWidth = static_cast<unsigned long>(image.width());
    m_dataHeight = static_cast<unsigned long>(image.height());
    const StatedResolution dpi = resolutionOf(*data, image);
    m_sourceDPIX = sourceDPIFrom(dpi.x);
    m_sourceDPIY = sourceDPIFrom(dpi.y);
    m_extents = PWExtents(kMillimetresPerInch / m_sourceDPIX * m_dataWidth,
                          kMillimetresPerInch / m_sourceDPIY * m_dataHeight);
    m_valid = true;
}

bool RasterImage::setUserDPI(unsigned long x, unsigned long y)
{
    // Values below 72 are raised even when there are no pixels, so persist writes at least 72 once
    // this has run.
    m_userDPIX = x < kBaseDPI ? kBaseDPI : x;
    m_userDPIY = y < kBaseDPI ? kBaseDPI : y;
    if (m_dataWidth == 0 || m_dataHeight == 0) {
        m_valid = false;
        return false;
    }
    // For 600 pixels at 300 dpi this gives 25.4 / 300 * 600 = 50.8 mm.
    m_extents = PWExtents(kMillimetresPerInch / m_userDPIX * m_dataWidth, kMillimetresPerInch / m_userDPIY * m_dataHeight);
    m_valid = true;
    return true;
}

// The cache owns the returned bitmap. The pointer stays good until new data clears the map or this
// image goes, unless a copy still shares the bitmap.
const DisplayImage* RasterImage::getDisplayImage(unsigned quality) const
{
    if (!m_valid || quality == kNoImageQuality)
        return nullptr;
    // Qualities without a bitmap of their own share key 0, so the full picture is made and held
    // once for them all.
    const unsigned key = hasDisplayBitmap(quality) ? quality : kFullImage;
    auto found = m_displayImages.find(key);
    if (found != m_displayImages.end() && found->second)
        return found->second.get();
    // Only the full picture can carry the original JPEG bytes along; the scaled ones are made from
    // the pixels alone.
    std::shared_ptr<const DisplayImage> made = key == kFullImage
        ? CairoImageUtils::displayImageFromQImage(m_image, m_embedsAsJPEG ? m_data : nullptr)
        : CairoImageUtils::createScaledImageFromImage_ForDisplay(m_image, key);
    if (!made)
        return nullptr; // asked for again next time
    m_displayImages[key] = made;
    return made.get();
}

int RasterImage::getImageType() const
{
    return imageTypeForIdentifier(m_uti);
}

void RasterImage::readAttributes(const AttributeList& attributes)
{
    for (const Attribute& attribute : attributes) {
        // Only stores the values: extents keep their old size until setData or setUserDPI runs. A
        // missing attribute leaves the value as it was.
        if (attribute.first == "user_width_dpi")
            m_userDPIX = dpiAttribute(attribute.second);
        else if (attribute.first == "user_height_dpi")
            m_userDPIY = dpiAttribute(attribute.second);
        else if (attribute.first == "uti" && !attribute.second.empty())
            m_uti = attribute.second;
    }
}

void RasterImage::setData(std::vector<uint8_t> bytes)
{
    // Empty data leaves the current picture and its bitmaps untouched.
    if (bytes.empty())
        return;
    loadFromData(std::move(bytes));
    // The stored user resolution decides the size here, not the one the new bytes state.
    setUserDPI(m_userDPIX, m_userDPIY);
}

void RasterImage::prepareDisplayImages()
{
    // The results are dropped because the calls are made to fill the cache. An invalid image gets
    // nothing, and bitmaps already there are simply found again.
    getDisplayImage(8);
    getDisplayImage(4);
    getDisplayImage(9);
}

std::unique_ptr<RenderImage_IF> RasterImage::clone() const
{
    return std::make_unique<RasterImage>(*this);
}

void RasterImage::persist(Archiver_IF& archiver) const
{
    // Tests the bytes and not m_valid, so a placeholder's content survives a save.
    if (!m_data || m_data->empty())
        return;
    AttributeList attributes = {{"uti", m_uti},
                                makeAttribute("user_width_dpi", m_userDPIX),
                                makeAttribute("user_height_dpi", m_userDPIY)};
    ArchiverElement element = archiver.beginElement("Image", attributes);
    archiver.writeBytes(m_data->data(), static_cast<uint32_t>(m_data->size()));
}

} // namespace Q7_NS
