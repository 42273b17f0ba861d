/*
 * Runs undoable commands on a document and keeps its history, pages, grid and observers in step.
 * executeCommand(), undo() and redo() send the command through runGuarded(), which turns an
 * exception into recoverFromFailure(); after a success an undoable command goes to the front of
 * m_undo or m_redo and observers are told. Stream steps run one by one through
 * executeStreamStep(), and a stream that has already run enters the history through addCommand().
 * Body and master pages sit in two page managers given the same page size and layer count.
 * readAttributes() replaces those when loading, and completeLoad() then rebuilds what depends on
 * them.
 */
#include "core_engine/document/q7_document.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document_file_format.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "core_engine/document/q7_uuid.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_number.h"
#include "core_engine/shapes/q7_shape.h"

#include <array>
#include <cmath>
#include <exception>
#include <memory>
#include <string_view>
#include <utility>

namespace Q7_NS {

namespace {

constexpr int32_t kParagraphSeparator = 0x2029;
// One past the last index of kGridOriginKeywords, so that numbers 0 to 19 each have their own
// keyword; a longer table would collide with it.
constexpr int kCustomCentreOrigin = 19;
// The position of a keyword is its type number, both for gridOriginKeyword() and for
// readAttributes(): "bottomleft" loads as 2. Reordering the entries changes what existing keywords
// mean.
const std::array<const char*, 19> kGridOriginKeywords{
    "topleft",
    "midleft",
    "bottomleft",
    "topright",
    "midright",
    "bottomright",
    "spread_topcentre",
    "spread_midcentre",
    "spread_bottomcentre",
    "left_page_margin_topleft",
    "left_page_margin_bottomleft",
    "left_page_margin_topright",
    "left_page_margin_bottomright",
    "left_page_centre",
    "right_page_margin_topleft",
    "right_page_margin_bottomleft",
    "right_page_margin_topright",
    "right_page_margin_bottomright",
    "right_page_centre",
};

// A number outside 0 to 18 is written as custom_centre, which reads back as 19.
std::string gridOriginKeyword(int type)
{
    return type >= 0 && type < static_cast<int>(kGridOriginKeywords.size()) ? kGridOriginKeywords[type]
                                                                            : "custom_centre";
}

std::string gridExtentsKeyword(int type)
{
    return type == 0 ? "inside_margins" : type == 1 ? "inside_spread" : "canvas";
}

// Compares code points and no other item data. The size check comes first because the loop tests
// only a's end; with equal sizes j cannot run past b's. Two empty streams are equal.
bool sameCodePoints(const ContentStream_IF& a, const ContentStream_IF& b)
{
    if (a.size() != b.size())
        return false;
    for (ContentItemPosition i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if ((*i)->getCodePoint() != (*j)->getCodePoint())
            return false;
    return true;
}

// With no text layout installed the flow is left reset, without being laid out again.
void layOut(Flow& flow)
{
    flow.resetLayout();
    if (TextLayout_IF* layout = textLayout())
        layout->reflowFlow(flow);
}

} // namespace

// The master gets four pages when pages face and three when they do not, which covers the highest
// index getMasterPageIdxForBodyPageIdx() returns in each case, 3 and 2.
Document::Document(const double& pageWidth, const double& pageHeight, uint64_t pageCount, uint64_t layerCount,
                   bool facingPages)
    : m_body(this, PWExtents(pageWidth, pageHeight), pageCount, layerCount, facingPages, 0),
      m_master(this, PWExtents(pageWidth, pageHeight), facingPages ? 4 : 3, layerCount, facingPages, 1),
      m_pageSize(pageWidth, pageHeight), m_layerCount(layerCount)
{
    identifier = createUUIDString();
    resetGridBounds();
    m_lastChange = std::make_unique<PWLastChangeInfo>(*this);
}

Document::~Document()
{
    // Commands may hold detached graphics and flows of this document: they go before the pages.
    clearHistory();
    // It was built with a reference to this document, so it goes while the other members still
    // exist.
    m_lastChange.reset();
}

void Document::clearHistory()
{
    // Moved out first, so that a command's destructor never sees a half-emptied queue.
    CommandQueue undo = std::move(m_undo);
    CommandQueue redo = std::move(m_redo);
    // A moved-from container is valid but its content is unspecified; clearing it makes sure that
    // it is empty.
    m_undo.clear();
    m_redo.clear();
}

// Calls the given DocumentObserver_IF member function on the observers, with this document as the
// argument.
template <class Receive>
void Document::tell(Receive receive)
{
    notifyObservers([this, receive](DocumentObserver_IF& observer) { (observer.*receive)(*this); });
}

// The count rises on each call, which lets runGuarded() notice changes even in a document that is
// already modified. Observers hear only about the step from unmodified to modified.
void Document::setModified()
{
    ++m_changeCount;
    if (m_modified)
        return;
    m_modified = true;
    tell(&DocumentObserver_IF::receiveEditStatusChange);
}

void Document::notifyModelChange()
{
    setModified();
    tell(&DocumentObserver_IF::receiveModelChange);
}

void Document::notifyFullModelRebuild() { tell(&DocumentObserver_IF::receiveFullModelRebuild); }
void Document::notifyEditStatusChange() { tell(&DocumentObserver_IF::receiveEditStatusChange); }
void Document::notifyDocumentLoaded() { tell(&DocumentObserver_IF::receiveDocumentLoaded); }
void Document::notifyDocumentCommandDone()
{
    ++m_changeCount;
    tell(&DocumentObserver_IF::receiveDocumentCommandDone);
}

void Document::notifyDocumentCommandUndone()
{
    ++m_changeCount;
    tell(&DocumentObserver_IF::receiveDocumentCommandUndone);
}
void Document::notifyLayerChange() { tell(&DocumentObserver_IF::receiveLayerChange); }
void Document::notifyPageNumberingChange() { tell(&DocumentObserver_IF::receivePageNumberingChange); }

void Document::notifyPageSizeChange()
{
    setModified();
    tell(&DocumentObserver_IF::receivePageSizeChange);
}

void Document::notifyPageCountChange()
{
    tell(&DocumentObserver_IF::receivePageCountChange);
    setModified();
}

void Document::notifyMarginChange()
{
    setModified();
    tell(&DocumentObserver_IF::receiveMarginChange);
}

void Document::notifyBleedChange()
{
    setModified();
    tell(&DocumentObserver_IF::receiveBleedChange);
}

void Document::notifyGridChange()
{
    setModified();
    tell(&DocumentObserver_IF::receiveGridChange);
}

// Enters a command that has already run, and drops the redo steps because they expect the document
// from before it. The pointer returned does not own the command and lasts only as long as the
// history holds it.
DocCMD_IF* Document::record(std::unique_ptr<DocCMD_IF> command)
{
    CommandQueue redo = std::move(m_redo);
    m_redo.clear();
    // Older steps cannot be undone across a change that has no undo, so the history goes. The
    // caller gets null here although the command succeeded.
    if (!command->isUndoable()) {
        clearHistory();
        return nullptr;
    }
    m_undo.push_front(std::move(command));
    // The newest command is at the front, so the one that falls off the back is the oldest.
    if (m_undo.size() > kMaxUndo)
        m_undo.pop_back();
    return m_undo.front().get();
}

// Runs the step and then afterExecute(), with both under the same guard. On an exception the
// command is destroyed and the caller's pointer is left null, so the caller must return without
// using it.
template <class Step>
bool Document::runGuarded(std::unique_ptr<DocCMD_IF>& command, const char* operation, Step step)
{
    // Both counters are compared after a failure. If 12 records had been found at the start and 12
    // again when the look-up missed, with no change counted, the command touched nothing; at 13 it
    // had already got hold of an object and may have changed it.
    const uint64_t foundAtStart = m_recordsFound;
    const uint64_t changesAtStart = m_changeCount;
    // Reset so that a miss left over from an earlier command is not taken for one of this command.
    m_recordMissing = false;
    try {
        step(*command);
        command->afterExecute(*this);
        return true;
    } catch (const std::exception& error) {
        // One that failed on its very first look-up, with no change reported, touched nothing.
        const bool untouched =
            m_recordMissing && m_foundBeforeMissing == foundAtStart && m_changeCount == changesAtStart;
        // Taken now because the command is destroyed before the failure is logged.
        const std::string name = command->getName();
        command.reset();
        recoverFromFailure(name, operation, error.what(), untouched);
        return false;
    }
}

// Decides how much history survives a failure. After an untouched undo the older undo steps go and
// the redo steps stay; after an untouched redo it is the reverse; an untouched execute keeps both.
// The operation is recognised by its text, so callers must pass exactly "undo" or "redo" for those
// two.
void Document::recoverFromFailure(const std::string& commandName, const char* operation, const char* error,
                                  bool untouched)
{
    // A command that stopped half-way leaves a document that neither it nor the older records
    // can be trusted to find their objects in, so the history goes with it. One that touched
    // nothing leaves the steps recorded against the document as it stands. The document itself
    // stays usable either way.
    const bool undoing = std::string_view(operation) == "undo";
    if (!untouched) {
        clearHistory();
    } else if (undoing) {
        // The older steps expect the document from before the command, which is still undone.
        CommandQueue undo = std::move(m_undo);
        m_undo.clear();
    } else if (std::string_view(operation) == "redo") {
        // The later steps to redo expect the command's changes, which never came.
        CommandQueue redo = std::move(m_redo);
        m_redo.clear();
    }
    m_lastChange->clear();
    q7Log("Document::%s() COMMAND %s FAILED: %s: %s, line %d", operation, commandName.c_str(), error,
          !untouched ? "HISTORY CLEARED"
                     : (undoing ? "NOTHING CHANGED, OLDER STEPS DROPPED" : "NOTHING CHANGED, HISTORY KEPT"),
          __LINE__);
    // Stored before the observers are told, so that they can read it. The flag is true when the
    // undo steps were kept, which includes a redo that dropped its later redo steps.
    m_lastFailure = CommandFailure{commandName + ": " + error, untouched && !undoing};
    notifyModelChange();
    tell(&DocumentObserver_IF::receiveCommandFailed);
}

// Null can mean a missing or invalid command, a failed one, or one that ran but is not undoable.
DocCMD_IF* Document::executeCommand(std::unique_ptr<DocCMD_IF> command)
{
    if (!command || !command->isValid())
        return nullptr;
    if (!runGuarded(command, "executeCommand", [this](DocCMD_IF& c) { c.execute(*this); }))
        return nullptr;
    // Recorded only after it has run, so a command that fails without touching anything leaves the
    // redo steps in place.
    DocCMD_IF* result = record(std::move(command));
    notifyDocumentCommandDone();
    m_lastChange->clear();
    return result;
}

// For a command whose work is already done: it is recorded without being executed, and
// afterExecute() is not called.
DocCMD_IF* Document::addCommand(std::unique_ptr<DocCMD_IF> command)
{
    if (!command || !command->isValid())
        return nullptr;
    if (const auto* stream = dynamic_cast<const DocCMDStream_IF*>(command.get()); stream && stream->hasFailed()) {
        // Its steps no longer describe the document; the history was cleared when it failed.
        q7Log("Document::addCommand() COMMAND %s FAILED EARLIER: DELETING, line %d", command->getName().c_str(),
              __LINE__);
        return nullptr;
    }
    DocCMD_IF* result = record(std::move(command));
    notifyDocumentCommandDone();
    return result;
}

// Runs one step of an interaction at once. After a failure the stream refuses further steps, and
// addCommand() will not record it.
bool Document::executeStreamStep(DocCMDStream_IF& stream, std::unique_ptr<DocCMD_IF> step, StepKeeping keeping)
{
    if (stream.hasFailed())
        return false;
    // The step is moved into the stream below, so its name has to be read beforehand.
    const std::string name = step ? step->getName() : std::string();
    try {
        stream.executeCommand(std::move(step), *this, keeping == StepKeeping::Keep);
        return true;
    } catch (const std::exception& error) {
        // Marked before the recovery notifies observers, so that they already find the stream
        // failed.
        stream.markFailed();
        recoverFromFailure(name, "executeStreamStep", error.what());
        return false;
    }
}

DocCMD_IF* Document::undo()
{
    if (m_undo.empty())
        return nullptr;
    // Taken out of the queue before it runs: if it fails, runGuarded() destroys it and it is in
    // neither queue.
    std::unique_ptr<DocCMD_IF> command = std::move(m_undo.front());
    m_undo.pop_front();
    if (!runGuarded(command, "undo", [this](DocCMD_IF& c) { c.undo(*this); }))
        return nullptr;
    m_redo.push_front(std::move(command));
    notifyDocumentCommandUndone();
    m_lastChange->clear();
    return m_redo.front().get();
}

DocCMD_IF* Document::redo()
{
    if (m_redo.empty())
        return nullptr;
    std::unique_ptr<DocCMD_IF> command = std::move(m_redo.front());
    m_redo.pop_front();
    if (!runGuarded(command, "redo", [this](DocCMD_IF& c) { c.execute(*this); }))
        return nullptr;
    // Put back directly, since record() would throw away the remaining redo steps. No check
    // against kMaxUndo is needed, as undo() and redo() only move commands between the two queues.
    m_undo.push_front(std::move(command));
    notifyDocumentCommandDone();
    m_lastChange->clear();
    return m_undo.front().get();
}

// Facing pages make the grid two pages wide: with 210 by 297 pages the bounds are 420 by 297 and
// the centre is (210, 148.5).
void Document::resetGridBounds()
{
    const double width = m_body.isFacingPages() ? 2.0 * m_pageSize.width : m_pageSize.width;
    PWBounds bounds;
    bounds.valid = true;
    bounds.origin = PWPosition(0.0, 0.0);
    bounds.extents = PWExtents(width, m_pageSize.height);
    bounds.centre = PWPosition(width / 2.0, m_pageSize.height / 2.0);
    // Counts the sides that are not practically zero: 2 for an area, 1 for a line, 0 for a point.
    bounds.kind = (std::fabs(width) >= kPWTolerance ? 1 : 0) + (std::fabs(m_pageSize.height) >= kPWTolerance ? 1 : 0);
    m_grid.bounds = bounds;
    m_grid.rebuildGridLines();
}

// The size is stored before the grid is rebuilt from it, and observers are told last, when both
// page managers have it too.
void Document::setPageSize(const PWExtents& size)
{
    m_pageSize = size;
    m_body.setPageSize(size);
    m_master.setPageSize(size);
    resetGridBounds();
    notifyPageSizeChange();
}

// Puts one frame on layer 0 of each body page, cloned from a prototype without stroke or fill.
// Linked frames share one flow; otherwise every page gets its own. Returns false, with nothing
// created, when the margins leave no room.
bool Document::createDefaultTextFrames(bool linked, unsigned columnCount, double gutterWidth)
{
    const double width = m_pageSize.width - m_margins.left - m_margins.right;
    const double height = m_pageSize.height - m_margins.top - m_margins.bottom;
    // Written as a negated comparison so that NaN is refused as well.
    if (!(width > 0.0) || !(height > 0.0))
        return false;
    PWBounds area(PWPosition(m_margins.left, m_margins.bottom),
                  PWPosition(m_margins.left + width, m_margins.bottom + height));
    DEGraphic prototype(std::make_unique<PWGraphic>(std::make_unique<GenericShape>(PWPathDef(area), /*constrained=*/false)));
    GraphicStyle style = prototype.getGraphicStyle();
    style.has_stroke = false;
    style.has_fill = false;
    prototype.setGraphicStyle(style);

    FlowManager& flows = m_body.getFlowManager();
    Flow* shared = linked ? &flows.createFlow() : nullptr;
    BoundedLayoutContainer& frame = *prototype.getBoundedLayoutContainer();
    frame.setNoColumns(columnCount);
    frame.setGutter(gutterWidth);

    for (int64_t p = 0; p < static_cast<int64_t>(m_body.getPageCount()); ++p) {
        Page& page = m_body.getPage(p);
        std::unique_ptr<DE_IF> copy = prototype.clone();
        Flow& flow = shared ? *shared : flows.createFlow();
        copy->getBoundedLayoutContainer()->appendToFlow(flow, flows);
        PWPosition position = page.position;
        // Mirrors the margins on odd page indexes. With left 20 and right 10 the shift is -10, so
        // a frame that would start 20 from the page's left edge starts at 10.
        if (p % 2 == 1 && m_body.isFacingPages())
            position.x += m_margins.right - m_margins.left;
        copy->setLocation(PWLocation(position, PWOrientation(0.0)));
        page.spread->getWorkspace().getLayer(0).appendGraphic(std::move(copy));
        if (!shared)
            layOut(flow);
    }
    // The shared flow is laid out once, after the last frame has been linked, instead of once per
    // page.
    if (shared)
        layOut(*shared);
    return true;
}

void Document::clearChangeBounds()
{
    m_body.clearChangeBounds();
    m_master.clearChangeBounds();
}

int64_t Document::findPageByGUID(const std::string& guid) const
{
    return m_body.findPageByGUID(guid);
}

std::string Document::getPageGUID(int64_t pageNumber)
{
    return m_body.getPageGUID(pageNumber);
}

// Spread 0 uses master 0, a closing spread master 2 and the others master 1. With facing pages the
// last spread counts as closing only if the page count is even, so that it holds a single page: 6
// pages make spreads of 1, 2, 2 and 1.
int64_t Document::getMasterSpreadIdxForBodySpreadIdx(int64_t spreadIndex) const
{
    if (spreadIndex == 0)
        return 0;
    const int64_t last = static_cast<int64_t>(m_body.getSpreadCount()) - 1;
    int64_t result = 1;
    if (m_body.isFacingPages())
        result = spreadIndex == last && m_body.getPageCount() % 2 == 0 ? 2 : 1;
    else
        result = spreadIndex == last ? 2 : 1;
    // Index 2 needs three master spreads; with fewer than required, master 0 is used instead.
    if (static_cast<int64_t>(m_master.getSpreadCount()) < result + 1) {
        q7Log("Document::getMasterSpreadIdxForBodySpreadIdx() Not enough master spreads: USING MASTER 0, line %d",
              __LINE__);
        return 0;
    }
    return result;
}

int64_t Document::getMasterPageIdxForBodyPageIdx(int64_t pageIndex) const
{
    if (pageIndex == 0)
        return 0;
    const int64_t last = static_cast<int64_t>(m_body.getPageCount()) - 1;
    if (m_body.isFacingPages()) {
        // An even count leaves the last facing page alone on its spread: of 6 pages, index 5 uses
        // master page 3.
        if (pageIndex == last && m_body.getPageCount() % 2 == 0)
            return 3;
        return pageIndex % 2 == 1 ? 2 : 1;
    }
    return pageIndex == last ? 2 : 1;
}

bool Document::canInsertSpreadBefore(int64_t index) const
{
    return !m_body.isFacingPages() || index != 0;
}

// With facing pages nothing may follow a closing single page. An odd page count means the last
// spread is a full pair, or the first page alone.
bool Document::canInsertSpreadAfter(int64_t index) const
{
    const int64_t last = static_cast<int64_t>(m_body.getSpreadCount()) - 1;
    return !m_body.isFacingPages() || index == 0 || index != last || m_body.getPageCount() % 2 == 1;
}

bool Document::canAppendSpread() const
{
    return !m_body.isFacingPages() || m_body.getPageCount() % 2 == 1;
}

// With facing pages the single pages at either end cannot be duplicated, since a copy would put a
// single page among the pairs.
bool Document::canDuplicateSpread(int64_t index) const
{
    const int64_t last = static_cast<int64_t>(m_body.getSpreadCount()) - 1;
    return !m_body.isFacingPages() || (index != 0 && (index != last || m_body.getPageCount() % 2 == 1));
}

// With facing pages only pairs move, and spread 1 cannot pass the single first page. Of the four
// spreads that 6 pages make, only spread 2 can move up.
bool Document::canMoveSpreadUp(int64_t index) const
{
    const int64_t last = static_cast<int64_t>(m_body.getSpreadCount()) - 1;
    if (!m_body.isFacingPages())
        return index != 0;
    return index != 0 && index != 1 && !(m_body.getPageCount() % 2 == 0 && index == last);
}

// The counterpart of canMoveSpreadUp(): a pair cannot move past a closing single page, so with 6
// pages only spread 1 can move down.
bool Document::canMoveSpreadDown(int64_t index) const
{
    const int64_t spreads = static_cast<int64_t>(m_body.getSpreadCount());
    if (!m_body.isFacingPages())
        return index != spreads - 1;
    return index != 0 && index != spreads - 1 && !(m_body.getPageCount() % 2 == 0 && index == spreads - 2);
}

// Facing pages must keep their single first page, whereas other documents may lose whichever
// spread they like as long as one remains.
bool Document::canDeleteSpread(int64_t index) const
{
    return m_body.isFacingPages() ? index != 0 : m_body.getSpreadCount() >= 2;
}

bool Document::canRemoveAllExceptFirst() const
{
    return m_body.getSpreadCount() >= 2;
}

bool Document::canRemoveLastSinglePage() const
{
    return m_body.getSpreadCount() >= 2 && (!m_body.isFacingPages() || m_body.getPageCount() % 2 == 0);
}

bool Document::canConvertLastSpreadToSinglePage() const
{
    return m_body.canConvertLastSpreadToSinglePage();
}

void Document::addIgnoredWord(const ContentStream& word)
{
    setModified();
    m_ignoredWords.push_back(word);
}

// Builds the word item by item and, unlike addIgnoredWord(), leaves the modified flag and the
// change count alone.
void Document::addIgnoredWordFromCodePoints(const std::vector<int32_t>& codePoints)
{
    ContentStream word;
    for (int32_t codePoint : codePoints)
        word.insertItem(word.end(), std::make_unique<CodePointCSItem>(codePoint, 0, 0));
    m_ignoredWords.push_back(std::move(word));
}

bool Document::isIgnoredWord(const ContentStream_IF& word) const
{
    for (const ContentStream& ignored : m_ignoredWords)
        if (sameCodePoints(ignored, word))
            return true;
    return false;
}

// Removes the first match only, so a word that was added twice is still ignored after one call.
// Returning straight after the erase matters, because the iterator is no longer valid.
bool Document::removeIgnoredWord(const ContentStream_IF& word)
{
    for (auto it = m_ignoredWords.begin(); it != m_ignoredWords.end(); ++it) {
        if (!sameCodePoints(*it, word))
            continue;
        m_ignoredWords.erase(it);
        setModified();
        return true;
    }
    return false;
}

// The format is a function registered from outside; its result is passed on, and having none
// registered is an error, not a failed read.
bool Document::readFromFile(const std::string& path, XMLLoadContext& context)
{
    const DocumentFileFormat::FileReader reader = DocumentFileFormatSeam::installed().reader;
    if (reader == nullptr)
        throw Q7ProgramError("Document", "readFromFile()", "no file format is registered");
    return reader(path, context);
}

void Document::writeToStream(std::ostream& out) const
{
    const DocumentFileFormat::StreamWriter writer = DocumentFileFormatSeam::installed().writer;
    if (writer == nullptr)
        throw Q7ProgramError("Document", "writeToStream()", "no file format is registered");
    writer(out, *this);
}

void Document::persist(Archiver_IF& archiver) const
{
    AttributeList attributes{makeDoubleAttribute("page_width", m_pageSize.width),
                             makeDoubleAttribute("page_height", m_pageSize.height),
                             makeAttribute("no_of_layers", m_layerCount),
                             {"grid_origin_type", gridOriginKeyword(gridOriginType)},
                             {"grid_extents_type", gridExtentsKeyword(gridExtentsType)}};
    // Written only when false; on reading, a missing attribute leaves the current value as it is.
    if (!gridInFront)
        attributes.emplace_back("grid_in_front", "false");
    ArchiverElement element = archiver.beginElement("Document", attributes);
    archiver.writeTextElement("DocumentTitle", title);
    archiver.writeTextElement("DocumentAuthor", author);
    element.writeChild(m_margins);
    element.writeChild(m_bleed);
    element.writeChild(m_grid);
    element.writeChild(m_numbering);
    archiver.openElement("IgnoredWords");
    for (const ContentStream& word : m_ignoredWords) {
        // Each run up to and including a paragraph separator, written whole.
        ContentItemPosition start = word.begin();
        // The iterator steps past the separator before the test, so the range written includes it.
        // "ab", separator, "cd" gives two writes, and a separator at the very end does not cause
        // an empty third one.
        for (ContentItemPosition it = word.begin(); it != word.end();) {
            const bool separator = (*it)->getCodePoint() == kParagraphSeparator;
            ++it;
            if (separator || it == word.end()) {
                archiver.writeStyledCharacters(start, it);
                start = it;
            }
        }
    }
    archiver.closeElement("IgnoredWords");
    element.writeChild(m_master);
    element.writeChild(m_body);
}

// Works on local copies until the checks have passed, so a value refused here leaves the document
// unchanged. Page size and layer count fall back to 210 by 297 and 1 when absent; the other
// settings keep their current values, also when a grid keyword is unknown.
void Document::readAttributes(const AttributeList& attributes)
{
    double width = 210.0;
    double height = 297.0;
    int64_t layers = 1;
    std::string newTitle = title;
    std::string newAuthor = author;
    int originType = gridOriginType;
    int extentsType = gridExtentsType;
    bool inFront = gridInFront;
    for (const Attribute& attribute : attributes) {
        const std::string& key = attribute.first;
        const std::string& value = attribute.second;
        if (key == "title") {
            newTitle = value;
        } else if (key == "author") {
            newAuthor = value;
        } else if (key == "page_width") {
            width = parseSingle(value);
        } else if (key == "page_height") {
            height = parseSingle(value);
        } else if (key == "no_of_layers") {
            layers = parseAtoi(value);
        } else if (key == "grid_origin_type") {
            for (std::size_t i = 0; i < kGridOriginKeywords.size(); ++i)
                if (value == kGridOriginKeywords[i])
                    originType = static_cast<int>(i);
            if (value == "custom_centre")
                originType = kCustomCentreOrigin;
        } else if (key == "grid_extents_type") {
            if (value == "inside_margins")
                extentsType = 0;
            else if (value == "inside_spread")
                extentsType = 1;
            else if (value == "canvas")
                extentsType = 2;
        } else if (key == "grid_in_front") {
            inFront = !(value == "false" || value == "0");
        }
    }
    if (layers < 1 || layers > kMaxLayers)
        throw Q7RangeError("Document", "readAttributes()",
                           "no_of_layers " + std::to_string(layers) + " outside 1.." + std::to_string(kMaxLayers));
    // The finite check is needed for NaN, for which the comparisons with zero are false.
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0.0 || height <= 0.0)
        throw Q7RangeError("Document", "readAttributes()", "page size is not a positive number");
    title = newTitle;
    author = newAuthor;
    gridOriginType = originType;
    gridExtentsType = extentsType;
    gridInFront = inFront;
    m_pageSize = PWExtents(width, height);
    m_layerCount = static_cast<uint64_t>(layers);
    // Old layers are removed first, so a document built with three layers and loaded with two ends
    // up with two. Both managers must get the same number.
    for (PageManager* pages : {&m_master, &m_body}) {
        pages->setPageSize(m_pageSize);
        pages->removeAllLayers();
        for (int64_t i = 0; i < layers; ++i)
            pages->addLayer();
    }
}

// readAttributes() changes the page size without touching the grid, so the grid bounds are brought
// up to date here.
void Document::completeLoad()
{
    resetGridBounds();
    m_body.getFlowManager().cullOrphanedFlows();
    m_master.getFlowManager().cullOrphanedFlows();
}

} // namespace Q7_NS
