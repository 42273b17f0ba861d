#pragma once

#include "core_engine/portrayal/q7_pickers.h"
#include "core_engine/presentation/q7_main_view_picker.h"
#include "core_engine/tools/q7_drawing_tool_support.h"

#include <string>
#include <vector>

namespace Q7_NS {

class LayoutContainer_IF;

/// Links text containers into a flow and unlinks them: a click on a source frame or path, then
/// on a destination, sends one link command; a click on empty space cuts the source's outgoing
/// link. Command-click and double click hand the click to the text tool.
class FlowLinkTool : public DrawingToolBase {
public:
    using Pick = MainViewPicker<LELayoutContainerPicker>;

    FlowLinkTool() = default;
    ~FlowLinkTool() override = default;

    /// The states of the machine: choosing a source, then a target for it.
    enum State : int {
        kIdle = 0,
        kDeactivated = 1,
        kOutsideUp = 2,
        kChooseEmpty = 3,
        kChooseOverPath = 4,
        kChooseOverColumn = 5,
        kTargetSourcePath = 6,
        kTargetSourceColumn = 7,
        kTargetEmpty = 8,
        kTargetEmptyLinked = 9,
        kTargetEarlier = 10,
        kTargetOverPath = 11,
        kTargetOverColumn = 12,
        kOutsideDown = 13,
        kPressedSourcePath = 14,
        kPressedSourceColumn = 15,
        kPressedEmpty = 16,
        kPressedTargetPath = 17,
        kPressedTargetColumn = 18,
        kExternalDrag = 19,
    };

    void activate(DocPresentationContext& context) override;
    void deactivate(DocPresentationContext& context) override;
    void mouseDown(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseUp(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseMoved(const PWPosition& position, uint64_t flags, int button) override;
    void flagsChanged(uint64_t flags) override;
    void cancelOperation() override;
    void reset() override;
    void flowChanged() override;
    void currentSpreadChanged() override {}
    const char* toolName() const override { return "Text Flow Tool"; }
    void buildFeedback() override;
    void buildOverlay(std::vector<PWBounds>& regions) override;
    std::string mouseActionText() const override;
    std::vector<PWToolUserAction> keyActionList() const override;
    void updateState(int event, uint64_t flags) override;

    bool isLinking() const { return m_linking != 0; }
    static int cursorForState(int state);

private:
    void clearPicks();
    /// H, the host under the mouse; S, the chosen source; null when none.
    LE_IF* hovered() const { return m_hover.getPicked(); }
    LE_IF* source() const { return m_source.getPicked(); }
    bool sourceHasLink() const;
    /// H comes before S in the flow they share.
    bool hoverIsEarlier() const;
    int chooseState() const;
    int targetState() const;
    void setState(int state);
    uint16_t cursorOf(int state) const override { return static_cast<uint16_t>(cursorForState(state)); }

    int m_linking = 0;
    Pick m_hover;
    Pick m_source;
};

/// The container a picked host stands for: its frame when the host is a frame, else its path;
/// null for none.
LayoutContainer_IF* layoutContainerOfHost(LE_IF* host);

} // namespace Q7_NS
