#pragma once

#include "core_engine/foundation/q7_persist.h"
#include "core_engine/layout/q7_layout_document_if.h"
#include "core_engine/layout/q7_layout_roots.h"
#include "core_engine/layout/q7_le_host.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace Q7_NS {

class Archiver_IF;

/// Makes the empty element root of a new layer.
using LayerElementRootFactory = std::function<std::unique_ptr<LayerElementRoot_IF>()>;

/// One layer of a spread: a document-element root and a layout root side by side, whose
/// children are the layer's elements and their layout twins, in the same stacking order.
/// The layout root hangs under the workspace root, which owns it. Writes "Layer".
class WorkspaceLayer : public Persist_IF {
public:
    /// The layout root is not owned: the workspace root deletes it, and the twins with it,
    /// before the layer and its elements go.
    WorkspaceLayer(std::unique_ptr<LayerElementRoot_IF> documentRoot, LEGroupHost& layoutRoot);
    ~WorkspaceLayer() override;
    WorkspaceLayer(const WorkspaceLayer&) = delete;
    WorkspaceLayer& operator=(const WorkspaceLayer&) = delete;

    /// Has the element create its layout twin, appends the twin to the layout root and the
    /// element to the document root (both take them over), then tells the element it joined
    /// the hierarchy. Returns the twin. Throws Q7ProgramError, changing nothing (the element is
    /// deleted), for a null element or one that makes no twin.
    LE_IF* appendGraphic(std::unique_ptr<LETwinElement_IF> element);

    /// "Layer" with no attributes holding each element of the document root in order.
    void persist(Archiver_IF& archiver) const override;

    LayerElementRoot_IF& getDocumentRoot() { return *m_documentRoot; }
    LEGroupHost& getLayoutRoot() { return *m_layoutRoot; }
    const LEGroupHost& getLayoutRoot() const { return *m_layoutRoot; }

private:
    std::unique_ptr<LayerElementRoot_IF> m_documentRoot;
    LEGroupHost* m_layoutRoot;
};

/// The layers of one spread with the spread's layout root, under which the layers' layout
/// roots hang in layer order. Lives as long as its spread; layers are only added.
class Workspace {
public:
    /// Neither the spread nor the tracker is owned; the factory makes each layer's element root.
    Workspace(Spread* spread, RunaroundTracker* tracker, std::size_t layerCount, LayerElementRootFactory makeLayerRoot);
    /// Deletes the layers' layout roots with their twins, then the root, then the layers with
    /// the elements the twins stood for.
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    /// Appends a layer with an empty element root and an empty layout root at zero location.
    void addLayer();
    /// Draws every layer in layer order with the generic host portrayal of the workspace root.
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context, bool cull);

    Spread* getSpread() { return m_spread; }
    std::size_t getLayerCount() const { return m_layers.size(); }
    /// Q7RangeError for an index that names no layer.
    WorkspaceLayer& getLayer(std::size_t index);
    LEWorkspaceRoot& getRoot() { return m_root; }
    const LEWorkspaceRoot& getRoot() const { return m_root; }

private:
    Spread* m_spread;
    LayerElementRootFactory m_makeLayerRoot;
    std::vector<std::unique_ptr<WorkspaceLayer>> m_layers;
    // Declared after the layers, so it is destroyed before them.
    LEWorkspaceRoot m_root;
};

} // namespace Q7_NS
