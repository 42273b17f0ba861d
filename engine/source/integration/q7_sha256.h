#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Q7_NS {

/// The SHA-256 digest of a block of bytes: a key that tells the contents of two files apart
/// without keeping them.
std::array<std::uint8_t, 32> sha256(const std::uint8_t* bytes, std::size_t size);

} // namespace Q7_NS
