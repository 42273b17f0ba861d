/*
 * Identifies image bytes by their leading magic, maps type identifiers and Qt format names, and
 * reads the resolution a PNG or JPEG states about itself. The resolution reader checks the
 * signature, then walks the chunks or segments of that format; what it finds is converted to dots
 * per inch and passes one range check before it is returned. Nothing is decoded and no state is
 * kept between calls. Values in the bytes are big-endian, and each length is checked against the
 * bytes left before it is followed.
 */
#include "integration/images/q7_image_data.h"

#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_regular_file.h"

#include <cmath>
#include <cstring>

namespace Q7_NS {

namespace {

bool startsWith(const uint8_t* bytes, size_t count, const char* magic, size_t length)
{
    // The count is tested first, so memcmp never reads past a short buffer.
    return count >= length && std::memcmp(bytes, magic, length) == 0;
}

uint32_t bigEndian32(const uint8_t* p)
{
    // Each byte is widened before the shift: a promoted int would overflow at 24 bits for bytes of
    // 0x80 and above.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

uint16_t bigEndian16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

constexpr double kMetresPerInch = 0.0254;
constexpr double kCentimetresPerInch = 2.54;
constexpr double kHighestResolution = 100000.0;

std::optional<StatedResolution> plausible(double x, double y)
{
    // One bad axis discards both, so a caller never gets half a resolution.
    if (!isPlausibleResolution(x) || !isPlausibleResolution(y))
        return std::nullopt;
    return StatedResolution{x, y};
}

std::optional<StatedResolution> readPNGResolution(const uint8_t* bytes, size_t count)
{
    size_t at = 8; // past the signature
    // A chunk takes at least 12 bytes: length, type and checksum, 4 each. Testing at <= count
    // first keeps the unsigned subtraction from wrapping.
    while (at <= count && count - at >= 12) {
        const uint32_t length = bigEndian32(bytes + at);
        const uint8_t* type = bytes + at + 4;
        // Compared by subtraction, as adding 12 to a huge length could overflow where size_t has
        // 32 bits.
        if (length > count - at - 12)
            return std::nullopt;
        if (std::memcmp(type, "pHYs", 4) == 0 && length >= 9) {
            const uint8_t* data = bytes + at + 8;
            if (data[8] != 1) // unit 1 is the metre; 0 states only the aspect ratio
                return std::nullopt;
            // 2835 dots per metre give 2835 * 0.0254 = 72.009 dots per inch.
            return plausible(bigEndian32(data) * kMetresPerInch, bigEndian32(data + 4) * kMetresPerInch);
        }
        // pHYs has to precede the image data, so the search ends here.
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
            return std::nullopt;
        at += 12 + static_cast<size_t>(length);
    }
    return std::nullopt;
}

std::optional<StatedResolution> readJFIFResolution(const uint8_t* bytes, size_t count)
{
    size_t at = 2; // past the start-of-image marker
    while (at <= count && count - at >= 4) {
        if (bytes[at] != 0xFF)
            return std::nullopt;
        const uint8_t marker = bytes[at + 1];
        const uint16_t length = bigEndian16(bytes + at + 2);
        // The length counts its own two bytes, so less than 2 is malformed; after 0xDA comes
        // compressed data, which has no segment lengths to follow.
        if (marker == 0xDA || length < 2 || length > count - at - 2)
            return std::nullopt;
        const uint8_t* data = bytes + at + 4;
        // 14 covers the length field and the 12 data bytes read below, up to the low byte of y.
        if (marker == 0xE0 && length >= 14 && std::memcmp(data, "JFIF\0", 5) == 0) {
            const uint8_t unit = data[7];
            const double x = bigEndian16(data + 8);
            const double y = bigEndian16(data + 10);
            if (unit == 1)
                return plausible(x, y);
            // 118 dots per centimetre give 299.72 dots per inch.
            if (unit == 2)
                return plausible(x * kCentimetresPerInch, y * kCentimetresPerInch);
            return std::nullopt;
        }
        at += 2 + static_cast<size_t>(length);
    }
    return std::nullopt;
}

} // namespace

bool isPlausibleResolution(double dotsPerInch)
{
    // A stated density of 0 fails the lower bound and so counts as none.
    return std::isfinite(dotsPerInch) && dotsPerInch >= 1.0 && dotsPerInch <= kHighestResolution;
}

std::string sniffTypeIdentifier(const uint8_t* bytes, size_t count)
{
    struct Magic {
        const char* bytes;
        size_t length;
        const char* uti;
    };
    // Lengths are given explicitly because several signatures contain zero bytes, where strlen
    // would stop early.
    static const Magic kMagic[] = {
        {"\x89PNG\r\n\x1a\n", 8, "public.png"},
        {"\xFF\xD8\xFF", 3, "public.jpeg"},
        {"II*\0", 4, "public.tiff"},
        {"MM\0*", 4, "public.tiff"},
        {"GIF8", 4, "com.compuserve.gif"},
        {"BM", 2, "com.microsoft.bmp"},
        {"\0\0\1\0", 4, "com.microsoft.ico"},
        {"icns", 4, "com.apple.icns"},
        {"\0\0\0\x0cjP  \r\n\x87\n", 12, "public.jpeg-2000"},
        {"\xFF\x4F\xFF\x51", 4, "public.jpeg-2000"},
        {"8BPS", 4, "com.adobe.photoshop-image"},
        {"%PDF", 4, "com.adobe.pdf"},
        {"%!PS", 4, "com.adobe.encapsulated-postscript"},
        {"\xC5\xD0\xD3\xC6", 4, "com.adobe.encapsulated-postscript"},
    };
    for (const Magic& m : kMagic) {
        if (startsWith(bytes, count, m.bytes, m.length))
            return m.uti;
    }
    return std::string();
}

std::string typeIdentifierForQtFormat(const std::string& format)
{
    if (format == "png") return "public.png";
    if (format == "jpeg" || format == "jpg") return "public.jpeg";
    if (format == "tiff" || format == "tif") return "public.tiff";
    if (format == "gif") return "com.compuserve.gif";
    if (format == "bmp") return "com.microsoft.bmp";
    if (format == "ico" || format == "cur") return "com.microsoft.ico";
    if (format == "icns") return "com.apple.icns";
    if (format == "webp") return "org.webmproject.webp";
    return std::string();
}

int imageTypeForIdentifier(const std::string& uti)
{
    struct Entry {
        const char* uti;
        int type;
    };
    static const Entry kTypes[] = {
        {"com.apple.icns", 1}, {"com.microsoft.bmp", 2}, {"com.compuserve.gif", 3}, {"public.jpeg", 5},
        {"public.jpeg-2000", 6}, {"com.microsoft.ico", 7}, {"public.png", 10},
        {"com.adobe.photoshop-image", 11}, {"public.tiff", 12},
    };
    for (const Entry& e : kTypes) {
        if (uti == e.uti)
            return e.type;
    }
    // PDF, EPS and WebP identifiers also end up here, having no entry in the table.
    return 0;
}

std::optional<StatedResolution> readStatedResolution(const uint8_t* bytes, size_t count)
{
    // The readers skip 8 and 2 bytes unchecked, relying on these signature tests.
    if (startsWith(bytes, count, "\x89PNG\r\n\x1a\n", 8))
        return readPNGResolution(bytes, count);
    if (startsWith(bytes, count, "\xFF\xD8", 2))
        return readJFIFResolution(bytes, count);
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path)
{
    std::string error;
    std::optional<std::vector<uint8_t>> bytes = readRegularFile(path, kMaxImageFileBytes, error);
    if (!bytes)
        q7Log("readFileBytes() %s, line %d", error.c_str(), __LINE__);
    return bytes;
}

} // namespace Q7_NS
