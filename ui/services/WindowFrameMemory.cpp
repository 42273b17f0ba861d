#include "ui/services/WindowFrameMemory.h"

#include "application/q7_user_defaults.h"
#include "core_engine/foundation/q7_log.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace Q7_NS {

namespace {

// Beyond this many pixels from the origin no screen lies; numbers past it are damage, and
// keeping them out keeps every sum below within int.
constexpr int64_t kFarthest = 1 << 24;
// How much of the title bar has to lie on a screen for the window to be caught and moved.
constexpr int kGraspableWidth = 40;
// How often, and for how long, a shown window is looked at for its frame: often at first, when
// a window manager frames it, then seldom for a while longer, since a busy machine (or a slow
// build) may frame it seconds later and a title bar left where it was put may be off the screen.
constexpr int kFramePollMilliseconds = 20;
constexpr int kSlowFramePollMilliseconds = 250;
constexpr qint64 kQuickFramePollsFor = 2000;
constexpr qint64 kFramePollsFor = 20000;
// For this long after a window is first seen framed, a move no one asked for is the window
// manager's own placement arriving late, not the user's: the user cannot have grasped the
// window yet. A few put-backs at most, so as not to fight a manager that insists.
constexpr int kPlacedGuardMilliseconds = 1500;
constexpr int kMostPutBacks = 3;

bool resizable(const QWidget* window)
{
    return window->minimumSize() != window->maximumSize();
}

/// The least size the window takes: its own minimum, or its layout's once that has set it.
QSize minimumSize(QWidget& window)
{
    if (QLayout* layout = window.layout())
        layout->activate();
    return window.minimumSize();
}

/// The bounding box of every screen's free area; empty without a screen.
QRect desktopArea()
{
    QRect area;
    for (const QScreen* screen : QGuiApplication::screens())
        area = area.united(screen->availableGeometry());
    return area;
}

/// The band across the frame's top that holds the title bar.
QRect titleBar(const QRect& inside, const QRect& frame)
{
    // Where the frame is not known (no window manager yet, or a place stored without its frame),
    // the title bar's height is assumed.
    const int height = inside.top() > frame.top() ? inside.top() - frame.top() : WindowFrameMemory::kAssumedTitleHeight;
    return QRect(frame.left(), frame.top(), frame.width(), std::min(height, frame.height()));
}

/// Whether enough of the title bar lies on one screen to catch it with the mouse.
bool graspable(const QRect& bar)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->availableGeometry().intersected(bar);
        if (shared.width() >= std::min(bar.width(), kGraspableWidth) && shared.height() > 0)
            return true;
    }
    return false;
}

/// The screen whose free area is nearest to the point (the one holding it when any does).
const QScreen* nearestScreen(const QPoint& point)
{
    const QScreen* nearest = QGuiApplication::primaryScreen();
    int64_t best = std::numeric_limits<int64_t>::max();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const int64_t dx = std::max({int64_t(area.left()) - point.x(), int64_t(point.x()) - area.right(), int64_t(0)});
        const int64_t dy = std::max({int64_t(area.top()) - point.y(), int64_t(point.y()) - area.bottom(), int64_t(0)});
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = screen;
        }
    }
    return nearest;
}

/// Four whole numbers "x y w h" with a positive size and every edge within reach.
std::optional<QRect> rectFrom(const QStringList& parts, qsizetype first)
{
    std::array<int64_t, 4> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        bool ok = false;
        values[i] = parts[first + static_cast<qsizetype>(i)].toLongLong(&ok);
        if (!ok || values[i] < -kFarthest || values[i] > kFarthest)
            return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRect(static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                 static_cast<int>(values[3]));
}

} // namespace

void WindowFrameMemory::remember(QWidget* window, const QString& name, UserDefaultsStore_IF* store)
{
    if (!store) {
        const UserDefaultsPlatform& platform = UserDefaultsSeam::installed();
        store = platform.store.get();
    }
    if (!window)
        return;
    if (!store || name.isEmpty()) {
        keepTitleBarOnScreen(window);
        return;
    }
    auto* memory = new WindowFrameMemory(window, settingsKey(name), store);
    window->installEventFilter(memory);
}

void WindowFrameMemory::keepTitleBarOnScreen(QWidget* window)
{
    if (!window)
        return;
    auto* keeper = new WindowFrameMemory(window, std::string(), nullptr);
    window->installEventFilter(keeper);
}

void WindowFrameMemory::placeFrame(QWidget* window, const QRect& frame)
{
    if (!window)
        return;
    window->setGeometry(frame.adjusted(0, kAssumedTitleHeight, 0, 0));
    if (auto* memory = window->findChild<WindowFrameMemory*>(QString(), Qt::FindDirectChildrenOnly))
        memory->m_fit = Fit{frame, window->geometry()};
}

bool WindowFrameMemory::onScreen(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle != nullptr && handle->isExposed();
}

WindowFrameMemory::Frame WindowFrameMemory::shownPlace(const QWidget& window)
{
    if (!onScreen(window)) {
        const auto* memory = window.findChild<WindowFrameMemory*>(QString(), Qt::FindDirectChildrenOnly);
        if (memory != nullptr && memory->m_given)
            return Frame{*memory->m_given, *memory->m_given};
    }
    return Frame{window.geometry(), window.frameGeometry()};
}

std::string WindowFrameMemory::settingsKey(const QString& name)
{
    return "WindowFrame " + name.toStdString();
}

std::string WindowFrameMemory::encode(const Frame& frame)
{
    const QRect& i = frame.inside;
    const QRect& f = frame.frame;
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
        .arg(i.x())
        .arg(i.y())
        .arg(i.width())
        .arg(i.height())
        .arg(f.x())
        .arg(f.y())
        .arg(f.width())
        .arg(f.height())
        .toStdString();
}

std::optional<WindowFrameMemory::Frame> WindowFrameMemory::decode(const std::string& text)
{
    const QStringList parts = QString::fromStdString(text).split(' ', Qt::SkipEmptyParts);
    if (parts.size() != 4 && parts.size() != 8)
        return std::nullopt;
    const std::optional<QRect> inside = rectFrom(parts, 0);
    if (!inside)
        return std::nullopt;
    Frame result{*inside, *inside};
    if (parts.size() == 8) {
        const std::optional<QRect> frame = rectFrom(parts, 4);
        if (!frame || !frame->contains(*inside))
            return std::nullopt;
        result.frame = *frame;
    }
    // A window far larger than every screen together was never one the user had.
    const QRect desktop = desktopArea();
    if (!desktop.isEmpty() &&
        (result.frame.width() > 4 * int64_t(desktop.width()) || result.frame.height() > 4 * int64_t(desktop.height())))
        return std::nullopt;
    if (!graspable(titleBar(result.inside, result.frame)))
        return std::nullopt;
    return result;
}

WindowFrameMemory::WindowFrameMemory(QWidget* window, std::string key, UserDefaultsStore_IF* store)
    : QObject(window)
    , m_window(window)
    , m_key(std::move(key))
    , m_store(store)
{
    // A window manager that keeps the inside where the program put it frames the window
    // without moving or resizing it, so no event tells when the frame is known: it is looked
    // for until it is, or until a while has shown there is no window manager to frame it.
    m_framePoll.setInterval(kFramePollMilliseconds);
    connect(&m_framePoll, &QTimer::timeout, this, [this] {
        if (!m_settling || !m_window->isVisible() || settle() || m_settleClock.hasExpired(kFramePollsFor))
            stopSettling();
        else if (m_settleClock.hasExpired(kQuickFramePollsFor))
            m_framePoll.setInterval(kSlowFramePollMilliseconds);
    });
}

void WindowFrameMemory::stopSettling()
{
    m_settling = false;
    m_restored.reset();
    m_framePoll.stop();
}

bool WindowFrameMemory::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Show:
        // The show event comes before the window is mapped, so it opens in its place at once;
        // the window manager frames it afterwards, and the frame is checked once it has.
        if (event->spontaneous())
            break;
        restore();
        m_given = m_window->geometry();
        m_settling = true;
        m_settleClock.start();
        m_framePoll.start(kFramePollMilliseconds);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (m_given && !event->spontaneous() && !onScreen(*m_window))
            m_given = m_window->geometry();
        if (m_settling && m_window->isVisible() && settle())
            stopSettling();
        else if (!m_settling && m_window->isVisible() && event->spontaneous())
            keepPlaced(); // the program's own moves come as events it sends itself
        break;
    case QEvent::Hide:
        if (event->spontaneous())
            break;
        stopSettling();
        m_placed.reset();
        m_given.reset();
        store();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool WindowFrameMemory::keepPlaced()
{
    if (!m_placed)
        return false;
    if (m_placedGuard.hasExpired() || m_putBacks >= kMostPutBacks) {
        m_placed.reset();
        return false;
    }
    const QRect current = m_window->geometry();
    if (current.topLeft() == m_placed->topLeft())
        return false;
    ++m_putBacks;
    q7Log("WindowFrameMemory::keepPlaced() %s MOVED FROM %d,%d TO %d,%d AFTER IT WAS FRAMED: PUT BACK, line %d",
          m_key.c_str(), m_placed->x(), m_placed->y(), current.x(), current.y(), __LINE__);
    m_window->setGeometry(QRect(m_placed->topLeft(), current.size()));
    return true;
}

void WindowFrameMemory::restore()
{
    m_restored.reset();
    m_placed.reset();
    if (!m_store)
        return;
    const PropertyValue stored = m_store->objectForKey(m_key);
    const std::optional<Frame> frame = decode(stored.toString());
    if (!frame)
        return;
    // The inside goes where it was, as restoreGeometry places it: the window manager puts the
    // frame around it, so the window neither creeps by its title bar nor loses it.
    QRect inside = frame->inside;
    if (!resizable(m_window)) {
        inside.setSize(m_window->size());
    } else if (const QSize least = minimumSize(*m_window);
               inside.width() < least.width() || inside.height() < least.height()) {
        // Smaller than the window can be: no size the user gave it, and what Qt would make of
        // it (the minimum, at the stored place) is no place the user left it either.
        q7Log("WindowFrameMemory::restore() IGNORES %s: %dx%d IS BELOW THE WINDOW'S MINIMUM %dx%d, line %d",
              m_key.c_str(), inside.width(), inside.height(), least.width(), least.height(), __LINE__);
        return;
    }
    m_window->setGeometry(inside);
    m_restored = m_window->geometry();
}

void WindowFrameMemory::store()
{
    if (!m_store)
        return;
    const QRect current = m_window->geometry();
    const QRect framed = m_window->frameGeometry();
    // A maximised window is kept at the place it returns to.
    const QRect inside = m_window->isMaximized() || m_window->isFullScreen() ? m_window->normalGeometry() : current;
    // A window being withdrawn may report a frame that no longer holds it: then no frame is
    // known, and a frame that did not hold the window would make the whole place unreadable.
    const QMargins margins = framed.contains(current)
                                 ? QMargins(current.left() - framed.left(), current.top() - framed.top(),
                                            framed.right() - current.right(), framed.bottom() - current.bottom())
                                 : QMargins();
    const QRect frame = inside.marginsAdded(margins);
    m_store->setObject(m_key, encode(Frame{inside, frame}));
    m_store->synchronize();
}

bool WindowFrameMemory::settle()
{
    // A place passed through on the way to the screen is no place to judge the title bar by:
    // judged there, the window would be kept where it only passed.
    if (!onScreen(*m_window))
        return false;
    m_given.reset();
    const QRect current = m_window->geometry();
    QRect inside = current;
    QRect frame = m_window->frameGeometry();
    // A frame that does not hold the window is not the window manager's yet.
    const bool framed = frame != inside && frame.contains(inside);
    const bool restored = m_restored.has_value();
    if (framed && m_restored) {
        // The frame is known now: it goes around the place the window was given.
        const QPoint away = m_restored->topLeft() - inside.topLeft();
        inside.translate(away);
        frame.translate(away);
        m_restored.reset();
    }
    const bool fitted = framed && m_fit && !restored && current.size() == m_fit->inside.size();
    if (fitted) {
        // The frame asked for is filled: the inside is what the frame's edges leave of it.
        const QMargins edges(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                             frame.bottom() - inside.bottom());
        frame = m_fit->frame;
        inside = frame.marginsRemoved(edges);
    }
    if (framed)
        m_fit.reset();
    const QRect bar = titleBar(inside, frame);
    const QScreen* screen = nearestScreen(bar.center());
    if (!screen)
        return framed;
    const QRect area = screen->availableGeometry();
    QRect target = inside;
    // Taller than the screen: a resizable window is shortened to fit below its title bar.
    const int frameExtra = frame.height() - inside.height();
    if (resizable(m_window) && frame.height() > area.height())
        target.setHeight(std::max(m_window->minimumHeight(), area.height() - frameExtra));
    int dx = 0;
    int dy = 0;
    if (bar.top() < area.top())
        dy = area.top() - bar.top();
    else if (bar.top() + bar.height() > area.bottom() + 1)
        dy = area.bottom() + 1 - bar.height() - bar.top();
    const int grasp = std::min(bar.width(), kGraspableWidth);
    if (bar.right() < area.left() + grasp - 1)
        dx = area.left() - bar.left();
    else if (bar.left() > area.right() - grasp + 1)
        dx = area.right() + 1 - bar.width() - bar.left();
    target.translate(dx, dy);
    if (target != current)
        m_window->setGeometry(target);
    if (framed && (restored || fitted)) {
        m_placed = target;
        m_placedGuard.setRemainingTime(kPlacedGuardMilliseconds);
        m_putBacks = 0;
    }
    return framed;
}

} // namespace Q7_NS
