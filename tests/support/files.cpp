/*
 * Reads a whole file in binary mode, so its bytes arrive without line-ending translation.
 */
#include "support/files.h"

#include <fstream>
#include <sstream>

namespace pw_test {

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace pw_test
