#include "ui/services/WindowFrameMemory.h"

#include "application/q7_user_defaults.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace Q7_NS {

namespace {

bool resizable(const QWidget* window)
{
    return window->minimumSize() != window->maximumSize();
}

/// "x y width height", or nothing for any other text.
std::optional<QRect> parseFrame(const std::string& text)
{
    const QStringList parts = QString::fromStdString(text).split(' ', Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

/// A place is kept only while a good part of the window's title area would still be on a
/// screen (screens change between runs).
bool reachable(const QRect& frame)
{
    const QRect titleArea(frame.topLeft(), QSize(frame.width(), std::min(frame.height(), 30)));
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->availableGeometry().intersected(titleArea);
        if (shared.width() >= std::min(frame.width(), 40) && shared.height() > 0)
            return true;
    }
    return false;
}

} // namespace

void WindowFrameMemory::remember(QWidget* window, const QString& name, UserDefaultsStore_IF* store)
{
    if (!store) {
        const UserDefaultsPlatform& platform = UserDefaultsSeam::installed();
        store = platform.store.get();
    }
    if (!window || !store || name.isEmpty())
        return;
    auto* memory = new WindowFrameMemory(window, settingsKey(name), *store);
    window->installEventFilter(memory);
}

std::string WindowFrameMemory::settingsKey(const QString& name)
{
    return "WindowFrame " + name.toStdString();
}

WindowFrameMemory::WindowFrameMemory(QWidget* window, std::string key, UserDefaultsStore_IF& store)
    : QObject(window)
    , m_window(window)
    , m_key(std::move(key))
    , m_store(store)
{
}

bool WindowFrameMemory::eventFilter(QObject* watched, QEvent* event)
{
    // The show event comes before the window is mapped, so it opens in its place at once.
    if (watched == m_window && !event->spontaneous()) {
        if (event->type() == QEvent::Show)
            restore();
        else if (event->type() == QEvent::Hide)
            store();
    }
    return QObject::eventFilter(watched, event);
}

void WindowFrameMemory::restore()
{
    const PropertyValue stored = m_store.objectForKey(m_key);
    const std::optional<QRect> frame = parseFrame(stored.toString());
    if (!frame || !reachable(*frame))
        return;
    if (resizable(m_window))
        m_window->resize(frame->size());
    m_window->move(frame->topLeft());
}

void WindowFrameMemory::store()
{
    const QPoint at = m_window->pos();
    const QSize size = m_window->size();
    m_store.setObject(m_key, QStringLiteral("%1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(size.width()).arg(size.height()).toStdString());
    m_store.synchronize();
}

} // namespace Q7_NS
