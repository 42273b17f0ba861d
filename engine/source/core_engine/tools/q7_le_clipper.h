#pragma once

#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_le_host.h"

#include <memory>
#include <string>

namespace Q7_NS {

/// A group of tool-feedback nodes clipped to a region, so that a label cannot spill out of the
/// rectangle being dragged; made, portrayed once and deleted by the tool.
class LEClipper : public LEHostImpl<LENullImpl, LE_IF, CompositeNodeImpl> {
public:
    /// Clips to the region (a copy, closed and updated); the flag goes with it to the view.
    LEClipper(const PWRegionDef& clipRegion, bool clip);
    /// Clips to the rectangle of the bounds.
    explicit LEClipper(const PWBounds& clipRectangle);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEClipper[LEHostImpl]"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    /// The clip region's bounds, whatever the children cover.
    PWBounds getBounds() const override { return m_clipRegion.bounds(); }
    PWBounds getStyledBounds() const override { return m_clipRegion.bounds(); }
    PWBounds getRenderBounds(PWView_IF&) const override { return m_clipRegion.bounds(); }
    /// Only a point inside the region (even-odd) can hit a child.
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;

    const PWRegionDef& clipRegion() const { return m_clipRegion; }

private:
    PWRegionDef m_clipRegion;
    bool m_clip;
};

} // namespace Q7_NS
