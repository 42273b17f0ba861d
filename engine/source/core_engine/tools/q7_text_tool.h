#pragma once

#include "core_engine/presentation/q7_timer.h"
#include "core_engine/tools/q7_drag_rect.h"
#include "core_engine/tools/q7_tool_base.h"
#include "core_engine/tools/q7_tool_hit_tests.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

class DocCMD_IF;
class FlowCursor;
class LayoutContainer_IF;
class LE_IF;
class VisibleCaret;

/// The text tool (identifier 1): places the caret, selects text by one to four clicks and
/// dragging, starts a drag of selected text on press and hold, gives a frame without text a
/// flow, draws a text box with Ctrl held, and types, deletes and moves the caret.
class TextTool : public ToolBase, public DragNotification_IF, public TimerNotification_IF {
public:
    /// The states of the tool's state machine (see updateState).
    enum State : int {
        kConstructed = 0,
        kDeactivated = 1,
        kOutsideUp = 2,
        kNoTarget = 3,
        kOverPathText = 4,
        kOverGraphicWithoutFlow = 5,
        kOverGraphicWithFlow = 6,
        kOverSelection = 7,
        kCommandHeld = 8,
        kOutsideDown = 9,
        kPressedNoTarget = 10,
        kPressedPathText = 11,
        kPressedGraphic = 12,
        kPressedSelection = 13,
        kDraggingText = 14,
        kPressedCommand = 15,
        kDragSelecting = 16,
        kExternalDrag = 17,
        kDrawingTextBox = 18,
    };
    /// Seconds a press on the selection must be held before the text is dragged.
    static constexpr double kPressHoldSeconds = 0.5;

    TextTool();
    TextTool(const TextTool&) = delete;
    TextTool& operator=(const TextTool&) = delete;
    ~TextTool() override;

    const char* toolName() const override { return "Text Tool"; }
    bool isTextTool() const override { return true; }
    void activate(DocPresentationContext& context) override;
    void deactivate(DocPresentationContext& context) override;
    void reset() override;
    void mouseDown(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseDragged(const PWPosition& position, const PWPosition& movement, uint64_t flags) override;
    void mouseUp(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseMoved(const PWPosition& position, uint64_t flags, int button) override;
    void flagsChanged(uint64_t flags) override;
    bool usesModifier(uint64_t mask) const override;
    void textSelectionChanged() override;
    /// The caret rests while the program is behind another one.
    void programInFrontChanged() override;

    // The keyboard: nothing while a press of the tool is under way.
    void keyTyped(uint32_t codePoint) override;
    void insertContentStreamItem(std::unique_ptr<ContentStreamItem_IF> item, bool flag) override;
    void deleteForward() override;
    void deleteBackward() override;
    void moveUp() override;
    void moveDown() override;
    void moveLeft() override;
    void moveRight() override;

    void buildFeedback() override;
    void buildOverlay(std::vector<PWBounds>& regions) override;
    std::string mouseActionText() const override;
    std::vector<PWToolUserAction> keyActionList() const override;
    void updateState(int event, uint64_t flags) override;

    void dragStarted(const PWPosition& start) override;
    void dragUpdated(const PWPosition& current) override;
    void dragRectFinished(const PWPosition& final) override;
    void timerFired(Timer& timer) override;

    int state() const { return m_state; }
    int previousState() const { return m_previousState; }
    int lastEvent() const { return m_lastEvent; }
    bool isPressed() const { return m_pressed; }
    int dragGesture() const { return m_dragGesture; }
    bool isPressTimerRunning() const { return m_pressTimer->isRunning(); }
    VisibleCaret* caret() const { return m_caret.get(); }
    /// Whether the last click cleared the text selection and left no caret: typed text then has
    /// nowhere to go until a click in the text places the caret. False once the text is
    /// selected again, at the next press and when the tool stops being current.
    bool clickClearedSelection() const { return m_clickCleared; }
    const DragRect& dragRect() const { return m_dragRect; }

private:
    /// Clears the gesture's flags, anchors and press timer.
    void gestureReset();
    /// The click goes to the pointer tool, which becomes current.
    void handToPointer(const PWPosition& position, uint64_t flags, int clicks);
    /// Selects the word, paragraph or flow of a multi-click at the cursor.
    void selectUnit(FlowCursor cursor, int clicks, const PWPosition& spreadPoint);
    /// The selection after a drag to the cursor, by the selection's mode.
    void extendSelection(FlowCursor cursor);
    /// Replaces a range by the command, or sends it at a caret.
    void insertAtSelection(const std::function<std::unique_ptr<DocCMD_IF>()>& make);
    int hoverClass() const;
    int pressClass() const;
    int hoverOrCommand(uint64_t flags) const;
    bool hoverIsStraightLine() const;
    bool inTextBoxDrag() const { return m_dragGesture == 1; }
    void applyState(int newState, bool notifyUnchanged);

    DragRect m_dragRect;
    bool m_pressed = false;
    int m_dragGesture = 0;
    std::unique_ptr<FlowCursor> m_anchorStart;
    std::unique_ptr<FlowCursor> m_anchorEnd;
    LayoutContainer_IF* m_pressedContainer = nullptr;
    LE_IF* m_pressedNode = nullptr;
    std::unique_ptr<VisibleCaret> m_caret;
    std::unique_ptr<Timer> m_pressTimer;
    int m_state = kConstructed;
    int m_previousState = kConstructed;
    int m_lastEvent = kToolEventContextNotification;
    int m_clicks = 0;
    bool m_clickCleared = false;
    SelectionToolHit m_hover;
    std::unique_ptr<LE_IF> m_hoverLabel;
};

} // namespace Q7_NS
