#pragma once

#include <string>

namespace pw_test {

/// Writes an uncompressed 24-bit bitmap file of the size, in a gradient, that states its
/// resolution (dots per inch, the same on both axes); false when the file cannot be written.
bool writeBitmapFile(const std::string& path, unsigned width, unsigned height, unsigned dpi);

} // namespace pw_test
