/*
 * Judges a URL by its characters alone, so "a:" passes with nothing after the colon.
 */
#include "core_engine/file/q7_url_cache_if.h"

#include <cctype>

namespace Q7_NS {

bool isValidURL(const std::string& text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and be
    // refused.
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            return false;
    return true;
}

} // namespace Q7_NS
