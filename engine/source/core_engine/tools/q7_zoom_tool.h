#pragma once

#include "core_engine/tools/q7_tool_base.h"

#include <string>
#include <vector>

namespace Q7_NS {

/// Zooms the view about the clicked point (in by 1.1, out with Shift) and pans it while the
/// mouse is dragged; it makes no document change and draws nothing.
class ZoomTool : public ToolBase {
public:
    /// The factors are the single-precision values of 1.1 and 1 / 1.1, widened.
    static constexpr double kZoomIn = static_cast<double>(1.1f);
    static constexpr double kZoomOut = static_cast<double>(1.0f / 1.1f);

    /// The states of the machine: over the view ready to zoom in or out, pressed, panning.
    enum State : int {
        kIdle = 0,
        kDeactivated = 1,
        kOutsideUp = 2,
        kOverZoomIn = 3,
        kOverZoomOut = 4,
        kOutsideDown = 5,
        kPressedZoomIn = 6,
        kPressedZoomOut = 7,
        kPanning = 8,
        kExternalDrag = 9,
    };

    ZoomTool() = default;
    ~ZoomTool() override = default;

    void activate(DocPresentationContext& context) override;
    void deactivate(DocPresentationContext& context) override;
    void mouseDown(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseUp(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseDragged(const PWPosition& position, const PWPosition& movement, uint64_t flags) override;
    void mouseMoved(const PWPosition& position, uint64_t flags, int button) override;
    void flagsChanged(uint64_t flags) override;
    const char* toolName() const override { return "Zoom Tool"; }
    void reset() override {}
    void buildFeedback() override {}
    void buildOverlay(std::vector<PWBounds>&) override {}
    std::string mouseActionText() const override;
    std::vector<PWToolUserAction> keyActionList() const override;
    void updateState(int event, uint64_t flags) override;

    int state() const { return m_state; }
    static int cursorForState(int state);

private:
    void setState(int state);
    void pan();

    int m_state = kIdle;
    PWPosition m_panMovement;
};

} // namespace Q7_NS
