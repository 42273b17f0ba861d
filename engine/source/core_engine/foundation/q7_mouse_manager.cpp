#include "core_engine/foundation/q7_mouse_manager.h"

#include <loki/Singleton.h>

#include <utility>

namespace Q7_NS {

namespace {

using MouseManagerHolder =
    Loki::SingletonHolder<MouseManager, Loki::CreateUsingNew, Loki::DefaultLifetime, Loki::SingleThreaded>;

} // namespace

MouseManager& MouseManager::instance()
{
    return MouseManagerHolder::Instance();
}

void MouseManager::setImpl(std::unique_ptr<MouseManagerImpl_IF> impl)
{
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
