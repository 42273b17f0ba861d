#pragma once

#include "core_engine/foundation/q7_value_types.h"

#include <cstdint>

namespace Q7_NS {

class BoundedView;
class ScreenView_IF;

/// The input events of a view, each doing nothing unless overridden. Positions are view
/// coordinates from the document view, model millimetres from the context to a tool; modifier
/// flags are the platform's bits (Shift 0x20000, Control 0x40000, Option 0x80000, Command
/// 0x100000, Caps Lock 0x10000, Function 0x800000).
class EventHandler_IF {
public:
    virtual ~EventHandler_IF() = default;

    virtual void mouseDown(const PWPosition&, uint64_t /*modifierFlags*/, int /*clickCount*/) {}
    virtual void mouseUp(const PWPosition&, uint64_t /*modifierFlags*/, int /*clickCount*/) {}
    /// movement: since the previous mouse event.
    virtual void mouseDragged(const PWPosition&, const PWPosition& /*movement*/, uint64_t /*modifierFlags*/) {}
    virtual void rightMouseDown(const PWPosition&, uint64_t /*modifierFlags*/, int /*clickCount*/) {}
    virtual void rightMouseUp(const PWPosition&, uint64_t /*modifierFlags*/, int /*clickCount*/) {}
    virtual void rightMouseDragged(const PWPosition&, const PWPosition& /*movement*/, uint64_t /*modifierFlags*/) {}
    virtual void mouseMoved(const PWPosition&, uint64_t /*modifierFlags*/, int /*buttonNumber*/) {}
    virtual void scrollWheel(uint64_t /*modifierFlags*/, float /*deltaX*/, float /*deltaY*/) {}
    virtual void keyTyped(uint32_t /*codePoint*/) {}
    virtual void deleteForward() {}
    virtual void deleteBackward() {}
    virtual void moveUp() {}
    virtual void moveDown() {}
    virtual void moveLeft() {}
    virtual void moveRight() {}
    virtual void cancelOperation() {}
    virtual void flagsChanged(uint64_t /*modifierFlags*/) {}
    /// Whether the handler gives the modifier (the context asks with Option) a meaning.
    virtual bool usesModifier(uint64_t /*mask*/) const { return false; }
};

/// An event handler that owns a screen view and manages it.
class ScreenViewManager_IF : public EventHandler_IF {
public:
    ~ScreenViewManager_IF() override = default;

    /// Rebuilds whatever the manager draws and the view's bounds.
    virtual void rebuildView() = 0;
    virtual ScreenView_IF& getScreenView() = 0;
    virtual const ScreenView_IF& getScreenView() const = 0;
    /// Prepares the view for its first drawing; false when it cannot draw yet.
    virtual bool initView() = 0;
    /// The view's pixel size changed.
    virtual void resizeView() = 0;
    /// Zoom in per cent.
    virtual void setZoom(double percent) = 0;
    virtual double getZoom() const = 0;
    virtual void drawView() = 0;
};

/// A screen view manager whose view scrolls within bounds.
class BoundedViewManager_IF : public ScreenViewManager_IF {
public:
    /// The axes and directions of the scrolling operations.
    enum Axis : int { kHorizontal = 0, kVertical = 1 };

    ~BoundedViewManager_IF() override = default;

    virtual BoundedView& getBoundedView() = 0;
    virtual const BoundedView& getBoundedView() const = 0;
    /// Scrolls by an offset in model millimetres, x then y.
    virtual void scrollByOffset(const PWPosition& offset) = 0;
    /// Scrolls one axis by a wheel or auto-scroll amount (towards lower coordinates when
    /// negative), converted by the view's scale.
    virtual void scrollStep(int axis, bool negative, double amount) = 0;
    /// Scrolls one axis by one visible width or height.
    virtual void scrollPage(int axis, bool negative) = 0;
    /// The scroll bar position of one axis, 0 to 1.
    virtual void scrollToFraction(int axis, const double* fraction) = 0;
};

} // namespace Q7_NS
