#include "core_engine/file/q7_document_version.h"

#include <cctype>

namespace Q7_NS {

DocumentFormatVersion currentDocumentFormatVersion()
{
    return parseDocumentFormatVersion("2026a");
}

ApplicationVersion currentApplicationVersion()
{
    return ApplicationVersion{1, 0, 0};
}

DocumentFormatVersion parseDocumentFormatVersion(const std::string& text)
{
    DocumentFormatVersion version;
    std::size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
        // More digits than a year has would overflow; the version then reads as the largest.
        if (version.year > (UINT64_MAX - 9) / 10)
            version.year = UINT64_MAX;
        else
            version.year = version.year * 10 + static_cast<uint64_t>(text[digits] - '0');
        ++digits;
    }
    version.letter = text.substr(digits);
    return version;
}

} // namespace Q7_NS
