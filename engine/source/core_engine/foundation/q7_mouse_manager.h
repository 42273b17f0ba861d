#pragma once

#include <cstdint>
#include <memory>

namespace Q7_NS {

/// Cursor identifiers that tools and the presentation context ask for; the platform maps each
/// to a system or custom cursor, and every identifier it does not know to the arrow.
enum MouseCursorId : uint16_t {
#define Q7_MOUSE_CURSOR(name, value) name = value,
#include "core_engine/foundation/q7_mouse_cursor_ids.def"
#undef Q7_MOUSE_CURSOR
};

/// The identifier's name ("MCID_ARROW"), for logs and tests; null for a value no row names.
const char* mouseCursorName(uint16_t cursorId);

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
