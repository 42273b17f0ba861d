#pragma once

#include <string>

namespace Q7_NS {

/// The application's cache of the hyperlink URLs seen in documents, filed by kind. The
/// application shell implements it; the document reader hands it every valid URL it reads.
class URLCache_IF {
public:
    virtual ~URLCache_IF() = default;
    virtual void addURL(const std::string& url) = 0;
};

/// Whether text forms a URL: a scheme (a letter, then letters, digits, "+", "-" or "."), a
/// colon, and no blank or control character anywhere.
bool isValidURL(const std::string& text);

} // namespace Q7_NS
