/*
 * Looks up what was recorded by scanning the elements in writing order, so the first match wins
 * when a name repeats.
 */
#include "support/recording_archiver.h"

#include <gtest/gtest.h>

namespace Q7_NS::test {

const AttributeList& RecordingArchiver::attributesOf(const std::string& name) const
{
    for (const RecordedElement& element : elements) {
        // Text elements are passed over even when they were written with attributes.
        if (element.name == name && (element.kind == "open" || element.kind == "empty"))
            return element.attributes;
    }
    ADD_FAILURE() << "no element " << name;
    // Static, so the returned reference stays valid after the call.
    static const AttributeList kNone;
    return kNone;
}

bool RecordingArchiver::hasElement(const std::string& name) const
{
    for (const RecordedElement& element : elements) {
        // Matches records of any kind, closing ones included.
        if (element.name == name)
            return true;
    }
    return false;
}

std::string RecordingArchiver::textOf(const std::string& name) const
{
    for (const RecordedElement& element : elements) {
        if (element.name == name && element.kind == "text")
            return element.text;
    }
    return {};
}

std::vector<std::string> RecordingArchiver::outline() const
{
    std::vector<std::string> names;
    // Opening A, writing an empty B and closing A gives "A", "B", "/A"; empty and text elements
    // get no closing entry.
    for (const RecordedElement& element : elements)
        names.push_back(element.kind == "close" ? "/" + element.name : element.name);
    return names;
}

std::optional<std::string> attributeValue(const AttributeList& attributes, const std::string& name)
{
    for (const Attribute& attribute : attributes) {
        if (attribute.first == name)
            return attribute.second;
    }
    return std::nullopt;
}

} // namespace Q7_NS::test
