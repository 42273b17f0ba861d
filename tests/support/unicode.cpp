/*
 * Prints a code point in uppercase hex, zero-padded to four digits: 0x1F600 gives U+1F600.
 */
#include "support/unicode.h"

#include <cstdio>

namespace Q7_NS::test {

std::string hex(CodePoint cp)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", cp);
    return text;
}

} // namespace Q7_NS::test
