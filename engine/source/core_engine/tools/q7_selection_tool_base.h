#pragma once

// What the pointer, reshape and rotate tools share: selecting by click, shift-click and
// rectangle, moving the selection by its body (option duplicates it first), the delete and
// arrow keys, the controllers over the selected graphics, and the state machine that sets the
// cursor and the information texts. Each tool brings its controllers and what dragging one of
// their handles does; the state numbers, cursors and transitions of its machine are data.

#include "core_engine/commands/q7_graphics_ref.h"
#include "core_engine/document/q7_doc_cmd_if.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/tools/q7_drag_rect.h"
#include "core_engine/tools/q7_tool_base.h"
#include "core_engine/tools/q7_tool_hit_tests.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS {

class DE_IF;
class DocCMD_IF;
class DocCMDStream_IF;

/// How a selection tool's machine classifies the pointer: the state each situation gives (a
/// tool without image-tool shortcuts keeps its state where a shortcut is met), the cursor of
/// every state and the transitions by state and event.
struct SelectionToolStateTable {
    /// The state stays as it is.
    static constexpr int kUnchanged = -1;

    /// What decides the new state of a transition.
    enum Rule : int {
        kFixed,      ///< the target state
        kByButton,   ///< kPress with the primary button down, else kHover
        kHover,      ///< what lies under the pointer, button up
        kPress,      ///< the same, button down
        kPressAgain, ///< a press while a handle or a body is already under the pointer
        kPressOverGraphic,
        kPressOverSelected,
        kReleaseFromGraphic,
        kReleaseFromShortcut,
        kReleaseFromMove,
    };

    struct Transition {
        int state;
        int firstEvent;
        int lastEvent;
        Rule rule;
        int target = kUnchanged;
    };

    // The states of the situations.
    int deactivated;
    int outsideUp;
    int empty;
    int overGraphic;
    int overHandle;
    int overOwnBody;
    int overShortcut;
    int outsideDown;
    int pressedEmpty;
    int pressedGraphic;
    int pressedHandle;
    int pressedOwnBody;
    int pressedShortcut;
    int draggingRectangle;
    int draggingHandle;
    int movingGraphics;
    int externalDrag;
    /// The cursor of each state; the state where option turns the open hand into the copy one.
    std::vector<std::uint16_t> cursors;
    int optionCopyState;
    std::vector<Transition> transitions;
};

/// Whether two picks found the same things (all six fields).
bool samePick(const SelectionToolHit& a, const SelectionToolHit& b);

/// The shared selection tool: the members a press and a drag carry, the machine, selecting and
/// moving; the tool's handles through the hooks below.
class SelectionToolBase : public ToolBase, public DragNotification_IF {
public:
    enum DragKind : int { kNoDrag = 0, kRectangleDrag = 1, kMoveDrag = 2, kHandleDrag = 3 };

    ~SelectionToolBase() override;

    void mouseDown(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseDragged(const PWPosition& position, const PWPosition& movement, uint64_t flags) override;
    void mouseUp(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseMoved(const PWPosition& position, uint64_t flags, int button) override;
    void flagsChanged(uint64_t flags) override;
    void deleteForward() override { deleteSelection(); }
    void deleteBackward() override { deleteSelection(); }
    void moveUp() override { nudge(0); }
    void moveDown() override { nudge(1); }
    void moveLeft() override { nudge(2); }
    void moveRight() override { nudge(3); }

    void activate(DocPresentationContext& context) override;
    /// A drag under way is filed in the history first, so nothing it changed is left outside.
    void deactivate(DocPresentationContext& context) override;
    void reset() override;
    void currentSpreadChanged() override;
    void selectionChanged() override;
    bool isSelectionTool() const override { return true; }

    void buildFeedback() override;
    void buildOverlay(std::vector<PWBounds>& regions) override;
    void updateState(int event, uint64_t flags) override;

    void dragStarted(const PWPosition&) override {}
    void dragUpdated(const PWPosition&) override;
    void dragRectFinished(const PWPosition&) override;

    int state() const { return m_state; }
    int previousState() const { return m_previousState; }
    int dragKind() const { return m_dragKind; }
    bool isPressed() const { return m_pressed; }
    const SelectionToolHit& currentPick() const { return m_currentPick; }
    /// The move under way began by duplicating the selection.
    bool isDuplicating() const { return m_duplicating; }
    /// The controllers over the selected graphics, in model coordinates.
    LE_IF& controllers() { return m_controllers; }
    /// The read-out the last overlay pass built; null before one.
    const LE_IF* readout() const { return m_readout.get(); }

protected:
    SelectionToolBase(const SelectionToolStateTable& table, bool grabHandlesWithShift);

    // ---- what each tool supplies ----
    /// The controller over one selected graphic; its location is set by the caller.
    virtual std::unique_ptr<LE_IF> makeController(LE_IF& graphic) = 0;
    /// A handle was grabbed at the press.
    virtual void handlePressed() {}
    /// One step of a handle drag; after a modifier change the pointer has not moved.
    virtual void handleStep(bool afterDrag) = 0;
    /// Steps the stream of a handle drag still needs before it is filed (release or
    /// deactivation).
    virtual void handleFinished() {}
    /// The handle drag's share of the repair regions and of the feedback.
    virtual void handleOverlay(std::vector<PWBounds>&) {}
    virtual void handleFeedback() {}
    /// A press that the tool hands to another tool before anything else; true when it did.
    virtual bool pressHandedOver(const PWPosition&, uint64_t) { return false; }

    // ---- shared helpers for the tools ----
    /// Runs the step through the drag's stream, creating a Stream on the first step; nothing
    /// once a step of this drag has failed.
    template <class Stream>
    void runStep(std::unique_ptr<DocCMD_IF> step, StepKeeping keeping)
    {
        if (m_dragFailed)
            return;
        if (!m_stream)
            m_stream = std::make_unique<Stream>();
        runInStream(std::move(step), keeping);
    }
    /// Runs the step on the drag's stream through the document's guarded door; a step that
    /// throws abandons the drag.
    void runInStream(std::unique_ptr<DocCMD_IF> step, StepKeeping keeping);
    /// Files the stream in the document's history (one entry) and forgets it.
    void fileStream();
    /// The grabbed controller's graphic element; null without one.
    DE_IF* grabbedElement() const;
    /// The graphic's location in spread coordinates.
    static PWLocation spreadLocationOf(const LE_IF& graphic);
    /// The context's snapped pointer in the grabbed graphic's own frame.
    PWPosition snappedPointerInGrabbedFrame() const;
    void portrayReadout();
    void replaceReadout(std::unique_ptr<LE_IF> readout, std::vector<PWBounds>& regions);
    void rebuildControllers();

    LEGraphicControl_IF* m_grabbed = nullptr;
    bool m_buttonDown = false;
    bool m_pressed = false;
    int m_dragKind = kNoDrag;
    PWPosition m_pressPosition;
    PWPosition m_lastPosition;
    std::unique_ptr<DocCMDStream_IF> m_stream;
    /// A step of the drag under way failed: the rest of the drag is ignored until the release.
    bool m_dragFailed = false;
    /// Shift and option in the flags of the tool's last event.
    bool m_toolShift = false;
    bool m_toolOption = false;

private:
    void deleteSelection();
    void nudge(int direction);
    void grab(LEGraphicControl_IF& controller);
    LEGraphicControl_IF* hitController(const PWPosition& position);
    LE_IF* pickGraphic(const PWPosition& position);
    void moveStep(const PWPosition& position);
    /// The selection's new origin (spread coordinates) moved back onto the pasteboard.
    PWPosition keptOnPasteboard(const PWPosition& origin, const PWBounds& outline) const;
    /// When the selection's centre (spread coordinates, before the step) lies over another
    /// spread, the selection moves there and the press origin with it.
    void migrateAcrossSpreads(const PWPosition& spreadCentre);
    /// The move's closing record, added to the stream without running.
    void recordMove();
    PWLocation firstSelectedLocation() const;
    int classify(SelectionToolStateTable::Rule rule, const SelectionToolHit& pick, bool pressed) const;
    void applyState(int newState);
    std::uint16_t cursorOf(int state) const;
    void clearPress();
    /// After a failed step: the stream is dropped (the document already cleared its history)
    /// and the drag goes no further.
    void abandonDrag();

    const SelectionToolStateTable& m_table;
    const bool m_grabHandlesWithShift;
    DragRect m_dragRect;
    LEGroupHost m_controllers;
    PWPosition m_referenceOrigin;
    /// The selection's outline when the button went down (spread coordinates).
    PWBounds m_pressOutline;
    bool m_duplicating = false;
    GraphicsRef m_movedGraphics;
    PWLocation m_movedOrigin;
    /// Where each moved graphic stood when the drag began, in the record's order: undo puts
    /// them back there exactly.
    std::vector<PWLocation> m_movedLocations;
    LE_IF* m_singleGraphic = nullptr;
    std::unique_ptr<LE_IF> m_readout;
    std::vector<LE_IF*> m_rectangleGraphics;
    /// Every selection tool starts in its kNotStarted state, 0.
    int m_state = 0;
    int m_previousState = 0;
    int m_lastEvent = kToolEventContextNotification;
    SelectionToolHit m_previousPick;
    SelectionToolHit m_currentPick;
};

} // namespace Q7_NS
