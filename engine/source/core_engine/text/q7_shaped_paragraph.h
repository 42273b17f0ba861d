#pragma once

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/text/q7_break_kind.h"
#include "core_engine/text/q7_glyph_metrics_cache.h"
#include "core_engine/text/q7_shaped_items.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Q7_NS {

class CSItemStyle;
class CSParaStyle;
class ContentStreamItem_IF;

/// Sets a paragraph of plain characters from the words its fonts shaped, straight from its
/// content: one walk reads each character's code point, style and secondary index, and one over
/// what it read shapes the words, takes their line-break classes and the breaks inside them
/// from the shaped words too, and writes the shaped items with the breaks between them. It
/// gives the items LayoutItemBuilder::buildShaped gives the paragraph's expanded records with
/// their break opportunities, without making a record per character or reading the content
/// three times over. It keeps what it read from one paragraph to the next, so that a
/// paragraph allocates only when it is the longest yet.
class ShapedParagraphBuilder {
public:
    /// Empties out, then fills it with the shaped items of the paragraph [first, end) in the
    /// paragraph style; flowEnd stands for "no content item" in breaks, and flowLastItem is
    /// the flow's final U+2029 (null when the paragraph does not end the flow), whose mark is a
    /// section sign. False, with out empty, for a paragraph that buildShaped would not set
    /// (see there) and for one to be hyphenated.
    bool build(ContentPosition first, ContentPosition end, const CSParaStyle& paraStyle, ContentPosition flowEnd,
               const ContentStreamItem_IF* flowLastItem, GlyphMetricsCache& cache, ShapedItems& out);

private:
    /// Reads the characters; false at an item that is no plain character, or a style whose
    /// glyphs a line would not keep plain (underlined, struck through, shadowed, raised or
    /// lowered).
    bool readCharacters(ContentPosition first, ContentPosition end);
    /// Appends the items of the font run [first, last); false at a character only a layout
    /// item of its own can set.
    bool shapeRun(std::size_t first, std::size_t last, ShapedItems& out);
    /// Appends the glyphs of the word [first, first + count) with the breaks inside it.
    void appendWord(std::size_t first, std::size_t count, const ShapedWord& word, ShapedItems& out);
    /// Appends the glyph of an invisible character, drawn as its mark.
    void appendInvisible(std::size_t index, const GlyphMetrics& metrics, ShapedItems& out);
    /// Appends the break the pair rules put before character n, if any.
    void breakBefore(std::size_t n, ShapedItems& out);
    void appendBreak(const BreakSpec& opportunity, ShapedItems& out) const;
    const CSItemStyle& styleOf(int32_t index, int32_t codePoint);
    double trackingFor(const CSItemStyle& style);

    const CSParaStyle* m_paraStyle = nullptr;
    ContentPosition m_flowEnd;
    const ContentStreamItem_IF* m_flowLastItem = nullptr;
    GlyphMetricsCache* m_cache = nullptr;
    const Font_IF* m_markFont = nullptr;

    /// What a character's item takes from its content item, besides its code point.
    struct Character {
        ContentPosition position;
        const CSItemStyle* style;
        int32_t secondaryIndex;
    };
    // Per character of the paragraph, the first m_count of each: the lists are only ever
    // grown, and written by index.
    std::size_t m_count = 0;
    std::vector<uint32_t> m_codePoints;
    std::vector<Character> m_characters;
    std::vector<int8_t> m_rawClasses;
    std::vector<int8_t> m_pairClasses;
    /// The characters from the first that have its style, up to the first paragraph mark.
    std::size_t m_sameStyleRun = 0;
    /// Where the search for the next break started: the last break's character.
    std::size_t m_searchStart = 0;

    int32_t m_lastStyleIndex = -1;
    const CSItemStyle* m_lastStyle = nullptr;
    const CSItemStyle* m_trackingStyle = nullptr;
    double m_tracking = 0.0;
    /// The mark last drawn for an invisible character, as LayoutItemBuilder keeps it.
    struct LastMark {
        uint32_t codePoint = 0;
        const CSItemStyle* style = nullptr;
        Glyph glyph = 0;
        const GlyphMetrics* metrics = nullptr;
    };
    LastMark m_lastMark;
};

} // namespace Q7_NS
