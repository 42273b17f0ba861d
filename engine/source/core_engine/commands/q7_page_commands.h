#pragma once

// The commands that change the page structure of a document: inserting pages and spreads,
// deleting, moving and duplicating spreads, turning the last spread into a single page and
// back, and where page numbering starts and with which number.

#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_graphic_collection_if.h"
#include "core_engine/commands/q7_graphic_insertion_commands.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_seam.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

class DE_IF;
class Document;
class PageManager;
class Spread;

/// Makes a free-standing collection of clones of the graphics, with the text their frames
/// show; the clipboard layer installs it at start-up, so that a duplicated spread gets copies.
using SpreadGraphicsCopier = std::function<std::unique_ptr<GraphicCollection_IF>(const std::vector<const DE_IF*>&)>;
using SpreadGraphicsCopierSeam = Seam<SpreadGraphicsCopier>;

/// Lays out again the text that can change when pages are renumbered or moved: the paragraphs
/// holding page numbers, in the flows that ever laid out one, body first, then master.
void relayoutPageNumberFlows(Document& document);

/// While one lives, the page commands run without laying out or notifying: the flows that
/// asked for a layout are laid out once, and the closing notifications are sent once, when the
/// outermost batch of a document ends. Deleting many spreads in one step costs one layout.
class PageChangeBatch {
public:
    explicit PageChangeBatch(Document& document);
    ~PageChangeBatch();
    PageChangeBatch(const PageChangeBatch&) = delete;
    PageChangeBatch& operator=(const PageChangeBatch&) = delete;

    /// Whether a batch of the document is open.
    static bool isOpen(const Document& document);

private:
    /// Null for a batch that joined none (another document's batch was open).
    Document* m_document = nullptr;
};

/// The base of the page commands: structural, undoable, with nothing to do after a run (each
/// closes its own change, or leaves that to the open page change batch).
class DocCMD_PageStructureBase : public DocCMD_IF {
public:
    int getKind() const override { return kStructure; }
    bool isUndoable() const override { return true; }
    bool isValid() const override { return true; }
    void afterExecute(Document&) override {}
};

// The page numbering commands differ only in the numbering field they set: each field is a
// row below (with the names of its command and of the command's selection wrapper), and one
// template makes the command of a row.

namespace page_numbering_fields {

/// The index of the first numbered page.
struct StartAtPage {
    static constexpr const char* kName = "DocCMD_PageNumberingSetStartAtPage";
    static constexpr const char* kSelectionName = "SelectionCMD_PageNumberingSetStartAtPage";
    static constexpr int64_t NumberManager::*kField = &NumberManager::startPage;
};
/// The number shown on the first numbered page.
struct StartPageNumber {
    static constexpr const char* kName = "DocCMD_PageNumberingSetStartPageNumber";
    static constexpr const char* kSelectionName = "SelectionCMD_PageNumberingSetStartPageNumber";
    static constexpr int64_t NumberManager::*kField = &NumberManager::startPageNumber;
};

} // namespace page_numbering_fields

/// The page numbering command of one field row: the previous value is all it keeps.
template <class Field>
class DocCMD_PageNumberingSet final : public DocCMD_PageStructureBase {
public:
    explicit DocCMD_PageNumberingSet(long value) : m_Value(value) {}
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<DocCMD_PageNumberingSet>(m_Value); }
    std::string getName() const override { return Field::kName; }
    void execute(Document& document) override;
    void undo(Document& document) override;

    long m_Value;
    long m_Old = 0;
};

using DocCMD_PageNumberingSetStartAtPage = DocCMD_PageNumberingSet<page_numbering_fields::StartAtPage>;
using DocCMD_PageNumberingSetStartPageNumber = DocCMD_PageNumberingSet<page_numbering_fields::StartPageNumber>;

extern template class DocCMD_PageNumberingSet<page_numbering_fields::StartAtPage>;
extern template class DocCMD_PageNumberingSet<page_numbering_fields::StartPageNumber>;

/// Inserting new spreads at an index: undo takes out exactly the spreads the execute put in
/// and keeps them, so that redo puts back the very same spread objects.
class DocCMD_InsertSpreadsBase : public DocCMD_PageStructureBase {
public:
    DocCMD_InsertSpreadsBase(const DocCMD_InsertSpreadsBase& other);
    DocCMD_InsertSpreadsBase& operator=(const DocCMD_InsertSpreadsBase&) = delete;
    ~DocCMD_InsertSpreadsBase() override;

    void execute(Document& document) override;
    void undo(Document& document) override;

    long m_Master;
    long m_Count;
    unsigned long m_Index;
    /// After undo: the spreads taken out, in the order that rebuilds the first execute.
    std::vector<std::unique_ptr<Spread>> m_DetachedSpreads;
    /// How many spreads the last execute put in (none for a page insertion with facing pages).
    unsigned long m_Inserted = 0;

protected:
    DocCMD_InsertSpreadsBase(long master, long count, unsigned long index);
    PageManager& pages(Document& document) const;
    /// Makes one new spread at m_Index.
    virtual void insertOne(PageManager& pages) = 0;
};

/// Inserting pages into a single-page document, each a one-page spread; with facing pages it
/// inserts nothing.
class DocCMD_InsertPages : public DocCMD_InsertSpreadsBase {
public:
    DocCMD_InsertPages(long master, long count, unsigned long index) : DocCMD_InsertSpreadsBase(master, count, index) {}
    DocCMD_InsertPages(const DocCMD_InsertPages&) = default;
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "DocCMD_InsertPages"; }

protected:
    void insertOne(PageManager& pages) override;
};

/// Inserting spreads of a given number of pages.
class DocCMD_InsertSpreads : public DocCMD_InsertSpreadsBase {
public:
    DocCMD_InsertSpreads(long master, long count, unsigned long index, unsigned long pagesPerSpread)
        : DocCMD_InsertSpreadsBase(master, count, index), m_PagesPerSpread(pagesPerSpread)
    {
    }
    DocCMD_InsertSpreads(const DocCMD_InsertSpreads&) = default;
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "DocCMD_InsertSpreads"; }

    unsigned long m_PagesPerSpread;

protected:
    void insertOne(PageManager& pages) override;
};

/// Deleting a body spread: its first layer's graphics go through the graphics deletion (so
/// their text leaves its flows), then the spread is taken out and held until undo. Invalid
/// when the document has a single body spread: a document never loses its last page.
class DocCMD_DeleteBodySpread : public DocCMD_PageStructureBase {
public:
    /// Q7RangeError for an index that names no body spread.
    DocCMD_DeleteBodySpread(Document& document, unsigned long index);
    DocCMD_DeleteBodySpread(const DocCMD_DeleteBodySpread& other);
    DocCMD_DeleteBodySpread& operator=(const DocCMD_DeleteBodySpread&) = delete;
    ~DocCMD_DeleteBodySpread() override;

    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "DocCMD_DeleteBodySpread"; }
    bool isValid() const override { return m_Valid; }
    /// Nothing when the document is down to one body spread.
    void execute(Document& document) override;
    void undo(Document& document) override;

    unsigned long m_Index;
    std::unique_ptr<Spread> m_DetachedSpread;
    std::unique_ptr<DocCMD_DeleteGraphics> m_DeleteGraphics;

private:
    bool m_Valid;
};

/// Moving a spread from one index to another.
class DocCMD_MoveSpread : public DocCMD_PageStructureBase {
public:
    DocCMD_MoveSpread(long master, unsigned long from, unsigned long to) : m_Master(master), m_From(from), m_To(to) {}
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "DocCMD_MoveSpread"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

    long m_Master;
    unsigned long m_From;
    unsigned long m_To;
};

/// Duplicating a body spread: a new empty spread at m_To receives copies of the source's
/// first-layer graphics (with new flows for their text). Undo keeps the copy for redo.
class DocCMD_CopySpread : public DocCMD_PageStructureBase {
public:
    DocCMD_CopySpread(long master, unsigned long from, unsigned long to) : m_Master(master), m_From(from), m_To(to) {}
    DocCMD_CopySpread(const DocCMD_CopySpread& other);
    DocCMD_CopySpread& operator=(const DocCMD_CopySpread&) = delete;
    ~DocCMD_CopySpread() override;

    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "DocCMD_CopySpread"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

    long m_Master;
    unsigned long m_From;
    unsigned long m_To;
    std::unique_ptr<Spread> m_DetachedSpread;
    std::unique_ptr<DocCMD_AppendGraphics> m_Append;
};

/// Turning the last spread of a facing-pages document into a single page (execute) and back
/// (undo), or the reverse. Undo changes the pages only when the execute did, so a conversion
/// the document did not allow is undone as nothing.
class DocCMD_ConvertLastSpreadBase : public DocCMD_PageStructureBase {
public:
    void execute(Document& document) override;
    void undo(Document& document) override;

    long m_Master;
    bool m_Changed = false;

protected:
    DocCMD_ConvertLastSpreadBase(long master, bool toSinglePage) : m_Master(master), m_ToSinglePage(toSinglePage) {}
    void convert(Document& document, bool toSinglePage);

private:
    bool m_ToSinglePage;
};

class DocCMD_ConvertLastSpreadToSinglePage : public DocCMD_ConvertLastSpreadBase {
public:
    explicit DocCMD_ConvertLastSpreadToSinglePage(long master) : DocCMD_ConvertLastSpreadBase(master, true) {}
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "DocCMD_ConvertLastSpreadToSinglePage"; }
};

class DocCMD_ConvertLastSinglePageToSpread : public DocCMD_ConvertLastSpreadBase {
public:
    explicit DocCMD_ConvertLastSinglePageToSpread(long master) : DocCMD_ConvertLastSpreadBase(master, false) {}
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "DocCMD_ConvertLastSinglePageToSpread"; }
};

/// A stream of spread deletions (or any page commands) that runs, undoes and redoes its steps
/// inside one page change batch, so the flows are laid out once per run, not once per step.
class PageCommandStream : public CommandStreamExecAll {
public:
    PageCommandStream() : CommandStreamExecAll("CommandStreamExecAll") {}
    PageCommandStream(const PageCommandStream&) = default;
    ~PageCommandStream() override = default;

    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<PageCommandStream>(*this); }
    void execute(Document& document) override;
    void undo(Document& document) override;
};

/// Deletes count body spreads from first on, each as a deletion of the spread at first, in one
/// batch; returns the stream, already run, for Document::addCommand. Null (nothing changed)
/// when count is 0 or the range would leave the document without a body spread; Q7RangeError
/// for a range beyond the spreads. A deletion that throws ends the run: the stream comes back
/// failed, and the document refuses to record it.
std::unique_ptr<PageCommandStream> deleteBodySpreads(Document& document, unsigned long first, unsigned long count);

} // namespace Q7_NS
