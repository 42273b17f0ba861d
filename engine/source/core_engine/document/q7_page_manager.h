#pragma once

#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_persist.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/layout/q7_layout_document_if.h"
#include "core_engine/layout/q7_workspace.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Q7_NS {

class Document;
class PageManager;
class Spread;

/// One page: where it sits in its spread, its size, its index in its page sequence and
/// whether it is a master page.
struct Page {
    Spread* spread = nullptr;
    PWPosition position;
    PWExtents size;
    int64_t pageNumber = 0;
    int64_t master = 0;

    /// The page's identifier, made on first request.
    std::string getGUID() const;
    bool hasGUIDs() const;
};

/// One or two pages side by side, with the layers that hold their graphics, the layout root
/// of those layers, the runaround bookkeeping and the identifiers internal page links use.
/// Writes "Spread".
class Spread : public Persist_IF {
public:
    Spread(Document* document, PageManager* pageManager, std::size_t layerCount);
    ~Spread() override;
    Spread(const Spread&) = delete;
    Spread& operator=(const Spread&) = delete;

    /// Appends a page of the size right of the others; graphics at or right of its left edge
    /// move right by its width. The caller sets the page number and master value.
    Page& appendPage(const PWExtents& size);
    /// Deletes the page at the position; nothing for a position outside the spread.
    void removePage(std::size_t position);
    /// Every page gets the size, side by side from x 0; returns the last page's x (x when empty).
    double setPageSize(const PWExtents& size, double x);
    bool containsPage(int64_t pageNumber) const;
    /// Q7RangeError for a page number the spread does not hold.
    Page& getPage(int64_t pageNumber);
    const Page& findPage(int64_t pageNumber) const;
    std::size_t getPageCount() const { return m_pages.size(); }
    Page& pageAt(std::size_t position) { return *m_pages.at(position); }
    const Page& pageAt(std::size_t position) const { return *m_pages.at(position); }
    int64_t firstPageNumber() const { return m_pages.empty() ? 0 : m_pages.front()->pageNumber; }
    /// The union of the pages' areas; invalid for an empty spread.
    PWBounds getBounds() const;
    /// Every graphic whose bounds centre lies at or right of xThreshold moves right by
    /// offset's width. Q7ProgramError for a layout node that stands for no element.
    void moveObjects(const PWExtents& offset, double xThreshold);

    /// The identifier of the page, creating identifiers for every page that lacks one; empty
    /// for a page the spread does not hold.
    std::string getPageGUID(int64_t pageNumber);
    /// The page number whose identifier is the text, or -1.
    int64_t findPageByGUID(const std::string& guid) const;
    /// Appends a read identifier.
    void addPageGUID(const std::string& guid);
    bool hasGUIDs() const { return m_guids.has_value() && !m_guids->empty(); }

    void addWorkspaceLayer() { m_workspace->addLayer(); }
    /// Deletes every layer.
    void removeAllLayers(std::size_t layerCountAfter = 0);
    Workspace& getWorkspace() { return *m_workspace; }
    const Workspace& getWorkspace() const { return *m_workspace; }
    RunaroundTracker& getRunaroundTracker() { return *m_tracker; }
    PageManager* getPageManager() { return m_pageManager; }
    Document* getDocument() { return m_document; }

    /// "Spread": its "PageGUID" texts, then each layer's "Layer".
    void persist(Archiver_IF& archiver) const override;

private:
    struct TrackerDeleter {
        void operator()(RunaroundTracker* tracker) const;
    };
    void buildWorkspace(std::size_t layerCount);

    Document* m_document;
    PageManager* m_pageManager;
    std::vector<std::unique_ptr<Page>> m_pages;
    std::unique_ptr<RunaroundTracker, TrackerDeleter> m_tracker;
    std::unique_ptr<Workspace> m_workspace;
    std::optional<std::vector<std::string>> m_guids;
};

/// The document's page numbering: the first numbered page (1-based) and the number printed on
/// it. Writes "PageNumbering".
class NumberManager : public Persist_IF {
public:
    /// The number shown on page index i, or -1 for a page before the first numbered one.
    int64_t getPageNumber(int64_t pageIndex) const;
    void persist(Archiver_IF& archiver) const override;
    void readAttributes(const AttributeList& attributes);

    int64_t startPage = 1;
    int64_t startPageNumber = 1;
};

/// One page sequence of a document (its body pages or its master pages): the spreads in
/// order, the flows through their frames, the page size and layer count every spread shares
/// and the facing-pages arrangement. Writes "Body" or "Master".
class PageManager : public Persist_IF, public PageManagerSpreads_IF {
public:
    /// Files cannot ask for more pages than this: a count beyond it is a damaged file, not a
    /// document.
    static constexpr int64_t kMaxPages = 100000;

    PageManager(Document* document, const PWExtents& pageSize, uint64_t pageCount, uint64_t layerCount,
                bool facingPages, int64_t master);
    ~PageManager() override;
    PageManager(const PageManager&) = delete;
    PageManager& operator=(const PageManager&) = delete;

    Page& appendPage();
    /// Without facing pages, a new single-page spread at the index; then renumbers.
    void insertPage(std::size_t index);
    void insertSpreadWithPages(std::size_t index, std::size_t count);
    /// Takes the spread out (the caller owns it); renumbers.
    std::unique_ptr<Spread> detachSpread(std::size_t index);
    /// Puts a detached spread back at the index (which may be the spread count); renumbers.
    void insertSpreadObject(std::unique_ptr<Spread> spread, std::size_t index);
    void moveSpread(std::size_t from, std::size_t to);
    bool canConvertLastSpreadToSinglePage() const;
    void convertLastSpreadToSinglePage();
    void convertLastSinglePageToSpread();

    int64_t getFirstPageIdxOfSpread(std::size_t index) const;
    /// -1 when no spread holds the page.
    int64_t getSpreadIdxForPageIdx(int64_t pageNumber) const;
    /// Q7RangeError when no spread holds the page.
    Page& getPage(int64_t pageNumber);
    const Page& findPage(int64_t pageNumber) const;

    void setPageSize(const PWExtents& size);
    void updatePasteboardExtents();
    void addLayer();
    void removeAllLayers();
    void clearChangeBounds();
    bool hasChangeBounds() const;
    int64_t findPageByGUID(const std::string& guid) const;
    std::string getPageGUID(int64_t pageNumber);
    /// After reading: wraps recomputed and every flow laid out again, or with `deferLayout`
    /// left pending (Flow::deferLayout) for the window that will show them.
    void relinkFlowContainers(bool deferLayout = false);

    /// "Master" or "Body" with "no_of_pages" and "facing_pages": the flows, then the spreads.
    void persist(Archiver_IF& archiver) const override;
    /// Rebuilds the spreads for "no_of_pages" (default 1) and "facing_pages". Throws
    /// Q7RangeError, changing nothing, for a page count below 1 or above kMaxPages.
    void readAttributes(const AttributeList& attributes);

    Workspace& getSpreadWorkspace(long index) override;

    std::size_t getSpreadCount() const { return m_spreads.size(); }
    /// Q7RangeError for an index that names no spread.
    Spread& getSpread(std::size_t index);
    const Spread& getSpread(std::size_t index) const;
    FlowManager& getFlowManager() { return m_flowManager; }
    const PWExtents& getPageSize() const { return m_pageSize; }
    uint64_t getLayerCount() const { return m_layerCount; }
    bool isFacingPages() const { return m_facingPages; }
    /// The arrangement of pages added from now on; the spreads there are stay as they are.
    void setFacingPages(bool facing) { m_facingPages = facing; }
    uint64_t getPageCount() const { return m_pageCount; }
    const PWExtents& getPasteboardExtents() const { return m_pasteboard; }
    int64_t getMaster() const { return m_master; }
    Document* getDocument() { return m_document; }

private:
    void checkIndex(std::size_t index, std::size_t size, const char* operation) const;
    void renumber();
    std::unique_ptr<Spread> makeSpread();

    Document* m_document;
    std::vector<std::unique_ptr<Spread>> m_spreads;
    FlowManager m_flowManager;
    PWExtents m_pageSize;
    uint64_t m_layerCount;
    bool m_facingPages;
    uint64_t m_pageCount = 0;
    PWExtents m_pasteboard;
    int64_t m_master;
};

} // namespace Q7_NS
