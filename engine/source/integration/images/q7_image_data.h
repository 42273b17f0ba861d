#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Q7_NS {

/// The type identifier of image bytes by their leading magic bytes (PNG, JPEG, TIFF, GIF,
/// BMP, ICO, ICNS, JPEG 2000, Photoshop, PDF, EPS); empty when none matches.
std::string sniffTypeIdentifier(const uint8_t* bytes, size_t count);

/// The type identifier of a Qt image format name ("png", "jpeg", ...); empty when unknown.
std::string typeIdentifierForQtFormat(const std::string& format);

/// The image type table index of a raster type identifier (0 when it names none).
int imageTypeForIdentifier(const std::string& uti);

/// A resolution a file states, in dots per inch.
struct StatedResolution {
    double x = 0.0;
    double y = 0.0;
};

/// The resolution stated by a PNG pHYs chunk (metres) or a JPEG JFIF header (inches or
/// centimetres); none when the file states none, states it without a unit, or states a
/// value outside 1 to 100,000 dots per inch.
std::optional<StatedResolution> readStatedResolution(const uint8_t* bytes, size_t count);

/// Whether a resolution is one a file may sensibly state (finite, 1 to 100,000 per inch).
bool isPlausibleResolution(double dotsPerInch);

/// Image files larger than this are refused: no decoder here takes a picture that large.
inline constexpr std::uint64_t kMaxImageFileBytes = std::uint64_t(1) << 30;

/// The whole file, or none, with a log line saying why, when it is no regular file, is larger
/// than kMaxImageFileBytes or cannot be read.
std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path);

} // namespace Q7_NS
