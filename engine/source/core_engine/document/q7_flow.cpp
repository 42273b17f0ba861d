#include "core_engine/document/q7_flow.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_paragraph_iterator.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_number.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Q7_NS {

namespace {

constexpr std::size_t kReservedEntries = 100;

// One counter for every flow, so that a flow made where another was freed never repeats the
// stamp of a layout drawn from the old one. It is also the layout epoch.
uint64_t& latestLayoutStamp()
{
    static uint64_t stamp = 0;
    return stamp;
}

uint64_t nextLayoutStamp() { return ++latestLayoutStamp(); }

std::vector<Flow*>& pendingFlows()
{
    static std::vector<Flow*> flows;
    return flows;
}

} // namespace

Flow::Flow(int64_t id)
    : m_id(id)
    , m_content(ContentStream::Separator::Default)
    , m_autoRelayout(true)
    , m_layoutStamp(nextLayoutStamp())
{
    m_lcInfos.reserve(kReservedEntries);
    m_flowContainers.reserve(kReservedEntries);
}

Flow::Flow()
    : m_layoutStamp(nextLayoutStamp())
{
    m_lcInfos.reserve(kReservedEntries);
    m_flowContainers.reserve(kReservedEntries);
}

// The containers are destroyed before their flows (the page manager destroys its spreads
// first), so none is told.
Flow::~Flow() { clearLayoutPending(); }

void Flow::persist(Archiver_IF& archiver) const
{
    ArchiverElement element("Flow",
                            {makeSignedAttribute("id", m_id), makeAttribute("no_layout_containers", m_lcInfos.size())},
                            archiver);
    m_content.persist(archiver);
}

std::unique_ptr<ContentStream_IF> Flow::clone() const
{
    throw Q7NotImplementedError("Flow", "clone()", "not supported");
}

void Flow::clear()
{
    clearLayoutPending();
    m_pageNumberItems.clear();
    m_content.clear();
}

// ---- Edits ----

ContentPosition Flow::insertItem(ContentPosition position, std::unique_ptr<ContentStreamItem_IF> item)
{
    const bool separator = item && item->isParagraphSeparator();
    const ContentPosition inserted = m_content.insertItem(position, std::move(item));
    if (!m_autoRelayout)
        return inserted;
    ParagraphIterator from = ParagraphIterator::containing(*this, inserted);
    ParagraphIterator to = from;
    to.advance();
    // A new mark splits its paragraph: the second half is laid out again as well.
    if (separator)
        to.advance();
    relayoutFrom(from, to);
    return inserted;
}

ContentPosition Flow::insert(ContentPosition position, ContentItemPosition first, ContentItemPosition last)
{
    const bool atStart = position == m_content.begin();
    const ContentPosition before = atStart ? m_content.end() : std::prev(position);
    const ContentPosition result = m_content.insert(position, first, last);
    return relayoutInserted(atStart, before, result);
}

ContentPosition Flow::insertTaking(ContentPosition position, ContentStream& from, bool fromHasStyledItems)
{
    const bool atStart = position == m_content.begin();
    const ContentPosition before = atStart ? m_content.end() : std::prev(position);
    const std::size_t marks = from.paragraphMarks();
    const bool endsWithMark = !from.isEmpty() && (*std::prev(from.end()))->isParagraphSeparator();
    if (!m_autoRelayout || from.isEmpty() || position == m_content.end() || marks > 1 || (marks == 1 && !endsWithMark)) {
        m_content.takeAll(position, from);
        return relayoutInserted(atStart, before, position);
    }
    const ContentPosition inserted = m_content.takeAll(position, from);
    // The paragraph the text went into starts where the one it went into did: only the items
    // before the insertion are walked back.
    // Whether the paragraph holds styled items is noted on the way, as its own walk would.
    bool styled = fromHasStyledItems;
    ContentPosition start = inserted;
    while (start != m_content.begin() && !(*std::prev(start))->isParagraphSeparator()) {
        --start;
        styled = styled || (*start)->styleIndex() != 0;
    }
    // It ends with the text's own mark, or, for text without one, where that paragraph did:
    // only what followed the insertion is walked.
    ContentPosition end = position;
    if (marks == 0) {
        while (end != m_content.end() && !(*end)->isParagraphSeparator()) {
            styled = styled || (*end)->styleIndex() != 0;
            ++end;
        }
        if (end == m_content.end()) {
            relayout();
            return position;
        }
        ++end;
    }
    const ParagraphIterator fromParagraph = ParagraphIterator::at(*this, ParagraphRange{start, end, styled});
    // The old layout may still hold from the paragraph after the one that holds what followed
    // the text: a text ending with a mark split its paragraph, and both halves are new.
    ParagraphIterator to = fromParagraph;
    to.advance();
    if (marks == 1)
        to.advance();
    m_layoutStamp = nextLayoutStamp();
    if (TextLayout_IF* layout = textLayout())
        layout->reflowInserted(*this, fromParagraph, to);
    return position;
}

ContentPosition Flow::eraseTaking(ContentPosition first, std::size_t firstIndex, std::size_t count,
                                  ContentStream& into)
{
    const std::size_t size = m_content.size();
    if (count == 0 || first == m_content.end() || firstIndex >= size)
        return first;
    count = std::min(count, size - firstIndex);
    // The range's end: from whichever side is nearer.
    const std::size_t after = size - firstIndex - count;
    const ContentPosition last = count <= after ? std::next(first, static_cast<std::ptrdiff_t>(count))
                                                : std::prev(m_content.end(), static_cast<std::ptrdiff_t>(after));
    if (rangeHoldsMark(first, last, finalParagraphMark())) {
        q7Log("Flow::eraseTaking() ILLEGAL RANGE, DOING NOTHING, line %d", __LINE__);
        return last;
    }
    const bool fromStart = first == m_content.begin();
    const ContentPosition before = fromStart ? m_content.end() : std::prev(first);
    const ContentPosition lastBefore = into.isEmpty() ? into.end() : std::prev(into.end());
    const std::size_t marksBefore = into.paragraphMarks();
    m_content.takeRange(first, firstIndex, count, into);
    const ContentPosition taken = lastBefore == into.end() ? into.begin() : std::next(lastBefore);
    if (!m_pageNumberItems.empty())
        for (ContentPosition it = taken; it != into.end(); ++it)
            forgetPageNumber(*it);
    // Only paragraph marks are pending marks: the taken ones are looked at, found without a
    // walk when the only one ends the range (a pasted paragraph).
    if (!m_pendingMarks.empty()) {
        const std::size_t marks = into.paragraphMarks() - marksBefore;
        std::vector<const ContentStreamItem_IF*> gone;
        if (marks == 1 && (*std::prev(into.end()))->isParagraphSeparator())
            gone.push_back(*std::prev(into.end()));
        else if (marks > 0)
            for (ContentPosition it = taken; it != into.end(); ++it)
                if ((*it)->isParagraphSeparator())
                    gone.push_back(*it);
        movePendingMarksBefore(last, gone);
    }
    // Range erases lay out again even while automatic relayout is off.
    ParagraphIterator from = fromStart ? ParagraphIterator(*this) : ParagraphIterator::containing(*this, before);
    ParagraphIterator to = from;
    to.advance();
    relayoutFrom(from, to);
    return last;
}

bool Flow::rangeHoldsMark(ContentPosition first, ContentPosition last, ContentPosition mark)
{
    if (mark == m_content.end() || first == last)
        return false;
    // Only the few items after the final mark are looked at: the mark is in the range when the
    // range ends after it and does not start after it.
    bool lastAfter = false;
    bool firstAfter = false;
    for (ContentPosition it = std::next(mark);; ++it) {
        lastAfter = lastAfter || it == last;
        firstAfter = firstAfter || it == first;
        if (it == m_content.end())
            break;
    }
    return lastAfter && !firstAfter;
}

ContentPosition Flow::relayoutInserted(bool atStart, ContentPosition before, ContentPosition result)
{
    if (!m_autoRelayout)
        return result;
    const ContentPosition inserted = atStart ? m_content.begin() : std::next(before);
    if (inserted == result)
        return result;
    if (result == m_content.end()) {
        relayout();
        return result;
    }
    // From the paragraph the text went into to the one that holds what followed it.
    ParagraphIterator from = ParagraphIterator::containing(*this, inserted);
    ParagraphIterator to = ParagraphIterator::containing(*this, result);
    to.advance();
    m_layoutStamp = nextLayoutStamp();
    if (TextLayout_IF* layout = textLayout())
        layout->reflowInserted(*this, from, to);
    return result;
}

ContentPosition Flow::finalParagraphMark()
{
    ContentPosition mark = m_content.end();
    while (mark != m_content.begin()) {
        --mark;
        if ((*mark)->isParagraphSeparator())
            return mark;
    }
    return m_content.end();
}

ContentPosition Flow::eraseItem(ContentPosition position, ErasedContentItems& removed)
{
    if (position == m_content.end())
        return position;
    if (position == finalParagraphMark()) {
        q7Log("Flow::eraseItem() ILLEGAL ERASE OF THE LAST PARAGRAPH MARK, DOING NOTHING, line %d", __LINE__);
        return position;
    }
    forgetPageNumber(*position);
    keepPendingMarksOutOf(position, std::next(position));
    const ContentPosition next = m_content.eraseItem(position, removed);
    if (!m_autoRelayout)
        return next;
    ParagraphIterator from = ParagraphIterator::containing(*this, next);
    ParagraphIterator to = from;
    to.advance();
    relayoutFrom(from, to);
    return next;
}

ContentPosition Flow::erase(ContentPosition first, ContentPosition last, ErasedContentItems& removed)
{
    if (rangeHoldsMark(first, last, finalParagraphMark())) {
        q7Log("Flow::erase() ILLEGAL RANGE, DOING NOTHING, line %d", __LINE__);
        return last;
    }
    const bool fromStart = first == m_content.begin();
    const ContentPosition before = fromStart ? m_content.end() : std::prev(first);
    if (!m_pageNumberItems.empty())
        for (ContentPosition it = first; it != last; ++it)
            forgetPageNumber(*it);
    keepPendingMarksOutOf(first, last);
    const ContentPosition result = m_content.erase(first, last, removed);
    // Range erases lay out again even while automatic relayout is off.
    ParagraphIterator from = fromStart ? ParagraphIterator(*this) : ParagraphIterator::containing(*this, before);
    ParagraphIterator to = from;
    to.advance();
    relayoutFrom(from, to);
    return result;
}

void Flow::pushBack(std::unique_ptr<ContentStreamItem_IF> item)
{
    m_content.pushBack(std::move(item));
    if (m_autoRelayout)
        relayout();
}

void Flow::pushFront(std::unique_ptr<ContentStreamItem_IF> item)
{
    m_content.pushFront(std::move(item));
    if (m_autoRelayout)
        relayout();
}

void Flow::assign(const ContentStream_IF& other)
{
    if (&other == this)
        return;
    clearLayoutPending();
    m_pageNumberItems.clear();
    m_content.assign(other);
    if (m_autoRelayout)
        relayout();
}

void Flow::forgetPageNumber(const ContentStreamItem_IF* item)
{
    if (item->getCodePoint() != ContentStreamItem_IF::kPageNumberCodePoint || m_pageNumberItems.empty())
        return;
    // The set is keyed by address; the cast only names the key, nothing is reached through it.
    m_pageNumberItems.erase(static_cast<PageNumberCSItem*>(const_cast<ContentStreamItem_IF*>(item)));
}

// ---- Layout left for later ----

void Flow::setPendingMarks(std::vector<const ContentStreamItem_IF*> marks)
{
    std::vector<Flow*>& flows = pendingFlows();
    if (m_pendingMarks.empty() && !marks.empty())
        flows.push_back(this);
    else if (!m_pendingMarks.empty() && marks.empty())
        flows.erase(std::remove(flows.begin(), flows.end(), this), flows.end());
    m_pendingMarks = std::move(marks);
    if (m_pendingMarks.empty())
        m_layoutResume.reset();
}

void Flow::keepPendingMarksOutOf(ContentPosition first, ContentPosition last)
{
    if (m_pendingMarks.empty() || first == last)
        return;
    std::vector<const ContentStreamItem_IF*> gone;
    for (const ContentStreamItem_IF* mark : m_pendingMarks)
        for (ContentPosition it = first; it != last; ++it)
            if (*it == mark) {
                gone.push_back(mark);
                break;
            }
    movePendingMarksBefore(first, gone);
}

void Flow::movePendingMarksBefore(ContentPosition next, const std::vector<const ContentStreamItem_IF*>& gone)
{
    const auto isGone = [&gone](const ContentStreamItem_IF* mark) {
        return mark != nullptr && std::find(gone.begin(), gone.end(), mark) != gone.end();
    };
    if (std::none_of(m_pendingMarks.begin(), m_pendingMarks.end(), isGone))
        return;
    const ContentStreamItem_IF* before = nullptr;
    for (ContentPosition it = next; it != m_content.begin();) {
        --it;
        if ((*it)->isParagraphSeparator()) {
            before = *it;
            break;
        }
    }
    std::vector<const ContentStreamItem_IF*> marks;
    for (const ContentStreamItem_IF* mark : m_pendingMarks) {
        const ContentStreamItem_IF* kept = isGone(mark) ? before : mark;
        // Marks stay in text order: the moved one lands where an earlier one may already be.
        if (std::find(marks.begin(), marks.end(), kept) == marks.end())
            marks.push_back(kept);
    }
    setPendingMarks(std::move(marks));
}

void Flow::layOutPending(std::chrono::steady_clock::duration budget)
{
    if (m_pendingMarks.empty())
        return;
    TextLayout_IF* layout = textLayout();
    if (!layout) {
        clearLayoutPending();
        return;
    }
    m_layoutStamp = nextLayoutStamp();
    layout->reflowPending(*this, budget);
}

void Flow::layOutPendingThrough(std::size_t lastContainer)
{
    if (m_pendingMarks.empty())
        return;
    TextLayout_IF* layout = textLayout();
    if (!layout) {
        clearLayoutPending();
        return;
    }
    m_layoutStamp = nextLayoutStamp();
    layout->reflowPendingThrough(*this, lastContainer);
}

void Flow::deferLayout()
{
    if (m_flowContainers.empty() || !textLayout()) {
        relayout();
        return;
    }
    // A null mark: even the first line is still to be laid out.
    setPendingMarks({nullptr});
}

void Flow::finishLayout()
{
    // A pass may leave a later stop pending (it met the old layout before reaching it): each
    // one goes on from there. A pass that leaves the marks as they were could not go on, and
    // the layout is done whole rather than left half done.
    while (layoutPending()) {
        const std::vector<const ContentStreamItem_IF*> before = m_pendingMarks;
        layOutPending(TextLayout_IF::kNoBudget);
        if (layoutPending() && m_pendingMarks == before) {
            clearLayoutPending();
            relayout();
        }
    }
}

const std::vector<Flow*>& Flow::flowsWithPendingLayout() { return pendingFlows(); }

void Flow::finishAllPendingLayout()
{
    // Finishing one flow removes it from the list.
    while (!pendingFlows().empty())
        pendingFlows().front()->finishLayout();
}

// ---- The chain ----

void Flow::appendLCInfo(const LCInfo& lcInfo)
{
    if (!(lcInfo.hasLayoutContainer() && lcInfo.layoutContainer()->flow() == this))
        throw Q7ProgramError("Flow", "appendLCInfo()",
                             "lcInfo.hasLayoutContainer() && (lcInfo.layoutContainer()->flow() == this)");
    m_lcInfos.push_back(lcInfo);
}

LCInfo Flow::removeLCInfo(const LayoutContainer_IF* container)
{
    auto found = std::find_if(m_lcInfos.begin(), m_lcInfos.end(),
                              [container](const LCInfo& info) { return info.layoutContainer() == container; });
    if (found == m_lcInfos.end() || !container)
        return LCInfo();
    const LCInfo removed = *found;
    m_lcInfos.erase(found);
    return removed;
}

void Flow::eraseLCInfo(const LayoutContainer_IF* container)
{
    removeLCInfo(container);
}

long Flow::indexOfLayoutContainer(const LayoutContainer_IF* container) const
{
    if (!container)
        return -1;
    const std::size_t last = m_lastFoundContainer.load(std::memory_order_relaxed);
    for (const std::size_t guess : {last + 1, last}) {
        if (guess < m_lcInfos.size() && m_lcInfos[guess].layoutContainer() == container) {
            m_lastFoundContainer.store(guess, std::memory_order_relaxed);
            return static_cast<long>(guess);
        }
    }
    for (std::size_t i = 0; i < m_lcInfos.size(); ++i) {
        if (m_lcInfos[i].layoutContainer() == container) {
            m_lastFoundContainer.store(i, std::memory_order_relaxed);
            return static_cast<long>(i);
        }
    }
    return -1;
}

LE_IF* Flow::getFlowContainer(const LayoutContainer_IF* container) const
{
    const long index = indexOfLayoutContainer(container);
    return index < 0 ? nullptr : m_lcInfos[static_cast<std::size_t>(index)].layoutNode();
}

void Flow::setFlowContainer(const LayoutContainer_IF* container, LE_IF* layoutNode)
{
    const long index = indexOfLayoutContainer(container);
    if (index >= 0)
        m_lcInfos[static_cast<std::size_t>(index)].setLayoutNode(layoutNode);
}

// ---- Layout support ----

namespace {

/// Where the last containers asked about stood in a flow's list. A pass asks about the
/// container of each line it sets and of the old line beside it, so the answer is nearly always
/// at or just after one of the two. A hint is only a place to look first: every answer is
/// checked against the list, so one left by another flow (or a flow since gone) costs a look.
struct ContainerHints {
    const Flow* flow = nullptr;
    std::size_t at[2] = {0, 0};
    std::size_t next = 0;
};

ContainerHints& containerHints()
{
    static thread_local ContainerHints hints;
    return hints;
}

} // namespace

long Flow::indexOfActiveFlowContainer(const LEFlowContainer_IF* flowContainer) const
{
    // A container is in the list once: where a recent answer (or the one after it) holds it,
    // that is its index, without a walk along the containers of a long story for every line.
    ContainerHints& hints = containerHints();
    const std::size_t count = m_flowContainers.size();
    if (hints.flow == this) {
        for (std::size_t& hint : hints.at) {
            for (const std::size_t at : {hint, hint + 1}) {
                if (at < count && m_flowContainers[at] == flowContainer) {
                    hint = at;
                    return static_cast<long>(at);
                }
            }
        }
    }
    auto found = std::find(m_flowContainers.begin(), m_flowContainers.end(), flowContainer);
    if (found == m_flowContainers.end())
        return -1;
    const std::size_t index = static_cast<std::size_t>(found - m_flowContainers.begin());
    if (hints.flow != this)
        hints = ContainerHints{this, {index, index}, 0};
    hints.at[hints.next] = index;
    hints.next = 1 - hints.next;
    return static_cast<long>(index);
}

void Flow::resetLayout()
{
    m_layoutStamp = nextLayoutStamp();
    m_flowContainers.clear();
    TextLayout_IF* layout = textLayout();
    if (!layout)
        return;
    for (const LCInfo& info : m_lcInfos) {
        if (info.layoutNode())
            layout->appendFlowContainers(*info.layoutNode(), *this);
    }
}

uint64_t Flow::layoutEpoch() { return latestLayoutStamp(); }

void Flow::advanceLayoutEpoch() { nextLayoutStamp(); }

void Flow::resetLayoutAndOverflow()
{
    if (!m_lcInfos.empty())
        resetLayout();
    m_overflow = false;
    TextLayout_IF* layout = textLayout();
    if (!layout)
        return;
    for (LEFlowContainer_IF* container : m_flowContainers)
        layout->showOverflowMarker(*container, /*show=*/false);
}

void Flow::setOverflow(ContentPosition stop)
{
    m_layoutStamp = nextLayoutStamp();
    m_overflow = true;
    TextLayout_IF* layout = textLayout();
    if (!layout || m_flowContainers.empty())
        return;
    layout->showOverflowMarker(*m_flowContainers.back(), /*show=*/true);
    layout->setOverflowStop(*m_flowContainers.back(), stop);
}

void Flow::clearOverflow()
{
    m_layoutStamp = nextLayoutStamp();
    m_overflow = false;
    TextLayout_IF* layout = textLayout();
    if (layout && !m_flowContainers.empty())
        layout->showOverflowMarker(*m_flowContainers.back(), /*show=*/false);
}

void Flow::relayout()
{
    m_layoutStamp = nextLayoutStamp();
    if (TextLayout_IF* layout = textLayout())
        layout->reflowFlow(*this);
}

void Flow::relayoutFrom(const ParagraphIterator& from, const ParagraphIterator& to)
{
    m_layoutStamp = nextLayoutStamp();
    if (TextLayout_IF* layout = textLayout())
        layout->reflowFrom(*this, from, to);
}

void Flow::relayoutRange(ContentPosition first, ContentPosition last)
{
    if (first == last)
        return;
    ParagraphIterator from = first == m_content.end() ? ParagraphIterator(*this)
                                                      : ParagraphIterator::containing(*this, first);
    ParagraphIterator to = ParagraphIterator::containing(*this, std::prev(last));
    to.advance();
    relayoutFrom(from, to);
}

void Flow::registerPageNumber(PageNumberCSItem& item)
{
    m_pageNumberItems.insert(&item);
    m_hadPageNumbers = true;
}

// ---- Reading ----

void Flow::readAttributes(const AttributeList& attributes)
{
    m_lcInfos.clear();
    for (const Attribute& attribute : attributes) {
        if (attribute.first == "id") {
            m_id = parseAtoi(attribute.second);
            continue;
        }
        if (attribute.first != "no_layout_containers")
            continue;
        // A count from a file sizes the chain only within bounds; a damaged count gives an
        // empty chain, which loses no text.
        const long count = parseAtoi(attribute.second);
        if (count < 0 || count > kMaxLayoutContainers) {
            q7Log("Flow::readAttributes() UNUSABLE LAYOUT CONTAINER COUNT %ld, line %d", count, __LINE__);
            continue;
        }
        m_lcInfos.assign(static_cast<std::size_t>(count), LCInfo());
    }
}

void Flow::appendItems(ContentItemPosition first, ContentItemPosition last)
{
    insert(m_content.end(), first, last);
}

void Flow::appendItemsFrom(ContentStream& paragraph)
{
    m_content.takeAll(m_content.end(), paragraph);
    if (m_autoRelayout)
        relayout();
}

} // namespace Q7_NS
