#include "ui/shell/WindowOrder.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <limits>

namespace Q7_NS {

namespace {

WindowOrder* g_following = nullptr;

} // namespace

WindowOrder::WindowOrder()
{
    if (g_following != nullptr)
        return;
    g_following = this;
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::focusWindowChanged, this, &WindowOrder::activated);
}

WindowOrder::~WindowOrder()
{
    if (g_following == this)
        g_following = nullptr;
}

void WindowOrder::activated(QWindow* window)
{
    // Nothing is active between two windows, or once the program is in the background.
    if (window == nullptr)
        return;
    // A dialog or a menu is in front of the window it belongs to, which stands right behind it.
    while (window->transientParent() != nullptr)
        window = window->transientParent();
    std::erase_if(m_lastFirst, [window](const QPointer<QWindow>& each) { return each.isNull() || each == window; });
    m_lastFirst.insert(m_lastFirst.begin(), window);
}

std::size_t WindowOrder::place(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    if (g_following == nullptr || handle == nullptr)
        return std::numeric_limits<std::size_t>::max();
    std::size_t place = 0;
    for (const QPointer<QWindow>& each : g_following->m_lastFirst) {
        if (each == handle)
            return place;
        // A window gone since holds no place.
        if (!each.isNull())
            ++place;
    }
    return std::numeric_limits<std::size_t>::max();
}

} // namespace Q7_NS
