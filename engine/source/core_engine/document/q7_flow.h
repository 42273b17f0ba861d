#pragma once

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/foundation/q7_archiver.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Q7_NS {

class LayoutContainer_IF;
class LE_IF;
class LEFlowContainer_IF;
class PageNumberCSItem;
class ParagraphIterator;

/// One link of a flow's chain: a layout container and, once it has one, its layout node.
/// Neither is owned. Entries pre-sized by the reader stay empty until a container claims them.
class LCInfo {
public:
    LCInfo() = default;
    LCInfo(LayoutContainer_IF* container, LE_IF* layoutNode)
        : m_layoutContainer(container)
        , m_layoutNode(layoutNode)
    {
    }

    bool hasLayoutContainer() const { return m_layoutContainer != nullptr; }
    LayoutContainer_IF* layoutContainer() const { return m_layoutContainer; }
    LE_IF* layoutNode() const { return m_layoutNode; }
    void setLayoutNode(LE_IF* node) { m_layoutNode = node; }

private:
    LayoutContainer_IF* m_layoutContainer = nullptr;
    LE_IF* m_layoutNode = nullptr;
};

/// A text poured through an ordered chain of layout containers. The flow is itself a content
/// stream; each edit asks text layout for a new layout, incrementally from the edited paragraph
/// for single-item edits and range erases, completely otherwise. Its last paragraph mark is
/// never erased, so a flow always keeps a paragraph.
class Flow : public ContentStream_IF {
public:
    /// A new flow: one paragraph mark of the default paragraph style, relayout on.
    explicit Flow(int64_t id);
    /// For the document reader: id 0, no content, relayout off until enableRelayout.
    Flow();
    Flow(const Flow&) = delete;
    Flow& operator=(const Flow&) = delete;
    ~Flow() override;

    /// "Flow" with "id" and "no_layout_containers", then the paragraphs.
    void persist(Archiver_IF& archiver) const override;
    /// Throws Q7NotImplementedError: flows are not cloned.
    std::unique_ptr<ContentStream_IF> clone() const override;
    /// Deletes every item, without relayout.
    void clear() override;
    bool isEmpty() const override { return m_content.isEmpty(); }
    /// Whether the story holds nothing but the paragraph mark that every story keeps: a mark
    /// nobody typed, which text put into the story may take the place of.
    bool holdsOnlyItsMark() const { return m_content.size() == 1 && (*m_content.begin())->isParagraphSeparator(); }
    ContentPosition insertItem(ContentPosition position, std::unique_ptr<ContentStreamItem_IF> item) override;
    ContentPosition insert(ContentPosition position, ContentItemPosition first, ContentItemPosition last) override;
    /// insert, moving every item of `from` before position instead of cloning it; `from` is
    /// left empty. Returns position. Text of at most one paragraph mark, at its end, is not
    /// walked to find the paragraphs it touches: a long paste costs the paragraph it goes into.
    /// `fromHasStyledItems`: false only when the caller knows that no item of `from` but a
    /// paragraph mark has a style index other than 0 (text it made itself); the layout then
    /// need not look through the text for the fonts that size its lines.
    ContentPosition insertTaking(ContentPosition position, ContentStream& from, bool fromHasStyledItems = true);
    /// erase of the `count` items from `first` (item `firstIndex`), moving them to the end of
    /// `into` instead of handing each over: only what lies outside the range is walked when
    /// that is shorter, so taking a long paste back out costs the rest of the flow. Refuses a
    /// range holding the final paragraph mark as erase does (nothing moves). Returns the
    /// position after the range.
    ContentPosition eraseTaking(ContentPosition first, std::size_t firstIndex, std::size_t count, ContentStream& into);
    using ContentStream_IF::erase;
    using ContentStream_IF::eraseItem;
    /// Refuses the flow's final paragraph mark: logs, returns position unchanged and the item
    /// stays in the flow (nothing is appended to removed).
    ContentPosition eraseItem(ContentPosition position, ErasedContentItems& removed) override;
    /// Refuses a range holding the flow's final paragraph mark (the whole content among them):
    /// logs, erases nothing and returns last. Otherwise always relays out incrementally.
    ContentPosition erase(ContentPosition first, ContentPosition last, ErasedContentItems& removed) override;
    void pushBack(std::unique_ptr<ContentStreamItem_IF> item) override;
    void pushFront(std::unique_ptr<ContentStreamItem_IF> item) override;
    void assign(const ContentStream_IF& other) override;
    ContentPosition begin() override { return m_content.begin(); }
    ContentPosition end() override { return m_content.end(); }
    ContentItemPosition begin() const override { return m_content.begin(); }
    ContentItemPosition end() const override { return m_content.end(); }
    std::size_t size() const override { return m_content.size(); }
    ContentPosition iteratorAt(std::size_t n) override { return m_content.iteratorAt(n); }
    std::size_t indexOf(ContentItemPosition position) const override { return m_content.indexOf(position); }
    const std::string& name() const override { return m_content.name(); }
    std::string& name() override { return m_content.name(); }

    int64_t id() const { return m_id; }
    bool autoRelayout() const { return m_autoRelayout; }
    bool overflow() const { return m_overflow; }

    // The chain.
    /// Throws Q7ProgramError unless the entry's container names this flow.
    void appendLCInfo(const LCInfo& lcInfo);
    /// Takes out the first entry naming container; an empty entry when there is none.
    LCInfo removeLCInfo(const LayoutContainer_IF* container);
    void eraseLCInfo(const LayoutContainer_IF* container);
    /// -1 when absent.
    long indexOfLayoutContainer(const LayoutContainer_IF* container) const;
    /// Null when absent or not laid out.
    LE_IF* getFlowContainer(const LayoutContainer_IF* container) const;
    /// Called by a container's layout node when it is made.
    void setFlowContainer(const LayoutContainer_IF* container, LE_IF* layoutNode);
    std::vector<LCInfo>& lcInfos() { return m_lcInfos; }
    const std::vector<LCInfo>& lcInfos() const { return m_lcInfos; }

    // Layout support.
    /// The layout nodes that receive lines, in text order; text layout fills it.
    std::vector<LEFlowContainer_IF*>& flowContainers() { return m_flowContainers; }
    const std::vector<LEFlowContainer_IF*>& flowContainers() const { return m_flowContainers; }
    /// -1 when absent.
    long indexOfActiveFlowContainer(const LEFlowContainer_IF* flowContainer) const;
    void resetLayout();
    /// Changes whenever the flow's layout may have changed: at every relayout asked for and at
    /// the end of every layout pass (which reports its overflow), so that what was drawn from
    /// an earlier layout can tell that it is out of date. Never repeats within the process,
    /// not even across flows.
    uint64_t layoutStamp() const { return m_layoutStamp; }
    /// Changes whenever any flow's layout may have changed (every flow's stamp comes from it)
    /// and whenever laid-out lines or flow containers were freed, replaced or renumbered, for
    /// whatever reason: a layout position kept from before must then be found again from its
    /// content position, as its lines and containers may be gone.
    static uint64_t layoutEpoch();
    /// Marks every kept layout position as out of date: for the layout nodes, when they free,
    /// insert or renumber lines or containers outside a flow's own relayout.
    static void advanceLayoutEpoch();
    void resetLayoutAndOverflow();
    void setOverflow(ContentPosition stop);
    void clearOverflow();
    /// A complete layout.
    void relayout();
    /// An incremental layout of the paragraphs that [first, last) touches.
    void relayoutRange(ContentPosition first, ContentPosition last);
    void registerPageNumber(PageNumberCSItem& item);

    // Layout left for later. An edit lays out at once only what a window shows; after such a
    // stop the lines that follow a paragraph mark are still those of an earlier layout, until
    // the rest is laid out in slices, or all at once (finishLayout) before anything reads the
    // whole story.
    bool layoutPending() const { return !m_pendingMarks.empty(); }
    /// The marks after which a pass stopped, in text order: past each the lines are out of date
    /// with those before it. A null first entry: even the flow's first lines are.
    const std::vector<const ContentStreamItem_IF*>& pendingMarks() const { return m_pendingMarks; }
    /// Set by text layout only; empty clears.
    void setPendingMarks(std::vector<const ContentStreamItem_IF*> marks);
    void clearLayoutPending() { setPendingMarks({}); }
    /// Lays out what is pending, up to the first line end after the pass has spent `budget`.
    void layOutPending(std::chrono::steady_clock::duration budget);
    /// What text layout keeps between passes to go on where one stopped inside a paragraph.
    /// The flow only holds it; it goes when nothing is pending any more.
    class LayoutResume_IF {
    public:
        virtual ~LayoutResume_IF() = default;
    };
    LayoutResume_IF* layoutResume() const { return m_layoutResume.get(); }
    void setLayoutResume(std::unique_ptr<LayoutResume_IF> resume) { m_layoutResume = std::move(resume); }
    /// Lays out what is pending up to the first line end past the active flow container
    /// of index `lastContainer`; the rest stays pending.
    void layOutPendingThrough(std::size_t lastContainer);
    /// Lays out whatever is pending, whole; nothing when nothing is.
    void finishLayout();
    /// Leaves the whole flow's layout pending, from its first line: a document opened for a
    /// window, which lays out the pages it shows at once and the rest in slices. The containers
    /// hold no lines, or lines of the flow's present text (a pass that meets them keeps them).
    /// A flow with no active container is laid out at once (no window shows it).
    void deferLayout();
    /// Every flow whose layout is pending, in the order their layout was left.
    static const std::vector<Flow*>& flowsWithPendingLayout();
    /// finishLayout for every flow of the process.
    static void finishAllPendingLayout();
    /// Whether the flow ever laid out a page number, so that it must be laid out again when
    /// page numbering may have changed (even after the page number itself was deleted).
    bool hasPageNumbers() const { return m_hadPageNumbers; }
    /// The page numbers laid out in this flow that are still in its content.
    const std::set<PageNumberCSItem*>& pageNumberItems() const { return m_pageNumberItems; }

    // Reading.
    /// "id" and "no_layout_containers": the chain becomes that many empty entries.
    void readAttributes(const AttributeList& attributes);
    /// Clones of [first, last) at the end of the content, through insert.
    void appendItems(ContentItemPosition first, ContentItemPosition last);
    /// Moves every item of the stream to the end of the content, leaving it empty: a read
    /// paragraph joins its flow without a copy of each item.
    void appendItemsFrom(ContentStream& paragraph);
    void enableRelayout() { m_autoRelayout = true; }

    /// The most chain entries a file may ask for; more would size memory from bad input.
    static constexpr long kMaxLayoutContainers = 100000;

private:
    /// The layout after items went in between `before` (end: at the start) and result.
    ContentPosition relayoutInserted(bool atStart, ContentPosition before, ContentPosition result);
    void relayoutFrom(const ParagraphIterator& from, const ParagraphIterator& to);
    /// The position of the flow's final paragraph mark; end when there is none.
    ContentPosition finalParagraphMark();
    void forgetPageNumber(const ContentStreamItem_IF* item);
    /// Moves the pending marks off the items of [first, last) before they are erased, to the
    /// mark before the range: an earlier start only lays out more.
    void keepPendingMarksOutOf(ContentPosition first, ContentPosition last);
    /// As keepPendingMarksOutOf once the marks `gone` left the flow just before `next`.
    void movePendingMarksBefore(ContentPosition next, const std::vector<const ContentStreamItem_IF*>& gone);
    /// Whether the final paragraph mark `mark` (end: none) lies in [first, last), found from
    /// the few items after it rather than by walking the range.
    bool rangeHoldsMark(ContentPosition first, ContentPosition last, ContentPosition mark);

    std::vector<LCInfo> m_lcInfos;
    /// Where indexOfLayoutContainer last found a container: walks over the frames (a save,
    /// a layout pass) ask for them in the flow's order, and the next is looked at first.
    mutable std::atomic<std::size_t> m_lastFoundContainer{0};
    std::vector<LEFlowContainer_IF*> m_flowContainers;
    int64_t m_id = 0;
    ContentStream m_content;
    bool m_autoRelayout = false;
    bool m_overflow = false;
    bool m_hadPageNumbers = false;
    uint64_t m_layoutStamp;
    std::vector<const ContentStreamItem_IF*> m_pendingMarks;
    std::unique_ptr<LayoutResume_IF> m_layoutResume;
    std::set<PageNumberCSItem*> m_pageNumberItems;
};

} // namespace Q7_NS
