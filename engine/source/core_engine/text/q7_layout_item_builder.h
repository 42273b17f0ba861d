#pragma once

#include "core_engine/styles/q7_font_if.h"
#include "core_engine/text/q7_glyph_metrics_cache.h"
#include "core_engine/text/q7_layout_item_if.h"
#include "core_engine/text/q7_shaped_items.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Q7_NS {

class BreakOpportunities;
class CSParaStyle;
class Font_IF;
class GlyphMetricsCache;
class LEFlowContainer_IF;

/// Expands the content items of paragraphs into their expanded items. It keeps the records of
/// the last paragraph and fills them anew for the next, so that a plain character, which
/// expands into one record standing for itself, costs no allocation.
class ParagraphExpander {
public:
    /// Expands the content items from first to last (the paragraph's U+2029 included) into
    /// out, which is emptied first.
    void expand(ContentPosition first, ContentPosition last, ExpandedItems& out, LEFlowContainer_IF* container);

private:
    ExpandedItems m_spare;
};

/// As ParagraphExpander::expand, without records kept from an earlier paragraph.
void expandParagraph(ContentPosition first, ContentPosition last, ExpandedItems& out, LEFlowContainer_IF* container);

/// One glyph of a font run, as the Latin glyph generator measures it. The advance and bounds
/// are the font's answers kept by the pass's glyph cache, which outlives the record.
struct MeasuredGlyph {
    MeasuredGlyph(int32_t glyph, ExpandedPosition expandedPosition, const GlyphMetrics& metrics)
        : glyph(glyph)
        , expandedPosition(expandedPosition)
        , metrics(&metrics)
    {
    }

    const PWBounds& bounds() const { return metrics->bounds; }
    const PWPosition& advance() const { return metrics->advance; }

    int32_t glyph;
    ExpandedPosition expandedPosition;
    const GlyphMetrics* metrics;
    PWPosition kerning; ///< towards the next glyph of the run
};

/// The Latin glyph generator: one glyph per code point of a run of one font and size, with
/// advances, bounds and pair kerning from the font.
class GLGLatin {
public:
    explicit GLGLatin(GlyphMetricsCache& cache);

    /// Fills records for the expanded items from first to last, whose code points are
    /// codePoints[0..last-first).
    void run(ExpandedPosition first, ExpandedPosition last, const uint32_t* codePoints, const Font_IF& font,
             const PWExtents& size, std::vector<MeasuredGlyph>& records);

private:
    GlyphMetricsCache& m_cache;
};

/// Turns the expanded items of one paragraph into its layout items: font runs, glyph items,
/// marks of invisible characters, tab and page-number items, and the break items of the
/// paragraph's break opportunities, closed by the forced break of the paragraph's end.
class LayoutItemBuilder {
public:
    /// flowEnd stands for "no content item" in inserted hyphens; flowLastItem is the flow's
    /// final U+2029 (null when unknown), drawn with a section mark instead of a pilcrow.
    LayoutItemBuilder(const ExpandedItems& items, const BreakOpportunities& breaks, const CSParaStyle& paraStyle,
                      ContentPosition flowEnd, const ContentStreamItem_IF* flowLastItem, GlyphMetricsCache& cache);

    /// Empties out, then fills it with the paragraph's items.
    void build(LayoutItemList& out);
    /// Empties out, then fills it with the shaped items that stand for the paragraph's layout
    /// items, each word's glyphs taken from the words its font has shaped: for a paragraph of
    /// plain characters (each its own expanded record; no field, link or private-use
    /// character; no tab where a left-ragged paragraph makes it a tab item) in styles that
    /// are neither underlined, struck through, shadowed nor raised or lowered. False, with
    /// out empty, for any other paragraph, which build sets.
    bool buildShaped(ShapedItems& out);
    /// The kinds of run the items built last may hold (none of a kind means surely none).
    const LineRunKinds& runKinds() const { return m_runKinds; }
    static void clear(LayoutItemList& items) { items.clear(); }

private:
    struct FontRun {
        ExpandedPosition first;
        ExpandedPosition last;
        const CSItemStyle* style;
    };

    /// Reads the code point, style and secondary index of every expanded item, once.
    void readItems();
    FontRun nextFontRun(ExpandedPosition from);
    /// buildShaped's run: false when it meets a character only a layout item of its own can set.
    bool shapeRun(const FontRun& run, ShapedItems& out);
    /// Appends the shaped glyph of expanded item `index`: `glyph` of the run's font with its
    /// metrics, or for an invisible character the glyph of its mark.
    void appendShapedGlyph(std::size_t index, Glyph glyph, const GlyphMetrics& metrics, ShapedItems& out);
    /// Appends the glyphs of the word that the expanded items [first, end) make.
    void appendShapedWord(std::size_t first, std::size_t end, const ShapedGlyph* word, ShapedItems& out);
    /// Appends the break the break opportunities hold before expanded item index, if any.
    void appendShapedBreakBefore(std::size_t index, ShapedItems& out);
    void appendShapedBreak(const BreakSpec& breakSpec, ShapedItems& out);
    void buildRun(const FontRun& run, LayoutItemList& out);
    void makeItems(const FontRun& run, LayoutItemList& out);
    std::unique_ptr<LayoutItem_IF> makeItem(const MeasuredGlyph& record, const CSItemStyle& style);
    /// Appends the break that the break opportunities hold before expanded item index.
    void insertBreakBefore(std::size_t index, uint32_t hyphenCodePoint, LayoutItemList& out);
    /// Appends the forced break that closes the paragraph.
    void insertBreakItems(uint32_t hyphenCodePoint, LayoutItemList& out);
    std::unique_ptr<LayoutItem_IF> makeBreakItem(const BreakSpec& breakSpec, const LayoutItem_IF& before,
                                                 uint32_t hyphenCodePoint);
    /// The character style of an item: the paragraph's own for U+2029 and style index 0.
    const CSItemStyle& styleOf(const ContentStreamItem_IF& content);
    /// As styleOf, for an item whose style index and code point are known.
    const CSItemStyle& styleOf(int32_t index, int32_t codePoint);
    /// The pool's style of a nonzero index, the last one asked for kept at hand.
    const CSItemStyle& pooledStyle(int32_t index);
    std::size_t indexOf(ExpandedPosition position) const
    {
        return static_cast<std::size_t>(position - m_items.begin());
    }
    uint32_t markFor(uint32_t codePoint, const PWExpandedCSItem& item) const;
    /// The style's tracking, worked out again only when the style changes.
    double trackingFor(const CSItemStyle& style);

    const ExpandedItems& m_items;
    const BreakOpportunities& m_breaks;
    const CSParaStyle& m_paraStyle;
    ContentPosition m_flowEnd;
    const ContentStreamItem_IF* m_flowLastItem;
    GlyphMetricsCache& m_cache;
    GLGLatin m_generator;
    /// The font manager's default font, which draws the marks of invisible characters.
    const Font_IF* m_markFont;
    std::vector<MeasuredGlyph> m_records;
    // Per expanded item, read once: its code point and its character style.
    std::vector<uint32_t> m_codePoints;
    std::vector<const CSItemStyle*> m_styles;
    std::vector<int32_t> m_secondaryIndices;
    std::vector<std::pair<std::size_t, BreakSpec>>::const_iterator m_nextBreak;
    int32_t m_lastStyleIndex = -1;
    const CSItemStyle* m_trackingStyle = nullptr;
    double m_tracking = 0.0;
    const CSItemStyle* m_lastStyle = nullptr;
    /// The mark glyph last drawn for an invisible character: its mark's code point, the style
    /// it was measured at, its glyph and what the mark font answered.
    struct LastMark {
        bool valid = false;
        uint32_t codePoint = 0;
        const CSItemStyle* style = nullptr;
        int32_t glyph = 0;
        GlyphMetrics metrics;
        /// The same answers where the glyph cache keeps them.
        const GlyphMetrics* kept = nullptr;
    };
    LastMark m_lastMark;
    LineRunKinds m_runKinds;
    bool m_read = false;
    /// Every expanded item stands for a plain character of its own.
    bool m_allPlain = true;
};

} // namespace Q7_NS
