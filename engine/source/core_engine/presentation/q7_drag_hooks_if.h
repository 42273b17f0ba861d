#pragma once

#include "core_engine/foundation/q7_value_types.h"

#include <vector>

namespace Q7_NS {

class DocPresentationContext_IF;

// Drag and drop into a document view joins the presentation context to the drag manager,
// which sits above it in the application layer: the context reaches the manager through
// DragManagerHooks_IF, registered at start-up, and the manager reaches the context of the view
// a drag is over through DragTargetContext_IF, which the context implements.

/// What a presentation context asks of the drag manager.
class DragManagerHooks_IF {
public:
    /// 0 no drag; 1 a drag from another program over a view; 2 an internal text drag.
    enum DragState : int { kNoDrag = 0, kExternalDrag = 1, kInternalTextDrag = 2 };

    virtual ~DragManagerHooks_IF() = default;

    virtual int getDragState() const = 0;
    /// The drag left the view, or the mouse went up while a drag state was set.
    virtual void dragExited(const PWPosition& viewPosition) = 0;
    /// Appends the areas that the drop feedback over the context's view will cover.
    virtual void collectDropFeedbackRegions(DocPresentationContext_IF& context, std::vector<PWBounds>& regions) = 0;
    /// Draws the drop feedback (a frame's glow, a caret) on the context's view.
    virtual void drawDropFeedback(DocPresentationContext_IF& context) = 0;
    /// The context is going away: the manager must not keep it as the one a drag is over.
    virtual void forgetContext(DocPresentationContext_IF& /*context*/) {}
    /// The text tool's press and hold on the selection: the selected text starts to drag.
    virtual void beginTextDrag(DocPresentationContext_IF& /*context*/) {}
};

/// Registers the drag manager's hooks (not owned; null removes them); returns those replaced.
DragManagerHooks_IF* setDragManagerHooks(DragManagerHooks_IF* hooks);
/// The registered hooks; null when none are registered (no drag can be under way then).
DragManagerHooks_IF* dragManagerHooks();

/// What the drag manager asks of the context of the view a drag is over.
class DragTargetContext_IF {
public:
    virtual ~DragTargetContext_IF() = default;

    /// The drag moved over the view: the tool's drag hook and a redraw of the overlay.
    virtual void dragUpdated(const PWPosition& viewPosition, bool copy) = 0;
    virtual void dragExited(const PWPosition& viewPosition) = 0;
    /// The drop was made; the drop's own command redraws.
    virtual void dragConcluded(const PWPosition& viewPosition) = 0;
    virtual bool isModelPositionInView(const PWPosition& modelPosition) = 0;
    /// Makes the page under the model position current (the spread's first page when the
    /// position is on a spread but on none of its pages).
    virtual void setCurrentPageAt(const PWPosition& modelPosition) = 0;
};

} // namespace Q7_NS
