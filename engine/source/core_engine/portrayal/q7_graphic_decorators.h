#pragma once

#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_le_wrapper.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/render/q7_render_attributes.h"
#include "core_engine/render/q7_styled_view_if.h"

#include <cstdint>

#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

/// The marker (interface id 24) of a node that answers pickers as one piece of geometry.
class LEGeometry_IF : public ObjectInterface_IF {
public:
    ~LEGeometry_IF() override = default;
};

/// Strokes the path as a device hairline with the dash list, in difference blending so that it
/// shows on any background; the stroke colour is the view's. Leaves draw mode 0 behind.
void drawDashedOutline(const PWPathDef& path, StyledView_IF& view, bool antialias, double alpha,
                       const DashPattern& dashes, int flag);

/// Makes a whole decoration chain answer pickers as one node: nothing inside reports itself.
class LEGeometryHitLogger : public LE_IFWrapper, public LEGeometry_IF {
public:
    explicit LEGeometryHitLogger(std::unique_ptr<LE_IF> wrapped) : LE_IFWrapper(std::move(wrapped)) {}

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override;
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;
    /// Only the geometry marker; other ids are not forwarded.
    bool supports(int id) const override { return id == kLEGeometryInterface; }
};

/// A dashed hairline along the outline of a shape without stroke, drawn over the wrapped chain
/// when the view option showShapeOutlines (0x8) is on; its dash keeps one length on screen.
class LEShapeOutlineDash : public LE_IFWrapper {
public:
    /// The outline is shared with the node's clones and with the chain it was built for; a
    /// null outline counts as empty.
    LEShapeOutlineDash(std::unique_ptr<LE_IF> wrapped, PWSharedPath outline);
    LEShapeOutlineDash(std::unique_ptr<LE_IF> wrapped, PWPathDef outline);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override;
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getBounds() const override;
    PWBounds getStyledBounds() const override;
    PWBounds getRenderBounds(PWView_IF& view) const override;
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;
    PWPathDef getOutline() const override { return *m_outline; }

private:
    PWSharedPath m_outline;
};

/// Clips what it wraps (a placed image) to a region, and refuses hits outside the region
/// before the wrapped node is asked. Its bounds are the region's.
class LEClipperDecorator : public LE_IFWrapper {
public:
    /// Shares the region with the node's clones and with the chain it was built for.
    LEClipperDecorator(std::unique_ptr<LE_IF> wrapped, PWSharedRegion clipRegion, bool clip);
    /// A copy of the region, its contours closed and its caches updated.
    LEClipperDecorator(std::unique_ptr<LE_IF> wrapped, const PWRegionDef& clipRegion, bool clip);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override;
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getBounds() const override { return m_region.bounds(); }
    PWBounds getStyledBounds() const override { return m_region.bounds(); }
    PWBounds getRenderBounds(PWView_IF&) const override { return m_region.bounds(); }
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;

private:
    PWSharedRegion m_region;
    bool m_clip;
};

/// Draws what it wraps at the graphic's overall opacity, or at none when the view option
/// showStrokeAndFillColour (0x400000) is off; reduced opacity (0x80000) takes 15 % of it.
class LEOverallAlpha : public LE_IFWrapper {
public:
    /// An alpha outside 0 to 1 is clamped; a non-finite one counts as 1.
    LEOverallAlpha(std::unique_ptr<LE_IF> wrapped, double alpha);

    double alpha() const { return m_alpha; }
    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override;
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;

private:
    double m_alpha;
};

} // namespace Q7_NS
