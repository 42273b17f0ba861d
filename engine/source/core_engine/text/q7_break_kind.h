#pragma once

#include <cstdint>

namespace Q7_NS {

/// Whether a line may or must break before an item.
enum BreakKind : int32_t { kNoBreak = 0, kBreakAllowed = 1, kBreakRequired = 2 };

/// How a line may break at one place: the kind, whether the place is a hyphenation point (1)
/// and the number of the rule that decided (kept for diagnostics).
struct BreakSpec {
    int32_t kind = kNoBreak;
    int32_t hyphen = 0;
    int32_t code = 0;
};

inline bool operator==(const BreakSpec& a, const BreakSpec& b)
{
    return a.kind == b.kind && a.hyphen == b.hyphen && a.code == b.code;
}

/// The rule code of a hyphenation point and of the forced break that ends every paragraph.
inline constexpr int32_t kHyphenationBreakCode = 1;
inline constexpr int32_t kParagraphEndBreakCode = 32;

} // namespace Q7_NS
