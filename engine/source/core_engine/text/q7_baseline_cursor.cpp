/*
 * Walks the items of one line in either of two ways, chosen once in the constructor: by index over
 * a copied list of glyph values, or by an iterator over the line's child nodes. The shared base
 * does the stepping, the comparing and the search by distance, and asks the derived kind which
 * items count as mapped. Each kind's constructor must call start(), which finds the first mapped
 * item; that place is remembered as the lower limit for stepping back and as the target of
 * moveToFirst().
 */
#include "core_engine/text/q7_baseline_cursor.h"

#include "core_engine/text/q7_le_layout_item.h"
#include "core_engine/text/q7_le_straight_baseline.h"

#include <vector>

namespace Q7_NS {
namespace {

// Asks supports() first, so a child that is no content item gives null and is passed over by the
// cursors.
const LE_CSItem_IF* csItemOf(const LE_IF& node)
{
    if (!node.supports(kLECSItemInterface))
        return nullptr;
    return interfaceCast<LE_CSItem_IF>(node, kLECSItemInterface);
}

} // namespace

/// A line's kept glyphs read out once: the entries are packed (steps between positions, a
/// palette of runs), and a cursor goes back and forth over them.
struct PW_LEBaselineCursorBase::KeptGlyphs {
    std::vector<LEBaselineBase::KeptGlyph> glyphs;
};

PW_LEBaselineCursorBase::PW_LEBaselineCursorBase(const LE_IF& baseline)
    : m_baseline(&baseline)
{
    // A line keeps its glyphs as values only while it has no nodes.
    const auto* line = dynamic_cast<const LEBaselineBase*>(&baseline);
    if (line == nullptr || line->keptGlyphCount() == 0) {
        m_current = baseline.getChildIteratorRO();
        return;
    }
    // The list is filled here and then handed over as a pointer to const, so that copies of the
    // cursor can share it while each keeps its own index.
    auto kept = std::make_shared<KeptGlyphs>();
    kept->glyphs.reserve(line->keptGlyphCount());
    line->forEachKeptGlyph([&kept](const LEBaselineBase::KeptGlyph& glyph) { kept->glyphs.push_back(glyph); });
    m_kept = std::move(kept);
}

// The iterators are cloned because each copy must move on its own. Both are null while the cursor
// walks kept glyphs, hence the checks.
PW_LEBaselineCursorBase::PW_LEBaselineCursorBase(const PW_LEBaselineCursorBase& other)
    : PW_LEBaselineCursor_IF(other)
    , m_current(other.m_current ? other.m_current->clone() : nullptr)
    , m_start(other.m_start ? other.m_start->clone() : nullptr)
    , m_kept(other.m_kept)
    , m_keptIndex(other.m_keptIndex)
    , m_keptStart(other.m_keptStart)
    , m_baseline(other.m_baseline)
    , m_trailing(other.m_trailing)
{
}

PW_LEBaselineCursorBase::~PW_LEBaselineCursorBase()
{
    m_start.reset();
    m_current.reset();
}

bool PW_LEBaselineCursorBase::isMappedKept(std::size_t index) const
{
    // Every kept glyph stands for a content item; the further glyphs of an expansion are
    // mapped in the all-mapped mode only.
    return mode() == 2 || m_kept->glyphs[index].expansionIndex == 0;
}

// The static cast holds because m_kept is set only after the constructor's dynamic_cast has found
// an LEBaselineBase.
const LE_IF* PW_LEBaselineCursorBase::keptNode(std::size_t index) const
{
    // The nodes follow the kept glyphs in order, as the line's first children.
    const LEChildList& children = static_cast<const LEBaselineBase&>(*m_baseline).childList();
    return index < children.size() ? children[index] : nullptr;
}

void PW_LEBaselineCursorBase::start()
{
    if (onKeptGlyphs()) {
        m_keptIndex = 0;
        while (m_keptIndex < m_kept->glyphs.size() && !isMappedKept(m_keptIndex))
            ++m_keptIndex;
        // When nothing is mapped, the start equals the end, and the cursor is at its first item
        // and at its end at once.
        m_keptStart = m_keptIndex;
        return;
    }
    m_current->first();
    while (!m_current->isAtEnd() && !isMapped(*m_current->current()))
        m_current->next();
    m_start = m_current->clone();
}

void PW_LEBaselineCursorBase::stepForward()
{
    if (isAtEnd())
        return;
    if (onKeptGlyphs()) {
        // With expansion indexes 0, 0, 1, 2, 0, a direct-mapped cursor goes from place 1 to place
        // 4, an all-mapped one to place 2.
        ++m_keptIndex;
        while (m_keptIndex < m_kept->glyphs.size() && !isMappedKept(m_keptIndex))
            ++m_keptIndex;
        return;
    }
    m_current->next();
    while (!m_current->isAtEnd() && !isMapped(*m_current->current()))
        m_current->next();
}

void PW_LEBaselineCursorBase::stepBack()
{
    if (isAtFirst())
        return;
    if (onKeptGlyphs()) {
        // The start place is itself mapped, so the loop ends there at the latest and the index
        // cannot drop below zero.
        do {
            --m_keptIndex;
        } while (!isAtFirst() && !isMappedKept(m_keptIndex));
        return;
    }
    do {
        m_current->previous();
    } while (!isAtFirst() && !isMapped(*m_current->current()));
}

// Takes a fresh clone of the start iterator; moving m_start itself would lose the place that
// isAtFirst() compares with.
void PW_LEBaselineCursorBase::moveToFirst()
{
    if (onKeptGlyphs())
        m_keptIndex = m_keptStart;
    else
        m_current = m_start->clone();
}

void PW_LEBaselineCursorBase::moveToEnd()
{
    if (onKeptGlyphs())
        m_keptIndex = m_kept->glyphs.size();
    else
        m_current->toEnd();
}

bool PW_LEBaselineCursorBase::isAtFirst() const
{
    if (onKeptGlyphs())
        return m_keptIndex == m_keptStart;
    // An iterator at its end has no current item to compare, so the two ends are compared instead.
    if (m_current->isAtEnd() || m_start->isAtEnd())
        return m_current->isAtEnd() && m_start->isAtEnd();
    return m_current->current() == m_start->current();
}

bool PW_LEBaselineCursorBase::isAtEnd() const
{
    return onKeptGlyphs() ? m_keptIndex >= m_kept->glyphs.size() : m_current->isAtEnd();
}

const LE_CSItem_IF* PW_LEBaselineCursorBase::currentCSItem() const
{
    const LE_IF* node = currentNode();
    return node ? csItemOf(*node) : nullptr;
}

const LE_IF* PW_LEBaselineCursorBase::currentNode() const
{
    if (isAtEnd())
        return nullptr;
    return onKeptGlyphs() ? keptNode(m_keptIndex) : m_current->current();
}

const ContentPosition& PW_LEBaselineCursorBase::currentContentPosition() const
{
    if (onKeptGlyphs())
        return m_kept->glyphs[m_keptIndex].position;
    // Not for use at the end, where currentCSItem() is null. Elsewhere the cursor stands on a
    // mapped child, which is a content item in both kinds.
    return currentCSItem()->contentPosition();
}

PWLocation PW_LEBaselineCursorBase::currentLocation() const
{
    const LE_IF* node = currentNode();
    return node ? node->getLocation() : PWLocation();
}

double PW_LEBaselineCursorBase::currentDistance() const
{
    // A kept glyph's node would follow the line at the glyph's distance along it.
    if (onKeptGlyphs())
        return isAtEnd() ? 0.0 : m_kept->glyphs[m_keptIndex].along;
    const LE_CSItem_IF* item = currentCSItem();
    return item ? item->baselineDistance() : 0.0;
}

// Finds the first item that starts beyond x, then chooses between it and the one before by their
// midpoint; this relies on distances growing along the line. With items at 0, 10 and 20, x = 14
// stops at 20, steps back to 10 and stays, as the midpoint is 15; x = 16 goes on to 20. An exact
// 15 stays at 10.
void PW_LEBaselineCursorBase::moveToDistance(double x)
{
    moveToFirst();
    if (isAtEnd())
        return;
    while (!isAtEnd() && !(x < currentDistance()))
        next();
    // Here x lies before the first item, which has no predecessor to weigh it against.
    if (isAtFirst())
        return;
    // No item starts beyond x, so the last mapped item is the nearest.
    if (isAtEnd()) {
        prev();
        return;
    }
    const double d1 = currentDistance();
    prev();
    const double d0 = currentDistance();
    if (x > (d0 + d1) / 2.0)
        next();
}

namespace {

/// The cursor as one on kept glyphs of this line, or null.
const PW_LEBaselineCursorBase* onSameKeptLine(const PW_LEBaselineCursor_IF& other, const LE_IF& baseline)
{
    const auto* cursor = dynamic_cast<const PW_LEBaselineCursorBase*>(&other);
    return cursor != nullptr && &cursor->getBaseline() == &baseline ? cursor : nullptr;
}

} // namespace

// Compares places only: neither the mode nor the trailing flag counts, and two cursors at their
// ends are equal. Comparing by node is left to the last step, because asking for a node makes the
// line build its nodes.
bool PW_LEBaselineCursorBase::equals(const PW_LEBaselineCursor_IF& other) const
{
    if (isAtEnd() != other.isAtEnd())
        return false;
    if (isAtEnd())
        return true;
    // Two cursors on the kept glyphs of one line are compared by place, without nodes.
    if (const PW_LEBaselineCursorBase* same = onSameKeptLine(other, *m_baseline);
        same && onKeptGlyphs() && same->onKeptGlyphs())
        return m_keptIndex == same->m_keptIndex;
    return currentNode() == other.currentNode();
}

// The end comes after every item, and a cursor at the end is before nothing, not even another end.
bool PW_LEBaselineCursorBase::isBefore(const PW_LEBaselineCursor_IF& other) const
{
    if (isAtEnd())
        return false;
    if (other.isAtEnd())
        return true;
    if (equals(other))
        return false;
    return currentDistance() < other.currentDistance();
}

// ---------------------------------------------------------------------------------------------

PW_LEDirectMappedBaselineCursor::PW_LEDirectMappedBaselineCursor(const LE_IF& baseline)
    : PW_LEBaselineCursorBase(baseline)
{
    // Called here and not in the base constructor, because start() uses isMapped() and mode(),
    // which are still pure virtual there.
    start();
}

std::unique_ptr<PW_LEBaselineCursor_IF> PW_LEDirectMappedBaselineCursor::clone() const
{
    return std::unique_ptr<PW_LEBaselineCursor_IF>(new PW_LEDirectMappedBaselineCursor(*this));
}

bool PW_LEDirectMappedBaselineCursor::isMapped(const LE_IF& child) const
{
    const LE_CSItem_IF* item = csItemOf(child);
    return item && item->expansionIndex() == 0;
}

PW_LEAllMappedBaselineCursor::PW_LEAllMappedBaselineCursor(const LE_IF& baseline)
    : PW_LEBaselineCursorBase(baseline)
{
    start();
}

std::unique_ptr<PW_LEBaselineCursor_IF> PW_LEAllMappedBaselineCursor::clone() const
{
    return std::unique_ptr<PW_LEBaselineCursor_IF>(new PW_LEAllMappedBaselineCursor(*this));
}

bool PW_LEAllMappedBaselineCursor::isMapped(const LE_IF& child) const { return csItemOf(child) != nullptr; }

} // namespace Q7_NS
