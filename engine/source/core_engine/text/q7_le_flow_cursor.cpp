/*
 * Steps through laid-out text by item or by line, first inside one flow container and then across
 * the containers of a flow. The container cursor pairs a line index with a cursor on that line;
 * the flow cursor pairs a container index with a container cursor. Both pass over lines or
 * containers without items, and on both levels a missing inner cursor marks the end. Positions are
 * indices into lists that the containers and the flow own, so a cursor should not be kept across a
 * change to those lists.
 */
#include "core_engine/text/q7_le_flow_cursor.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "core_engine/text/q7_le_straight_baseline.h"

#include <algorithm>

namespace Q7_NS {

// ---- LEFlowContainerCursor ----

LEFlowContainerCursor::Position::Position(const Position& other)
    : index(other.index), cursor(other.cursor ? other.cursor->clone() : nullptr)
{
}

LEFlowContainerCursor::Position& LEFlowContainerCursor::Position::operator=(const Position& other)
{
    if (this != &other) {
        index = other.index;
        cursor = other.cursor ? other.cursor->clone() : nullptr;
    }
    return *this;
}

// Starts on the first item. Lines without items are skipped: with two empty lines and then one
// with text, the begin index is 2 and the end index 3. If no line has items, begin is the end
// position, and the cursor is at both at once.
LEFlowContainerCursor::LEFlowContainerCursor(const LEFlowContainer_IF& container, int mode)
    : m_container(&container), m_mode(mode)
{
    m_end.index = container.baselineCount();
    if (!findForward(0, m_begin))
        m_begin = m_end;
    m_current = m_begin;
}

// Widens a cursor on one line to a cursor on the container that holds the line. The line is found
// by address, from the first line with items on, and its place is taken over as a clone; a line
// that is not found there throws.
LEFlowContainerCursor::LEFlowContainerCursor(const LEFlowContainer_IF& container,
                                             const PW_LEBaselineCursor_IF& cursor)
    : LEFlowContainerCursor(container, cursor.mode())
{
    const std::size_t count = container.baselineCount();
    for (std::size_t i = m_begin.index; i < count; ++i) {
        if (static_cast<const LE_IF*>(&container.baselineAt(i)) == &cursor.getBaseline()) {
            m_current.index = i;
            m_current.cursor = cursor.clone();
            return;
        }
    }
    throw Q7ProgramError("LEFlowContainerCursor", "LEFlowContainerCursor",
                         "illegal state - fc doesn't contain baseline");
}

LEFlowContainerCursor::LEFlowContainerCursor(const LEFlowContainerCursor& other) = default;
LEFlowContainerCursor& LEFlowContainerCursor::operator=(const LEFlowContainerCursor& other) = default;
LEFlowContainerCursor::~LEFlowContainerCursor() = default;

// Looks from the index itself onwards and writes to position only on success, so callers keep or
// set their own position when nothing is found.
bool LEFlowContainerCursor::findForward(std::size_t index, Position& position) const
{
    const std::size_t count = m_container->baselineCount();
    for (std::size_t i = index; i < count; ++i) {
        auto cursor = m_container->baselineAt(i).createCursor(m_mode);
        if (!cursor->isAtEnd()) {
            position.index = i;
            position.cursor = std::move(cursor);
            return true;
        }
    }
    return false;
}

// Looks at lines before the index, not at the index itself: 3 tries 2, 1 and 0, and the loop ends
// before its body could see a wrapped counter. With onLastItem the line cursor is put past the end
// and stepped back once, which lands on an item because empty lines were skipped.
bool LEFlowContainerCursor::findBackward(std::size_t index, Position& position, bool onLastItem) const
{
    for (std::size_t i = std::min(index, m_container->baselineCount()); i-- > 0;) {
        auto cursor = m_container->baselineAt(i).createCursor(m_mode);
        if (cursor->isAtEnd())
            continue;
        if (onLastItem) {
            cursor->moveToEnd();
            cursor->prev();
        }
        position.index = i;
        position.cursor = std::move(cursor);
        return true;
    }
    return false;
}

bool LEFlowContainerCursor::samePosition(const Position& a, const Position& b) const
{
    if (a.index != b.index)
        return false;
    if (a.index >= m_container->baselineCount())
        return true;
    if (!a.cursor || !b.cursor)
        return !a.cursor && !b.cursor;
    return a.cursor->equals(*b.cursor);
}

bool LEFlowContainerCursor::operator==(const LEFlowContainerCursor& other) const
{
    return m_container == other.m_container && samePosition(m_current, other.m_current);
}

// Line order decides first, then the order within the line. Cursors of two containers are compared
// by line index alone, which says nothing about reading order; LEFlowCursor compares container
// indices before it comes here.
bool LEFlowContainerCursor::operator<(const LEFlowContainerCursor& other) const
{
    if (m_container != other.m_container || m_current.index != other.m_current.index)
        return m_current.index < other.m_current.index;
    if (isAtEnd())
        return false;
    if (!other.m_current.cursor)
        return true;
    return m_current.cursor->isBefore(*other.m_current.cursor);
}

bool LEFlowContainerCursor::isAtEnd() const { return !m_current.cursor; }

bool LEFlowContainerCursor::isAtBegin() const { return samePosition(m_current, m_begin); }

// A line cursor that runs off its line is at once replaced by one on the next line with items, or
// by the end, so a step never stops between two lines.
void LEFlowContainerCursor::next()
{
    if (isAtEnd())
        return;
    m_current.cursor->next();
    if (!m_current.cursor->isAtEnd())
        return;
    Position following;
    if (findForward(m_current.index + 1, following))
        m_current = std::move(following);
    else
        moveToEnd();
}

// Steps back within the line, or from its first item to the last item of an earlier line. From the
// end, whose index is the line count, the search starts at the last line.
void LEFlowContainerCursor::prev()
{
    if (isAtBegin())
        return;
    if (!isAtEnd() && !m_current.cursor->isAtFirst()) {
        m_current.cursor->prev();
        return;
    }
    Position earlier;
    if (findBackward(m_current.index, earlier, true))
        m_current = std::move(earlier);
}

void LEFlowContainerCursor::moveToEnd()
{
    m_current.index = m_container->baselineCount();
    m_current.cursor.reset();
}

void LEFlowContainerCursor::moveToLineStart()
{
    if (!isAtEnd())
        m_current.cursor->moveToFirst();
}

// The target is built aside and moved in only when found, so a failed step leaves the cursor where
// it was.
bool LEFlowContainerCursor::moveToNextLine(double goalDistance)
{
    if (isAtEnd())
        return false;
    Position following;
    if (!findForward(m_current.index + 1, following))
        return false;
    following.cursor->moveToDistance(goalDistance);
    m_current = std::move(following);
    return true;
}

bool LEFlowContainerCursor::moveToPrevLine(double goalDistance)
{
    if (isAtBegin())
        return false;
    Position earlier;
    if (!findBackward(m_current.index, earlier, false))
        return false;
    earlier.cursor->moveToDistance(goalDistance);
    m_current = std::move(earlier);
    return true;
}

void LEFlowContainerCursor::moveToDistance(double goalDistance)
{
    if (!isAtEnd())
        m_current.cursor->moveToDistance(goalDistance);
}

LEBaseline_IF* LEFlowContainerCursor::currentBaseline() const
{
    return isAtEnd() ? nullptr : &m_container->baselineAt(m_current.index);
}

const LE_CSItem_IF* LEFlowContainerCursor::currentCSItem() const
{
    return m_current.cursor ? m_current.cursor->currentCSItem() : nullptr;
}

const LE_IF* LEFlowContainerCursor::currentNode() const
{
    return m_current.cursor ? m_current.cursor->currentNode() : nullptr;
}

double LEFlowContainerCursor::currentDistance() const
{
    return m_current.cursor && !m_current.cursor->isAtEnd() ? m_current.cursor->currentDistance() : 0.0;
}

// ---- LEFlowCursor ----

LEFlowCursor::LEFlowCursor(Flow* flow, int mode) : m_flow(flow), m_mode(mode)
{
    if (!flow)
        throw Q7ProgramError("LEFlowCursor", "LEFlowCursor", "flow != nullptr");
    // With no items in any container m_begin stays null, and the cursor is at its begin and its
    // end at once; the methods below test for that before they use it.
    m_beginIndex = nextWithItems(0);
    if (m_beginIndex < containerCount())
        m_begin = std::make_unique<LEFlowContainerCursor>(containerAt(m_beginIndex).cursorAtStart(m_mode));
    toBegin();
}

LEFlowCursor::LEFlowCursor(Flow* flow, const LEFlowContainerCursor& cursor) : LEFlowCursor(flow, cursor.mode())
{
    if (!m_begin)
        return;
    const long found = flow->indexOfActiveFlowContainer(&cursor.container());
    if (found < 0)
        throw Q7ProgramError("LEFlowCursor", "LEFlowCursor",
                             "illegal state -  LEFlowContainerCursor doesn't contain valid flow container");
    const auto index = static_cast<std::size_t>(found);
    if (!cursor.isAtEnd()) {
        m_currentIndex = index;
        m_current = std::make_unique<LEFlowContainerCursor>(cursor);
        return;
    }
    for (std::size_t j = index; j-- > 0;) {
        if (containerAt(j).hasMappedItems(m_mode)) {
            m_currentIndex = j;
            m_current = lastItemOf(j);
            return;
        }
    }
    const std::size_t following = nextWithItems(index + 1);
    if (following < containerCount()) {
        m_currentIndex = following;
        m_current = std::make_unique<LEFlowContainerCursor>(containerAt(following).cursorAtStart(m_mode));
    }
}

LEFlowCursor::LEFlowCursor(const LEFlowCursor& other)
    : m_flow(other.m_flow), m_beginIndex(other.m_beginIndex),
      m_begin(other.m_begin ? std::make_unique<LEFlowContainerCursor>(*other.m_begin) : nullptr),
      m_currentIndex(other.m_currentIndex),
      m_current(other.m_current ? std::make_unique<LEFlowContainerCursor>(*other.m_current) : nullptr),
      m_goalSet(other.m_goalSet), m_goalDistance(other.m_goalDistance), m_mode(other.m_mode)
{
}

// The copy is complete before anything is swapped, so an exception while cloning leaves this
// cursor unchanged.
LEFlowCursor& LEFlowCursor::operator=(const LEFlowCursor& other)
{
    if (this != &other) {
        LEFlowCursor copy(other);
        std::swap(m_flow, copy.m_flow);
        std::swap(m_beginIndex, copy.m_beginIndex);
        std::swap(m_begin, copy.m_begin);
        std::swap(m_currentIndex, copy.m_currentIndex);
        std::swap(m_current, copy.m_current);
        m_goalSet = copy.m_goalSet;
        m_goalDistance = copy.m_goalDistance;
        m_mode = copy.m_mode;
    }
    return *this;
}

LEFlowCursor::~LEFlowCursor() = default;

std::size_t LEFlowCursor::containerCount() const { return m_flow->flowContainers().size(); }

LEFlowContainer_IF& LEFlowCursor::containerAt(std::size_t index) const { return *m_flow->flowContainers()[index]; }

std::size_t LEFlowCursor::nextWithItems(std::size_t index) const
{
    const std::size_t count = containerCount();
    for (std::size_t j = index; j < count; ++j)
        if (!containerAt(j).cursorAtStart(m_mode).isAtEnd())
            return j;
    return count;
}

std::unique_ptr<LEFlowContainerCursor> LEFlowCursor::lastItemOf(std::size_t index) const
{
    auto cursor = std::make_unique<LEFlowContainerCursor>(containerAt(index).cursorAtStart(m_mode));
    cursor->moveToEnd();
    cursor->prev();
    return cursor;
}

void LEFlowCursor::toBegin()
{
    // The end is stored as the container count with no inner cursor, so in a flow without items
    // this gives the same state as toEnd.
    m_currentIndex = m_begin ? m_beginIndex : containerCount();
    m_current = m_begin ? std::make_unique<LEFlowContainerCursor>(*m_begin) : nullptr;
}

void LEFlowCursor::toEnd()
{
    m_currentIndex = containerCount();
    m_current.reset();
}

bool LEFlowCursor::operator==(const LEFlowCursor& other) const
{
    if (m_currentIndex != other.m_currentIndex)
        return false;
    if (!m_current || !other.m_current)
        return !m_current && !other.m_current;
    return *m_current == *other.m_current;
}

bool LEFlowCursor::operator<(const LEFlowCursor& other) const
{
    if (m_currentIndex != other.m_currentIndex)
        return m_currentIndex < other.m_currentIndex;
    // Within one index an inner cursor is missing only at the end, so both are there and neither
    // is before the other.
    if (!m_current || !other.m_current)
        return false;
    return *m_current < *other.m_current;
}

bool LEFlowCursor::isAtBegin() const
{
    if (!m_begin)
        return !m_current;
    return m_current && m_currentIndex == m_beginIndex && *m_current == *m_begin;
}

void LEFlowCursor::next()
{
    if (isAtEnd())
        return;
    // Moving by item gives up the goal distance, so the next move by line takes a new one from
    // where the cursor then stands.
    m_goalSet = false;
    m_current->next();
    if (!m_current->isAtEnd())
        return;
    // An inner cursor at its own end stands on no item, so it gives way at once to the start of
    // the next container with items; empty containers between them are passed over.
    const std::size_t following = nextWithItems(m_currentIndex + 1);
    if (following < containerCount()) {
        m_currentIndex = following;
        m_current = std::make_unique<LEFlowContainerCursor>(containerAt(following).cursorAtStart(m_mode));
    } else {
        toEnd();
    }
}

void LEFlowCursor::prev()
{
    if (isAtBegin())
        return;
    m_goalSet = false;
    if (m_current && !m_current->isAtBegin()) {
        m_current->prev();
        return;
    }
    // From the end the search begins with the last container, otherwise with the one before the
    // current. With 4 containers and m_beginIndex 1, a search from the end tries 3, 2 and 1.
    const std::size_t from = m_current ? m_currentIndex : containerCount();
    for (std::size_t j = from; j-- > m_beginIndex;) {
        if (containerAt(j).hasMappedItems(m_mode)) {
            m_currentIndex = j;
            m_current = lastItemOf(j);
            return;
        }
    }
    throw Q7NotImplementedError("LEFlowCursor", "prev()", "reached the first fc with nothing mapped back: needs implementing");
}

void LEFlowCursor::moveToLineStart()
{
    if (isAtEnd())
        return;
    m_goalSet = false;
    m_current->moveToLineStart();
}

bool LEFlowCursor::moveToNextLine()
{
    if (isAtEnd())
        return false;
    // The distance along the line is taken once, at the first of a series of line moves. Starting
    // at 80 and crossing a line only 30 long, the cursor aims at 80 again on the line after it,
    // instead of staying near 30.
    if (!m_goalSet) {
        m_goalSet = true;
        m_goalDistance = m_current->currentDistance();
    }
    if (m_current->moveToNextLine(m_goalDistance))
        return true;
    const std::size_t following = nextWithItems(m_currentIndex + 1);
    if (following >= containerCount())
        return false;
    auto cursor = std::make_unique<LEFlowContainerCursor>(containerAt(following).cursorAtStart(m_mode));
    cursor->moveToDistance(m_goalDistance);
    m_currentIndex = following;
    m_current = std::move(cursor);
    return true;
}

bool LEFlowCursor::moveToPrevLine()
{
    if (isAtBegin())
        return false;
    if (!m_goalSet) {
        m_goalSet = true;
        m_goalDistance = m_current ? m_current->currentDistance() : 0.0;
    }
    if (m_current && m_current->moveToPrevLine(m_goalDistance))
        return true;
    const std::size_t from = m_current ? m_currentIndex : containerCount();
    for (std::size_t j = from; j-- > 0;) {
        if (!containerAt(j).hasMappedItems(m_mode))
            continue;
        auto cursor = std::make_unique<LEFlowContainerCursor>(containerAt(j).cursorAtStart(m_mode));
        // Stepping back from the end puts the cursor on the container's last line with items,
        // where the goal distance then picks the item.
        cursor->moveToEnd();
        cursor->prev();
        cursor->moveToDistance(m_goalDistance);
        m_currentIndex = j;
        m_current = std::move(cursor);
        return true;
    }
    return false;
}

const LE_CSItem_IF* LEFlowCursor::currentCSItem() const { return m_current ? m_current->currentCSItem() : nullptr; }

const LE_IF* LEFlowCursor::currentNode() const { return m_current ? m_current->currentNode() : nullptr; }

LEBaseline_IF* LEFlowCursor::currentBaseline() const { return m_current ? m_current->currentBaseline() : nullptr; }

// The cursor must stand on an item, as m_current is dereferenced unchecked;
// findContentPositionBackwards tests isAtEnd first.
const ContentPosition& LEFlowCursor::currentContentPosition() const
{
    return m_current->baselineCursor()->currentContentPosition();
}

bool LEFlowCursor::findContentPosition(const ContentPosition& position)
{
    // A line that keeps its glyphs as values is looked through without its nodes: only a line
    // that holds the item is stepped through, so a search past a whole story's lines (for a
    // caret in text still waiting to be laid out) makes no nodes on the way.
    for (std::size_t index = 0; index < containerCount(); ++index) {
        const LEFlowContainer_IF& container = containerAt(index);
        const std::size_t count = container.baselineCount();
        for (std::size_t line = 0; line < count; ++line) {
            const LEBaseline_IF& baseline = container.baselineAt(line);
            // A line is skipped only when it keeps glyphs and none of them is at the position. A
            // count of zero says nothing about its items, so such a line is stepped through, as is
            // a baseline of another class.
            if (const auto* kept = dynamic_cast<const LEBaselineBase*>(&baseline);
                kept != nullptr && kept->keptGlyphCount() != 0 && !kept->keepsGlyphAt(position))
                continue;
            for (const std::unique_ptr<PW_LEBaselineCursor_IF> onLine = baseline.createCursor(m_mode);
                 !onLine->isAtEnd(); onLine->next()) {
                if (onLine->currentContentPosition() == position) {
                    *this = LEFlowCursor(m_flow, LEFlowContainerCursor(container, *onLine));
                    return true;
                }
            }
        }
    }
    toEnd();
    return false;
}

// Searches item by item from the end, so where a position is shown more than once the last one is
// found, not the first as in findContentPosition. Each pass steps before it compares, which brings
// the flow's first item in too. A miss leaves the cursor at the end.
bool LEFlowCursor::findContentPositionBackwards(const ContentPosition& position)
{
    toEnd();
    while (!isAtBegin()) {
        prev();
        if (!isAtEnd() && currentContentPosition() == position)
            return true;
    }
    toEnd();
    return false;
}

} // namespace Q7_NS
