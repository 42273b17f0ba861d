#pragma once

#include <filesystem>
#include <string>

namespace pw_test {

/// The bytes of a file; empty when it cannot be read.
std::string readAll(const std::filesystem::path& path);

} // namespace pw_test
