/*
 * Keeps one process-wide mouse manager that forwards cursor identifiers to an installed
 * implementation, and turns identifiers into names.
 */
#include "core_engine/foundation/q7_mouse_manager.h"

#include <loki/Singleton.h>

#include <memory>
#include <utility>

namespace Q7_NS {

namespace {

using MouseManagerHolder =
    Loki::SingletonHolder<MouseManager, Loki::CreateUsingNew, Loki::DefaultLifetime, Loki::SingleThreaded>;

} // namespace

const char* mouseCursorName(uint16_t cursorId)
{
    switch (cursorId) {
// Each row becomes a case, so two rows sharing a value fail to compile.
#define Q7_MOUSE_CURSOR(name, value) \
    case name:                       \
        return #name;
#include "core_engine/foundation/q7_mouse_cursor_ids.def"
#undef Q7_MOUSE_CURSOR
    default:
        return nullptr;
    }
}

MouseManager& MouseManager::instance()
{
    return MouseManagerHolder::Instance();
}

void MouseManager::setImpl(std::unique_ptr<MouseManagerImpl_IF> impl)
{
    // The new implementation is not told which cursor was shown last.
    m_impl = std::move(impl);
}

void MouseManager::setCursor(uint16_t cursorId)
{
    if (!m_impl)
        return;
    m_impl->setCursor(cursorId);
    m_cursor = cursorId;
}

} // namespace Q7_NS
