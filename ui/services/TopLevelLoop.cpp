#include "ui/services/TopLevelLoop.h"

#include "ui/widgets/DialogKeyboard.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QThread>
#include <QWidget>

#include <utility>

namespace Q7_NS {

namespace {

/// How often waiting work looks again whether the nested loop or the dialog has ended.
constexpr int kRetryMs = 25;

int& ownLoopLevel()
{
    static int level = 1;
    return level;
}

/// The window a guard stands for: its own when it is a widget, else that of its nearest
/// widget parent; null for a guard that belongs to no window.
const QWidget* windowOf(const QObject* object)
{
    for (const QObject* each = object; each != nullptr; each = each->parent())
        if (each->isWidgetType())
            return static_cast<const QWidget*>(each)->window();
    return nullptr;
}

/// The event filter of a CloseHold, or of a dialog that holds its window's closes while it
/// shows: takes the window's close events while it holds and asks for the close again from the
/// program's own loop, once however many came.
class CloseHolder final : public QObject {
public:
    /// Holds while installed, or, given `whileShown`, while that widget shows.
    CloseHolder(QWidget& window, QWidget* whileShown) : QObject(whileShown), m_window(&window), m_whileShown(whileShown)
    {
        window.installEventFilter(this);
    }
    ~CloseHolder() override
    {
        if (!m_window.isNull())
            m_window->removeEventFilter(this);
    }
    CloseHolder(const CloseHolder&) = delete;
    CloseHolder& operator=(const CloseHolder&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window.data() || event->type() != QEvent::Close)
            return false;
        if (m_whileShown != nullptr && !m_whileShown->isVisible())
            return false;
        event->ignore();
        if (!m_asked) {
            m_asked = true;
            TopLevelLoop::post(m_window.data(), [window = m_window, self = QPointer<CloseHolder>(this)] {
                if (!self.isNull())
                    self->m_asked = false;
                if (!window.isNull() && window->isVisible())
                    window->close();
            });
        }
        return true;
    }

private:
    QPointer<QWidget> m_window;
    /// The dialog whose showing holds the closes; null for a hold while installed.
    QWidget* m_whileShown;
    bool m_asked = false;
};

} // namespace

TopLevelLoop::CloseHold::CloseHold(QWidget* widget)
{
    if (widget != nullptr)
        m_filter = std::make_unique<CloseHolder>(*widget->window(), nullptr);
}

TopLevelLoop::CloseHold::~CloseHold() = default;

void TopLevelLoop::holdClosesWhileShown(QWidget& dialog)
{
    QWidget* over = dialog.parentWidget() != nullptr ? dialog.parentWidget()->window() : nullptr;
    // Owned by the dialog: the hold goes with it.
    if (over != nullptr)
        new CloseHolder(*over, &dialog);
}

TopLevelLoop::TopLevelLoop()
{
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &TopLevelLoop::drain);
}

TopLevelLoop& TopLevelLoop::instance()
{
    // Made on first use with the application, whose thread it lives on; never deleted, so that
    // work posted while the program ends finds it.
    static TopLevelLoop* loop = new TopLevelLoop();
    return *loop;
}

void TopLevelLoop::setOwnLoopLevel(int level) { ownLoopLevel() = level; }

bool TopLevelLoop::inNestedLoop()
{
    return QCoreApplication::instance() != nullptr && QThread::currentThread()->loopLevel() > ownLoopLevel();
}

bool TopLevelLoop::dialogOpenOver(const QObject* object) { return dialogOver(object) != nullptr; }

QWidget* TopLevelLoop::dialogOver(const QObject* object)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return nullptr;
    const QWidget* window = windowOf(object);
    for (QWidget* each : QApplication::topLevelWidgets()) {
        if (!each->isVisible() || each->windowModality() == Qt::NonModal || each == window)
            continue;
        if (each->windowModality() == Qt::ApplicationModal)
            return each;
        const QWidget* parent = each->parentWidget();
        if (window != nullptr && parent != nullptr && parent->window() == window)
            return each;
    }
    return nullptr;
}

bool TopLevelLoop::bringDialogForward(const QObject* object)
{
    QWidget* dialog = dialogOver(object);
    if (dialog == nullptr)
        return false;
    DialogKeyboard::bringForward(*dialog);
    return true;
}

bool TopLevelLoop::mayRun(const QObject* guard) { return !inNestedLoop() && !dialogOpenOver(guard); }

std::size_t TopLevelLoop::waiting() { return instance().m_waiting.size(); }

void TopLevelLoop::run(QObject* guard, Work work) { schedule(guard, std::move(work), true); }

void TopLevelLoop::runAfterDialogsOf(QObject* window, Work work)
{
    // A dialog left behind another window would hold the work with nothing to show why.
    bringDialogForward(window);
    schedule(window, std::move(work), false);
}

void TopLevelLoop::schedule(QObject* guard, Work work, bool dropped)
{
    if (!work)
        return;
    // Without an event loop (the driver, a headless run) nothing can be nested.
    if (QCoreApplication::instance() == nullptr)
        return work();
    TopLevelLoop& loop = instance();
    if (loop.m_waiting.empty() && !loop.m_draining && mayRun(guard))
        return work();
    loop.enqueue(guard, std::move(work), dropped);
    loop.drain();
}

void TopLevelLoop::post(QObject* guard, Work work)
{
    if (!work)
        return;
    if (QCoreApplication::instance() == nullptr)
        return work();
    TopLevelLoop& loop = instance();
    loop.enqueue(guard, std::move(work), true);
    QMetaObject::invokeMethod(&loop, &TopLevelLoop::drain, Qt::QueuedConnection);
}

void TopLevelLoop::enqueue(QObject* guard, Work work, bool dropped)
{
    m_waiting.push_back({guard, guard != nullptr, dropped, std::move(work)});
    if (!m_retry.isActive())
        m_retry.start();
}

void TopLevelLoop::drain()
{
    // Work that runs may ask for more; it is taken in turn by the loop below.
    if (m_draining)
        return;
    m_draining = true;
    for (;;) {
        std::erase_if(m_waiting, [](const Entry& entry) { return entry.dropped && entry.guarded && entry.guard.isNull(); });
        auto next = m_waiting.begin();
        while (next != m_waiting.end() && !mayRun(next->guard.data()))
            ++next;
        if (next == m_waiting.end())
            break;
        Work work = std::move(next->work);
        m_waiting.erase(next);
        work();
    }
    m_draining = false;
    if (m_waiting.empty())
        m_retry.stop();
}

} // namespace Q7_NS
