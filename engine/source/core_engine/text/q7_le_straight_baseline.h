#pragma once

#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/text/q7_glyph_runs.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_text_selection_region.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace Q7_NS {

/// A straight line stroked with a pooled style: the underline and strikethrough nodes.
struct LEStrokedLineImpl {
    PWLineSegDef line{PWPosition(), PWPosition()};
    HandleType<StrokeRenderStyle> stroke;

    static const char* name() { return "LEGeomImpl<PWLineSegDef>"; }
    PWBounds getBounds() const { return line.bounds(); }
    PWBounds getStyledBounds() const;
    PWBounds getRenderBounds(PWView_IF&) const { return getStyledBounds(); }
    void draw(StyledView_IF& view) const;
};
using LEDecorationLine = LEHost<LEStrokedLineImpl, LE_IF, CompositeLeafImpl>;

/// The parts both baseline kinds share: segments, selection regions and link highlights,
/// the selected items, and the bounds that include the selection.
///
/// A line keeps the plain glyphs a straight segment gives it (in 12 bytes each, a sixth of a
/// node's size, and no object of its own) for as long as it has no other children and no
/// caller asks for its children: it draws, bounds and describes them from those values. The
/// first call that hands out or changes children (iterators, first and last child, the child
/// list, a hit test, appending another node) makes their LEGlyphCSItem nodes, which the line
/// then keeps as any children until it goes or is cleared.
class LEBaselineBase : public LEHostImpl<LENullImpl, LEBaseline_IF, CompositeNodeImpl, LENoHostPlace> {
protected:
    using ChildPolicy = CompositeNodeImpl<LEBaseline_IF>;

public:
    LEBaselineBase();
    ~LEBaselineBase() override;

    void appendChild(std::unique_ptr<LE_IF> child) override;
    void insertChild(IterRWI_IF<LE_IF*>& position, std::unique_ptr<LE_IF> child) override;
    bool detachChild(LE_IF* child) override;
    void detachAllChildren() override;
    bool deleteChild(LE_IF* child) override;
    void deleteAllChildren() override;
    bool hasChild(const LE_IF* child) const override;
    bool hasChildren() const override;
    std::size_t getChildCount() const override;
    std::unique_ptr<IterRWI_IF<LE_IF*>> getChildIterator() override;
    std::unique_ptr<IterRO_IF<LE_IF*>> getChildIteratorRO() const override;
    const LE_IF* getFirstChild() const override;
    LE_IF* getFirstChild() override;
    const LE_IF* getLastChild() const override;
    LE_IF* getLastChild() override;
    /// The children as nodes (made from the kept glyphs first).
    const LEChildList& childList() const;

    /// A kept glyph's values: a PlainGlyph's. A book holds one per character.
    struct KeptGlyph {
        ContentPosition position;
        double along = 0.0;
        uint32_t glyph = 0;
        uint32_t run = 0;
        uint32_t expansionIndex = 0;
        uint32_t expansionLength = 0;
    };

    /// Adds a plain glyph following the line at its distance along it: kept as a value while
    /// the line has no nodes, else as a node after them.
    void addPlainGlyph(const PlainGlyph& glyph) { addPlainGlyph(glyph, glyph.along); }
    /// As addPlainGlyph, at `along` instead of the glyph's own distance.
    void addPlainGlyph(const PlainGlyph& glyph, double along);
    /// The run and expansion of a plain glyph (its bit fields but the glyph's), which glyphs
    /// of one run share.
    static std::uint64_t detailBitsOf(const PlainGlyph& glyph);
    /// The plain glyph at `position` of these run and expansion bits.
    static PlainGlyph plainGlyphWith(const ContentPosition& position, uint32_t glyph, std::uint64_t details);
    /// Writes a line's plain glyphs one after another while the line stays as addPlainGlyph's
    /// common case finds it (glyphs kept, room made, not in a column, not bounded), with the
    /// list's numbers held here rather than read from the line and written back for each: a
    /// text's glyphs come by the thousand in a few runs. A glyph it cannot write (no room left,
    /// a position far from the last, a run the palette lacks) goes to addPlainGlyph between
    /// done() and reopen().
    class KeptWriter;
    /// The number of glyphs kept as values; none once the line made their nodes.
    std::size_t keptGlyphCount() const { return m_keptCount; }
    /// Calls visit(const KeptGlyph&) for each kept glyph, in order.
    template <class Visit>
    void forEachKeptGlyph(Visit&& visit) const;
    /// The content positions of the first and last kept glyph; only while there are any.
    ContentPosition firstKeptPosition() const { return positionAt(addressOf(m_kept[m_paletteCount + 1])); }
    const ContentPosition& lastKeptPosition() const { return m_lastKept; }
    /// Whether a kept glyph shows the item at the position.
    bool keepsGlyphAt(const ContentPosition& position) const;
    /// Makes room for this many more children (kept glyphs or nodes) at once.
    void reserveItems(std::size_t count);

    LEBaselineSegments& segments() override { return m_segments; }
    const LEBaselineSegments& segments() const override { return m_segments; }
    std::unique_ptr<PW_LEBaselineCursor_IF> createCursor(int mode) const override;
    bool hasItems(int mode) const override;
    bool hasSelection() const override { return m_extras && !m_extras->selectionRegions.empty(); }
    void clearSelection() override;
    void addLinkRuns(std::unique_ptr<LE_IF> linkNode) override;
    void releaseSpareRoom() override;

    /// Kept with the extras: a line lies where its parent does but for a caller that moves it.
    void setLocation(const PWLocation& location) final;
    PWLocation getLocation() const final;

    PWBounds getBounds() const override;
    PWBounds getStyledBounds() const override;
    PWBounds getRenderBounds(PWView_IF&) const override { return getStyledBounds(); }
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;

    const std::vector<std::unique_ptr<LETextSelectionRegion>>& selectionRegions() const;
    const LE_IF* selectionFirst() const { return m_extras ? m_extras->selFirst : nullptr; }
    const LE_IF* selectionLast() const { return m_extras ? m_extras->selLast : nullptr; }
    const LEGroupHost& links() const { return linkHost() ? *linkHost() : noGroup(); }

protected:
    /// The defaulted ends of a selection; false when the line has no children.
    bool beginSelection(const LE_IF*& first, const LE_IF*& last, bool& lastDefaulted);
    void addRegion(std::unique_ptr<LETextSelectionRegion> region);
    void portrayRegions(StyledView_IF& view, const PWLocation& location, const PortrayContext& context);
    /// The group a line without links or decorations answers with.
    static const LEGroupHost& noGroup();
    /// Makes the nodes of the kept glyphs, in order, as the line's children.
    void makeGlyphNodes() const;
    /// Appends the glyph's node at `along`, after the nodes of the kept glyphs.
    void addGlyphNode(const PlainGlyph& glyph, double along);
    /// addPlainGlyph's cases that make or move entries, or nodes.
    void addPlainGlyphSlowly(const PlainGlyph& glyph, double along);
    /// The kept glyphs' ink (plain and styled bounds alike) united, each at its place.
    virtual PWBounds keptGlyphBounds() const;
    /// Draws the kept glyphs as their nodes would draw under the line at `location`.
    void portrayKeptGlyphs(StyledView_IF& view, const PWLocation& location, const PortrayContext& context,
                           bool cull) const;

    /// What few lines of a book ever have: a selection, links, decorations, an outline, a
    /// location of their own.
    struct LineExtras {
        LEHostPlace place;
        const LE_IF* selFirst = nullptr;
        const LE_IF* selLast = nullptr;
        std::vector<std::unique_ptr<LETextSelectionRegion>> selectionRegions;
        std::unique_ptr<LEGroupHost> links;
        /// The straight line's underlines and strikethroughs (not parented to the line).
        std::unique_ptr<LEGroupHost> decorations;
        /// The straight line's outline.
        std::unique_ptr<PWPathDef> path;
    };
    /// Made on first use.
    LineExtras& extras() const;
    /// The link highlights, or null while the line has none.
    LEGroupHost* linkHost() const { return m_extras ? m_extras->links.get() : nullptr; }

    LEBaselineSegments m_segments;
    /// Made with the first of its parts: most lines of a book have none.
    mutable std::unique_ptr<LineExtras> m_extras;
    /// 12 bytes of the kept glyphs' list. The list starts with the line's palette: the runs
    /// and expansions its glyphs have (PlainGlyph's bit fields in `low` and `high`, the
    /// glyph's zero), since a line's glyphs share a few (the text's and the blanks' runs, and
    /// no expansion but for a few). The glyphs follow: the distance along the line in `low`
    /// and `high`, and in `word` the glyph's number, its place in the palette and how far its
    /// content position lies from the glyph before's, in words of 8 bytes: items made one
    /// after another lie close together. A position further away (and the first glyph's)
    /// follows its glyph in an entry of its own, whole in `low` and `high`. The positions are
    /// only ever compared and copied, never read through: a line may outlive items erased
    /// until it is laid out again. The eight bytes of `low` and `high` are copied whole.
    struct KeptEntry {
        uint32_t low;
        uint32_t high;
        uint32_t word;
    };
    static_assert(sizeof(KeptEntry) == 12 && sizeof(ContentPosition) == sizeof(std::uintptr_t));
    static_assert(std::is_trivially_copyable_v<ContentPosition>);
    static std::uintptr_t addressOf(const KeptEntry& entry)
    {
        std::uintptr_t address = 0;
        std::memcpy(&address, &entry, sizeof(address));
        return address;
    }
    static std::uintptr_t addressOf(const ContentPosition& position) { return std::bit_cast<std::uintptr_t>(position); }
    static ContentPosition positionAt(std::uintptr_t address) { return std::bit_cast<ContentPosition>(address); }
    static constexpr uint32_t kGlyphBits = (uint32_t{1} << 20) - 1;
    static constexpr uint32_t kPaletteShift = 20;
    static constexpr uint32_t kStepShift = 25;
    /// The step (7 bits) that says the position follows in an entry of its own.
    static constexpr uint32_t kFarStep = 0x40;
    /// The step from the position at `from` to the one at `to`, or kFarStep.
    static uint32_t stepBetween(std::uintptr_t from, std::uintptr_t to)
    {
        const auto bytes = static_cast<std::intptr_t>(to - from);
        if (bytes % 8 != 0 || bytes < -63 * 8 || bytes > 63 * 8)
            return kFarStep;
        return static_cast<uint32_t>(bytes / 8) & 0x7F;
    }
    /// A line with more kinds of glyph than this keeps nodes.
    static constexpr uint32_t kPaletteSize = 32;
    /// A palette entry's run and expansion.
    struct GlyphDetails {
        uint32_t run;
        uint32_t expansionIndex;
        uint32_t expansionLength;
    };
    static GlyphDetails readDetails(const KeptEntry& entry);
    /// Writes the glyph, at `along`, of the palette's slot, its position `step` on.
    static void writeKept(KeptEntry& entry, const PlainGlyph& glyph, double along, uint32_t slot, uint32_t step);

    /// Gives the kept list room for `room` entries (at least its size).
    void moveKeptTo(uint32_t room) const;
    /// Empties the kept list and gives back its room.
    void dropKept() const;

    /// The plain glyphs kept as values after their palette; never beside child nodes. Held
    /// by hand, not in a vector: adding a glyph where room was made then makes no call.
    mutable std::unique_ptr<KeptEntry[]> m_kept;
    mutable uint32_t m_keptSize = 0;
    mutable uint32_t m_keptRoom = 0;
    mutable uint32_t m_keptCount = 0;
    mutable uint32_t m_paletteCount = 0;
    /// The last kept glyph's position: the next one's step is taken from it.
    ContentPosition m_lastKept;

public:
    class KeptWriter {
    public:
        explicit KeptWriter(LEBaselineBase& line)
            : m_line(&line)
        {
            reopen();
        }
        ~KeptWriter() { done(); }
        KeptWriter(const KeptWriter&) = delete;
        KeptWriter& operator=(const KeptWriter&) = delete;

        /// slotOf's answer for a run the palette lacks.
        static constexpr uint32_t kNoSlot = kPaletteSize;

        /// Whether glyphs may be written.
        bool open() const { return m_open; }
        /// The palette's slot of glyphs of these run and expansion bits (detailBitsOf);
        /// kNoSlot when the palette has none.
        uint32_t slotOf(std::uint64_t details) const
        {
            for (uint32_t slot = 0; slot < m_line->m_paletteCount; ++slot) {
                std::uint64_t bits = 0;
                std::memcpy(&bits, &m_line->m_kept[slot], sizeof(bits));
                if (bits == details)
                    return slot;
            }
            return kPaletteSize;
        }
        /// Writes the glyph of the palette's slot at `along`, as addPlainGlyph would; false,
        /// having written nothing, when it cannot.
        [[gnu::always_inline]] bool write(const ContentPosition& position, uint32_t glyph, uint32_t slot, double along)
        {
            if (m_size == m_room)
                return false;
            const std::uintptr_t address = addressOf(position);
            const uint32_t step = stepBetween(m_last, address);
            if (step == kFarStep)
                return false;
            KeptEntry& entry = m_entries[m_size++];
            std::memcpy(&entry, &along, sizeof(along));
            entry.word = glyph | slot << kPaletteShift | step << kStepShift;
            m_last = address;
            ++m_written;
            return true;
        }
        /// Gives the line what was written; nothing more is written until reopen().
        void done()
        {
            if (!m_open)
                return;
            m_open = false;
            m_line->m_keptSize = m_size;
            m_line->m_keptCount += m_written;
            m_line->m_lastKept = positionAt(m_last);
        }
        /// Takes the line's numbers again, after a change made to it through its own calls.
        void reopen()
        {
            LEBaselineBase& line = *m_line;
            const LEBoundsCache& cache = line.boundsCache();
            m_open = line.m_keptCount != 0 && !line.ChildPolicy::hasParent() &&
                     cache.isEmpty();
            if (!m_open)
                return;
            m_entries = line.m_kept.get();
            m_size = line.m_keptSize;
            m_room = line.m_keptRoom;
            m_last = addressOf(line.m_lastKept);
            m_written = 0;
        }

    private:
        LEBaselineBase* m_line;
        KeptEntry* m_entries = nullptr;
        uint32_t m_size = 0;
        uint32_t m_room = 0;
        uint32_t m_written = 0;
        std::uintptr_t m_last = 0;
        bool m_open = false;
    };
};

template <class Visit>
void LEBaselineBase::forEachKeptGlyph(Visit&& visit) const
{
    if (m_keptCount == 0)
        return;
    std::array<GlyphDetails, kPaletteSize> palette;
    for (uint32_t index = 0; index < m_paletteCount; ++index)
        palette[index] = readDetails(m_kept[index]);
    KeptGlyph glyph;
    std::uintptr_t address = 0;
    // Bounds taken once: the visitor cannot change the list.
    const KeptEntry* const end = m_kept.get() + m_keptSize;
    for (const KeptEntry* at = m_kept.get() + m_paletteCount; at != end; ++at) {
        const KeptEntry& entry = *at;
        std::memcpy(&glyph.along, &entry, sizeof(double));
        glyph.glyph = entry.word & kGlyphBits;
        const uint32_t step = entry.word >> kStepShift;
        if (step == kFarStep)
            address = addressOf(*++at);
        else
            address += static_cast<std::uintptr_t>(std::intptr_t{static_cast<int32_t>(step ^ 0x40) - 0x40} * 8);
        glyph.position = positionAt(address);
        const GlyphDetails& details = palette[(entry.word >> kPaletteShift) & (kPaletteSize - 1)];
        glyph.run = details.run;
        glyph.expansionIndex = details.expansionIndex;
        glyph.expansionLength = details.expansionLength;
        visit(static_cast<const KeptGlyph&>(glyph));
    }
}

/// The content position of the line's first (last) child when that child is a content node;
/// nullopt otherwise. Read from the glyphs a line keeps without their nodes where it has
/// them, so that layout's walks over a story's lines make no nodes.
std::optional<ContentPosition> firstContentPosition(const LEBaseline_IF& line);
std::optional<ContentPosition> lastContentPosition(const LEBaseline_IF& line);

namespace text_detail {

/// Unites boxes (GlyphRunStyle::ink) moved by (byX, byY) as BoundsNumbers::uniteMoved unites
/// them one after another, step for step, so that the union comes out the same to the last bit.
/// The centre and the kind that uniteMoved sets at every step are set once at the end instead:
/// each is made from the last extents alone, so only their last values count.
class MovedBoxUnion {
public:
    void add(const GlyphRunStyle::InkBox& box, double byX, double byY)
    {
        add(box.x, box.y, box.width, box.height, byX, byY);
    }
    [[gnu::always_inline]] void add(double x, double y, double width, double height, double byX, double byY)
    {
        const double otherX = x + byX;
        const double otherY = y + byY;
        if (!m_united.valid) {
            m_united = layout_detail::BoundsNumbers{true,
                                                    layout_detail::BoundsNumbers::kindOf(width, height),
                                                    otherX,
                                                    otherY,
                                                    width,
                                                    height,
                                                    (x + 0.5 * width) + byX,
                                                    (y + 0.5 * height) + byY};
            return;
        }
        const double otherRight = otherX + width;
        if (otherRight > m_united.x + m_united.width) {
            m_united.width += otherRight - (m_united.x + m_united.width);
            m_grown = true;
        }
        const double otherTop = otherY + height;
        if (otherTop > m_united.y + m_united.height) {
            m_united.height += otherTop - (m_united.y + m_united.height);
            m_grown = true;
        }
        if (m_united.y > otherY) {
            m_united.height += m_united.y - otherY;
            m_united.y = otherY;
            m_grown = true;
        }
        if (m_united.x > otherX) {
            m_united.width += m_united.x - otherX;
            m_united.x = otherX;
            m_grown = true;
        }
    }

    PWBounds bounds() const
    {
        layout_detail::BoundsNumbers united = m_united;
        // Until a box grows the union, the first box's centre stands as it was made.
        if (m_grown) {
            united.centreX = united.x + 0.5 * united.width;
            united.centreY = united.y + 0.5 * united.height;
            united.kind = layout_detail::BoundsNumbers::kindOf(united.width, united.height);
        }
        return united.bounds();
    }

private:
    layout_detail::BoundsNumbers m_united = layout_detail::BoundsNumbers::of(PWBounds());
    bool m_grown = false;
};

} // namespace text_detail

class LEStraightBaseline;

/// A free stretch of a straight baseline, between two distances along it; its line is found
/// by `stretchLine`.
class LEStraightBaselineStretch : public LEBaselineSegment_IF {
public:
    double length() const override { return m_endDist - m_startDist; }
    double startOffset() const override { return m_startDist; }
    PWPosition startPoint() const override;
    PWPosition endPoint() const override;
    void portrayGuide(StyledView_IF& view) const override;
    void addItemNode(std::unique_ptr<LE_IF> item, const double& offset, const double& advanceX) override;
    bool addPlainGlyph(const PlainGlyph& glyph, const double& offset) override;
    void willAddItemNodes(std::size_t count) override;
    void addDecorationLine(const DecorationRun& run) override;

protected:
    /// The distances must satisfy 0 <= start < end <= the line's length (see addSegment).
    LEStraightBaselineStretch(double start, double end) : m_startDist(start), m_endDist(end) {}
    LEStraightBaselineStretch(const LEStraightBaselineStretch&) = delete;
    LEStraightBaselineStretch& operator=(const LEStraightBaselineStretch&) = delete;

    virtual LEStraightBaseline& stretchLine() const = 0;

    double m_startDist;
    double m_endDist;
};

/// A baseline straight across one column at a depth below the column's top. The line is its
/// own first segment (nearly every line of a book has one, and it costs no object of its
/// own); a runaround's further segments are objects of their own.
class LEStraightBaseline final : public LEBaselineBase, public LEStraightBaselineStretch {
public:
    LEStraightBaseline(const PWPosition& start, const PWPosition& end, double depth, const CSParaStyle* lineContext,
                       double ascent, double descent);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEStraightBaseline[D: LEHostImpl]"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getStyledBounds() const override;
    PWPathDef getOutline() const override { return PWPathDef(getPath()); }

    bool addSegment(const double& start, const double& end) override;
    /// Appends a segment over a piece of the line (from its first to its last point); false
    /// when the piece does not lie on the line's span.
    bool addSegmentFromPiece(const PWLineSegDef& piece);
    /// As addSegmentFromPiece, for the piece from `first` to `last` (no segment object made).
    bool addSegmentBetween(const PWPosition& first, const PWPosition& last);
    /// As PWLineSegDef's hasDirection: the ends lie apart.
    bool hasGeometry() const override
    {
        return !(std::fabs(m_lastX - m_firstX) < kPWTolerance && std::fabs(m_lastY - m_firstY) < kPWTolerance);
    }
    PWLocation locationAt(double distance) const override;
    const CSParaStyle* getLineContext() const override { return m_lineContext; }
    double depth() const override { return m_depth; }
    double ascent() const override { return m_ascent; }
    double descent() const override { return m_descent; }
    void clearLine() override;
    /// Made on first request: a book's lines are laid out and drawn without it.
    const PWPath_IF& getPath() const override;
    std::unique_ptr<PW_LEBaselineCursor_IF> cursorAt(const PWPosition& point, int mode) const override;
    void setSelection(const LE_IF* first, const LE_IF* last, int kind) override;
    bool isStraight() const override { return true; }
    // The line's own, not its first segment's.
    using LEBaselineBase::addPlainGlyph;

    /// The line from its start to its end.
    PWLineSegDef getGeom() const { return PWLineSegDef(first(), last()); }
    const LEGroupHost& decorations() const
    {
        return m_extras && m_extras->decorations ? *m_extras->decorations : noGroup();
    }
    /// Makes the group on first use.
    LEGroupHost& decorations();

    /// The ink of glyphs added to the line, united as they are added just as keptGlyphBounds
    /// unites it, so that a line set glyph by glyph need not be gone over for its bounds.
    class InkUnion {
    public:
        /// Follows `line`, whose ends and direction are read here once.
        void follow(const LEStraightBaseline& line)
        {
            m_firstX = line.m_firstX;
            m_firstY = line.m_firstY;
            m_lastX = line.m_lastX;
            m_lastY = line.m_lastY;
            m_length = line.lineLength();
            const double angle = line.angle();
            m_directionX = std::cos(angle);
            m_directionY = std::sin(angle);
        }
        /// The ink box of a glyph kept at `along` on the line followed, moved as locationAt
        /// moves it.
        [[gnu::always_inline]] void add(const PWBounds& ink, double along)
        {
            ++m_glyphs;
            if (!ink.valid)
                return;
            double byX = m_lastX;
            double byY = m_lastY;
            if (along < m_length) {
                byX = m_firstX + m_directionX * along;
                byY = m_firstY + m_directionY * along;
            }
            m_union.add(ink.origin.x, ink.origin.y, ink.extents.width, ink.extents.height, byX, byY);
        }
        std::size_t glyphs() const { return m_glyphs; }
        PWBounds bounds() const { return m_union.bounds(); }

    private:
        text_detail::MovedBoxUnion m_union;
        std::size_t m_glyphs = 0;
        double m_firstX = 0.0;
        double m_firstY = 0.0;
        double m_lastX = 0.0;
        double m_lastY = 0.0;
        double m_length = 0.0;
        double m_directionX = 0.0;
        double m_directionY = 0.0;
    };
    /// Takes the bounds of its kept glyphs from the union made as they were added, when the
    /// union took in every one of them and the line is level (where keptGlyphBounds would unite
    /// the same boxes in the same order); otherwise they are united when first asked for.
    void takeKeptGlyphBounds(const InkUnion& ink);

protected:
    /// As the base's, from the ink boxes' numbers and the line's direction: a book's every
    /// line is bounded as it enters its column.
    PWBounds keptGlyphBounds() const override;
    LEStraightBaseline& stretchLine() const override { return const_cast<LEStraightBaseline&>(*this); }

private:
    /// Appends the segment [start, end] (checked): the line itself while it has none.
    void appendSegment(double start, double end);
    PWPosition first() const { return PWPosition(m_firstX, m_firstY); }
    PWPosition last() const { return PWPosition(m_lastX, m_lastY); }

    /// The angle and length PWLineSegDef::measure gives for the ends, taken again where they
    /// are needed rather than kept: the same call on the same ends gives the same bits, and a
    /// book holds tens of thousands of lines. A level line running right (every line of a
    /// column) gets measure's +0 without the call: atan2 of +0 and a positive x, or the 0 it
    /// gives a line too short to have a direction.
    double angle() const
    {
        const double dx = m_lastX - m_firstX;
        const double dy = m_lastY - m_firstY;
        return dy == 0.0 && dx > 0.0 ? 0.0 : PWLineSegDef::measure(first(), last()).angle;
    }
    double lineLength() const { return distance(first(), last()); }

    // The line's ends as bare numbers, without a PWLineSegDef's point list, bounds and the
    // vtables of PWPosition. The direction (cos and sin of the angle), like the angle and the
    // length, is taken again where it is needed, and whether the line has one is taken from
    // the ends as well.
    double m_firstX;
    double m_firstY;
    double m_lastX;
    double m_lastY;
    double m_depth;
    const CSParaStyle* m_lineContext;
    double m_ascent;
    double m_descent;
};

/// A free stretch of a straight baseline after its first.
class LEStraightBaselineSegment final : public LEStraightBaselineStretch {
public:
    /// The distances must satisfy 0 <= start < end <= the owner's length (see addSegment).
    LEStraightBaselineSegment(LEStraightBaseline& owner, double start, double end)
        : LEStraightBaselineStretch(start, end), m_owner(&owner)
    {
    }

protected:
    LEStraightBaseline& stretchLine() const override { return *m_owner; }

private:
    LEStraightBaseline* m_owner;
};

} // namespace Q7_NS
