#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_le_wrapper.h"
#include "core_engine/render/q7_render_styles.h"

#include <memory>
#include <string>

namespace Q7_NS {

/// Which corners of a background box are rounded.
struct BoxCorners {
    bool minXMinY = false;
    bool minXMaxY = false;
    bool maxXMaxY = false;
    bool maxXMinY = false;
};

/// Fills a box, optionally with rounded corners, behind the node it wraps: the wrapped node's
/// bounds when built, grown by a margin. The box is measured once and lies in the wrapped
/// node's frame; its bounds are the node's bounds.
class LEBackground : public LE_IFWrapper {
public:
    /// The radius is cut to half the shorter side; a negative or non-finite radius or margin
    /// counts as 0. Q7ProgramError when the style handle is null.
    LEBackground(std::unique_ptr<LE_IF> wrapped, HandleType<FillRenderStyle> style, const PWExtents& margin,
                 const BoxCorners& corners, float radius);

    const PWRegionDef& region() const { return m_region; }
    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override;
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getBounds() const override { return m_region.bounds(); }
    PWBounds getStyledBounds() const override { return m_region.bounds(); }
    PWBounds getRenderBounds(PWView_IF&) const override { return m_region.bounds(); }
    /// Hit inside the box or where the wrapped node is hit; reports the background.
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;
    PWPathDef getOutline() const override;

private:
    struct Copy {};
    LEBackground(Copy, std::unique_ptr<LE_IF> wrapped, const PWRegionDef& region, HandleType<FillRenderStyle> style);

    PWRegionDef m_region;
    HandleType<FillRenderStyle> m_style;
};

/// Strokes the rectangle of the wrapped node's bounds (grown by a margin, measured once) over
/// it; hit on the rectangle's outline or where the wrapped node is hit.
class LEBoundingBox : public LE_IFWrapper {
public:
    /// Q7ProgramError when the style handle is null.
    LEBoundingBox(std::unique_ptr<LE_IF> wrapped, HandleType<StrokeRenderStyle> style, const PWExtents& margin);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override;
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getBounds() const override { return m_box.bounds(); }
    PWBounds getStyledBounds() const override;
    PWBounds getRenderBounds(PWView_IF& view) const override;
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;

private:
    struct Copy {};
    LEBoundingBox(Copy, std::unique_ptr<LE_IF> wrapped, const PWContourDef& box, HandleType<StrokeRenderStyle> style);

    PWContourDef m_box;
    HandleType<StrokeRenderStyle> m_style;
};

} // namespace Q7_NS
