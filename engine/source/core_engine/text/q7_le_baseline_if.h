#pragma once

#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/render/q7_render_styles.h"
#include "core_engine/text/q7_baseline_cursor.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace Q7_NS {

class CSParaStyle;
class StyledView_IF;
struct PlainGlyph;

/// The highlight kind of a text selection that picks the second highlight colour.
inline constexpr int kSecondHighlightKind = 5;

/// One item's share of an underline or strikethrough: start, glyph centre and end offsets
/// along the segment (mm).
struct DecorationEntry {
    double start = 0.0;
    double centre = 0.0;
    double end = 0.0;
};

/// A run of items under one underline or strikethrough line.
struct DecorationRun {
    std::vector<DecorationEntry> entries;
    /// From the baseline, y up.
    double verticalOffset = 0.0;
    HandleType<StrokeRenderStyle> style;
};

/// One free stretch of a baseline, between two distances along it; line filling places the
/// items of a line through its segments.
class LEBaselineSegment_IF {
public:
    virtual ~LEBaselineSegment_IF() = default;

    virtual double length() const = 0;
    virtual double startOffset() const = 0;
    virtual PWPosition startPoint() const = 0;
    virtual PWPosition endPoint() const = 0;
    virtual void portrayGuide(StyledView_IF& view) const = 0;
    /// Places the item (an LELayoutItem_IF node, handed over) at `offset` within the segment
    /// and adds it to the baseline.
    virtual void addItemNode(std::unique_ptr<LE_IF> item, const double& offset, const double& advanceX) = 0;
    /// Adds a plain glyph at `offset` within the segment as the values its node would hold
    /// (its distance along the line set here), for a line that makes the node only when asked
    /// for its children; false, adding nothing, where the line keeps nodes only.
    virtual bool addPlainGlyph(const PlainGlyph&, const double&) { return false; }
    /// Announces that this many item nodes follow, so that the line can make room for them in
    /// one step instead of growing with each; a hint only.
    virtual void willAddItemNodes(std::size_t) {}
    virtual void addDecorationLine(const DecorationRun& run) = 0;

protected:
    LEBaselineSegment_IF() = default;
    LEBaselineSegment_IF(const LEBaselineSegment_IF&) = default;
    LEBaselineSegment_IF& operator=(const LEBaselineSegment_IF&) = default;
};

/// The segments of a baseline, in order, as a sequence of pointers. Held in one word while a
/// line has one segment (nearly every line of a book): a line that is its own first segment
/// lends it, not owned; segments handed over after it, or owned from the first, are kept in a
/// list made when needed.
class LEBaselineSegments {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = LEBaselineSegment_IF*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = LEBaselineSegment_IF*;

        const_iterator() = default;
        const_iterator(const LEBaselineSegments& segments, std::size_t index) : m_segments(&segments), m_index(index) {}
        LEBaselineSegment_IF* operator*() const { return (*m_segments)[m_index]; }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_index;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        const LEBaselineSegments* m_segments = nullptr;
        std::size_t m_index = 0;
    };
    using iterator = const_iterator;
    using value_type = LEBaselineSegment_IF*;

    LEBaselineSegments() = default;
    ~LEBaselineSegments();
    LEBaselineSegments(const LEBaselineSegments&) = delete;
    LEBaselineSegments& operator=(const LEBaselineSegments&) = delete;

    std::size_t size() const { return several() ? list().all.size() : (m_word != 0 ? 1 : 0); }
    bool empty() const { return m_word == 0; }
    LEBaselineSegment_IF* operator[](std::size_t index) const
    {
        return several() ? list().all[index] : reinterpret_cast<LEBaselineSegment_IF*>(m_word);
    }
    /// As operator[], throwing std::out_of_range past the end.
    LEBaselineSegment_IF* at(std::size_t index) const;
    LEBaselineSegment_IF* front() const { return (*this)[0]; }
    LEBaselineSegment_IF* back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return const_iterator(*this, 0); }
    const_iterator end() const { return const_iterator(*this, size()); }

    /// Appends a segment and takes it over.
    void push_back(std::unique_ptr<LEBaselineSegment_IF> segment);
    /// Appends a segment that stays its owner's (which must outlive the sequence).
    void pushLent(LEBaselineSegment_IF& segment);

private:
    struct List {
        std::vector<LEBaselineSegment_IF*> all;
        std::vector<std::unique_ptr<LEBaselineSegment_IF>> owned;
    };
    bool several() const { return (m_word & 1u) != 0; }
    List& list() const { return *reinterpret_cast<List*>(m_word & ~std::uintptr_t{1}); }
    /// Moves a lent single segment into a list made now, and answers the list.
    List& makeList();

    /// Zero (no segment), the one segment (lent), or a List's address with its low bit set.
    std::uintptr_t m_word = 0;
};

/// One laid-out line of a flow in one flow container: a layout node whose children are the
/// line's item nodes, divided into the segments that runarounds leave free. It also keeps the
/// selection highlight, decoration lines and link highlights of its text.
class LEBaseline_IF : public LE_IF {
public:
    /// Appends a segment over [start, end]; a request outside the line or not after its start
    /// makes none and answers false (ends within 1e-6 of the line are rounding, and clamped).
    virtual bool addSegment(const double& start, const double& end) = 0;
    virtual bool hasGeometry() const = 0;
    virtual PWLocation locationAt(double distance) const = 0;
    /// The paragraph style the line metrics were made for; not owned.
    virtual const CSParaStyle* getLineContext() const = 0;
    virtual double depth() const = 0;
    virtual double ascent() const = 0;
    virtual double descent() const = 0;
    virtual LEBaselineSegments& segments() = 0;
    virtual const LEBaselineSegments& segments() const = 0;
    virtual void clearLine() = 0;
    virtual const PWPath_IF& getPath() const = 0;
    /// Mode 2 all-mapped, any other value direct-mapped.
    virtual std::unique_ptr<PW_LEBaselineCursor_IF> createCursor(int mode) const = 0;
    /// A cursor at the item nearest the point (given in the frame of the baseline's parent chain root).
    virtual std::unique_ptr<PW_LEBaselineCursor_IF> cursorAt(const PWPosition& point, int mode) const = 0;
    virtual bool hasItems(int mode) const = 0;
    virtual bool hasSelection() const = 0;
    /// Null first: the first child; null last: the last child, highlighted to its right edge.
    virtual void setSelection(const LE_IF* first, const LE_IF* last, int kind) = 0;
    virtual void clearSelection() = 0;
    /// Takes over a hyperlink highlight node of this line's text.
    virtual void addLinkRuns(std::unique_ptr<LE_IF> linkNode) = 0;
    virtual bool isStraight() const = 0;
    /// Gives back the room the list of item nodes grew beyond them; called once the line is
    /// set. A book holds tens of thousands of lines.
    virtual void releaseSpareRoom() {}
};

/// The segment sequence's range-checked access.
LEBaselineSegment_IF& segmentAt(const LEBaselineSegments& segments, std::size_t index);

namespace text_detail {
/// Clamps [start, end] into [0, length] when it leaves it by less than 1e-6 (rounding of
/// square roots and the clipper); false when it lies outside by more or is not ascending.
bool clampSegmentRange(double& start, double& end, double length);
/// The point mapped into the frame of the node (its location composed with its parents').
PWPosition mapIntoNode(const LE_IF& node, const PWPosition& point);
} // namespace text_detail

} // namespace Q7_NS
