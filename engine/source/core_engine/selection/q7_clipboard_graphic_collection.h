#pragma once

#include "core_engine/commands/q7_graphic_collection_if.h"
#include "core_engine/selection/q7_clipboard_graphics.h"

#include <memory>

namespace Q7_NS {

/// Clipboard graphics as a collection that the append command copies into a spread.
class ClipboardGraphicCollection : public GraphicCollection_IF {
public:
    /// Null is taken as an empty collection.
    explicit ClipboardGraphicCollection(std::unique_ptr<ClipboardGraphics> graphics);

    std::unique_ptr<GraphicCollection_IF> clone() const override;
    void appendClonesTo(std::vector<std::unique_ptr<DE_IF>>& out, FlowManager& target,
                        std::set<Flow*>& newFlows) const override;

private:
    std::unique_ptr<ClipboardGraphics> m_Graphics;
};

} // namespace Q7_NS
