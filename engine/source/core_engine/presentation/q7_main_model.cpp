/*
 * Builds the layout tree a document window shows and finds spreads and pages in it. A rebuild
 * hangs one full-document node under the root, gathers the spread canvases and page holders into
 * flat lists, then measures the canvases for the query about which spreads a view may show. The
 * lists hold plain pointers into the tree the root owns, so they last only until the next rebuild.
 * Picking by position runs the tree's hit test with a picker, while look-ups by index search the
 * lists.
 */
#include "core_engine/presentation/q7_main_model.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/portrayal/q7_full_doc.h"
#include "core_engine/portrayal/q7_pickers.h"
#include "core_engine/render/q7_view_if.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <utility>

namespace Q7_NS {

namespace {

constexpr std::size_t kReservedNodes = 100;

const LESpreadCanvas_IF* spreadCanvasOf(LE_IF& node)
{
    return interfaceCast<LESpreadCanvas_IF>(node, kLESpreadCanvasInterface);
}

LEPage_IF* pageOf(LE_IF& node) { return interfaceCast<LEPage_IF>(node, kLEPageInterface); }

/// The first canvas of the list showing the spread; null for a negative index.
LE_IF* findSpreadCanvas(const std::vector<LE_IF*>& canvases, int64_t spreadIndex)
{
    if (spreadIndex < 0)
        return nullptr;
    // The model makes one canvas per spread, in the spreads' order: the canvas at the spread's
    // own place is the one, and looking there first keeps a long document's repaint from
    // walking every canvas once per spread it asks about.
    if (static_cast<uint64_t>(spreadIndex) < canvases.size()) {
        LE_IF* node = canvases[static_cast<std::size_t>(spreadIndex)];
        const LESpreadCanvas_IF* canvas = spreadCanvasOf(*node);
        if (canvas && static_cast<int64_t>(canvas->getSpreadIndex()) == spreadIndex)
            return node;
    }
    // Reached when the slot holds another spread's canvas or the index lies past the list; a list
    // out of spread order then costs a full walk but still gives the right canvas.
    for (LE_IF* node : canvases) {
        const LESpreadCanvas_IF* canvas = spreadCanvasOf(*node);
        if (canvas && static_cast<int64_t>(canvas->getSpreadIndex()) == spreadIndex)
            return node;
    }
    return nullptr;
}

} // namespace

void collectNodesSupporting(LE_IF& node, int interfaceId, std::vector<LE_IF*>& nodes)
{
    if (node.supports(interfaceId))
        nodes.push_back(&node);
    std::unique_ptr<IterRWI_IF<LE_IF*>> child = node.getChildIterator();
    // The iterator may be null, hence the first test. The walk goes on below a node that matched,
    // so nested matches are collected too.
    for (; child && !child->isAtEnd(); child->next())
        collectNodesSupporting(*child->current(), interfaceId, nodes);
}

MainModel::MainModel(DocPresentationContext_IF& context) : m_context(&context)
{
    m_spreadCanvases.reserve(kReservedNodes);
    m_pageHolders.reserve(kReservedNodes);
}

MainModel::~MainModel() = default;

void MainModel::rebuild()
{
    // The lists go first because they point at nodes that deleteAllChildren destroys.
    m_spreadCanvases.clear();
    m_pageHolders.clear();
    m_root.deleteAllChildren();
    Document* document = m_context->getDocument();
    PageManager* pages = m_context->getPageManager();
    if (!document || !pages)
        return;
    m_root.appendChild(std::make_unique<LEFullDoc>(*document, *pages));
    collectNodesSupporting(m_root, kLESpreadCanvasInterface, m_spreadCanvases);
    collectNodesSupporting(m_root, kLEPageInterface, m_pageHolders);
    // Needs the canvas list filled just above, since it measures those nodes in that order.
    indexSpans();
}

// Walks the canvases once and gives up at the first that breaks the stack: slot n must hold spread
// n, with valid bounds that pass stacksBelow against the spans already taken. After giving up, or
// with no canvases, m_stacked is false and m_spans is empty, which makes spreadsNearView answer
// every spread.
void MainModel::indexSpans()
{
    m_spans.clear();
    m_spanBox = PWBounds();
    m_stacked = !m_spreadCanvases.empty();
    m_spans.reserve(m_spreadCanvases.size());
    for (std::size_t index = 0; m_stacked && index < m_spreadCanvases.size(); ++index) {
        LE_IF& node = *m_spreadCanvases[index];
        auto* canvas = interfaceCast<LESpreadCanvas_IF>(node, kLESpreadCanvasInterface);
        // A span's slot is later read as its spread index, so a canvas in the wrong slot would
        // make the range name the wrong spreads.
        if (!canvas || canvas->getSpreadIndex() != index) {
            m_stacked = false;
            break;
        }
        // The contents too: a spread larger than its pasteboard reaches past its canvas.
        PWLocation at;
        leLocationToGlobal(node, at);
        PWBounds span = transformBounds(node.getBounds(), at);
        if (const LE_IF* contents = canvas->getSpreadContents()) {
            PWLocation inside;
            leLocationToGlobal(*contents, inside);
            span.unite(transformBounds(contents->getBounds(), inside));
        }
        // Only the vertical reach is kept per spread. A canvas from y 0 to 800 whose contents run
        // from -20 to 830 is noted as -20 to 830.
        const StackedSpan taken{span.origin.y, span.origin.y + span.extents.height};
        if (!span.valid || !stacksBelow(m_spans, taken)) {
            m_stacked = false;
            break;
        }
        m_spans.push_back(taken);
        m_spanBox.unite(span);
    }
    // Spans taken before the break cover only part of the document, so they are dropped and not
    // left to be searched.
    if (!m_stacked)
        m_spans.clear();
}

void MainModel::portray(StyledView_IF& view, const PortrayContext& portrayContext)
{
    m_root.portray(view, PWLocation(), portrayContext, /*cull=*/true);
}

// The picker goes through the hit test with zero tolerance and is read afterwards; no picked node,
// or one without the canvas interface, gives -1.
int64_t MainModel::pickSpreadIndex(PWView_IF& view, const PWPosition& position)
{
    LESpreadCanvasPicker picker;
    double tolerance = 0.0;
    m_root.hit(view, position, tolerance, &picker, /*suppressVisit=*/false);
    const LESpreadCanvas_IF* canvas = picker.getPicked() ? spreadCanvasOf(*picker.getPicked()) : nullptr;
    return canvas ? static_cast<int64_t>(canvas->getSpreadIndex()) : -1;
}

int64_t MainModel::pickPageIndex(PWView_IF& view, const PWPosition& position)
{
    LEPagePicker picker;
    double tolerance = 0.0;
    m_root.hit(view, position, tolerance, &picker, /*suppressVisit=*/false);
    LEPage_IF* page = picker.getPicked() ? pageOf(*picker.getPicked()) : nullptr;
    return page ? page->getPage().pageNumber : -1;
}

LE_IF* MainModel::getSpreadCanvas(int64_t spreadIndex) { return findSpreadCanvas(m_spreadCanvases, spreadIndex); }

LE_IF* MainModel::getSpreadNode(int64_t spreadIndex)
{
    LE_IF* node = findSpreadCanvas(m_spreadCanvases, spreadIndex);
    // Goes through the canvas to reach the spread's contents, so a missing canvas and a canvas
    // without contents both end as null.
    auto* canvas = node ? interfaceCast<LESpreadCanvas_IF>(*node, kLESpreadCanvasInterface) : nullptr;
    return canvas ? static_cast<LE_IF*>(canvas->getSpreadContents()) : nullptr;
}

LE_IF* MainModel::getPageHolder(int64_t pageIndex)
{
    if (pageIndex < 0)
        return nullptr;
    // Page holders are matched by the number their page carries, not by their place in the list,
    // so this takes a walk up to the first match.
    for (LE_IF* node : m_pageHolders) {
        LEPage_IF* page = pageOf(*node);
        if (page && page->getPage().pageNumber == pageIndex)
            return node;
    }
    return nullptr;
}

PWLocation MainModel::getSpreadLocation(int64_t spreadIndex)
{
    PWLocation location;
    if (const LE_IF* node = getSpreadNode(spreadIndex))
        leLocationToGlobal(*node, location);
    return location;
}

std::pair<std::size_t, std::size_t> MainModel::spreadsNearView(const PWView_IF& view) const
{
    // The end is the largest size_t and not the number of spreads; a caller must cap it at its own
    // count before looping.
    if (!m_stacked)
        return {0, std::numeric_limits<std::size_t>::max()};
    const double left = m_spanBox.origin.x;
    // The shared box supplies the left and right edges for all spans, so a narrow spread may be in
    // the range although it lies to the side of the view.
    return stackedSpansInView(m_spans, left, left + m_spanBox.extents.width, view, PWLocation());
}

} // namespace Q7_NS
