/*
 * Layout nodes that draw a whole workspace by passing portray() on to it. One finds its workspace
 * through a document and a master spread index, the other is given it directly. Both only refer to
 * their target, as do their clones, so the document or workspace must outlive them.
 */
#include "core_engine/portrayal/q7_spread_portrayers.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"

namespace Q7_NS {

LEMasterSpreadPortrayer::LEMasterSpreadPortrayer(Document& document, int64_t masterSpreadIndex)
    : m_document(&document), m_masterSpreadIndex(masterSpreadIndex)
{
}

std::unique_ptr<LE_IF> LEMasterSpreadPortrayer::clone() const
{
    return std::unique_ptr<LE_IF>(new LEMasterSpreadPortrayer(*this));
}

void LEMasterSpreadPortrayer::portray(StyledView_IF& view, const PWLocation& parentLocation,
                                      const PortrayContext& context, bool cull)
{
    // Looked up on every draw, so the index must still be valid then.
    Spread& master = m_document->getMasterPages().getSpread(static_cast<std::size_t>(m_masterSpreadIndex));
    master.getWorkspace().portray(view, composeLocation(parentLocation, getLocation()), context, cull);
}

WorkspacePortrayer::WorkspacePortrayer(Workspace& workspace, const PWBounds& bounds)
    : m_workspace(&workspace), m_bounds(bounds)
{
}

std::unique_ptr<LE_IF> WorkspacePortrayer::clone() const
{
    return std::unique_ptr<LE_IF>(new WorkspacePortrayer(*this));
}

void WorkspacePortrayer::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                                 bool cull)
{
    // Unlike the master portrayer, this adds no location of its own.
    m_workspace->portray(view, parentLocation, context, cull);
}

} // namespace Q7_NS
