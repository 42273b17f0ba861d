#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/layout/q7_le_host.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Q7_NS {

class Document;
class Workspace;

/// Draws the master spread assigned to a body spread beneath the body spread's own layers,
/// live from the document at each portrayal. Takes no part in hit testing.
class LEMasterSpreadPortrayer : public LEHostImpl<LENullImpl, LE_IF, CompositeLeafImpl> {
public:
    /// masterSpreadIndex: a spread index of the document's master pages.
    LEMasterSpreadPortrayer(Document& document, int64_t masterSpreadIndex);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEMasterSpreadPortrayer"; }
    /// Throws the master pages' Q7RangeError when the index no longer names a master spread.
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;

    int64_t getMasterSpreadIndex() const { return m_masterSpreadIndex; }

private:
    LEMasterSpreadPortrayer(const LEMasterSpreadPortrayer& other) = default;

    Document* m_document;
    int64_t m_masterSpreadIndex;
};

/// Draws one spread's layers in the screen model, live from its workspace. Its bounds are the
/// rectangle it was given; it never hits.
class WorkspacePortrayer : public LEHostImpl<LENullImpl, LE_IF, CompositeLeafImpl> {
public:
    WorkspacePortrayer(Workspace& workspace, const PWBounds& bounds);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "WorkspacePortrayer"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getBounds() const override { return m_bounds; }
    PWBounds getStyledBounds() const override { return m_bounds; }
    PWBounds getRenderBounds(PWView_IF&) const override { return m_bounds; }
    bool hit(PWView_IF&, const PWPosition&, double&, LEVisitor_IF*, bool) override { return false; }

    Workspace& getWorkspace() const { return *m_workspace; }

private:
    WorkspacePortrayer(const WorkspacePortrayer& other) = default;

    Workspace* m_workspace;
    PWBounds m_bounds;
};

} // namespace Q7_NS
