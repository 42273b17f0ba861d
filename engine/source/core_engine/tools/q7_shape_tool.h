#pragma once

#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/tools/q7_drag_rect.h"
#include "core_engine/tools/q7_drawing_tool_support.h"

#include <memory>
#include <string>

namespace Q7_NS {

class PWShape_IF;

/// Draws one preset shape by dragging its rectangle: shift keeps the preset's proportions,
/// option spans the rectangle about the press, command makes a text shape without stroke or
/// fill; the release appends the graphic as one command.
class ShapeTool : public DrawingToolBase, public DragNotification_IF {
public:
    /// States of the tool's machine.
    enum State : int {
        kNew = 0, kDeactivated = 1, kOutsideUp = 2, kOverView = 3, kOutsideDown = 4, kPressed = 5,
        kDragging = 6, kExternalDrag = 7,
    };

    /// Takes the prototype over (its bounds give the proportions and the scale reference);
    /// `filled` is false for the line shapes.
    ShapeTool(std::unique_ptr<PWShape_IF> prototype, std::string name, bool filled, const GraphicStyle& style);
    ~ShapeTool() override;

    void mouseDown(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseUp(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseDragged(const PWPosition& position, const PWPosition& movement, uint64_t flags) override;
    void mouseMoved(const PWPosition& position, uint64_t flags, int button) override;
    void flagsChanged(uint64_t flags) override;
    bool usesModifier(uint64_t modifier) const override { return modifier == kModOption; }

    const char* toolName() const override { return m_name.c_str(); }
    void activate(DocPresentationContext& context) override;
    bool isDrawingTool() const override { return true; }
    void reset() override;
    void buildFeedback() override;
    void buildOverlay(std::vector<PWBounds>& regions) override;
    std::string mouseActionText() const override;
    std::vector<PWToolUserAction> keyActionList() const override;
    void updateState(int event, uint64_t flags) override;

    void dragStarted(const PWPosition&) override { m_dragInProgress = true; }
    void dragUpdated(const PWPosition&) override {}
    void dragRectFinished(const PWPosition&) override;

    /// The style new shapes copy; creating a shape writes its stroke and fill switches here.
    const GraphicStyle& toolStyle() const { return m_style; }
    bool isFilled() const { return m_filled; }
    const PWShape_IF& prototype() const { return *m_prototype; }

protected:
    uint16_t cursorOf(int state) const override;

private:
    void copyModifiers(uint64_t flags);
    void clearFlags();
    /// The rectangle the shape will span, invalid while there is none to draw.
    PWBounds constrainedRectangle() const;
    /// The prototype's outline scaled to the rectangle, in the prototype's own frame.
    PWPathDef scaledOutline(const PWBounds& rectangle) const;

    DragRect m_drag{this};
    std::unique_ptr<PWShape_IF> m_prototype;
    bool m_filled;
    bool m_dragInProgress = false;
    bool m_commandHeld = false;
    bool m_shiftHeld = false;
    bool m_optionHeld = false;
    std::string m_name;
    GraphicStyle m_style;
    std::unique_ptr<LE_IF> m_readout;
};

} // namespace Q7_NS
