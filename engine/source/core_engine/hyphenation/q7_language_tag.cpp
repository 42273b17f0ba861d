#include "core_engine/hyphenation/q7_language_tag.h"

#include <cctype>
#include <stdexcept>

namespace Q7_NS {

LanguageTag::LanguageTag(std::string_view text)
    : m_subtags(1)
{
    for (char c : text) {
        // The <cctype> tests take the byte as unsigned: a plain char above 0x7F is negative,
        // which they must not be given.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalpha(byte)) {
            m_subtags.back().push_back(static_cast<char>(std::tolower(byte)));
            continue;
        }
        if (c == '-') {
            m_subtags.emplace_back();
            continue;
        }
        if (c >= '0' && c <= '9') {
            if (m_subtags.size() < 2)
                throw std::domain_error("RFC 3066 allows digits only in subtags.");
            m_subtags.back().push_back(c);
            continue;
        }
        throw std::domain_error("RFC 3066 tags must contain only letters, spaces and dashes.");
    }
}

} // namespace Q7_NS
