/*
 * Takes graphics down as numbers and turns the numbers back into live pointers when a command
 * runs. The constructors read the indices from live objects. resolve() goes the other way: it
 * walks the first layer's element list and layout list once each and binds both under the same
 * index. releaseResolvedGraphics() drops the pointers to single graphics but leaves the indices,
 * so resolve() can run again later.
 */
#include "core_engine/commands/q7_graphics_ref.h"

#include "core_engine/commands/q7_record_lookup.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_workspace.h"

#include <utility>

namespace Q7_NS {

GraphicsRef::GraphicsRef(PageManager& pageManager, unsigned long spreadIndex)
    : m_Master(pageManager.getMaster()), m_SpreadIndex(spreadIndex), m_PageManager(&pageManager),
      m_Spread(&spreadAt(pageManager, spreadIndex))
{
}

GraphicsRef::GraphicsRef(PageManager& pageManager, unsigned long spreadIndex, const std::vector<DE_IF*>& graphics)
    : GraphicsRef(pageManager, spreadIndex)
{
    m_ChildIndices.reserve(graphics.size());
    for (DE_IF* graphic : graphics)
        m_ChildIndices.push_back(CompositeUtils::getChildIndex(*graphic));
    m_Graphics = graphics;
}

void GraphicsRef::resolve(Document& document)
{
    // Unbound first, and bound only once everything is found: a record that failed to resolve
    // holds no pointer from an earlier run.
    m_PageManager = nullptr;
    m_Spread = nullptr;
    m_Graphics.clear();
    m_LayoutGraphics.clear();
    m_LayerRoot = nullptr;
    m_LayerHost = nullptr;

    findRecord(&document, [&] {
        PageManager& pageManager = m_Master != 0 ? document.getMasterPages() : document.getBodyPages();
        Spread& spread = spreadAt(pageManager, m_SpreadIndex);
        WorkspaceLayer& layer = firstLayerOf(spread);
        DE_IF& layerRoot = *layer.getDocumentRoot().asDE();
        LE_IF& layerHost = layer.getLayoutRoot();
        // One walk of each child list, however many graphics the record names.
        const std::vector<DE_IF*> elements = childrenOf(layerRoot);
        const std::vector<LE_IF*> nodes = childrenOf(layerHost);
        // Collected in locals first: if the third of five indices does not fit, the exception
        // leaves the members as empty as they were cleared above.
        std::vector<DE_IF*> graphics;
        std::vector<LE_IF*> layoutGraphics;
        graphics.reserve(m_ChildIndices.size());
        layoutGraphics.reserve(m_ChildIndices.size());
        for (long index : m_ChildIndices) {
            // Elements and nodes are separate lists, so the index is checked against both, and
            // before the cast, which would turn a negative long into a huge subscript.
            checkRecordIndex(index, elements.size());
            checkRecordIndex(index, nodes.size());
            graphics.push_back(elements[static_cast<std::size_t>(index)]);
            layoutGraphics.push_back(nodes[static_cast<std::size_t>(index)]);
        }

        m_PageManager = &pageManager;
        m_Spread = &spread;
        m_Graphics = std::move(graphics);
        m_LayoutGraphics = std::move(layoutGraphics);
        m_LayerRoot = &layerRoot;
        m_LayerHost = &layerHost;
    });
}

void GraphicsRef::releaseResolvedGraphics()
{
    // clear() alone keeps the capacity; shrink_to_fit() asks for the memory back. The layer roots
    // and m_ChildIndices stay as they are.
    m_Graphics.clear();
    m_Graphics.shrink_to_fit();
    m_LayoutGraphics.clear();
    m_LayoutGraphics.shrink_to_fit();
}

} // namespace Q7_NS
