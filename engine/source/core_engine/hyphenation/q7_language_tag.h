#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Q7_NS {

/// A language tag of the RFC 3066 form ("en", "en-us"), lower-cased and split at its dashes.
/// Invariant: there is always at least one subtag.
class LanguageTag {
public:
    /// Throws std::domain_error for a digit in the first subtag or any byte that is neither a
    /// letter of the current locale, a digit nor a dash.
    explicit LanguageTag(std::string_view text);

    const std::vector<std::string>& subtags() const { return m_subtags; }

private:
    std::vector<std::string> m_subtags;
};

} // namespace Q7_NS
