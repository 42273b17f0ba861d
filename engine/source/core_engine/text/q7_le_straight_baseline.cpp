/*
 * Implements the line of laid-out text that straight and path baselines share, and the straight
 * line with its segments. Plain glyphs are kept as compact entries while the child list is empty,
 * and become nodes once a caller asks for children. Bounds and drawing of a straight line read the
 * entries directly, while hit testing and selection need the nodes. Layout adds segments first and
 * then items through them, each placed by its distance along the line. Rarely used parts, such as
 * the location, links, decorations and selection, are allocated on first use.
 */
#include "core_engine/text/q7_le_straight_baseline.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/layout/q7_outline_path.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/text/q7_le_layout_item.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace Q7_NS {

PWBounds LEStrokedLineImpl::getStyledBounds() const
{
    // The stroke reaches half its width to each side, so a width of 2 widens the box by 1. Invalid
    // bounds are returned as they are.
    PWBounds bounds = line.bounds();
    if (stroke && bounds.valid)
        bounds = layout_detail::widenBounds(bounds, stroke->strokeAttributes.width / 2.0);
    return bounds;
}

void LEStrokedLineImpl::draw(StyledView_IF& view) const { view.portray(line, stroke, 0); }

namespace {

// PlainGlyph's bit fields (the glyph, the expansion and the run) make up its last word.
static_assert(sizeof(PlainGlyph) == 3 * sizeof(std::uint64_t));

// Bit fields have no address, so the last eight of the glyph's 24 bytes are copied out whole.
std::uint64_t bitFieldsOf(const PlainGlyph& glyph)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, reinterpret_cast<const unsigned char*>(&glyph) + 2 * sizeof(std::uint64_t), sizeof(bits));
    return bits;
}

/// The bits of PlainGlyph's last word but its glyph's: the run and expansion fields.
const std::uint64_t kDetailFields = [] {
    // All bits are set and the glyph field is then cleared by name, which yields the mask without
    // assuming where the compiler puts the fields.
    PlainGlyph fields{};
    const std::uint64_t ones = ~std::uint64_t{0};
    std::memcpy(reinterpret_cast<unsigned char*>(&fields) + 2 * sizeof(std::uint64_t), &ones, sizeof(ones));
    fields.glyph = 0;
    return bitFieldsOf(fields);
}();

/// The eight bytes at `where`: a palette entry's run and expansion.
std::uint64_t paletteBits(const void* where)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, where, sizeof(bits));
    return bits;
}

PlainGlyph plainGlyphOf(const LEBaselineBase::KeptGlyph& kept, const ContentPosition& position)
{
    PlainGlyph glyph{};
    glyph.position = position;
    glyph.along = kept.along;
    glyph.glyph = kept.glyph;
    glyph.expansionIndex = kept.expansionIndex;
    glyph.expansionLength = kept.expansionLength;
    glyph.run = kept.run;
    return glyph;
}

} // namespace

// ---- LEBaselineBase ----

// Nothing is reserved: a laid-out book holds tens of thousands of lines, nearly all with one
// segment and no selection.
LEBaselineBase::LEBaselineBase() = default;

LEBaselineBase::~LEBaselineBase()
{
    // The links' parent pointer is this node; the link host must not report to it.
    if (LEGroupHost* links = linkHost())
        links->setParent(nullptr);
}

LEBaselineBase::LineExtras& LEBaselineBase::extras() const
{
    // Even a const method can create the extras. Code that only reads tests m_extras first, so
    // that asking an ordinary line costs no allocation.
    if (!m_extras)
        m_extras = std::make_unique<LineExtras>();
    return *m_extras;
}

void LEBaselineBase::setLocation(const PWLocation& location)
{
    // The line's own bounds are in its own coordinates and stay right when it moves; the parent's
    // do not.
    extras().place.set(location);
    if (LE_IF* parent = getParent())
        parent->invalidateBounds();
}

PWLocation LEBaselineBase::getLocation() const { return m_extras ? m_extras->place.get() : LENoHostPlace().get(); }

const std::vector<std::unique_ptr<LETextSelectionRegion>>& LEBaselineBase::selectionRegions() const
{
    // A shared empty vector lets a reference be returned for a line without extras.
    static const std::vector<std::unique_ptr<LETextSelectionRegion>> none;
    return m_extras ? m_extras->selectionRegions : none;
}

// ---- the line's children, kept glyphs first ----

void LEBaselineBase::makeGlyphNodes() const
{
    // Turns the kept glyphs into nodes in the same order. Although const, this changes how the
    // line is stored, so every method that hands out children calls it first.
    if (m_keptCount == 0)
        return;
    LEChildList& list = ownChildList();
    // With the room reserved, push_back() need not grow the list, so a node just made cannot be
    // lost to a failed allocation.
    list.reserve(list.size() + m_keptCount);
    auto& self = const_cast<LEBaselineBase&>(*this);
    const std::size_t before = list.size();
    try {
        forEachKeptGlyph([&](const KeptGlyph& kept) {
            list.push_back(LEGlyphCSItem::makeOnLine(plainGlyphOf(kept, kept.position), self));
        });
    } catch (...) {
        // The glyphs stay kept as values: none of the half-made nodes remains.
        for (std::size_t index = before; index < list.size(); ++index)
            delete list[index];
        list.resize(before);
        throw;
    }
    // The entries go only after all nodes exist; dropped earlier, they would be lost on a failure,
    // and kept longer, the glyphs would count twice.
    dropKept();
}

void LEBaselineBase::addPlainGlyph(const PlainGlyph& glyph, double along)
{
    // The common case (a glyph of a kind the palette has, its position near the last, with
    // room made, on a line not yet in a column and not yet bounded) makes no call: it saves
    // no registers, and has no bounds to forget.
    const LEBoundsCache& cache = boundsCache();
    if (m_keptCount != 0 && m_keptSize < m_keptRoom && !ChildPolicy::hasParent() &&
        cache.isEmpty()) {
        // A far step needs a second entry for the position, while only one free entry has been
        // checked for. Such a glyph takes the slow way, as does one whose details are not in the
        // palette.
        const uint32_t step = stepBetween(addressOf(m_lastKept), addressOf(glyph.position));
        const std::uint64_t detailBits = bitFieldsOf(glyph) & kDetailFields;
        for (uint32_t slot = 0; step != kFarStep && slot < m_paletteCount; ++slot) {
            if (paletteBits(&m_kept[slot]) != detailBits)
                continue;
            writeKept(m_kept[m_keptSize++], glyph, along, slot, step);
            ++m_keptCount;
            m_lastKept = glyph.position;
            return;
        }
    }
    addPlainGlyphSlowly(glyph, along);
}

std::uint64_t LEBaselineBase::detailBitsOf(const PlainGlyph& glyph) { return bitFieldsOf(glyph) & kDetailFields; }

PlainGlyph LEBaselineBase::plainGlyphWith(const ContentPosition& position, uint32_t glyph, std::uint64_t details)
{
    PlainGlyph plain{};
    // The details fill the whole last word, so they are copied before the glyph is set; the other
    // order would wipe the glyph out.
    std::memcpy(reinterpret_cast<unsigned char*>(&plain) + 2 * sizeof(std::uint64_t), &details, sizeof(details));
    plain.position = position;
    plain.glyph = glyph;
    return plain;
}

void LEBaselineBase::writeKept(KeptEntry& entry, const PlainGlyph& glyph, double along, uint32_t slot, uint32_t step)
{
    // An entry's first eight bytes hold the distance, and its word packs the glyph, the palette
    // slot and the step, each shifted to its own bits. The glyph has to fit below kPaletteShift
    // and the slot has to be less than kPaletteSize, or the fields would run into each other.
    std::memcpy(&entry, &along, sizeof(along));
    entry.word = static_cast<uint32_t>(glyph.glyph) | slot << kPaletteShift | step << kStepShift;
}

void LEBaselineBase::addPlainGlyphSlowly(const PlainGlyph& glyph, double along)
{
    // Once the line has nodes, later glyphs become nodes too, which keeps the order of the text in
    // one list.
    if (!ownChildList().empty())
        return addGlyphNode(glyph, along);
    const std::uint64_t detailBits = bitFieldsOf(glyph) & kDetailFields;
    uint32_t slot = 0;
    // The search ends at m_paletteCount when no entry matches. If the palette is also full, the
    // next test sends the whole line to nodes.
    while (slot < m_paletteCount && paletteBits(&m_kept[slot]) != detailBits)
        ++slot;
    if (slot == kPaletteSize)
        return addGlyphNode(glyph, along);
    if (slot == m_paletteCount) {
        KeptEntry entry{};
        std::memcpy(&entry, &detailBits, sizeof(detailBits));
        // Room grows from 0 to 4 and then doubles.
        if (m_keptSize == m_keptRoom)
            moveKeptTo(std::max<uint32_t>(4, 2 * m_keptRoom));
        // The palette stands in front of the glyphs, so a new entry pushes them up by one: with 1
        // palette entry and 5 glyph entries, those at 1 to 5 move to 2 to 6. The ranges overlap,
        // hence memmove.
        std::memmove(m_kept.get() + m_paletteCount + 1, m_kept.get() + m_paletteCount,
                     (m_keptSize - m_paletteCount) * sizeof(KeptEntry));
        m_kept[m_paletteCount] = entry;
        ++m_keptSize;
        ++m_paletteCount;
    }
    const std::uintptr_t address = addressOf(glyph.position);
    // The first glyph has no predecessor to step from and stores its full address. On an empty
    // line this gives the palette entry at 0, the glyph at 1 and the address at 2, so m_keptSize
    // is 3.
    const uint32_t step = m_keptCount == 0 ? kFarStep : stepBetween(addressOf(m_lastKept), address);
    const uint32_t entries = step == kFarStep ? 2 : 1;
    // Room is made for both entries at once: at size 4 of 4, a far glyph needs 6 and gets 8.
    if (m_keptSize + entries > m_keptRoom)
        moveKeptTo(std::max<uint32_t>(m_keptSize + entries, 2 * m_keptRoom));
    writeKept(m_kept[m_keptSize++], glyph, along, slot, step);
    if (step == kFarStep) {
        // The address entry directly follows its glyph, and readers must skip it, since its bytes
        // are no distance.
        KeptEntry& far = m_kept[m_keptSize++];
        std::memcpy(&far, &address, sizeof(address));
        far.word = 0;
    }
    ++m_keptCount;
    m_lastKept = glyph.position;
    invalidateBounds();
}

LEBaselineBase::GlyphDetails LEBaselineBase::readDetails(const KeptEntry& entry)
{
    PlainGlyph details{};
    const std::uint64_t bits = paletteBits(&entry);
    // The bits go back into a PlainGlyph so that the fields are read by name, whatever their
    // layout.
    std::memcpy(reinterpret_cast<unsigned char*>(&details) + 2 * sizeof(std::uint64_t), &bits, sizeof(bits));
    return GlyphDetails{static_cast<uint32_t>(details.run), static_cast<uint32_t>(details.expansionIndex),
                        static_cast<uint32_t>(details.expansionLength)};
}

void LEBaselineBase::addGlyphNode(const PlainGlyph& glyph, double along)
{
    // A position that is neither the last kept glyph's nor the item after it cannot be told
    // from that one: it goes into its node, as do the glyphs before it.
    makeGlyphNodes();
    // The distance passed in replaces the one the glyph carries, because it counts from the line's
    // start.
    PlainGlyph placed = glyph;
    placed.along = along;
    std::unique_ptr<LE_IF> node(LEGlyphCSItem::makeOnLine(placed, *this));
    ChildPolicy::appendChild(std::move(node));
}

bool LEBaselineBase::keepsGlyphAt(const ContentPosition& position) const
{
    if (m_keptCount == 0)
        return false;
    bool kept = false;
    // This looks at values and makes no nodes. A false result says nothing about glyphs that
    // already are nodes.
    forEachKeptGlyph([&](const KeptGlyph& glyph) { kept = kept || glyph.position == position; });
    return kept;
}

void LEBaselineBase::reserveItems(std::size_t count)
{
    if (!ownChildList().empty()) {
        reserveMoreChildren(count);
        return;
    }
    // With the first glyph's position, and the palette of most lines: the text's run and the
    // blanks'.
    const std::size_t room = m_keptSize + count + 3;
    // Ten glyphs on an empty line ask for 13 entries: ten for the glyphs, one for the first
    // address and two for the palette.
    if (room > m_keptRoom)
        moveKeptTo(static_cast<uint32_t>(room));
}

void LEBaselineBase::moveKeptTo(uint32_t room) const
{
    // A room of 0 frees the store. Any other room must be at least m_keptSize, or the copy below
    // would write past the new array.
    if (room == 0) {
        m_kept.reset();
        m_keptRoom = 0;
        return;
    }
    std::unique_ptr<KeptEntry[]> moved(new KeptEntry[room]);
    if (m_keptSize != 0)
        std::memcpy(moved.get(), m_kept.get(), m_keptSize * sizeof(KeptEntry));
    m_kept = std::move(moved);
    m_keptRoom = room;
}

void LEBaselineBase::dropKept() const
{
    // The array and its counters are reset together. m_lastKept keeps its old value, which
    // addPlainGlyph() reads only when m_keptCount is not 0.
    m_kept.reset();
    m_keptSize = 0;
    m_keptRoom = 0;
    m_keptCount = 0;
    m_paletteCount = 0;
}

void LEBaselineBase::releaseSpareRoom()
{
    shrinkChildList();
    // Trims the store to its exact size, or frees it when nothing is kept, so this belongs after
    // the last glyph; another one would make it grow again.
    if (m_keptRoom != m_keptSize)
        moveKeptTo(m_keptSize);
}

void LEBaselineBase::appendChild(std::unique_ptr<LE_IF> child)
{
    // The kept glyphs come before the new child in the text, so they have to be in the list before
    // it.
    makeGlyphNodes();
    ChildPolicy::appendChild(std::move(child));
}

void LEBaselineBase::insertChild(IterRWI_IF<LE_IF*>& position, std::unique_ptr<LE_IF> child)
{
    // An iterator over this line was made after its nodes.
    ChildPolicy::insertChild(position, std::move(child));
}

// No node of a kept glyph exists that a caller could name: the calls that take one need not
// make them.
bool LEBaselineBase::detachChild(LE_IF* child) { return ChildPolicy::detachChild(child); }
bool LEBaselineBase::deleteChild(LE_IF* child) { return ChildPolicy::deleteChild(child); }
bool LEBaselineBase::hasChild(const LE_IF* child) const { return ChildPolicy::hasChild(child); }

void LEBaselineBase::detachAllChildren()
{
    // Kept glyphs have no nodes to hand over, so they are simply dropped; left in place, they
    // would turn up again as children.
    dropKept();
    ChildPolicy::detachAllChildren();
}

void LEBaselineBase::deleteAllChildren()
{
    dropKept();
    ChildPolicy::deleteAllChildren();
}

bool LEBaselineBase::hasChildren() const { return m_keptCount != 0 || ChildPolicy::hasChildren(); }

// Both forms are added up, so counting needs no nodes.
std::size_t LEBaselineBase::getChildCount() const { return m_keptCount + ChildPolicy::getChildCount(); }

std::unique_ptr<IterRWI_IF<LE_IF*>> LEBaselineBase::getChildIterator()
{
    // The nodes are made before the iterator, since making them later would change the list under
    // it.
    makeGlyphNodes();
    return ChildPolicy::getChildIterator();
}

std::unique_ptr<IterRO_IF<LE_IF*>> LEBaselineBase::getChildIteratorRO() const
{
    makeGlyphNodes();
    return ChildPolicy::getChildIteratorRO();
}

const LE_IF* LEBaselineBase::getFirstChild() const
{
    makeGlyphNodes();
    return ChildPolicy::getFirstChild();
}

LE_IF* LEBaselineBase::getFirstChild()
{
    makeGlyphNodes();
    return ChildPolicy::getFirstChild();
}

const LE_IF* LEBaselineBase::getLastChild() const
{
    makeGlyphNodes();
    return ChildPolicy::getLastChild();
}

LE_IF* LEBaselineBase::getLastChild()
{
    makeGlyphNodes();
    return ChildPolicy::getLastChild();
}

const LEChildList& LEBaselineBase::childList() const
{
    // Asking for the list costs the line its compact form. Code here that must not cause that uses
    // ownChildList() or the policy's childList().
    makeGlyphNodes();
    return ChildPolicy::childList();
}

PWBounds LEBaselineBase::keptGlyphBounds() const
{
    // As uniteChildBounds over their nodes: the line's own bounds are none, and each glyph's
    // are its ink at the line's location at its distance.
    layout_detail::BoundsNumbers united = layout_detail::BoundsNumbers::of(PWBounds());
    forEachKeptGlyph([&](const KeptGlyph& glyph) {
        const PWBounds ink = GlyphRunStyle::at(glyph.run).ink(static_cast<int32_t>(glyph.glyph));
        // Glyphs without valid ink add nothing. The virtual locationAt() makes this work for a
        // turned line as well as for a path.
        if (ink.valid)
            united.unitePlaced(ink, locationAt(glyph.along));
    });
    return united.bounds();
}

void LEBaselineBase::portrayKeptGlyphs(StyledView_IF& view, const PWLocation& location, const PortrayContext& context,
                                       bool cull) const
{
    forEachKeptGlyph([&](const KeptGlyph& glyph) {
        const GlyphRunStyle& run = GlyphRunStyle::at(glyph.run);
        // A hidden run is drawn only when invisible items are shown; the return skips this one
        // glyph, not the rest.
        if (run.hidden && (context.options & kShowInvisibleFlowItems) == 0)
            return;
        portrayRunGlyph(view, run, static_cast<int32_t>(glyph.glyph), composeLocation(location, locationAt(glyph.along)),
                        context, cull);
    });
}

const LEGroupHost& LEBaselineBase::noGroup()
{
    static const LEGroupHost empty;
    return empty;
}

std::unique_ptr<PW_LEBaselineCursor_IF> LEBaselineBase::createCursor(int mode) const
{
    // Every mode other than 2 gets the direct cursor.
    if (mode == 2)
        return std::make_unique<PW_LEAllMappedBaselineCursor>(*this);
    return std::make_unique<PW_LEDirectMappedBaselineCursor>(*this);
}

bool LEBaselineBase::hasItems(int mode) const { return !createCursor(mode)->isAtEnd(); }

void LEBaselineBase::clearSelection()
{
    // The change is recorded while the old regions are still there, whereas setSelection() records
    // its own after the new ones are in place.
    recordChange(this, nullptr);
    if (m_extras) {
        m_extras->selFirst = nullptr;
        m_extras->selLast = nullptr;
        m_extras->selectionRegions.clear();
    }
}

void LEBaselineBase::addLinkRuns(std::unique_ptr<LE_IF> linkNode)
{
    if (!linkNode)
        return;
    LineExtras& parts = extras();
    if (!parts.links) {
        parts.links = std::make_unique<LEGroupHost>();
        // The host has the line as its parent without being in its child list, so deleting the
        // children leaves the links alone and the destructor has to cut the tie.
        parts.links->setParent(this);
    }
    parts.links->appendChild(std::move(linkNode));
    invalidateBounds();
}

bool LEBaselineBase::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                         bool suppressVisit)
{
    // This test also saves memory: a line the point misses returns before childList() turns its
    // glyphs into nodes.
    if (!isPositionInBounds(layout_detail::widenBounds(getRenderBounds(view), tolerance), point))
        return false;
    // A hit names the glyph nodes it finds.
    const bool hitChild = layout_detail::hitChildren(childList(), view, point, tolerance, visitor);
    // Regions are tried too, but their results are ignored: the line counts as hit only through a
    // child.
    for (const auto& region : selectionRegions())
        region->hit(view, mapIntoFrame(point, region->getLocation()), tolerance, visitor, suppressVisit);
    if (hitChild && visitor && !suppressVisit)
        visitor->visit(*this);
    return hitChild;
}

bool LEBaselineBase::beginSelection(const LE_IF*& first, const LE_IF*& last, bool& lastDefaulted)
{
    // An empty line returns false with its state untouched. Otherwise first and last are both
    // non-null afterwards.
    if (!hasChildren())
        return false;
    if (!first)
        first = getFirstChild();
    // The caller needs to know this because a last item it named is excluded from the selection,
    // while a defaulted one is included.
    lastDefaulted = last == nullptr;
    if (!last)
        last = getLastChild();
    // Clearing comes before the ends are stored, as it would set them back to null.
    clearSelection();
    LineExtras& parts = extras();
    parts.selFirst = first;
    parts.selLast = last;
    return true;
}

void LEBaselineBase::addRegion(std::unique_ptr<LETextSelectionRegion> region)
{
    region->setParent(this);
    extras().selectionRegions.push_back(std::move(region));
}

void LEBaselineBase::portrayRegions(StyledView_IF& view, const PWLocation& location, const PortrayContext& context)
{
    if (!(context.options & kShowTextSelection))
        return;
    for (const auto& region : selectionRegions())
        region->portray(view, location, context, /*cull=*/false);
}

namespace {

std::optional<ContentPosition> contentPositionOf(const LE_IF* node)
{
    // A null node, or one that does not stand for a content item, gives no position.
    const auto* item = node ? interfaceCast<LE_CSItem_IF>(*node, kLECSItemInterface) : nullptr;
    return item ? std::optional<ContentPosition>(item->contentPosition()) : std::nullopt;
}

} // namespace

std::optional<ContentPosition> firstContentPosition(const LEBaseline_IF& line)
{
    const auto* base = dynamic_cast<const LEBaselineBase*>(&line);
    // Kept glyphs answer directly, so asking where a line begins does not make its nodes.
    if (base && base->keptGlyphCount() != 0)
        return base->firstKeptPosition();
    return line.hasChildren() ? contentPositionOf(line.getFirstChild()) : std::nullopt;
}

std::optional<ContentPosition> lastContentPosition(const LEBaseline_IF& line)
{
    const auto* base = dynamic_cast<const LEBaselineBase*>(&line);
    if (base && base->keptGlyphCount() != 0)
        return base->lastKeptPosition();
    return line.hasChildren() ? contentPositionOf(line.getLastChild()) : std::nullopt;
}

// ---- LEStraightBaseline ----

// A book holds one line object per laid-out line: malloc hands out 16-byte steps with 8 bytes
// of its own, so a line of 256 bytes takes a 272-byte chunk.
static_assert(sizeof(LEStraightBaseline) <= 256,
              "a laid-out line grew: every line of a book pays for it (keep rare parts in LineExtras)");

LEStraightBaseline::LEStraightBaseline(const PWPosition& start, const PWPosition& end, double depth,
                                       const CSParaStyle* lineContext, double ascent, double descent)
    : LEStraightBaselineStretch(0.0, 0.0), m_firstX(start.x), m_firstY(start.y), m_lastX(end.x), m_lastY(end.y),
      m_depth(depth), m_lineContext(lineContext), m_ascent(ascent), m_descent(descent)
{
}

void LEStraightBaseline::appendSegment(double start, double end)
{
    // The line object itself serves as its first segment, and only further ones are allocated. For
    // 0 to 50 and 70 to 100, the first range goes into m_startDist and m_endDist and the second
    // into a new object. The line is lent to the list because it cannot be owned by its own
    // member.
    if (!m_segments.empty()) {
        m_segments.push_back(std::make_unique<LEStraightBaselineSegment>(*this, start, end));
        return;
    }
    m_startDist = start;
    m_endDist = end;
    m_segments.pushLent(*this);
}

std::unique_ptr<LE_IF> LEStraightBaseline::clone() const
{
    throw Q7NotImplementedError("LEStraightBaseline", "clone()", "not implemented");
}

PWBounds LEBaselineBase::getBounds() const
{
    PWBounds bounds = m_keptCount == 0 ? subtreeBounds() : PWBounds();
    if (m_keptCount != 0) {
        LEBoundsCache& cache = boundsCache();
        // The cache holds the glyphs alone; the links are united into the copy afterwards and
        // never enter it.
        if (!cache.hasBounds())
            cache.setBounds(keptGlyphBounds());
        bounds = cache.bounds();
    }
    if (const LEGroupHost* links = linkHost())
        bounds.unite(links->getBounds());
    return bounds;
}

PWBounds LEBaselineBase::getStyledBounds() const
{
    if (m_keptCount == 0)
        return subtreeStyledBounds();
    // A glyph's styled bounds are its ink, as its plain ones are.
    LEBoundsCache& cache = boundsCache();
    // Plain bounds already worked out are reused, which saves a second pass over the glyphs.
    if (!cache.hasStyledBounds())
        cache.setStyledBounds(cache.hasBounds() ? cache.bounds() : keptGlyphBounds());
    return cache.styledBounds();
}

PWBounds LEStraightBaseline::getStyledBounds() const
{
    PWBounds bounds = LEBaselineBase::getStyledBounds();
    if (const LEGroupHost* links = linkHost())
        bounds.unite(links->getStyledBounds());
    // Regions are neither children nor part of the cached bounds, so they are added on each call
    // while something is selected.
    if (hasSelection())
        for (const auto& region : selectionRegions())
            bounds.unite(transformBounds(region->getStyledBounds(), region->getLocation()));
    return bounds;
}

bool LEStraightBaseline::addSegment(const double& start, const double& end)
{
    double s = start;
    double e = end;
    if (!text_detail::clampSegmentRange(s, e, lineLength()))
        return false;
    appendSegment(s, e);
    return true;
}

bool LEStraightBaseline::addSegmentFromPiece(const PWLineSegDef& piece)
{
    return addSegmentBetween(piece.firstPoint(), piece.lastPoint());
}

bool LEStraightBaseline::addSegmentBetween(const PWPosition& pieceFirst, const PWPosition& pieceLast)
{
    const double lineAngle = angle();
    const PWPosition direction(std::cos(lineAngle), std::sin(lineAngle));
    const PWPosition lineStart = first();
    // Projects a point onto the line's direction, so any sideways offset drops out. On a level
    // line starting at (10, 0), a piece from (30, 5) to (60, 5) gives the range 20 to 50.
    const auto along = [&](const PWPosition& p) {
        const PWPosition v = p - lineStart;
        return v.x * direction.x + v.y * direction.y;
    };
    double s = along(pieceFirst);
    double e = along(pieceLast);
    if (!text_detail::clampSegmentRange(s, e, lineLength()))
        return false;
    appendSegment(s, e);
    return true;
}

const PWPath_IF& LEStraightBaseline::getPath() const
{
    LineExtras& parts = extras();
    // The path is built on first request and kept, since callers receive a reference to it.
    if (!parts.path)
        parts.path = std::make_unique<PWPathDef>(buildOutlinePath(getGeom()));
    return *parts.path;
}

PWBounds LEStraightBaseline::keptGlyphBounds() const
{
    // A turned line unites turned boxes: the general way.
    const double lineAngle = angle();
    // Written as a negated comparison, so that an angle that is not a number takes the general way
    // too.
    if (!(std::fabs(lineAngle) < kPWTolerance))
        return LEBaselineBase::keptGlyphBounds();
    // Each glyph at locationAt(along), its ink moved there, united as unitePlaced does.
    text_detail::MovedBoxUnion united;
    // Every line is bounded as it enters its column: the entries are read here without
    // their positions, each palette entry's run record looked up once.
    std::array<const GlyphRunStyle*, kPaletteSize> runs;
    // Only the slots in use are filled; the rest of the array stays unset, which holds because a
    // glyph entry names an existing slot.
    for (uint32_t index = 0; index < m_paletteCount; ++index)
        runs[index] = &GlyphRunStyle::at(readDetails(m_kept[index]).run);
    const double cosine = std::cos(lineAngle);
    const double sine = std::sin(lineAngle);
    const double length = lineLength();
    const KeptEntry* const end = m_kept.get() + m_keptSize;
    for (const KeptEntry* at = m_kept.get() + m_paletteCount; at != end; ++at) {
        const uint32_t word = at->word;
        double along = 0.0;
        std::memcpy(&along, at, sizeof(along));
        // A far position's entry follows its glyph.
        if (word >> kStepShift == kFarStep)
            ++at;
        const GlyphRunStyle::InkBox& ink =
            runs[(word >> kPaletteShift) & (kPaletteSize - 1)]->inkBox(static_cast<int32_t>(word & kGlyphBits));
        if (!ink.valid)
            continue;
        double byX = m_lastX;
        double byY = m_lastY;
        // This repeats the rule of locationAt() and has to change with it: on a line of length
        // 100, a glyph at 105 stands at the end point.
        if (along < length) {
            byX = m_firstX + cosine * along;
            byY = m_firstY + sine * along;
        }
        united.add(ink, byX, byY);
    }
    return united.bounds();
}

void LEStraightBaseline::takeKeptGlyphBounds(const InkUnion& ink)
{
    // The ready-made union is taken only if it counted exactly the glyphs kept, since a partial
    // one would be cached as too small a box, and only for a level line, as its boxes are not
    // turned.
    if (m_keptCount == 0 || ink.glyphs() != m_keptCount || !(std::fabs(angle()) < kPWTolerance))
        return;
    LEBoundsCache& cache = boundsCache();
    // Bounds already in the cache are left as they are.
    if (cache.hasBounds() || cache.hasStyledBounds())
        return;
    const PWBounds bounds = ink.bounds();
    cache.setBounds(bounds);
    cache.setStyledBounds(bounds);
}

PWLocation LEStraightBaseline::locationAt(double distanceAlong) const
{
    const double lineAngle = angle();
    const PWOrientation orientation(lineAngle);
    // Distances at or past the end stop at the end point. Negative ones are not limited and lie
    // before the start.
    if (distanceAlong >= lineLength())
        return PWLocation(last(), orientation);
    return PWLocation(first() + PWPosition(std::cos(lineAngle), std::sin(lineAngle)) * distanceAlong, orientation);
}

void LEStraightBaseline::clearLine()
{
    deleteAllChildren();
    clearSelection();
    // Decorations are not children of the line and have to be emptied separately; the test avoids
    // creating the extras just to clear them.
    if (m_extras && m_extras->decorations)
        m_extras->decorations->deleteAllChildren();
}

LEGroupHost& LEStraightBaseline::decorations()
{
    LineExtras& parts = extras();
    if (!parts.decorations)
        parts.decorations = std::make_unique<LEGroupHost>();
    return *parts.decorations;
}

std::unique_ptr<PW_LEBaselineCursor_IF> LEStraightBaseline::cursorAt(const PWPosition& point, int mode) const
{
    const double x = text_detail::mapIntoNode(*this, point).x;
    std::unique_ptr<PW_LEBaselineCursor_IF> cursor = createCursor(mode);
    cursor->moveToFirst();
    if (cursor->isAtEnd())
        return cursor;
    // Stops at the first item that starts to the right of x. If that is the first item of all, x
    // lies before the text.
    while (!cursor->isAtEnd() && !(cursor->currentLocation().position.x > x))
        cursor->next();
    if (cursor->isAtFirst())
        return cursor;
    if (cursor->isAtEnd()) {
        cursor->prev();
        const PWBounds bounds = cursor->currentNode()->getBounds();
        const double itemX = cursor->currentLocation().position.x;
        // Past the last start, the item's middle decides: for an item at 30 that reaches 8
        // further, 33 stays leading and 35 becomes trailing.
        if (x > itemX + (bounds.origin.x + bounds.extents.width) / 2.0)
            cursor->setTrailing(true);
        return cursor;
    }
    const double x1 = cursor->currentLocation().position.x;
    cursor->prev();
    const double x0 = cursor->currentLocation().position.x;
    // Between two items the nearer start wins. With items at 10, 20 and 30 and x = 16, the walk
    // stops at 20, steps back to 10, and goes forward again because 16 is past 15.
    if (x > (x0 + x1) / 2.0)
        cursor->next();
    return cursor;
}

void LEStraightBaseline::setSelection(const LE_IF* first, const LE_IF* last, int kind)
{
    bool lastDefaulted = false;
    if (!beginSelection(first, last, lastDefaulted))
        return;
    const double y = m_firstY;
    const double bottom = y - m_descent;
    const double top = y + m_ascent;
    const double x0 = first->getLocation().position.x;
    double x1 = last->getLocation().position.x;
    // The selection normally stops where the last item starts; a defaulted last item is covered to
    // its far edge.
    if (lastDefaulted) {
        const PWBounds bounds = last->getBounds();
        x1 += bounds.origin.x + bounds.extents.width;
    }
    if (m_segments.size() == 1) {
        addRegion(std::make_unique<LETextSelectionRegion>(PWBounds(PWPosition(x0, bottom), PWPosition(x1, top)), kind));
    } else {
        for (const auto& segment : m_segments) {
            const double startX = segment->startPoint().x;
            const double endX = segment->endPoint().x;
            // Each region is cut to its segment: a selection from 40 to 90 over segments 0 to 50
            // and 70 to 120 gives 40 to 50 and 70 to 90. A segment that merely touches the
            // selection gets none.
            if (x1 > startX && endX > x0)
                addRegion(std::make_unique<LETextSelectionRegion>(
                    PWBounds(PWPosition(std::max(x0, startX), bottom), PWPosition(std::min(endX, x1), top)), kind));
        }
    }
    recordChange(this, nullptr);
}

void LEStraightBaseline::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                                 bool cull)
{
    const PWLocation location = composeLocation(parentLocation, getLocation());
    const bool guides = (context.options & kShowBaselineGuides) != 0;
    PWBounds cullBounds;
    if (guides)
        cullBounds = PWBounds(PWPosition(m_firstX, m_firstY - m_descent), PWPosition(m_lastX, m_lastY + m_ascent));
    else
        cullBounds = getRenderBounds(view);
    // This comes before the visibility test, so a line that is not drawn still ends the shadow
    // left by what came before it.
    if (!context.simplifiedDrawing)
        view.endShadow();
    if (cull && !view.isVisible(cullBounds, location))
        return;
    // Selection, links and guides are drawn first and lie beneath the text; decorations come last
    // and lie on top.
    portrayRegions(view, location, context);
    if (LEGroupHost* links = linkHost())
        links->portray(view, location, context, cull);
    if (guides) {
        view.setTransform(location);
        for (const auto& segment : m_segments)
            segment->portrayGuide(view);
    }
    // The policy's list is read directly, and kept glyphs are drawn from their entries, so drawing
    // a line makes no nodes.
    if (m_keptCount == 0)
        layout_detail::portrayChildren(ChildPolicy::childList(), view, location, context, cull);
    else
        portrayKeptGlyphs(view, location, context, cull);
    if (!context.simplifiedDrawing)
        view.endShadow();
    if (m_extras && m_extras->decorations)
        m_extras->decorations->portray(view, location, context, cull);
}

// ---- LEStraightBaselineStretch ----

PWPosition LEStraightBaselineStretch::startPoint() const { return stretchLine().locationAt(m_startDist).position; }

PWPosition LEStraightBaselineStretch::endPoint() const { return stretchLine().locationAt(m_endDist).position; }

void LEStraightBaselineStretch::willAddItemNodes(std::size_t count) { stretchLine().reserveItems(count); }

void LEStraightBaselineStretch::portrayGuide(StyledView_IF& view) const
{
    const PWLineSegDef geometry(startPoint(), endPoint());
    // A segment whose ends coincide has no direction and no guide.
    if (!geometry.hasDirection())
        return;
    view.setAntialias(true);
    view.setDrawMode(kNormalDrawMode);
    StrokeAttributes attributes;
    attributes.hairline = true;
    attributes.width = 0.0;
    attributes.alpha = 1.0;
    attributes.dash.entries = {DashEntry{0.0, 0.0}};
    attributes.cap = kButtCap;
    attributes.join = kMiterJoin;
    attributes.miterLimit = 10.0;
    view.setStrokeAttributes(attributes);
    view.setStrokeColour(ColourManagerBody::instance().getStockColour(21));
    view.portray(geometry, 0);
}

void LEStraightBaselineStretch::addItemNode(std::unique_ptr<LE_IF> item, const double& offset, const double&)
{
    if (!item)
        return;
    // Offsets count from the segment's start, distances from the line's: offset 5 in a segment
    // that starts at 70 is 75.
    const double along = m_startDist + offset;
    auto* layoutItem = interfaceCast<LELayoutItem_IF>(*item, kLELayoutItemInterface);
    // An item that can follow the line gets only its distance, while others also get a fixed
    // location. layoutItem stays usable after the move, because the line now owns the object it
    // points to.
    if (layoutItem && layoutItem->canFollowBaseline()) {
        stretchLine().appendChild(std::move(item));
        layoutItem->followBaseline(along);
        return;
    }
    if (layoutItem)
        layoutItem->setBaselineDistance(along);
    item->setLocation(stretchLine().locationAt(along));
    stretchLine().appendChild(std::move(item));
}

bool LEStraightBaselineStretch::addPlainGlyph(const PlainGlyph& glyph, const double& offset)
{
    // The answer is true for any glyph, even one that the line ends up storing as a node.
    stretchLine().addPlainGlyph(glyph, m_startDist + offset);
    return true;
}

void LEStraightBaselineStretch::addDecorationLine(const DecorationRun& run)
{
    if (run.entries.empty())
        return;
    LEStrokedLineImpl impl;
    // One stroke runs from the first entry's start to the last one's end, gaps included: entries 0
    // to 10 and 12 to 30 in a segment starting at 70 give 70 to 100. The entries therefore have to
    // be in order.
    impl.line = PWLineSegDef(PWPosition(m_startDist + run.entries.front().start, run.verticalOffset),
                             PWPosition(m_startDist + run.entries.back().end, run.verticalOffset));
    impl.stroke = run.style;
    auto node = std::make_unique<LEDecorationLine>(impl);
    // The stroke's x values already count from the line's start, so the node is placed at distance
    // 0, which also gives it the line's angle.
    node->setLocation(stretchLine().locationAt(0.0));
    stretchLine().decorations().appendChild(std::move(node));
}

} // namespace Q7_NS
