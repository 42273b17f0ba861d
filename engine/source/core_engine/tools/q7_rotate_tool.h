#pragma once

#include "core_engine/tools/q7_selection_tool_base.h"

namespace Q7_NS {

/// The rotate tool (identifier 3): a graphic turns about its centre, or with option about the
/// handle opposite the one dragged, by the angle the pointer sweeps round that pivot; shift
/// keeps the resulting angle a multiple of 5 degrees. The whole drag is one history entry.
class RotateTool : public SelectionToolBase {
public:
    RotateTool();

    const char* toolName() const override { return "Rotation Tool"; }
    bool usesModifier(uint64_t mask) const override;
    std::string mouseActionText() const override;
    std::vector<PWToolUserAction> keyActionList() const override;

    /// The angle (radians) the grabbed graphic's location takes for the pointer at `current`;
    /// 0 without a grabbed handle.
    double targetAngle(const PWPosition& current) const;
    const PWPosition& pivot() const { return m_pivot; }
    const PWPosition& modelPivot() const { return m_modelPivot; }

protected:
    std::unique_ptr<LE_IF> makeController(LE_IF& graphic) override;
    void handlePressed() override;
    void handleStep(bool afterDrag) override;
    void handleOverlay(std::vector<PWBounds>& regions) override;
    void handleFeedback() override;

private:
    void computePivot();
    /// Puts the grabbed controller back over its graphic, so that the knobs turn with it.
    void followGraphic();

    PWPosition m_current;
    double m_startAngle = 0.0;
    PWLocation m_savedLocation;
    PWLocation m_spreadLocation;
    PWPosition m_pivot;
    PWPosition m_modelPivot;
};

} // namespace Q7_NS
