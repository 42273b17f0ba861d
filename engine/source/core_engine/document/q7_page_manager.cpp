/*
 * Keeps a document's pages as a row of spreads, where a spread holds pages side by side, a
 * workspace of layers and a tracker for text wrap. The page manager owns the spreads and groups
 * new pages into them, singly or as facing pairs. Zero-based page numbers run on from spread to
 * spread, and lookups by number count on that, so an operation that inserts, takes out or moves a
 * spread ends with a renumbering. Page ids go by position within a spread and are made when first
 * asked for. Flows live beside the spreads in the flow manager and are laid out after the spreads'
 * wraps are up to date.
 */
#include "core_engine/document/q7_page_manager.h"

#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_de_null_node.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_uuid.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_number.h"
#include "core_engine/layout/q7_layout_roots.h"

#include <cmath>
#include <memory>

namespace Q7_NS {

namespace {

// Only spares early reallocation and sets no limit. Pages and spreads are held by pointer, so
// references to them survive when the lists grow.
constexpr std::size_t kReservedPages = 5;
constexpr std::size_t kReservedSpreads = 20;
// The pasteboard leaves room for about one and a third pages on either side of a spread and
// a tenth of a page above and below.
constexpr double kPasteboardWidthFactor = 2.66;
constexpr double kPasteboardHeightFactor = 0.2;

// The bounds are in the spread's coordinates, since a page's position is its left edge within the
// spread.
PWBounds pageBounds(const Page& page)
{
    PWBounds bounds;
    bounds.valid = true;
    bounds.origin = page.position;
    bounds.extents = page.size;
    bounds.centre = PWPosition(page.position.x + page.size.width / 2.0, page.position.y + page.size.height / 2.0);
    bounds.updateKind();
    return bounds;
}

} // namespace

std::string Page::getGUID() const
{
    // Not a pure read: the spread creates ids for its pages when they have none yet. A page
    // without a spread gives an empty string.
    return spread ? spread->getPageGUID(pageNumber) : std::string();
}

bool Page::hasGUIDs() const
{
    return spread && spread->hasGUIDs();
}

// Counterpart of buildWorkspace, which takes the storage from std::allocator and constructs the
// tracker in it as a separate step, so destruction and release are separate here too.
void Spread::TrackerDeleter::operator()(RunaroundTracker* tracker) const
{
    std::destroy_at(tracker);
    std::allocator<RunaroundTracker>().deallocate(tracker, 1);
}

Spread::Spread(Document* document, PageManager* pageManager, std::size_t layerCount)
    : m_document(document), m_pageManager(pageManager)
{
    m_pages.reserve(kReservedPages);
    buildWorkspace(layerCount);
}

void Spread::buildWorkspace(std::size_t layerCount)
{
    // The tracker watches the workspace root, and the root names the tracker: the tracker's
    // storage exists first, so the root can be given its address, and the tracker is built in
    // it once the root exists.
    RunaroundTracker* storage = std::allocator<RunaroundTracker>().allocate(1);
    try {
        // The root gets only the address here; no tracker exists at it until the workspace is
        // complete.
        m_workspace = std::make_unique<Workspace>(this, storage, layerCount,
                                                  [] { return std::make_unique<DENullNode>(); });
    } catch (...) {
        // m_tracker does not own the storage yet and no object lives in it, so it is released
        // without a destructor call.
        std::allocator<RunaroundTracker>().deallocate(storage, 1);
        throw;
    }
    m_tracker.reset(std::construct_at(storage, &m_workspace->getRoot()));
}

Spread::~Spread()
{
    // The root holds the tracker's address, so the workspace goes while the tracker still exists.
    m_workspace.reset();
    m_tracker.reset();
}

// Adds a page at the right edge of the spread. Its number and master are left to the caller:
// PageManager::appendPage sets both at once, while the insert methods set the master and let
// renumber give the number.
Page& Spread::appendPage(const PWExtents& size)
{
    double x = 0.0;
    for (const std::unique_ptr<Page>& page : m_pages)
        x += page->size.width;
    // Runs before the page exists: what lies right of the last page, such as on the pasteboard,
    // makes room by the new page's width. With two pages 600 wide, x is 1200, and objects centred
    // at 1200 or beyond move.
    moveObjects(size, x);
    auto page = std::make_unique<Page>();
    page->spread = this;
    page->position = PWPosition(x, 0.0);
    page->size = size;
    m_pages.push_back(std::move(page));
    return *m_pages.back();
}

// A position past the end is ignored. The other pages keep their positions and numbers, and no
// objects move.
void Spread::removePage(std::size_t position)
{
    if (position < m_pages.size())
        m_pages.erase(m_pages.begin() + static_cast<std::ptrdiff_t>(position));
}

// Lays the pages out again from 0 and returns the left edge of the last one; x comes back only
// when the spread has no pages. Three pages 500 wide land at 0, 500 and 1000, and 1000 is
// returned. Objects stay where they are.
double Spread::setPageSize(const PWExtents& size, double x)
{
    double last = x;
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        last = static_cast<double>(i) * size.width;
        m_pages[i]->size = size;
        m_pages[i]->position = PWPosition(last, 0.0);
    }
    return last;
}

bool Spread::containsPage(int64_t pageNumber) const
{
    // Comparing with the first and last page is enough because the numbers within a spread are
    // consecutive.
    return !m_pages.empty() && m_pages.front()->pageNumber <= pageNumber && pageNumber <= m_pages.back()->pageNumber;
}

Page& Spread::getPage(int64_t pageNumber)
{
    return const_cast<Page&>(findPage(pageNumber));
}

const Page& Spread::findPage(int64_t pageNumber) const
{
    // Turns the page number into a position: page 4 in a spread that starts at 3 is position 1. An
    // empty spread throws for any number, and the error text gives the position, not the page
    // number.
    const int64_t position = pageNumber - firstPageNumber();
    if (position < 0 || static_cast<std::size_t>(position) >= m_pages.size())
        throw Q7RangeError("Spread", "findPage()", rangeErrorText(position, m_pages.size()));
    return *m_pages[static_cast<std::size_t>(position)];
}

PWBounds Spread::getBounds() const
{
    PWBounds bounds;
    for (const std::unique_ptr<Page>& page : m_pages)
        bounds.unite(pageBounds(*page));
    return bounds;
}

// Shifts objects in all layers whose centre is at or right of xThreshold. Only offset.width is
// used; nothing moves vertically.
void Spread::moveObjects(const PWExtents& offset, double xThreshold)
{
    for (std::size_t layer = 0; layer < m_workspace->getLayerCount(); ++layer) {
        LEGroupHost& host = m_workspace->getLayer(layer).getLayoutRoot();
        for (LE_IF* node : host.childList()) {
            const PWLocation location = node->getLocation();
            const PWBounds bounds = node->getBounds();
            const double angle = location.orientation.angle;
            // The centre is in the node's own coordinates, so it is rotated by the node's angle
            // and then moved by its position. At a quarter turn, centre (10, 20) and position x
            // 100 give 0 * 10 - 1 * 20 + 100 = 80. A near-zero angle skips the trigonometry.
            const double x = std::fabs(angle) < kPWTolerance
                                 ? bounds.centre.x + location.position.x
                                 : std::cos(angle) * bounds.centre.x - std::sin(angle) * bounds.centre.y +
                                       location.position.x;
            if (x < xThreshold)
                continue;
            DE_IF* element = node->getDE();
            if (!element)
                throw Q7ProgramError("Spread", "moveObjects()", "found an LE object with no DE*");
            // The shift is applied to the document element's own location; the layout node's
            // location serves only for the threshold test.
            PWLocation moved = element->getLocation();
            moved.position.x += offset.width;
            element->setLocation(moved);
        }
    }
}

std::string Spread::getPageGUID(int64_t pageNumber)
{
    // Numbers outside this spread are turned away before any id is created.
    if (m_pages.empty() || pageNumber < firstPageNumber() || pageNumber > m_pages.back()->pageNumber)
        return std::string();
    if (!m_guids)
        m_guids.emplace();
    // Fills in only the missing ids, so those added by addPageGUID keep their places. In a spread
    // of pages 3 and 4 without ids, asking for page 4 creates two and returns the second.
    while (m_guids->size() < m_pages.size())
        m_guids->push_back(createUUIDString());
    return (*m_guids)[static_cast<std::size_t>(pageNumber - firstPageNumber())];
}

// Finds the page by the id's place in the list: the second id of a spread starting at 3 gives page
// 4. Gives -1 when the id is unknown, when the spread has no manager, or when the number reaches
// the manager's page count.
int64_t Spread::findPageByGUID(const std::string& guid) const
{
    if (!m_guids)
        return -1;
    for (std::size_t k = 0; k < m_guids->size(); ++k) {
        if ((*m_guids)[k] != guid)
            continue;
        const int64_t number = firstPageNumber() + static_cast<int64_t>(k);
        return m_pageManager && number < static_cast<int64_t>(m_pageManager->getPageCount()) ? number : -1;
    }
    return -1;
}

// Ids are matched to pages by order alone, so they must be added in page order. Neither duplicates
// nor the number of pages are checked.
void Spread::addPageGUID(const std::string& guid)
{
    if (!m_guids)
        m_guids.emplace();
    m_guids->push_back(guid);
}

// Pages and their ids stay. References to the old workspace, its layers or the tracker are invalid
// afterwards.
void Spread::removeAllLayers(std::size_t layerCountAfter)
{
    // A workspace's layers are only ever added, so the spread's workspace is rebuilt.
    m_workspace.reset();
    // Same order as in the destructor: the root goes before the tracker whose address it holds.
    m_tracker.reset();
    buildWorkspace(layerCountAfter);
}

void Spread::persist(Archiver_IF& archiver) const
{
    ArchiverElement element = archiver.beginElement("Spread");
    // Ids are written only if some were created or added; saving does not create them.
    if (m_guids)
        for (const std::string& guid : *m_guids)
            archiver.writeTextElement("PageGUID", guid);
    for (std::size_t layer = 0; layer < m_workspace->getLayerCount(); ++layer)
        element.writeChild(const_cast<Workspace&>(*m_workspace).getLayer(layer));
}

// Gives the number to show for a zero-based page index, or -1 for pages before startPage, which
// counts from 1. With startPage 3 and startPageNumber 1, index 2 gives 1, index 4 gives 3 and
// index 1 gives -1.
int64_t NumberManager::getPageNumber(int64_t pageIndex) const
{
    const int64_t offset = pageIndex + 1 - startPage;
    return offset < 0 ? -1 : startPageNumber + offset;
}

void NumberManager::persist(Archiver_IF& archiver) const
{
    archiver.emptyElement("PageNumbering",
                          {makeSignedAttribute("start_page", startPage),
                           makeSignedAttribute("start_page_num", startPageNumber)});
}

// An attribute that is absent leaves its field as it was, and other names are ignored.
void NumberManager::readAttributes(const AttributeList& attributes)
{
    for (const Attribute& attribute : attributes) {
        if (attribute.first == "start_page")
            startPage = parseAtoi(attribute.second);
        else if (attribute.first == "start_page_num")
            startPageNumber = parseAtoi(attribute.second);
    }
}

PageManager::PageManager(Document* document, const PWExtents& pageSize, uint64_t pageCount, uint64_t layerCount,
                         bool facingPages, int64_t master)
    : m_document(document), m_pageSize(pageSize), m_layerCount(layerCount), m_facingPages(facingPages),
      m_master(master)
{
    // The page size, layer count, facing flag and master must be set by now, because appendPage
    // and makeSpread read them.
    m_spreads.reserve(kReservedSpreads);
    for (uint64_t i = 0; i < pageCount; ++i)
        appendPage();
    updatePasteboardExtents();
}

PageManager::~PageManager()
{
    // The spreads' frames name flows of the flow manager: they go first.
    m_spreads.clear();
}

std::unique_ptr<Spread> PageManager::makeSpread()
{
    return std::make_unique<Spread>(m_document, this, m_layerCount);
}

Page& PageManager::appendPage()
{
    // With facing pages the first page stands alone and later ones pair up: five pages give
    // spreads of 1, 2 and 2. The test for fewer than two spreads keeps the second page from
    // joining the first. Without facing pages a new spread is made for each page.
    const bool newSpread =
        !m_facingPages || m_spreads.size() < 2 || m_spreads.back()->getPageCount() != 1;
    if (newSpread)
        m_spreads.push_back(makeSpread());
    Page& page = m_spreads.back()->appendPage(m_pageSize);
    // The count before the increment is the zero-based number of the new last page.
    page.pageNumber = static_cast<int64_t>(m_pageCount);
    page.master = m_master;
    ++m_pageCount;
    return page;
}

// Valid indexes are 0 to size - 1. Insertions pass the spread count plus 1, so that an index equal
// to the count adds at the end.
void PageManager::checkIndex(std::size_t index, std::size_t size, const char* operation) const
{
    if (index >= size)
        throw Q7RangeError("PageManager", operation, rangeErrorText(static_cast<long long>(index), size));
}

void PageManager::insertPage(std::size_t index)
{
    if (!m_facingPages) {
        checkIndex(index, m_spreads.size() + 1, "insertPage()");
        std::unique_ptr<Spread> spread = makeSpread();
        spread->appendPage(m_pageSize).master = m_master;
        m_spreads.insert(m_spreads.begin() + static_cast<std::ptrdiff_t>(index), std::move(spread));
    }
    renumber();
}

// Puts all count pages into one new spread, whatever the facing setting, and does not regroup the
// pages of the other spreads.
void PageManager::insertSpreadWithPages(std::size_t index, std::size_t count)
{
    checkIndex(index, m_spreads.size() + 1, "insertSpreadWithPages()");
    std::unique_ptr<Spread> spread = makeSpread();
    for (std::size_t i = 0; i < count; ++i)
        spread->appendPage(m_pageSize).master = m_master;
    m_spreads.insert(m_spreads.begin() + static_cast<std::ptrdiff_t>(index), std::move(spread));
    renumber();
}

// Hands ownership to the caller. Only the remaining spreads are renumbered, so the detached one
// keeps its old page numbers until insertSpreadObject puts it back.
std::unique_ptr<Spread> PageManager::detachSpread(std::size_t index)
{
    checkIndex(index, m_spreads.size(), "detachSpread()");
    std::unique_ptr<Spread> spread = std::move(m_spreads[index]);
    m_spreads.erase(m_spreads.begin() + static_cast<std::ptrdiff_t>(index));
    renumber();
    return spread;
}

void PageManager::insertSpreadObject(std::unique_ptr<Spread> spread, std::size_t index)
{
    if (!spread)
        throw Q7ProgramError("PageManager", "insertSpreadObject()", "null spread");
    checkIndex(index, m_spreads.size() + 1, "insertSpreadObject()");
    m_spreads.insert(m_spreads.begin() + static_cast<std::ptrdiff_t>(index), std::move(spread));
    renumber();
}

// The index to is the spread's place in the finished order: moving 0 to 2 in A B C D gives B C A
// D. Both indexes are checked before anything is moved.
void PageManager::moveSpread(std::size_t from, std::size_t to)
{
    checkIndex(from, m_spreads.size(), "moveSpread()");
    checkIndex(to, m_spreads.size(), "moveSpread()");
    if (from == to)
        return;
    std::unique_ptr<Spread> spread = std::move(m_spreads[from]);
    m_spreads.erase(m_spreads.begin() + static_cast<std::ptrdiff_t>(from));
    m_spreads.insert(m_spreads.begin() + static_cast<std::ptrdiff_t>(to), std::move(spread));
    renumber();
}

bool PageManager::canConvertLastSpreadToSinglePage() const
{
    // Counts on appendPage's grouping, where an odd page count from 3 up means that the last
    // spread is a full pair, as in 1, 2, 2.
    return m_facingPages && m_pageCount % 2 == 1 && m_spreads.size() >= 2;
}

void PageManager::convertLastSpreadToSinglePage()
{
    if (!canConvertLastSpreadToSinglePage())
        return;
    // Position 1 is the right-hand page and the last of all, so the other numbers still hold and
    // no renumbering is needed.
    m_spreads.back()->removePage(1);
    --m_pageCount;
}

void PageManager::convertLastSinglePageToSpread()
{
    // An even count means that the last spread holds a single page, as in 1, 2, 1 for four pages,
    // so appendPage completes it instead of starting a new spread.
    if (m_facingPages && m_pageCount % 2 == 0 && m_spreads.size() >= 2)
        appendPage();
}

// Counts the pages afresh and numbers them from 0 in spread order. This restores the consecutive
// numbers that containsPage and findPage rely on.
void PageManager::renumber()
{
    m_pageCount = 0;
    for (const std::unique_ptr<Spread>& spread : m_spreads)
        for (std::size_t i = 0; i < spread->getPageCount(); ++i)
            spread->pageAt(i).pageNumber = static_cast<int64_t>(m_pageCount++);
}

int64_t PageManager::getFirstPageIdxOfSpread(std::size_t index) const
{
    return getSpread(index).firstPageNumber();
}

// Searches the spreads in order and gives -1 when none holds the page; callers test for that
// before using the result as an index.
int64_t PageManager::getSpreadIdxForPageIdx(int64_t pageNumber) const
{
    for (std::size_t i = 0; i < m_spreads.size(); ++i)
        if (m_spreads[i]->containsPage(pageNumber))
            return static_cast<int64_t>(i);
    return -1;
}

Page& PageManager::getPage(int64_t pageNumber)
{
    return const_cast<Page&>(findPage(pageNumber));
}

const Page& PageManager::findPage(int64_t pageNumber) const
{
    const int64_t index = getSpreadIdxForPageIdx(pageNumber);
    if (index < 0)
        throw Q7RangeError("PageManager", "findPage()", rangeErrorText(pageNumber, m_pageCount));
    return m_spreads[static_cast<std::size_t>(index)]->findPage(pageNumber);
}

// Pages added later take the new size too. Objects on the spreads are not moved or scaled.
void PageManager::setPageSize(const PWExtents& size)
{
    m_pageSize = size;
    for (const std::unique_ptr<Spread>& spread : m_spreads)
        spread->setPageSize(size, 0.0);
    updatePasteboardExtents();
}

void PageManager::updatePasteboardExtents()
{
    // The width allows for two pages when they face, even though the first spread holds one. A
    // facing page of 100 by 200 gives 200 + 266 = 466 by 200 + 40 = 240.
    const double spreadWidth = m_facingPages ? 2.0 * m_pageSize.width : m_pageSize.width;
    m_pasteboard = PWExtents(spreadWidth + kPasteboardWidthFactor * m_pageSize.width,
                             m_pageSize.height + kPasteboardHeightFactor * m_pageSize.height);
}

void PageManager::addLayer()
{
    for (const std::unique_ptr<Spread>& spread : m_spreads)
        spread->addWorkspaceLayer();
    // makeSpread passes this count on, so spreads created later get as many layers as the existing
    // ones.
    ++m_layerCount;
}

void PageManager::removeAllLayers()
{
    for (const std::unique_ptr<Spread>& spread : m_spreads)
        spread->removeAllLayers();
    // Spreads made from now on start without layers until addLayer raises the count again.
    m_layerCount = 0;
}

void PageManager::clearChangeBounds()
{
    for (const std::unique_ptr<Spread>& spread : m_spreads)
        spread->getWorkspace().getRoot().clearChangeBounds();
}

bool PageManager::hasChangeBounds() const
{
    for (const std::unique_ptr<Spread>& spread : m_spreads)
        if (!spread->getWorkspace().getRoot().getChangeBounds().empty())
            return true;
    return false;
}

// The first spread that knows the id wins, so a duplicate resolves to the earliest one.
int64_t PageManager::findPageByGUID(const std::string& guid) const
{
    for (const std::unique_ptr<Spread>& spread : m_spreads) {
        const int64_t found = spread->findPageByGUID(guid);
        if (found >= 0)
            return found;
    }
    return -1;
}

// May create ids for the whole spread that holds the page. A page in no spread gives an empty
// string rather than an exception.
std::string PageManager::getPageGUID(int64_t pageNumber)
{
    const int64_t index = getSpreadIdxForPageIdx(pageNumber);
    return index < 0 ? std::string() : m_spreads[static_cast<std::size_t>(index)]->getPageGUID(pageNumber);
}

void PageManager::relinkFlowContainers(bool deferLayout)
{
    // All spreads finish their wraps before the first flow is laid out, so that no flow is set
    // against outdated wraps.
    for (const std::unique_ptr<Spread>& spread : m_spreads)
        spread->getRunaroundTracker().rescanAndUpdateWraps();
    for (std::size_t i = 0; i < m_flowManager.size(); ++i) {
        Flow& flow = m_flowManager.flowAt(i);
        // Each flow drops its present layout first, whether it is laid out again at once or
        // deferred.
        flow.resetLayout();
        if (deferLayout)
            flow.deferLayout();
        else
            flow.relayout();
    }
}

void PageManager::persist(Archiver_IF& archiver) const
{
    ArchiverElement element = archiver.beginElement(
        m_master != 0 ? "Master" : "Body",
        {makeAttribute("no_of_pages", m_pageCount), makeSignedAttribute("facing_pages", m_facingPages ? 1 : 0)});
    // Flows are written ahead of the spreads, whose containers refer to them by id.
    m_flowManager.persist(archiver);
    for (const std::unique_ptr<Spread>& spread : m_spreads)
        element.writeChild(*spread);
}

void PageManager::readAttributes(const AttributeList& attributes)
{
    // The defaults hold when an attribute is absent: one page, not facing. Any facing_pages value
    // other than "0" counts as facing.
    int64_t pages = 1;
    bool facing = false;
    for (const Attribute& attribute : attributes) {
        if (attribute.first == "no_of_pages")
            pages = parseAtoi(attribute.second);
        else if (attribute.first == "facing_pages")
            facing = attribute.second != "0";
    }
    // Checked before the manager is touched, so a bad count throws with the existing spreads and
    // settings intact.
    if (pages < 1 || pages > kMaxPages)
        throw Q7RangeError("PageManager", "readAttributes()",
                           "no_of_pages " + std::to_string(pages) + " outside 1.." + std::to_string(kMaxPages));
    // Replaces all spreads with empty ones of the current page size and layer count. The count
    // restarts at 0 and the facing flag is set first, because appendPage numbers and groups by
    // them.
    m_spreads.clear();
    m_pageCount = 0;
    m_facingPages = facing;
    updatePasteboardExtents();
    for (int64_t i = 0; i < pages; ++i)
        appendPage();
}

Workspace& PageManager::getSpreadWorkspace(long index)
{
    // The sign is tested before the cast to an unsigned index; getSpread then checks the upper
    // end.
    if (index < 0)
        throw Q7RangeError("PageManager", "getSpreadWorkspace()", rangeErrorText(index, m_spreads.size()));
    return getSpread(static_cast<std::size_t>(index)).getWorkspace();
}

Spread& PageManager::getSpread(std::size_t index)
{
    checkIndex(index, m_spreads.size(), "getSpread()");
    return *m_spreads[index];
}

const Spread& PageManager::getSpread(std::size_t index) const
{
    checkIndex(index, m_spreads.size(), "getSpread()");
    return *m_spreads[index];
}

} // namespace Q7_NS
