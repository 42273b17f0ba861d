/*
 * Adapts one owned store of graphics to the collection interface; the store itself does the
 * cloning and the appending.
 */
#include "core_engine/selection/q7_clipboard_graphic_collection.h"

#include "core_engine/document/q7_de_if.h"

namespace Q7_NS {

// m_Graphics is never null afterwards, so the other methods dereference it unchecked.
ClipboardGraphicCollection::ClipboardGraphicCollection(std::unique_ptr<ClipboardGraphics> graphics)
    : m_Graphics(graphics ? std::move(graphics) : std::make_unique<ClipboardGraphics>())
{
}

std::unique_ptr<GraphicCollection_IF> ClipboardGraphicCollection::clone() const
{
    // Whole flows are cloned along, so neither collection depends on the other.
    return std::make_unique<ClipboardGraphicCollection>(std::make_unique<ClipboardGraphics>(*m_Graphics));
}

void ClipboardGraphicCollection::appendClonesTo(std::vector<std::unique_ptr<DE_IF>>& out, FlowManager& target,
                                                std::set<Flow*>& newFlows) const
{
    m_Graphics->appendClonesTo(out, target, newFlows);
}

} // namespace Q7_NS
