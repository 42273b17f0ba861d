#pragma once

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_byte_blocks.h"
#include "core_engine/foundation/q7_file_style_numbers.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Q7_NS {

/// Writes XML to a byte stream it does not own. Each call's bytes (with those of the calls it
/// makes, such as an item writing itself) are gathered and handed to the stream in large
/// pieces, all of them by the time the call returns; the caller's element scopes keep the
/// output well formed. Text is never written with a code point that XML 1.0 forbids: such code
/// points and malformed UTF-8 become U+FFFD, so that a saved document can always be read back.
/// White space that a reader would normalise (TAB, LF and CR in attribute values, CR in text)
/// is written as a character reference.
class XMLArchiver : public Archiver_IF {
public:
    explicit XMLArchiver(std::ostream& out);

    /// The style indices of the items prepareParagraphs wrote: those of the paragraph marks (0
    /// included) and of the other items but 0; negative ones are left out.
    struct StyleIndices {
        std::set<uint32_t> items;
        std::set<uint32_t> paragraphs;
    };

    /// "<?xml ...?>", UTF-8: what a file starts with.
    void writeDeclaration();
    /// Writes the paragraphs of [first, last) as writeParagraphs does, into memory, and notes
    /// the styles of their items: writeParagraphs of the same range later hands on these bytes
    /// instead of walking the items again. The items must not change in between.
    void prepareParagraphs(ContentItemPosition first, ContentItemPosition last);
    const StyleIndices& preparedStyles() const { return m_styles; }
    /// From now on the text's styles are written under these numbers (not owned; null: their
    /// pool indices), items' and paragraphs' apart; preparedStyles keeps the pool indices.
    void setStyleNumbers(FileStyleNumbers* items, FileStyleNumbers* paragraphs);
    /// How a pooled style of each kind is written in the file's tables. Two styles written
    /// alike are one style to a reader, which pools them as one: from now on the text writes
    /// such styles as the first of them it met (noted and numbered as that one), and a run of
    /// text goes on across them, as it will read back.
    void setStyleForms(std::function<std::string(uint32_t)> itemForm, std::function<std::string(uint32_t)> paraForm);

    void openElement(const std::string& name) override;
    void openElement(const std::string& name, const AttributeList& attributes) override;
    void emptyElement(const std::string& name, const AttributeList& attributes) override;
    void closeElement(const std::string& name) override;
    void openPlainElement(const std::string& name, const PlainAttributes& attributes) override;
    void emptyPlainElement(const std::string& name, const PlainAttributes& attributes) override;
    void writeParagraphs(ContentItemPosition first, ContentItemPosition last) override;
    void writeStyledText(ContentItemPosition first, ContentItemPosition last) override;
    void writeStyledCharacters(ContentItemPosition first, ContentItemPosition end) override;
    void writeCData(CodepointString::const_iterator first, CodepointString::const_iterator end) override;
    void writeCodePoint(uint32_t codePoint) override;
    void writeTextElement(const std::string& name, const std::string& text) override;
    void writeBytes(const uint8_t* bytes, uint32_t count) override;
    void writeCData(const std::string& text) override;
    void writeElementWithText(const std::string& name, const AttributeList& attributes,
                              const std::string& text) override;
    uint32_t itemStyleNumber(uint32_t index) override;

private:
    class Call;
    class Runs;

    /// Where the bytes of the call under way go: the pending bytes, or while a paragraph's
    /// text is written, the paragraph's own (its start tag waits for its mark's style).
    std::string& out() { return *m_target; }
    /// Once the bytes of the call under way are many, between two elements: hands the pending
    /// ones to the stream, or the staged ones to the bytes written ahead.
    void spill();
    void flush();
    void writeAttributes(const AttributeList& attributes);
    void writeAttributes(const PlainAttributes& attributes);
    /// "<name attributes" and `end` (">\n" or "/>\n").
    template <class Attributes>
    void writeTag(const std::string& name, const Attributes& attributes, const char* end);
    void writeEscaped(std::string_view text);
    void writeNumber(uint32_t value);
    /// The paragraphs as writeParagraphs writes them, into `to`.
    void writeParagraphsTo(std::string& to, ContentItemPosition first, ContentItemPosition last);
    void noteItemStyle(int32_t style)
    {
        if (m_noting && style > 0)
            m_styles.items.insert(m_itemAlike(static_cast<uint32_t>(style)));
    }
    /// plain: the run's code points are all characters (Runs says when).
    void writeTextRunStart(int32_t style, int32_t custom, bool plain);
    /// Whether a paragraph mark ends the items written, and whether an item that writes itself
    /// (a page number, a link) does so or is written as the character it holds.
    enum class ItemsEnd { AtMark, AtLast };
    enum class SelfWriting { Itself, AsCharacter };
    /// The items from first on, in runs, until `last` or (AtMark) a paragraph mark, which is
    /// not written; returns where it stopped.
    ContentItemPosition writeItems(ContentItemPosition first, ContentItemPosition last, ItemsEnd end,
                                   SelfWriting selfWriting);

    std::ostream& m_out;
    std::string m_pending;
    std::string m_paragraph;
    std::string* m_target = &m_pending;

    class Preparing;
    /// Paragraphs written ahead by prepareParagraphs, by their range, until they are written.
    struct Prepared {
        ContentItemPosition first;
        ContentItemPosition last;
        /// In whole large blocks: a long book's text is many megabytes, which then cost no
        /// copying as they grow, and no fresh pages from the second save on.
        ByteBlocks bytes;
    };
    std::vector<Prepared> m_prepared;
    StyleIndices m_styles;
    /// While prepareParagraphs runs: the styles written are noted, and the paragraphs go
    /// through the staging bytes to the ahead bytes.
    bool m_noting = false;
    std::string m_staging;
    ByteBlocks* m_ahead = nullptr;
    /// How many calls are under way (a call made from inside another one is not the last).
    int m_depth = 0;
    FileStyleNumbers* m_itemNumbers = nullptr;
    FileStyleNumbers* m_paraNumbers = nullptr;

    /// The first style met that is written as a given one; without a form, every style itself.
    struct Alike {
        std::function<std::string(uint32_t)> form;
        std::unordered_map<uint32_t, uint32_t> first;
        std::unordered_map<std::string, uint32_t> byForm;
        /// 0 (no style, the default paragraph style) is always itself.
        uint32_t operator()(uint32_t style);
    };
    Alike m_itemAlike;
    Alike m_paraAlike;
};

} // namespace Q7_NS
