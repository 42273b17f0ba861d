#pragma once

#include "core_engine/foundation/q7_content_item_list.h"
#include "core_engine/foundation/q7_pooled_allocation.h"
#include "core_engine/foundation/q7_text.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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
/// never holds a negative zero), of the value as writtenReal gives it: below 2^24 narrowed to
/// single precision as the reader takes it, larger with all its integer digits.
Attribute makeDoubleAttribute(const std::string& name, double value);

/// An element's attributes, for the elements a document writes by the thousand (points,
/// styles, colours, locations): names and words are views of text that outlives the list
/// (literals, nearly always), and numbers are formatted into the list's own room, so that no
/// attribute costs strings of its own. They are written as an AttributeList of the same pairs
/// would be. Holds at most kMostAttributes.
class PlainAttributes {
public:
    static constexpr std::size_t kMostAttributes = 40;

    /// Leaves the pairs' room as it is: an element's list is made for every element written,
    /// and only the pairs added are ever read.
    PlainAttributes() {}
    PlainAttributes(const PlainAttributes&) = delete;
    PlainAttributes& operator=(const PlainAttributes&) = delete;

    void add(std::string_view name, std::string_view value);
    /// As makeDoubleAttribute, makeSignedAttribute and makeAttribute write them.
    void addDouble(std::string_view name, double value);
    void addSigned(std::string_view name, int64_t value);
    void addUnsigned(std::string_view name, uint64_t value);

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    std::string_view name(std::size_t index) const { return {m_pairs[index].name, m_pairs[index].nameSize}; }
    std::string_view value(std::size_t index) const { return {m_pairs[index].value, m_pairs[index].valueSize}; }
    /// The same pairs as strings, for an archiver that takes lists only.
    AttributeList toList() const;

private:
    /// Room for a value of `size` chars that stays where it is while the list lives.
    char* roomFor(std::size_t size);
    /// Adds a copy of the value formatted in a buffer of the caller's.
    void addCopy(std::string_view name, const char* digits, std::size_t size);
    template <class Integer>
    void addInteger(std::string_view name, Integer value);

    struct Pair {
        const char* name;
        std::size_t nameSize;
        const char* value;
        std::size_t valueSize;
    };
    Pair m_pairs[kMostAttributes];
    std::size_t m_count = 0;
    char m_room[kMostAttributes * 24];
    std::size_t m_used = 0;
    /// Values longer than the room left (a number of hundreds of digits).
    std::vector<std::unique_ptr<char[]>> m_longer;
};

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
    /// As openElement and emptyElement with the same attributes as a list; by default that is
    /// what they do.
    virtual void openPlainElement(const std::string& name, const PlainAttributes& attributes);
    virtual void emptyPlainElement(const std::string& name, const PlainAttributes& attributes);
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
    /// The number the output gives the character style of that pool index, for an item that
    /// writes its style itself: the index, unless the archiver numbers the styles otherwise.
    virtual uint32_t itemStyleNumber(uint32_t index) { return index; }
};

/// An element scope: writes the start tag when made and the end tag when it ends, so elements
/// close in reverse order of opening, also when an exception unwinds the writer.
class ArchiverElement {
public:
    ArchiverElement(const std::string& name, const AttributeList& attributes, Archiver_IF& archiver);
    ArchiverElement(const std::string& name, Archiver_IF& archiver);
    ArchiverElement(const std::string& name, const PlainAttributes& attributes, Archiver_IF& archiver);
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
