#pragma once

#include "core_engine/unicode/q7_character_data.h"

#include <string>

namespace Q7_NS::test {

/// "U+0041": a code point as traces and messages name it.
std::string hex(CodePoint cp);

} // namespace Q7_NS::test
