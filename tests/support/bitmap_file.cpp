/*
 * Builds a whole 24-bit bitmap in memory, a 54-byte header followed by padded rows, and writes it
 * out in one go. The put helper lays down each header number low byte first, whatever the
 * machine's own byte order.
 */
#include "support/bitmap_file.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace pw_test {

namespace {

void put(std::vector<uint8_t>& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

bool writeBitmapFile(const std::string& path, unsigned width, unsigned height, unsigned dpi)
{
    // Each row takes a multiple of four bytes: a width of 5 needs 15 bytes and gets 16.
    const uint32_t rowSize = (width * 3 + 3) / 4 * 4;
    const uint32_t pixelBytes = rowSize * height;
    // The header holds dots per metre, so 300 dpi becomes 11811.
    const auto dotsPerMetre = static_cast<uint32_t>(std::lround(dpi / 0.0254));
    std::vector<uint8_t> bytes = {'B', 'M'};
    put(bytes, 54 + pixelBytes, 4);
    put(bytes, 0, 4);
    put(bytes, 54, 4);
    put(bytes, 40, 4);
    put(bytes, width, 4);
    put(bytes, height, 4);
    put(bytes, 1, 2);
    put(bytes, 24, 2);
    put(bytes, 0, 4);
    put(bytes, pixelBytes, 4);
    put(bytes, dotsPerMetre, 4);
    put(bytes, dotsPerMetre, 4);
    put(bytes, 0, 4);
    put(bytes, 0, 4);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            bytes.push_back(static_cast<uint8_t>(x * 255 / (width == 0 ? 1 : width)));
            bytes.push_back(static_cast<uint8_t>(y * 255 / (height == 0 ? 1 : height)));
            bytes.push_back(180);
        }
        // Fills the row up to rowSize with zeros, one byte for a width of 5; without it the later
        // rows would be read shifted.
        bytes.resize(bytes.size() + rowSize - width * 3, 0);
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace pw_test
