#pragma once

#include "core_engine/foundation/q7_value_types.h"

namespace Q7_NS {

class PWPath_IF;

/// What a tool hears from its drag rectangle while the mouse is dragged.
class DragNotification_IF {
public:
    virtual ~DragNotification_IF() = default;

    virtual void dragStarted(const PWPosition& start) = 0;
    virtual void dragUpdated(const PWPosition& current) = 0;
    virtual void dragRectFinished(const PWPosition& final) = 0;

protected:
    DragNotification_IF() = default;
};

/// Records where a press started and where the mouse is now, tells the owning tool, and turns
/// the two points into the rectangle a new shape, text box or selection area occupies.
class DragRect {
public:
    enum State : int { kIdle = 0, kActive = 1, kFinished = 2 };

    /// The owner (not owned) hears every step; may be null.
    explicit DragRect(DragNotification_IF* owner = nullptr) : m_owner(owner) {}
    virtual ~DragRect() = default;

    void setOwner(DragNotification_IF* owner) { m_owner = owner; }

    /// Starts (or restarts) a drag at the position.
    virtual void start(const PWPosition& position);
    /// Moves the current point; only while a drag is active.
    virtual void update(const PWPosition& position);
    /// Ends an active drag, telling the owner the position given.
    virtual void finish(const PWPosition& position);

    /// The rectangle of the drag: invalid for a click, a line or an idle drag. Constrained, it
    /// keeps the reference path's proportions; from the centre, the start point is its centre.
    PWBounds getBounds(const PWPath_IF& reference, bool constrain, bool fromCentre) const;

    int state() const { return m_state; }
    const PWPosition& startPosition() const { return m_start; }
    const PWPosition& currentPosition() const { return m_current; }

private:
    DragNotification_IF* m_owner = nullptr;
    int m_state = kIdle;
    PWPosition m_start;
    PWPosition m_current;
};

} // namespace Q7_NS
