/*
 * Inserts, deletes, moves, copies and converts spreads and sets page numbering as undoable
 * commands, and joins the layout and notifications of several such commands into one pass. A
 * command alters the page manager and then calls closeStructuralChange or closeNumberingChange,
 * which act at once or, while a batch is open on the same document, only leave a note. The batch
 * is a single static state; it swaps the installed text layout for one that collects flows, and
 * its outermost end puts the real one back before laying out and notifying. Spreads taken out by a
 * command are owned by it until they are put back.
 */
#include "core_engine/commands/q7_page_commands.h"

#include "core_engine/commands/q7_graphics_ref.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_last_change_info.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/layout/q7_workspace.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <utility>

namespace Q7_NS {

namespace {

/// What a structural command tells the document's change record.
struct SpreadChange {
    // The operation decides what the two numbers mean: index and count for insertions and
    // deletions, source and target index for a move, and the index alone for an edit.
    int operation = PWLastChangeInfo::kUnset;
    uint64_t first = 0;
    uint64_t second = 0;
};

SpreadChange inserted(uint64_t index, uint64_t count) { return {PWLastChangeInfo::kInsertSpreads, index, count}; }
SpreadChange removed(uint64_t index, uint64_t count) { return {PWLastChangeInfo::kDeleteSpreads, index, count}; }
SpreadChange moved(uint64_t from, uint64_t to) { return {PWLastChangeInfo::kMoveSpreads, from, to}; }
SpreadChange edited(uint64_t index) { return {PWLastChangeInfo::kEditSpreads, index, 0}; }

/// Text layout that, while a batch is open, only notes which flows asked to be laid out; the
/// questions about layout nodes still go to the real layout.
class DeferringTextLayout : public TextLayout_IF {
public:
    // Needs a real layout, since the forwarding methods call it without a test; a batch creates
    // this object only when one is installed.
    explicit DeferringTextLayout(std::shared_ptr<TextLayout_IF> real) : m_real(std::move(real)) {}

    // A set keeps each flow once, however many commands ask for it.
    void reflowFlow(Flow& flow) override { m_flows.insert(&flow); }
    // The range is dropped: the flow is laid out whole at the end of the batch, when the
    // paragraphs named here may no longer be the right ones.
    void reflowFrom(Flow& flow, const ParagraphIterator&, const ParagraphIterator&) override { m_flows.insert(&flow); }
    void appendFlowContainers(LE_IF& layoutNode, Flow& flow) override { m_real->appendFlowContainers(layoutNode, flow); }
    Flow* flow(const LEFlowContainer_IF& container) override { return m_real->flow(container); }
    void showOverflowMarker(LEFlowContainer_IF& container, bool show) override
    {
        m_real->showOverflowMarker(container, show);
    }
    void setOverflowStop(LEFlowContainer_IF& container, ContentPosition stop) override
    {
        m_real->setOverflowStop(container, stop);
    }
    bool isOnMasterSpread(const LEFlowContainer_IF& container) override { return m_real->isOnMasterSpread(container); }
    long pageNumberOf(const LEFlowContainer_IF& container) override { return m_real->pageNumberOf(container); }

    const std::set<Flow*>& flows() const { return m_flows; }

private:
    std::shared_ptr<TextLayout_IF> m_real;
    std::set<Flow*> m_flows;
};

/// The one open batch: its document, its depth, the layout it set aside and what the commands
/// inside it asked for.
struct BatchState {
    Document* document = nullptr;
    // Counts nested batches on the same document; 0 means that none is open.
    int depth = 0;
    // Empty when no layout was installed as the batch opened. Then nothing is deferred and nothing
    // is put back, but the closing notifications are still joined.
    std::shared_ptr<TextLayout_IF> realLayout;
    std::shared_ptr<DeferringTextLayout> deferring;
    bool structureChanged = false;
    bool numberingChanged = false;
    // Set once a change cannot be merged into `change`; the end then marks all body spreads as
    // edited instead of reporting that one change.
    bool mixedChanges = false;
    SpreadChange change;
};

// One state for all documents, so only one document at a time can have a batch open.
BatchState& batch()
{
    static BatchState state;
    return state;
}

PageManager& pagesFor(Document& document, long master)
{
    return master != 0 ? document.getMasterPages() : document.getBodyPages();
}

void recordChange(PWLastChangeInfo& record, const SpreadChange& change)
{
    switch (change.operation) {
    case PWLastChangeInfo::kInsertSpreads:
        record.insertBodySpreads(change.first, change.second);
        break;
    case PWLastChangeInfo::kDeleteSpreads:
        record.removeBodySpreads(change.first, change.second);
        break;
    case PWLastChangeInfo::kMoveSpreads:
        record.moveBodySpread(change.first, change.second);
        break;
    case PWLastChangeInfo::kEditSpreads:
        record.addEditedBodySpread(change.first);
        break;
    default:
        break;
    }
}

void notifyModelChangeIfBounds(Document& document)
{
    if (document.getBodyPages().hasChangeBounds() || document.getMasterPages().hasChangeBounds())
        document.notifyModelChange();
}

/// The closing steps of a structural command, or, inside a batch, their note for its end.
void closeStructuralChange(Document& document, const SpreadChange& change, bool relayout)
{
    BatchState& state = batch();
    if (state.depth > 0 && state.document == &document) {
        // Inside a batch the `relayout` argument is not kept: finishBatch lays out the page number
        // flows after any structural or numbering change.
        state.structureChanged = true;
        if (state.change.operation == PWLastChangeInfo::kUnset) {
            // The first change is kept as it is; later ones are merged into it or mark the batch
            // as mixed.
            state.change = change;
        } else if (state.change.operation == change.operation && state.change.first == change.first &&
                   (change.operation == PWLastChangeInfo::kInsertSpreads ||
                    change.operation == PWLastChangeInfo::kDeleteSpreads)) {
            // Repeated insertions or deletions at one index add up: three deletions of one spread
            // at index 2 become a single deletion of 3 spreads at index 2. A different index or
            // operation, or a second move or edit, cannot be expressed this way.
            state.change.second += change.second;
        } else {
            state.mixedChanges = true;
        }
        return;
    }
    // Layout runs before the change record is filled and before the notifications, so that
    // listeners find the pages already laid out. finishBatch keeps the same order.
    if (relayout)
        relayoutPageNumberFlows(document);
    PWLastChangeInfo& record = document.getLastChange();
    recordChange(record, change);
    record.addEditedSpreadsFromDocumentChangeBounds();
    document.notifyPageCountChange();
    notifyModelChangeIfBounds(document);
}

// Unlike a structural change this reports no spread operation, only the change bounds, and it ends
// with the numbering notification instead of the page count one.
void closeNumberingChange(Document& document)
{
    BatchState& state = batch();
    if (state.depth > 0 && state.document == &document) {
        state.numberingChanged = true;
        return;
    }
    relayoutPageNumberFlows(document);
    document.getLastChange().addEditedSpreadsFromDocumentChangeBounds();
    notifyModelChangeIfBounds(document);
    document.notifyPageNumberingChange();
}

// Compares addresses and never looks into the flow, so it may be asked about a pointer whose flow
// was removed from the document during the batch.
bool holdsFlow(PageManager& pages, const Flow* flow)
{
    FlowManager& flows = pages.getFlowManager();
    for (std::size_t i = 0; i < flows.size(); ++i)
        if (&flows.flowAt(i) == flow)
            return true;
    return false;
}

/// The end of the outermost batch: every flow that asked for a layout and still belongs to
/// the document is laid out once, then the closing notifications go out once.
void finishBatch(BatchState& state)
{
    Document& document = *state.document;
    // Copied out now, because resetting the state below gives up its hold on the deferring layout
    // that owns the set.
    const std::set<Flow*> asked = state.deferring ? state.deferring->flows() : std::set<Flow*>();
    // The real layout must be back before anything is laid out, otherwise the relayout calls below
    // would only be collected again. Coming first, it is also restored if a later step throws.
    if (state.deferring)
        TextLayoutSeam::install(state.realLayout);
    const BatchState done = state;
    // The batch is closed before the work starts: a command run by a listener then takes the
    // immediate path instead of leaving a note that nobody would read.
    state = BatchState();

    // Flows that left the document within the batch, for instance with a deleted spread, are
    // skipped before they are touched.
    for (Flow* flow : asked)
        if (holdsFlow(document.getBodyPages(), flow) || holdsFlow(document.getMasterPages(), flow)) {
            flow->resetLayout();
            flow->relayout();
        }
    // Without a structural or numbering change the deferred layouts were all there was to do, and
    // no notification is sent.
    if (!done.structureChanged && !done.numberingChanged)
        return;
    relayoutPageNumberFlows(document);
    PWLastChangeInfo& record = document.getLastChange();
    if (done.structureChanged) {
        if (done.mixedChanges) {
            // With mixed changes the indices noted at different moments do not describe one step,
            // so each body spread is marked as edited.
            for (std::size_t i = 0; i < document.getBodyPages().getSpreadCount(); ++i)
                record.addEditedBodySpread(i);
        } else {
            recordChange(record, done.change);
        }
    }
    record.addEditedSpreadsFromDocumentChangeBounds();
    if (done.structureChanged)
        document.notifyPageCountChange();
    notifyModelChangeIfBounds(document);
    if (done.numberingChanged)
        document.notifyPageNumberingChange();
}

} // namespace

namespace {

/// Only the paragraphs that hold a page number can change when pages are renumbered: each is
/// laid out again incrementally, which stops where the lines meet the old layout. A flow that
/// was never laid out, or whose numbers are not registered yet, is laid out whole.
void relayoutPageNumberParagraphs(FlowManager& flows)
{
    for (std::size_t i = 0; i < flows.size(); ++i) {
        Flow& flow = flows.flowAt(i);
        // A flow without page numbers cannot change through renumbering, and one with an empty
        // lcInfos() is left alone as well.
        if (!flow.hasPageNumbers() || flow.lcInfos().empty())
            continue;
        if (flow.flowContainers().empty() || flow.pageNumberItems().empty()) {
            flow.relayout();
            continue;
        }
        std::set<const ContentStreamItem_IF*> numbers(flow.pageNumberItems().begin(), flow.pageNumberItems().end());
        std::vector<ContentPosition> positions;
        // Walks the content until as many positions are found as there are distinct number items:
        // with 2 numbers the walk ends at the second one and not at the end of the flow. The
        // positions are gathered first, so that the walk is finished before any layout starts.
        for (ContentPosition at = flow.begin(); at != flow.end() && positions.size() < numbers.size(); ++at)
            if (numbers.count(*at) != 0)
                positions.push_back(at);
        // The range covers just the one item; relayoutRange works out from it what has to be laid
        // out again.
        for (ContentPosition at : positions)
            flow.relayoutRange(at, std::next(at));
    }
}

} // namespace

void relayoutPageNumberFlows(Document& document)
{
    relayoutPageNumberParagraphs(document.getBodyPages().getFlowManager());
    relayoutPageNumberParagraphs(document.getMasterPages().getFlowManager());
}

PageChangeBatch::PageChangeBatch(Document& document)
{
    BatchState& state = batch();
    if (state.depth > 0) {
        // A batch of another document stays the only one; this one then defers nothing.
        if (state.document == &document) {
            // Nesting only raises the depth. The layout stays swapped and the closing work waits
            // for the outermost batch.
            ++state.depth;
            m_document = &document;
        }
        return;
    }
    state.document = &document;
    state.depth = 1;
    // The current layout is remembered before the deferring one takes its place, and finishBatch
    // installs it again.
    state.realLayout = TextLayoutSeam::installed();
    if (state.realLayout) {
        state.deferring = std::make_shared<DeferringTextLayout>(state.realLayout);
        TextLayoutSeam::install(state.deferring);
    }
    m_document = &document;
}

PageChangeBatch::~PageChangeBatch()
{
    BatchState& state = batch();
    // A batch that was refused because another document held the state must not lower that
    // document's depth.
    if (state.depth == 0 || state.document != m_document)
        return;
    // Only the outermost batch does the closing work.
    if (--state.depth > 0)
        return;
    try {
        finishBatch(state);
    } catch (const std::exception& error) {
        // A destructor lets nothing out: the layout is back in place whatever failed.
        q7Log("PageChangeBatch::~PageChangeBatch() LAYOUT FAILED: %s, line %d", error.what(), __LINE__);
    }
}

bool PageChangeBatch::isOpen(const Document& document)
{
    return batch().depth > 0 && batch().document == &document;
}

template <class Field>
void DocCMD_PageNumberingSet<Field>::execute(Document& document)
{
    int64_t& field = document.getPageNumbering().*Field::kField;
    // The old value is read again on each run, so undo returns to what this run replaced.
    // Field::kField is a pointer to the member that this instantiation sets.
    m_Old = static_cast<long>(field);
    field = m_Value;
    closeNumberingChange(document);
}

template <class Field>
void DocCMD_PageNumberingSet<Field>::undo(Document& document)
{
    document.getPageNumbering().*Field::kField = m_Old;
    closeNumberingChange(document);
}

// The member bodies stand in this source file, so each field type used elsewhere has to be
// instantiated here.
template class DocCMD_PageNumberingSet<page_numbering_fields::StartAtPage>;
template class DocCMD_PageNumberingSet<page_numbering_fields::StartPageNumber>;

DocCMD_InsertSpreadsBase::DocCMD_InsertSpreadsBase(long master, long count, unsigned long index)
    : m_Master(master), m_Count(count), m_Index(index)
{
}

// A copy holds no spreads: the held ones belong to the command that took them out.
DocCMD_InsertSpreadsBase::DocCMD_InsertSpreadsBase(const DocCMD_InsertSpreadsBase& other)
    : DocCMD_PageStructureBase(), m_Master(other.m_Master), m_Count(other.m_Count), m_Index(other.m_Index)
{
}

DocCMD_InsertSpreadsBase::~DocCMD_InsertSpreadsBase() = default;

PageManager& DocCMD_InsertSpreadsBase::pages(Document& document) const
{
    return pagesFor(document, m_Master);
}

void DocCMD_InsertSpreadsBase::execute(Document& document)
{
    PageManager& manager = pages(document);
    // Nothing is held on a first run, or after an undo that had nothing to take out; the spreads
    // are then created. Otherwise the very spreads that undo removed go back in.
    if (m_DetachedSpreads.empty()) {
        const std::size_t before = manager.getSpreadCount();
        for (long i = 0; i < m_Count; ++i)
            insertOne(manager);
        // Measured and not assumed, because an insertion need not add one spread per call. Undo
        // removes exactly this many.
        m_Inserted = static_cast<unsigned long>(manager.getSpreadCount() - before);
    } else {
        m_Inserted = static_cast<unsigned long>(m_DetachedSpreads.size());
        // Each goes in at the same index and pushes the earlier ones back. The list is held last
        // spread first: with B, A and index 3, B lands at 3, then A takes 3 and B moves to 4.
        for (std::unique_ptr<Spread>& spread : m_DetachedSpreads)
            manager.insertSpreadObject(std::move(spread), m_Index);
        m_DetachedSpreads.clear();
    }
    // A negative count inserts nothing and is reported as 0; cast directly it would turn into a
    // huge unsigned number.
    closeStructuralChange(document, inserted(m_Index, static_cast<uint64_t>(std::max(m_Count, 0L))), /*relayout=*/true);
}

void DocCMD_InsertSpreadsBase::undo(Document& document)
{
    PageManager& manager = pages(document);
    // Only what the execute put in comes out: with facing pages a page insertion put in
    // nothing, and the spreads at the index are the document's own.
    std::vector<std::unique_ptr<Spread>> taken;
    // The index stays the same, since each removal moves the next spread down to it.
    for (unsigned long i = 0; i < m_Inserted; ++i)
        taken.push_back(manager.detachSpread(m_Index));
    // Reversed to suit the repeated insertion at one index when the command is run again.
    std::reverse(taken.begin(), taken.end());
    m_DetachedSpreads = std::move(taken);
    m_Inserted = 0;
    closeStructuralChange(document, removed(m_Index, static_cast<uint64_t>(std::max(m_Count, 0L))), /*relayout=*/true);
}

std::unique_ptr<DocCMD_IF> DocCMD_InsertPages::clone() const
{
    return std::make_unique<DocCMD_InsertPages>(*this);
}

void DocCMD_InsertPages::insertOne(PageManager& pages)
{
    pages.insertPage(m_Index);
}

std::unique_ptr<DocCMD_IF> DocCMD_InsertSpreads::clone() const
{
    return std::make_unique<DocCMD_InsertSpreads>(*this);
}

void DocCMD_InsertSpreads::insertOne(PageManager& pages)
{
    pages.insertSpreadWithPages(m_Index, m_PagesPerSpread);
}

// Prepares the deletion of all graphics in the spread's first layer by naming their child indices:
// three children give 0, 1 and 2. They are read at construction, so the command should be built
// when the spread has the content it will have at execution. It is valid only if another body
// spread would remain.
DocCMD_DeleteBodySpread::DocCMD_DeleteBodySpread(Document& document, unsigned long index) : m_Index(index)
{
    PageManager& body = document.getBodyPages();
    Spread& spread = body.getSpread(index);
    GraphicsRef graphics(body, index);
    DE_IF* root = spread.getWorkspace().getLayer(0).getDocumentRoot().asDE();
    long count = 0;
    for (auto it = root->getChildIterator(); !it->isAtEnd(); it->next())
        graphics.m_ChildIndices.push_back(count++);
    m_DeleteGraphics = std::make_unique<DocCMD_DeleteGraphics>(std::move(graphics));
    m_Valid = body.getSpreadCount() >= 2;
}

// The detached spread is not copied; it stays with the command that took it out, and undo on such
// a copy does nothing until the copy has been executed.
DocCMD_DeleteBodySpread::DocCMD_DeleteBodySpread(const DocCMD_DeleteBodySpread& other)
    : DocCMD_PageStructureBase(), m_Index(other.m_Index),
      m_DeleteGraphics(std::make_unique<DocCMD_DeleteGraphics>(*other.m_DeleteGraphics)), m_Valid(other.m_Valid)
{
}

DocCMD_DeleteBodySpread::~DocCMD_DeleteBodySpread() = default;

std::unique_ptr<DocCMD_IF> DocCMD_DeleteBodySpread::clone() const
{
    return std::make_unique<DocCMD_DeleteBodySpread>(*this);
}

void DocCMD_DeleteBodySpread::execute(Document& document)
{
    PageManager& body = document.getBodyPages();
    // Tested again here, as the number of spreads may have changed since construction. No spread
    // is held after this return, so a following undo does nothing.
    if (body.getSpreadCount() < 2) {
        q7Log("DocCMD_DeleteBodySpread::execute() LAST BODY SPREAD: NOT DELETED, line %d", __LINE__);
        return;
    }
    // The result is not used; the call tests the index before any graphics are deleted.
    body.getSpread(m_Index);
    // The graphics go while their spread is still in the document. Undo reverses this: first the
    // spread comes back, then the graphics are restored onto it.
    m_DeleteGraphics->execute(document);
    m_DetachedSpread = body.detachSpread(m_Index);
    closeStructuralChange(document, removed(m_Index, 1), /*relayout=*/true);
}

void DocCMD_DeleteBodySpread::undo(Document& document)
{
    if (!m_DetachedSpread)
        return;
    document.getBodyPages().insertSpreadObject(std::move(m_DetachedSpread), m_Index);
    // An empty pointer means that the spread is in the document, which is what the test at the top
    // relies on if undo is called twice.
    m_DetachedSpread.reset();
    m_DeleteGraphics->undo(document);
    closeStructuralChange(document, inserted(m_Index, 1), /*relayout=*/true);
}

std::unique_ptr<DocCMD_IF> DocCMD_MoveSpread::clone() const
{
    return std::make_unique<DocCMD_MoveSpread>(*this);
}

void DocCMD_MoveSpread::execute(Document& document)
{
    // With this value nothing is moved and no change is reported; undo makes the same test.
    if (m_Master == 1)
        return;
    pagesFor(document, m_Master).moveSpread(m_From, m_To);
    closeStructuralChange(document, moved(m_From, m_To), /*relayout=*/true);
}

void DocCMD_MoveSpread::undo(Document& document)
{
    if (m_Master == 1)
        return;
    // The same move with the indices exchanged: a move from 1 to 4 is undone by moving 4 to 1.
    pagesFor(document, m_Master).moveSpread(m_To, m_From);
    closeStructuralChange(document, moved(m_To, m_From), /*relayout=*/true);
}

// Carries the append command along if there is one, but not a detached spread, so a copy that is
// executed takes the first-run path and builds its own append command.
DocCMD_CopySpread::DocCMD_CopySpread(const DocCMD_CopySpread& other)
    : DocCMD_PageStructureBase(), m_Master(other.m_Master), m_From(other.m_From), m_To(other.m_To),
      m_Append(other.m_Append ? std::make_unique<DocCMD_AppendGraphics>(*other.m_Append) : nullptr)
{
}

DocCMD_CopySpread::~DocCMD_CopySpread() = default;

std::unique_ptr<DocCMD_IF> DocCMD_CopySpread::clone() const
{
    return std::make_unique<DocCMD_CopySpread>(*this);
}

void DocCMD_CopySpread::execute(Document& document)
{
    if (m_Master != 0)
        return;
    PageManager& body = document.getBodyPages();
    // A redo puts back the spread that undo took out and runs the kept append command again; the
    // source spread is not read a second time.
    if (m_DetachedSpread) {
        body.insertSpreadObject(std::move(m_DetachedSpread), m_To);
        m_DetachedSpread.reset();
    } else {
        // The missing copier is reported before the new spread goes in, so this failure leaves the
        // document as it was.
        const SpreadGraphicsCopier& copier = SpreadGraphicsCopierSeam::installed();
        if (!copier)
            throw Q7ProgramError("DocCMD_CopySpread", "execute()", "no copier of spread graphics is installed");
        // The source and the target index are tested before anything changes.
        body.getSpread(m_From);
        // An index equal to the spread count is allowed and puts the copy at the end.
        if (m_To > body.getSpreadCount())
            throw Q7RangeError("DocCMD_CopySpread", "execute()", "no index " + std::to_string(m_To));
        body.insertSpreadWithPages(m_To, body.isFacingPages() ? 2 : 1);
        // The new spread is already in, so a source at or behind it has moved up by one. Copying 2
        // to 1 reads from 3, copying 2 to 2 also reads from 3, and copying 1 to 2 still reads from
        // 1.
        const std::size_t source = m_From >= m_To ? m_From + 1 : m_From;
        DE_IF* root = body.getSpread(source).getWorkspace().getLayer(0).getDocumentRoot().asDE();
        std::vector<const DE_IF*> graphics;
        for (auto it = root->getChildIterator(); !it->isAtEnd(); it->next())
            graphics.push_back(it->current());
        m_Append = std::make_unique<DocCMD_AppendGraphics>(GraphicsRef(body, m_To), copier(graphics),
                                                           PWPosition(0.0, 0.0));
    }
    m_Append->execute(document);
    // Outside a batch the page number flows are not laid out again here, in contrast to the insert
    // and delete commands.
    closeStructuralChange(document, inserted(m_To, 1), /*relayout=*/false);
}

void DocCMD_CopySpread::undo(Document& document)
{
    if (m_Master != 0 || !m_Append)
        return;
    // The appended graphics are taken off before the spread is detached, so the held spread is
    // ready for the append to run again.
    m_Append->undo(document);
    m_DetachedSpread = document.getBodyPages().detachSpread(m_To);
    closeStructuralChange(document, removed(m_To, 1), /*relayout=*/false);
}

void DocCMD_ConvertLastSpreadBase::convert(Document& document, bool toSinglePage)
{
    PageManager& pages = document.getBodyPages();
    const uint64_t before = pages.getPageCount();
    if (toSinglePage)
        pages.convertLastSpreadToSinglePage();
    else
        pages.convertLastSinglePageToSpread();
    // The page count shows whether the conversion did anything, for example when the last spread
    // already had the wanted form.
    m_Changed = pages.getPageCount() != before;
}

void DocCMD_ConvertLastSpreadBase::execute(Document& document)
{
    if (m_Master == 1)
        return;
    convert(document, m_ToSinglePage);
    closeStructuralChange(document, edited(document.getBodyPages().getSpreadCount() - 1), /*relayout=*/true);
}

void DocCMD_ConvertLastSpreadBase::undo(Document& document)
{
    if (m_Master == 1)
        return;
    // Undone only if the last conversion took effect; otherwise the opposite conversion would
    // alter a spread that this command never changed.
    if (m_Changed)
        convert(document, !m_ToSinglePage);
    m_Changed = false;
    closeStructuralChange(document, edited(document.getBodyPages().getSpreadCount() - 1), /*relayout=*/true);
}

std::unique_ptr<DocCMD_IF> DocCMD_ConvertLastSpreadToSinglePage::clone() const
{
    // Built anew from m_Master, so whether this command changed anything is not passed on.
    return std::make_unique<DocCMD_ConvertLastSpreadToSinglePage>(m_Master);
}

std::unique_ptr<DocCMD_IF> DocCMD_ConvertLastSinglePageToSpread::clone() const
{
    return std::make_unique<DocCMD_ConvertLastSinglePageToSpread>(m_Master);
}

void PageCommandStream::execute(Document& document)
{
    // Lives until the stream has run, so the steps share one layout pass and one set of
    // notifications. Its destructor also closes the batch when a step throws; within an outer
    // batch the work waits for that one.
    PageChangeBatch batch(document);
    CommandStreamExecAll::execute(document);
}

void PageCommandStream::undo(Document& document)
{
    PageChangeBatch batch(document);
    CommandStreamExecAll::undo(document);
}

std::unique_ptr<PageCommandStream> deleteBodySpreads(Document& document, unsigned long first, unsigned long count)
{
    PageManager& body = document.getBodyPages();
    if (count == 0)
        return nullptr;
    // Checked before the test for deleting everything: with 5 spreads, first 1 and count 5 throws,
    // while first 0 and count 5 returns null.
    if (first + count > body.getSpreadCount())
        throw Q7RangeError("deleteBodySpreads", "()", "no spreads " + std::to_string(first) + " to " +
                                                           std::to_string(first + count - 1));
    // At least one body spread has to remain, so a request for all of them yields no stream.
    if (count >= body.getSpreadCount())
        return nullptr;
    auto stream = std::make_unique<PageCommandStream>();
    {
        // The block ends the batch before the stream is finished, so the deferred layout and
        // notifications are done by then unless an outer batch is open.
        PageChangeBatch batch(document);
        // A failed step leaves a failed stream, which the document refuses to record.
        for (unsigned long i = 0; i < count; ++i)
            if (!document.executeStreamStep(*stream, std::make_unique<DocCMD_DeleteBodySpread>(document, first),
                                            StepKeeping::Keep))
                break;
    }
    stream->finish(document);
    return stream;
}

} // namespace Q7_NS
