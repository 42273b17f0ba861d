#pragma once

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Q7_NS::test {

/// One written element: its name, attributes and text (for text elements).
struct RecordedElement {
    std::string kind; ///< "open", "close", "empty" or "text"
    std::string name;
    AttributeList attributes;
    std::string text;
};

/// Records the elements that persist writes, so tests can read their attributes back.
class RecordingArchiver : public Archiver_IF {
public:
    std::vector<RecordedElement> elements;

    /// The attributes of the first opened or empty element of that name; fails the test if none.
    const AttributeList& attributesOf(const std::string& name) const;
    bool hasElement(const std::string& name) const;
    /// The text of the first text element of that name, or "" if none.
    std::string textOf(const std::string& name) const;

    void openElement(const std::string& name) override { elements.push_back({"open", name, {}, {}}); }
    void openElement(const std::string& name, const AttributeList& attributes) override
    {
        elements.push_back({"open", name, attributes, {}});
    }
    void emptyElement(const std::string& name, const AttributeList& attributes) override
    {
        elements.push_back({"empty", name, attributes, {}});
    }
    void closeElement(const std::string& name) override { elements.push_back({"close", name, {}, {}}); }
    void writeParagraphs(ContentItemPosition, ContentItemPosition) override {}
    void writeStyledText(ContentItemPosition, ContentItemPosition) override {}
    void writeStyledCharacters(ContentItemPosition, ContentItemPosition) override {}
    void writeCData(CodepointString::const_iterator, CodepointString::const_iterator) override {}
    void writeCodePoint(uint32_t) override {}
    void writeTextElement(const std::string& name, const std::string& text) override
    {
        elements.push_back({"text", name, {}, text});
    }
    void writeBytes(const uint8_t*, uint32_t) override {}
    void writeCData(const std::string&) override {}
    void writeElementWithText(const std::string& name, const AttributeList& attributes, const std::string& text) override
    {
        elements.push_back({"text", name, attributes, text});
    }
    /// The element names in writing order, with "/" before closing ones.
    std::vector<std::string> outline() const;
};

/// The value of an attribute, or nullopt.
std::optional<std::string> attributeValue(const AttributeList& attributes, const std::string& name);

} // namespace Q7_NS::test
