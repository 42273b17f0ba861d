#pragma once

#include <cstdint>
#include <string>

namespace Q7_NS {

/// A document format version: a year and the letters that follow it ("2026a").
struct DocumentFormatVersion {
    uint64_t year = 0;
    std::string letter;
};

/// The format this application writes, and the newest it reads.
DocumentFormatVersion currentDocumentFormatVersion();

/// The application's own version, written into every file's header.
struct ApplicationVersion {
    uint64_t major = 0;
    uint64_t minor = 0;
    uint64_t revision = 0;
};

ApplicationVersion currentApplicationVersion();

/// "2026a" from "2026a": the leading digits as the year, the rest as the letter.
DocumentFormatVersion parseDocumentFormatVersion(const std::string& text);

} // namespace Q7_NS
