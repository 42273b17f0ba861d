#pragma once

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_doc_cmd_if.h"
#include "core_engine/document/q7_last_change_info.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_page_settings.h"
#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_file_style_numbers.h"
#include "core_engine/foundation/q7_persist.h"
#include "core_engine/foundation/q7_subject_observer.h"
#include "core_engine/foundation/q7_value_types.h"

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

class Document;
class DocumentObserver_IF;
class XMLLoadContext;

/// The subject side of the document's notifications.
class DocumentSubject_IF : public SubjectBase_IF<DocumentObserver_IF> {
public:
    ~DocumentSubject_IF() override = default;
};

/// Told of every document-wide change: windows, presentation contexts, portrayers and
/// thumbnail caches.
class DocumentObserver_IF : public ObserverBase_IF<DocumentSubject_IF> {
public:
    ~DocumentObserver_IF() override = default;

    virtual void receiveModelChange(Document& document) = 0;
    virtual void receiveFullModelRebuild(Document& document) = 0;
    virtual void receiveEditStatusChange(Document& document) = 0;
    virtual void receiveDocumentLoaded(Document& document) = 0;
    virtual void receiveDocumentCommandDone(Document& document) = 0;
    virtual void receiveDocumentCommandUndone(Document& document) = 0;
    virtual void receiveLayerChange(Document& document) = 0;
    virtual void receivePageSizeChange(Document& document) = 0;
    virtual void receivePageCountChange(Document& document) = 0;
    virtual void receiveMarginChange(Document& document) = 0;
    virtual void receiveBleedChange(Document& document) = 0;
    virtual void receiveGridChange(Document& document) = 0;
    virtual void receivePageNumberingChange(Document& document) = 0;
    /// A command failed while it ran (Document::lastCommandFailure says how); most observers
    /// need not hear it, the window tells the user.
    virtual void receiveCommandFailed(Document&) {}
};

/// A document observer with an empty body for every notification.
class DocumentObserverImpl : public ObserverBaseImpl<DocumentObserver_IF> {
public:
    void receiveModelChange(Document&) override {}
    void receiveFullModelRebuild(Document&) override {}
    void receiveEditStatusChange(Document&) override {}
    void receiveDocumentLoaded(Document&) override {}
    void receiveDocumentCommandDone(Document&) override {}
    void receiveDocumentCommandUndone(Document&) override {}
    void receiveLayerChange(Document&) override {}
    void receivePageSizeChange(Document&) override {}
    void receivePageCountChange(Document&) override {}
    void receiveMarginChange(Document&) override {}
    void receiveBleedChange(Document&) override {}
    void receiveGridChange(Document&) override {}
    void receivePageNumberingChange(Document&) override {}
};

/// What printing and the spread portrayal last drew master content for.
struct MasterBodyCacheManager {
    int64_t value = 0;
    int64_t bodySpreadIndex = 0;
    Spread* spread = nullptr;
};

/// The in-memory document: body and master pages, the page size and layer count they share,
/// margins, bleed, grid and page numbering, the words the spell checker ignores, and the undo
/// and redo queues of the commands that changed it. Writes "Document".
class Document : public SubjectBaseImpl<DocumentSubject_IF, DocumentObserver_IF>, public Persist_IF {
public:
    /// The undo history keeps at most this many commands; the oldest go first.
    static constexpr std::size_t kMaxUndo = 1000;
    /// Files cannot ask for more layers than this.
    static constexpr int64_t kMaxLayers = 100;

    Document(const double& pageWidth, const double& pageHeight, uint64_t pageCount, uint64_t layerCount,
             bool facingPages);
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    std::string getInterfaceName() const { return "DocumentSubject_IF"; }

    void notifyModelChange();
    void notifyFullModelRebuild();
    void notifyEditStatusChange();
    void notifyDocumentLoaded();
    void notifyDocumentCommandDone();
    void notifyDocumentCommandUndone();
    void notifyLayerChange();
    void notifyPageSizeChange();
    void notifyPageCountChange();
    void notifyMarginChange();
    void notifyBleedChange();
    void notifyGridChange();
    void notifyPageNumberingChange();
    /// The first call tells the observers receiveEditStatusChange; later ones nothing.
    void setModified();
    /// The document shell's reset after saving or configuring.
    void clearModified() { m_modified = false; }
    bool isModified() const { return m_modified; }
    /// Grows with every change: each setModified (also once the document is marked edited) and
    /// each command done, undone or redone. A file written at one count holds the document
    /// as it was while the count stays there.
    uint64_t changeCount() const { return m_changeCount; }

    /// Runs a new command and records it. Returns the command, now held by the undo queue, or
    /// null when it was null, invalid (deleted unrun, nothing told) or cannot be undone (run,
    /// then deleted with the whole history). A command that throws while it runs is deleted;
    /// unless it failed on its first look-up with nothing changed, both queues go with it,
    /// since the document may no longer match what the older commands recorded. One line is
    /// logged, the observers are told the model changed and that a command failed, the result
    /// is null and the document stays usable.
    DocCMD_IF* executeCommand(std::unique_ptr<DocCMD_IF> command);
    /// Records a command whose steps already ran; as executeCommand without running it. A
    /// stream one of whose steps failed is deleted unrecorded (null, one line logged).
    DocCMD_IF* addCommand(std::unique_ptr<DocCMD_IF> command);
    /// Runs one step of an interaction on the stream collecting it, under the same guard as
    /// executeCommand: when the step throws, the stream is marked failed (and is never
    /// recorded), both queues are cleared, one line is logged, the observers are told the model
    /// changed and the result is false; the document stays usable. A failed stream runs nothing.
    bool executeStreamStep(DocCMDStream_IF& stream, std::unique_ptr<DocCMD_IF> step, StepKeeping keeping);
    /// The command undone or redone, or null with an empty queue. A command that throws is
    /// handled as in executeCommand; an undo that fails leaves no older step to undo, though
    /// the steps to redo stay when it changed nothing.
    DocCMD_IF* undo();
    DocCMD_IF* redo();

    /// What the last failed command left behind, for the alert that tells the user.
    struct CommandFailure {
        /// The command's name and the reason it gave.
        std::string reason;
        /// Whether the earlier steps can still be undone: the command failed on its first
        /// look-up, before it changed anything.
        bool historyKept = false;
    };
    const CommandFailure& lastCommandFailure() const { return m_lastFailure; }
    /// Command records report each look-up, so that a failure can be told from a half-made
    /// change: one that fails on its first look-up, with no change reported to the document,
    /// changed nothing.
    uint64_t recordsFound() const { return m_recordsFound; }
    void noteRecordFound() { ++m_recordsFound; }
    /// A look-up found nothing; `foundBefore` is recordsFound() from when it began.
    void noteRecordMissing(uint64_t foundBefore)
    {
        m_recordMissing = true;
        m_foundBeforeMissing = foundBefore;
    }
    std::size_t getUndoCount() const { return m_undo.size(); }
    std::size_t getRedoCount() const { return m_redo.size(); }

    void setPageSize(const PWExtents& size);
    /// One text frame inside the margins of every body page, linked into one flow or each in
    /// its own. False, creating nothing, when the margins leave no room.
    bool createDefaultTextFrames(bool linked, unsigned columnCount, double gutterWidth);
    void clearChangeBounds();

    int64_t findPageByGUID(const std::string& guid) const;
    std::string getPageGUID(int64_t pageNumber);
    /// 0 for the first spread, 2 for the last, 1 between; 0 with a logged line when the
    /// master pages have too few spreads.
    int64_t getMasterSpreadIdxForBodySpreadIdx(int64_t spreadIndex) const;
    int64_t getMasterPageIdxForBodyPageIdx(int64_t pageIndex) const;

    bool canInsertSpreadBefore(int64_t index) const;
    bool canInsertSpreadAfter(int64_t index) const;
    bool canAppendSpread() const;
    bool canAppendSinglePage() const { return canAppendSpread(); }
    bool canDuplicateSpread(int64_t index) const;
    bool canMoveSpreadUp(int64_t index) const;
    bool canMoveSpreadDown(int64_t index) const;
    bool canDeleteSpread(int64_t index) const;
    bool canRemoveAllExceptFirst() const;
    bool canRemoveLastSinglePage() const;
    bool canConvertLastSpreadToSinglePage() const;

    void addIgnoredWord(const ContentStream& word);
    void addIgnoredWordFromCodePoints(const std::vector<int32_t>& codePoints);
    bool isIgnoredWord(const ContentStream_IF& word) const;
    bool removeIgnoredWord(const ContentStream_IF& word);
    const std::vector<ContentStream>& getIgnoredWords() const { return m_ignoredWords; }

    /// The numbers the file this document was read from gave its character and paragraph
    /// styles, which its saves write again (empty for a document made in the program).
    FileStyleNumbers& fileItemStyleNumbers() { return m_fileItemStyleNumbers; }
    const FileStyleNumbers& fileItemStyleNumbers() const { return m_fileItemStyleNumbers; }
    FileStyleNumbers& fileParaStyleNumbers() { return m_fileParaStyleNumbers; }
    const FileStyleNumbers& fileParaStyleNumbers() const { return m_fileParaStyleNumbers; }

    /// Reads the file into the document the context names (this one, as the caller made it)
    /// through the installed DocumentFileFormat; false with the reason in the context.
    /// Q7ProgramError when no file format is installed.
    bool readFromFile(const std::string& path, XMLLoadContext& context);
    /// The whole file; a failure shows only in the stream's state. Q7ProgramError when no file
    /// format is installed.
    void writeToStream(std::ostream& out) const;

    /// "Document" with its settings, title, author, ignored words, master and body pages.
    void persist(Archiver_IF& archiver) const override;
    /// The attributes of "Document": page size and layer count rebuild both page sequences.
    /// Throws Q7RangeError, changing nothing, for a layer count outside 1..kMaxLayers.
    void readAttributes(const AttributeList& attributes);
    /// The end of "Document": grid rebuilt, flows no frame claimed deleted.
    void completeLoad();

    PageManager& getBodyPages() { return m_body; }
    const PageManager& getBodyPages() const { return m_body; }
    PageManager& getMasterPages() { return m_master; }
    const PageManager& getMasterPages() const { return m_master; }
    MarginManager& getMargins() { return m_margins; }
    BleedInfo& getBleed() { return m_bleed; }
    Grid& getGrid() { return m_grid; }
    NumberManager& getPageNumbering() { return m_numbering; }
    PWLastChangeInfo& getLastChange() { return *m_lastChange; }
    const PWExtents& getPageSize() const { return m_pageSize; }
    uint64_t getLayerCount() const { return m_layerCount; }
    MasterBodyCacheManager& getMasterBodyCache() { return m_masterBodyCache; }

    std::string name;
    std::string secondName;
    std::string title = "Untitled";
    std::string author = "Anon.";
    std::string fifthName = "No name";
    bool configured = false;
    int gridOriginType = 0;
    PWPosition gridCustomOrigin;
    int gridExtentsType = 1;
    bool gridInFront = true;
    int64_t spellCheckerTag = 0;
    bool spellCheckerTagAssigned = false;
    std::string identifier;
    bool lastFlag = true;

private:
    template <class Receive>
    void tell(Receive receive);
    using CommandQueue = std::deque<std::unique_ptr<DocCMD_IF>>;

    /// Takes the executed command onto the undo queue (the 1,000 cap applied) or, when it
    /// cannot be undone, clears the history and deletes it; the redo queue is emptied.
    DocCMD_IF* record(std::unique_ptr<DocCMD_IF> command);
    /// Runs one step of a command (execute or undo, then afterExecute); false, with the
    /// command deleted, the queues it may have spoilt cleared, one line logged and the
    /// observers told, when the step throws.
    template <class Step>
    bool runGuarded(std::unique_ptr<DocCMD_IF>& command, const char* operation, Step step);
    /// What a failed command leaves: no history (unless it touched nothing: then only the steps
    /// it spoilt go), a cleared change record, one log line, the failure for lastCommandFailure,
    /// and the observers told the model changed and the command failed.
    void recoverFromFailure(const std::string& commandName, const char* operation, const char* error,
                            bool untouched = false);
    void clearHistory();
    void resetGridBounds();

    PageManager m_body;
    PageManager m_master;
    MasterBodyCacheManager m_masterBodyCache;
    PWExtents m_pageSize;
    uint64_t m_layerCount;
    bool m_modified = false;
    MarginManager m_margins;
    BleedInfo m_bleed;
    Grid m_grid;
    CommandQueue m_undo;
    CommandQueue m_redo;
    std::vector<ContentStream> m_ignoredWords;
    FileStyleNumbers m_fileItemStyleNumbers;
    FileStyleNumbers m_fileParaStyleNumbers;
    NumberManager m_numbering;
    std::unique_ptr<PWLastChangeInfo> m_lastChange;
    /// Every setModified, also once the document is marked edited, and every command done or
    /// undone.
    uint64_t m_changeCount = 0;
    uint64_t m_recordsFound = 0;
    bool m_recordMissing = false;
    uint64_t m_foundBeforeMissing = 0;
    CommandFailure m_lastFailure;
};

} // namespace Q7_NS
