#pragma once

#include "core_engine/tools/q7_tool_base.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

class LE_IF;

/// The text-on-path tool (identifier 5): a click on a graphic's outline gives the path an
/// empty flow when it has none and hands the click to the text tool, which places the caret.
class TextOnPathTool : public ToolBase {
public:
    enum State : int {
        kConstructed = 0,
        kDeactivated = 1,
        kOutsideUp = 2,
        kNoPath = 3,
        kOverEmptyPath = 4,
        kOverPathText = 5,
        kOutsideDown = 6,
        kExternalDrag = 10,
    };

    TextOnPathTool();
    ~TextOnPathTool() override;

    const char* toolName() const override { return "Text Along Path Tool"; }
    void activate(DocPresentationContext& context) override;
    void deactivate(DocPresentationContext& context) override;
    void reset() override;
    void mouseDown(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseMoved(const PWPosition& position, uint64_t flags, int button) override;
    void flagsChanged(uint64_t flags) override;
    void buildFeedback() override;
    void buildOverlay(std::vector<PWBounds>& regions) override;
    std::string mouseActionText() const override;
    std::vector<PWToolUserAction> keyActionList() const override;
    void updateState(int event, uint64_t flags) override;

    int state() const { return m_state; }
    bool needsText() const { return m_needsText; }
    LE_IF* hoveredNode() const { return m_hovered; }

private:
    void hoverPick();

    LE_IF* m_hovered = nullptr;
    bool m_needsText = false;
    PWPosition m_mousePosition;
    int m_state = kConstructed;
    int m_previousState = kConstructed;
    int m_lastEvent = kToolEventContextNotification;
    std::unique_ptr<LE_IF> m_hoverLabel;
};

} // namespace Q7_NS
