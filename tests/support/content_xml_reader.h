#pragma once

#include <memory>
#include <string>

namespace Q7_NS {
class ContentStream;
class Flow;
} // namespace Q7_NS

namespace pw_test {

/// Reads the "Flow" and "Para" elements that the model writes back into a content, as the
/// document reader will: each "Para" is built in a temporary stream that gets its paragraph
/// mark at the element's end. Style indices are taken as they stand (no file style tables).
/// Throws std::runtime_error for XML that does not parse.
Q7_NS::ContentStream readParagraphsXML(const std::string& xml);
/// The first "Flow" element of xml, with relayout enabled at its end.
std::unique_ptr<Q7_NS::Flow> readFlowXML(const std::string& xml);

} // namespace pw_test
