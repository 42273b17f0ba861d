/*
 * Draws 128 random bits from a per-thread generator, stamps the version and variant into them and
 * prints them as grouped hexadecimal.
 */
#include "core_engine/document/q7_uuid.h"

#include <cstdint>
#include <cstdio>
#include <random>

namespace Q7_NS {

std::string createUUIDString()
{
    // One generator per thread, seeded once from the system's entropy source.
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    uint64_t high = generator();
    uint64_t low = generator();
    // Replaces the top digit of the low 16 bits: 0xABCD becomes 0x4BCD.
    high = (high & ~uint64_t{0xF000}) | uint64_t{0x4000};                     // version 4
    // Only the top two bits are fixed, so this digit comes out as 8, 9, A or B.
    low = (low & ~(uint64_t{0xC} << 60)) | (uint64_t{0x8} << 60);             // RFC 4122 variant
    // Room for 32 digits, 4 hyphens and the terminating null.
    char text[37];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                  static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
}

} // namespace Q7_NS
