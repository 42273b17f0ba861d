#include "core_engine/layout/q7_workspace.h"

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_exception.h"

#include <utility>

namespace Q7_NS {

namespace {

// Layers are few; room for the usual count saves regrowing while a document loads.
constexpr std::size_t kReservedLayers = 10;

} // namespace

WorkspaceLayer::WorkspaceLayer(std::unique_ptr<LayerElementRoot_IF> documentRoot, LEGroupHost& layoutRoot)
    : m_documentRoot(std::move(documentRoot)), m_layoutRoot(&layoutRoot)
{
    if (!m_documentRoot)
        throw Q7ProgramError("WorkspaceLayer", "WorkspaceLayer()", "no element root");
}

WorkspaceLayer::~WorkspaceLayer() = default;

LE_IF* WorkspaceLayer::appendGraphic(std::unique_ptr<LETwinElement_IF> element)
{
    if (!element)
        throw Q7ProgramError("WorkspaceLayer", "appendGraphic()", "null element");
    std::unique_ptr<LE_IF> twin = element->createLE();
    if (!twin)
        throw Q7ProgramError("WorkspaceLayer", "appendGraphic()", "element made no layout twin");
    LE_IF* appended = twin.get();
    m_layoutRoot->appendChild(std::move(twin));
    LETwinElement_IF& joined = *element;
    m_documentRoot->appendElement(std::move(element));
    joined.joinedHierarchy();
    return appended;
}

void WorkspaceLayer::persist(Archiver_IF& archiver) const
{
    ArchiverElement layer = archiver.beginElement("Layer");
    m_documentRoot->persistChildren(archiver);
}

Workspace::Workspace(Spread* spread, RunaroundTracker* tracker, std::size_t layerCount,
                     LayerElementRootFactory makeLayerRoot)
    : m_spread(spread), m_makeLayerRoot(std::move(makeLayerRoot)), m_root(spread, tracker)
{
    if (!m_makeLayerRoot)
        throw Q7ProgramError("Workspace", "Workspace()", "no layer root factory");
    m_layers.reserve(kReservedLayers);
    for (std::size_t i = 0; i < layerCount; ++i)
        addLayer();
}

Workspace::~Workspace()
{
    // The layers' layout roots and their twins go while the root still stands whole, so that
    // a twin that looks up its tree on the way out finds a whole tree; the layers and their
    // elements go after.
    m_root.deleteAllChildren();
}

void Workspace::addLayer()
{
    auto layoutRoot = std::make_unique<LEGroupHost>();
    auto layer = std::make_unique<WorkspaceLayer>(m_makeLayerRoot(), *layoutRoot);
    // Room first, so that nothing can fail once the root holds the layer's layout root.
    m_layers.reserve(m_layers.size() + 1);
    m_root.appendChild(std::move(layoutRoot));
    m_layers.push_back(std::move(layer));
}

void Workspace::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                        bool cull)
{
    m_root.portray(view, parentLocation, context, cull);
}

WorkspaceLayer& Workspace::getLayer(std::size_t index)
{
    if (index >= m_layers.size())
        throw Q7RangeError("Workspace", "getLayer()", rangeErrorText(static_cast<long long>(index), m_layers.size()));
    return *m_layers[index];
}

} // namespace Q7_NS
