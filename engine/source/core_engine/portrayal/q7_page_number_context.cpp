#include "core_engine/portrayal/q7_page_number_context.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_layout_roots.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_flow_cursor.h"
#include "core_engine/text/q7_le_layout_item.h"

#include <loki/Singleton.h>

#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>

namespace Q7_NS {

namespace {
using PageNumberContextHolder = Loki::SingletonHolder<PageNumberContext, Loki::CreateUsingNew, Loki::DefaultLifetime,
                                                      Loki::SingleThreaded>;
constexpr double kAngleTolerance = 1e-6;
// Text positions as a flow cursor sees them (items that map one to one onto the content).
constexpr int kDirectMapped = 1;
// Every laid-out item, the further glyphs of expanded ones included.
constexpr int kAllMapped = 2;
// Master containers whose copies are kept; past it all are dropped, which costs one layout
// per container and page drawn next, and bounds what containers freed long ago hold on to.
constexpr std::size_t kMaxMasterContainers = 512;

/// The copies of one master container, valid for one layout of its flow.
struct MasterTextEntry {
    const Flow* flow = nullptr;
    uint64_t layoutStamp = 0;
    std::size_t lineCount = 0;
    bool hasPageItems = false;
    std::map<int64_t, MasterTextLayout> copies;
};

using MasterTextCache = std::unordered_map<const LE_IF*, MasterTextEntry>;

// Kept apart from the singleton and never freed: the copies hold pooled styles whose pools
// may already be gone when the process exits.
MasterTextCache& masterTextCache()
{
    static auto* cache = new MasterTextCache;
    return *cache;
}

bool holdsPageVariables(const LEFlowContainer_IF& container)
{
    for (LEFlowContainerCursor cursor(container, kAllMapped); !cursor.isAtEnd(); cursor.next()) {
        const LE_CSItem_IF* item = cursor.currentCSItem();
        if (item && isPageVariable(**item->contentPosition()))
            return true;
    }
    return false;
}

/// Ends a layout pass's override however the pass ends.
class HostOverride {
public:
    HostOverride(PageNumberContext& context, const LE_IF* host, int64_t pageNumber)
        : m_context(context)
    {
        m_context.set(host, pageNumber, 0);
    }
    ~HostOverride() { m_context.clear(); }
    HostOverride(const HostOverride&) = delete;
    HostOverride& operator=(const HostOverride&) = delete;

private:
    PageNumberContext& m_context;
};

} // namespace

MasterTextLayout::MasterTextLayout() = default;
MasterTextLayout::MasterTextLayout(MasterTextLayout&&) noexcept = default;
MasterTextLayout& MasterTextLayout::operator=(MasterTextLayout&& other) noexcept
{
    copy.reset();
    flow = std::move(other.flow);
    copy = std::move(other.copy);
    return *this;
}
// The copy goes first: its lines refer to the flow's items.
MasterTextLayout::~MasterTextLayout() { copy.reset(); }

PageNumberContext& PageNumberContext::instance() { return PageNumberContextHolder::Instance(); }

void PageNumberContext::set(const LE_IF* host, int64_t pageNumber, int64_t masterKind)
{
    m_host = host;
    m_pageNumber = pageNumber;
    m_masterKind = masterKind;
}

void PageNumberContext::clear()
{
    m_host = nullptr;
    m_pageNumber = -1;
}

Spread* PageNumberContext::spreadOf(const LE_IF& node) const
{
    LE_IF* root = findAncestorSupporting(const_cast<LE_IF*>(&node), kWorkspaceLookupInterface);
    if (!root)
        return nullptr;
    WorkspaceLookup_IF* lookup = interfaceCast<WorkspaceLookup_IF>(*root, kWorkspaceLookupInterface);
    return lookup ? lookup->getSpread() : nullptr;
}

bool PageNumberContext::isOnMasterSpread(const LE_IF& node) const
{
    if (&node == m_host)
        return m_masterKind == 1;
    Spread* spread = spreadOf(node);
    if (!spread || !spread->getPageManager())
        return false;
    return spread->getPageManager()->getMaster() == 1;
}

int64_t PageNumberContext::pageIndexIn(const LE_IF& node, const Spread& spread) const
{
    const PWBounds bounds = node.getBounds();
    const PWPosition centre = bounds.centre;
    PWLocation global;
    leLocationToGlobal(node, global);
    const double a = global.orientation.angle;
    const double x = std::fabs(a) < kAngleTolerance
                         ? global.position.x + centre.x
                         : global.position.x + (centre.x * std::cos(a) - centre.y * std::sin(a));
    int64_t index = spread.firstPageNumber();
    if (spread.getPageCount() >= 2 && x > spread.pageAt(0).size.width)
        ++index;
    return index;
}

int64_t PageNumberContext::pageNumberIn(const LE_IF& node, Spread& spread) const
{
    Document* document = spread.getDocument();
    const int64_t index = pageIndexIn(node, spread);
    if (!document)
        return index;
    return document->getPageNumbering().getPageNumber(index);
}

int64_t PageNumberContext::pageNumberOf(const LE_IF& node) const
{
    if (&node == m_host)
        return m_pageNumber;
    Spread* spread = spreadOf(node);
    if (!spread)
        return -1;
    return pageNumberIn(node, *spread);
}

MasterTextLayout PageNumberContext::layoutWithPageNumber(const LEFlowContainer_IF& container, int64_t pageNumber)
{
    MasterTextLayout result;
    result.copy = container.clone();
    const Flow* source = container.flow();
    auto* copy = dynamic_cast<LEFlowContainer_IF*>(result.copy.get());
    if (!source || !copy || !container.hasMappedItems(kDirectMapped))
        return result;

    // The copy is laid out from whole paragraphs, so that its last line breaks as the master's did.
    const ContentItemPosition sourceEnd = source->end();
    ContentItemPosition first = container.firstContentPosition(kDirectMapped);
    ContentItemPosition end = container.lastContentPosition(kDirectMapped);
    while (end != sourceEnd && !(*end)->isParagraphSeparator())
        ++end;
    if (end != sourceEnd)
        ++end;

    result.flow = std::make_unique<Flow>();
    result.flow->insert(result.flow->end(), first, end);
    result.flow->flowContainers().assign(1, copy);
    TextLayout_IF* layout = textLayout();
    if (!layout)
        return result;
    HostOverride override(*this, result.copy.get(), pageNumber);
    layout->reflowFlow(*result.flow);
    return result;
}

LE_IF* PageNumberContext::masterTextCopy(LEFlowContainer_IF& node, int64_t pageNumber)
{
    const Flow* flow = node.flow();
    if (!flow)
        return nullptr;
    MasterTextCache& cache = masterTextCache();
    if (cache.size() >= kMaxMasterContainers && !cache.count(&node))
        cache.clear();
    MasterTextEntry& entry = cache[&node];
    if (entry.flow != flow || entry.layoutStamp != flow->layoutStamp() || entry.lineCount != node.baselineCount()) {
        entry.copies.clear();
        entry.flow = flow;
        entry.layoutStamp = flow->layoutStamp();
        entry.lineCount = node.baselineCount();
        entry.hasPageItems = holdsPageVariables(node);
    }
    if (!entry.hasPageItems)
        return nullptr;
    auto found = entry.copies.find(pageNumber);
    if (found == entry.copies.end()) {
        MasterTextLayout layout;
        try {
            layout = layoutWithPageNumber(node, pageNumber);
        } catch (const Q7Exception& e) {
            // Kept empty, so that a container that cannot be copied is drawn as it is, and
            // reported once per layout rather than on every redraw.
            q7Log("PageNumberContext::portrayWithBodyPageNumber() %s, line %d", e.what(), __LINE__);
        }
        found = entry.copies.emplace(pageNumber, std::move(layout)).first;
    }
    return found->second.copy.get();
}

bool PageNumberContext::portrayWithBodyPageNumber(LEFlowContainer_IF& node, StyledView_IF& view,
                                                  const PWLocation& parentLocation, const PortrayContext& context,
                                                  bool cull)
{
    if (!isOnMasterSpread(node))
        return false;
    Spread* spread = spreadOf(node);
    Document* document = spread ? spread->getDocument() : nullptr;
    if (!document)
        return false;
    const MasterBodyCacheManager& drawn = document->getMasterBodyCache();
    // A master spread drawn for itself shows its own fields.
    if (drawn.value != 0 || !drawn.spread)
        return false;
    // The copy is itself a flow container that may still seem to lie on the master spread.
    if (m_drawingCopy)
        return false;
    LE_IF* copy = masterTextCopy(node, pageNumberIn(node, *drawn.spread));
    if (!copy)
        return false;
    m_drawingCopy = true;
    try {
        copy->portray(view, parentLocation, context, cull);
    } catch (...) {
        m_drawingCopy = false;
        throw;
    }
    m_drawingCopy = false;
    return true;
}

void PageNumberContext::forgetMasterText() { masterTextCache().clear(); }

} // namespace Q7_NS
