#pragma once

#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/render/q7_render_styles.h"

#include <memory>
#include <string>

namespace Q7_NS {

class DE_IF;

/// Shows the wrap outline of a graphic whose text wrap is on: a thin dashed red line of
/// constant screen width, drawn only when the view asks for runarounds, hit along its line.
/// It keeps a copy of the outline taken when it was made; a change replaces the node.
class LERunaround : public LEHostImpl<LENullImpl, LE_IF, CompositeLeafImpl> {
public:
    /// The element's runaround outline in the graphic node's frame is copied.
    explicit LERunaround(const DE_IF& element);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LERunaround"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getBounds() const override { return m_outline.bounds(); }
    PWBounds getStyledBounds() const override { return getBounds(); }
    PWBounds getRenderBounds(PWView_IF& view) const override;
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;
    PWPathDef getOutline() const override { return m_outline; }

    const DE_IF* element() const { return m_element; }

private:
    LERunaround(const LERunaround& other) = default;

    const DE_IF* m_element;
    PWPathDef m_outline;
};

/// The pooled hairline style of runaround lines for the view's device scale.
HandleType<StrokeRenderStyle> runaroundStrokeStyle(const PWView_IF& view);

} // namespace Q7_NS
