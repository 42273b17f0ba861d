#pragma once

#include "core_engine/foundation/q7_content_item_list.h"
#include "core_engine/foundation/q7_pooled_allocation.h"
#include "core_engine/foundation/q7_text.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS {

class ContentStreamItem_IF;
class Persist_IF;

/// One attribute: (name, value), both UTF-8 byte strings.
using Attribute = std::pair<std::string, std::string>;
/// Attributes in writing order; nothing is sorted, merged or checked for duplicates.
using AttributeList = std::vector<Attribute>;
/// The items of a content stream, in text order, linked through the items themselves.
using ContentItemList = BasicContentItemList<ContentStreamItem_IF>;
/// A position in a content stream's item list.
using ContentItemPosition = ContentItemList::const_iterator;

Attribute makeAttribute(const std::string& name, uint64_t value);
Attribute makeSignedAttribute(const std::string& name, int64_t value);
Attribute makeIntAttribute(const std::string& name, uint32_t value);
/// Six decimals in fixed notation, locale-free: 12 -> "12.000000", -1e-9 -> "0.000000" (a file
/// never holds a negative zero).
Attribute makeDoubleAttribute(const std::string& name, double value);

class ArchiverElement;

/// The streaming document writer: each call becomes bytes on the output at once.
class Archiver_IF {
public:
    virtual ~Archiver_IF() = default;

    virtual ArchiverElement beginElement(const std::string& name);
    virtual ArchiverElement beginElement(const std::string& name, const AttributeList& attributes);
    virtual void openElement(const std::string& name) = 0;
    virtual void openElement(const std::string& name, const AttributeList& attributes) = 0;
    virtual void emptyElement(const std::string& name, const AttributeList& attributes) = 0;
    virtual void closeElement(const std::string& name) = 0;
    /// The paragraphs of [first, last) as "Para" elements, each with the style of the mark that
    /// ends it and its items before the mark as writeStyledText writes them; items after the
    /// last mark make a paragraph of style 0.
    virtual void writeParagraphs(ContentItemPosition first, ContentItemPosition last) = 0;
    /// One paragraph [first, last): its items before the closing separator, as text runs and
    /// self-writing items.
    virtual void writeStyledText(ContentItemPosition first, ContentItemPosition last) = 0;
    /// Items from first up to the first paragraph separator or end, as text runs only.
    virtual void writeStyledCharacters(ContentItemPosition first, ContentItemPosition end) = 0;
    virtual void writeCData(CodepointString::const_iterator first, CodepointString::const_iterator end) = 0;
    virtual void writeCodePoint(uint32_t codePoint) = 0;
    virtual void writeTextElement(const std::string& name, const std::string& text) = 0;
    virtual void writeBytes(const uint8_t* bytes, uint32_t count) = 0;
    virtual void writeCData(const std::string& text) = 0;
    virtual void writeElementWithText(const std::string& name, const AttributeList& attributes,
                                      const std::string& text) = 0;
};

/// An element scope: writes the start tag when made and the end tag when it ends, so elements
/// close in reverse order of opening, also when an exception unwinds the writer.
class ArchiverElement {
public:
    ArchiverElement(const std::string& name, const AttributeList& attributes, Archiver_IF& archiver);
    ArchiverElement(const std::string& name, Archiver_IF& archiver);
    ArchiverElement(ArchiverElement&& other) noexcept;
    ArchiverElement(const ArchiverElement&) = delete;
    ArchiverElement& operator=(const ArchiverElement&) = delete;
    ArchiverElement& operator=(ArchiverElement&&) = delete;
    ~ArchiverElement();

    /// Writes the child's own element inside this one.
    void writeChild(const Persist_IF& child);
    void writeChildObject(const Persist_IF& child) { writeChild(child); }

    Archiver_IF& archiver() { return *m_archiver; }

private:
    std::string m_name;
    Archiver_IF* m_archiver; // null once moved from
};

/// Decodes the base64 text of a "Bytes" element. Text whose length is below 4 or not a
/// multiple of 4 decodes to nothing; characters outside the alphabet count as 0.
std::vector<uint8_t> decodeBase64(const char16_t* units, size_t count);
std::vector<uint8_t> decodeBase64(const std::string& text);

} // namespace Q7_NS
