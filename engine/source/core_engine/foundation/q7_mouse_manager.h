#pragma once

#include <cstdint>
#include <memory>

namespace Q7_NS {

/// Cursor identifiers that tools and the presentation context ask for; the platform maps each
/// to a system or custom cursor, and every identifier it does not know to the arrow.
enum MouseCursorId : uint16_t {
    MCID_UNSET = 0,
    MCID_ARROW = 1,
    MCID_BUSY = 2,
    MCID_CROSSHAIR = 3,
    MCID_UNKNOWN = 4,
    MCID_HAND = 5,
    MCID_POINTING_HAND = 6,
    MCID_CROSS_HAND = 7,
    MCID_CLOSED_HAND = 8,
    MCID_TEXT_CURSOR = 10,
    MCID_TEXT_CURSOR_PLUS = 11,
    MCID_TEXT_CURSOR_PATH = 12,
    MCID_TEXT_CURSOR_PATH_PLUS = 13,
    MCID_GRAPHIC_DRAG = 20,
    MCID_LEFT_DIAG_DRAG = 21,
    MCID_RIGHT_DIAG_DRAG = 22,
    MCID_HORIZ_DRAG = 23,
    MCID_VERT_DRAG = 24,
    MCID_ZOOMIN = 30,
    MCID_ZOOMOUT = 31,
    MCID_BOUNDED_FLOW_IN_CURSOR = 40,
    MCID_BOUNDED_FLOW_OUT_CURSOR = 41,
    MCID_PATH_FLOW_IN_CURSOR = 42,
    MCID_PATH_FLOW_OUT_CURSOR = 43,
    MCID_NO_ENTRY_CURSOR = 50,
    MCID_DISAPPEARING_CURSOR = 51,
    MCID_DRAG_COPY_CURSOR = 52,
};

/// Shows the mouse cursor of an identifier; the desktop layer implements it.
class MouseManagerImpl_IF {
public:
    virtual ~MouseManagerImpl_IF() = default;

    virtual void setCursor(uint16_t cursorId) = 0;
};

/// The process's cursor holder: the installed platform implementation and the identifier last
/// shown. Tools and the context set cursors only through it. Made on first use; using it
/// after it was destroyed at exit throws std::logic_error "Dead Reference Detected".
class MouseManager {
public:
    static MouseManager& instance();

    /// Takes the implementation over, deleting the one held before; null removes it.
    void setImpl(std::unique_ptr<MouseManagerImpl_IF> impl);
    MouseManagerImpl_IF* getImpl() const { return m_impl.get(); }

    /// Shows the cursor through the implementation and remembers it, also when it is the one
    /// shown already; without an implementation nothing happens.
    void setCursor(uint16_t cursorId);
    /// The identifier shown last; MCID_UNSET before any.
    uint16_t getCursor() const { return m_cursor; }

private:
    std::unique_ptr<MouseManagerImpl_IF> m_impl;
    uint16_t m_cursor = MCID_UNSET;
};

} // namespace Q7_NS
