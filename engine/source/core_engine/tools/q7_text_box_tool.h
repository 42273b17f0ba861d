#pragma once

#include "core_engine/tools/q7_drag_rect.h"
#include "core_engine/tools/q7_tool_base.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Q7_NS {

/// The rectangle of a text box drag: shift keeps it square, option makes the press point its
/// centre; invalid unless the drag spans an area.
PWBounds textBoxBounds(const DragRect& drag, bool constrain, bool fromCentre);
/// Appends a new text frame without stroke or fill and with an empty flow for the drag to the
/// context's current spread as one undoable command in its history; afterwards toolAfter is
/// current there and the caret stands in the new frame. False when the drag spans no area or
/// the history takes no command.
bool createTextBox(DocPresentationContext& context, const DragRect& drag, bool constrain, bool fromCentre,
                   long toolAfter);
/// The rubber band of a text box drag: a light blue area with its outline and diagonals.
void portrayTextBoxBand(DocPresentationContext& context, const DragRect& drag, bool constrain, bool fromCentre);
/// The region the rubber band covers.
void addTextBoxRepair(DocPresentationContext& context, const DragRect& drag, bool constrain, bool fromCentre,
                      std::vector<PWBounds>& regions);

/// The text box tool (identifier 16): a rectangle dragged on the page becomes a new empty text
/// frame with the caret in it, the text tool current afterwards unless the tool lock is on.
class TextBoxTool : public ToolBase, public DragNotification_IF {
public:
    enum State : int {
        kConstructed = 0,
        kDeactivated = 1,
        kOutsideUp = 2,
        kOverView = 3,
        kOutsideDown = 4,
        kPressed = 5,
        kDragging = 6,
        kExternalDrag = 7,
    };

    TextBoxTool();

    const char* toolName() const override { return "Text Box Tool"; }
    bool isDrawingTool() const override { return true; }
    void activate(DocPresentationContext& context) override;
    void deactivate(DocPresentationContext& context) override;
    void reset() override;
    void mouseDown(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseDragged(const PWPosition& position, const PWPosition& movement, uint64_t flags) override;
    void mouseUp(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseMoved(const PWPosition& position, uint64_t flags, int button) override;
    void flagsChanged(uint64_t flags) override;
    bool usesModifier(uint64_t mask) const override;
    void buildFeedback() override;
    void buildOverlay(std::vector<PWBounds>& regions) override;
    std::string mouseActionText() const override;
    std::vector<PWToolUserAction> keyActionList() const override;
    void updateState(int event, uint64_t flags) override;

    void dragStarted(const PWPosition& start) override;
    void dragUpdated(const PWPosition& current) override;
    void dragRectFinished(const PWPosition& final) override;

    int state() const { return m_state; }
    bool isConstrained() const { return m_constrain; }
    bool isFromCentre() const { return m_fromCentre; }
    const DragRect& dragRect() const { return m_dragRect; }

private:
    void copyModifiers(uint64_t flags);

    DragRect m_dragRect;
    bool m_pressed = false;
    int m_dragInProgress = 0;
    bool m_constrain = false;
    bool m_fromCentre = false;
    int m_state = kConstructed;
    int m_previousState = kConstructed;
    int m_lastEvent = kToolEventContextNotification;
};

} // namespace Q7_NS
