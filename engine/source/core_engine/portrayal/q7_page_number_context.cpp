#include "core_engine/portrayal/q7_page_number_context.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_layout_roots.h"
#include "core_engine/layout/q7_le_if.h"

#include <loki/Singleton.h>

#include <cmath>

namespace Q7_NS {

namespace {
using PageNumberContextHolder = Loki::SingletonHolder<PageNumberContext, Loki::CreateUsingNew, Loki::DefaultLifetime,
                                                      Loki::SingleThreaded>;
constexpr double kAngleTolerance = 1e-6;
} // namespace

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

} // namespace Q7_NS
