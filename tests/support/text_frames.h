#pragma once

#include <string>

namespace Q7_NS {
class Document;
class Flow;
class PWPosition;
} // namespace Q7_NS

namespace pw_test {

/// Adds a text frame of 150 by 40 mm at `at` on the document's first body page, holding a new
/// flow of its own with the text (one code point a byte, so ASCII), laid out; answers the flow.
Q7_NS::Flow& addTextFrame(Q7_NS::Document& document, const Q7_NS::PWPosition& at, const std::string& text);

} // namespace pw_test
