#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace Q7_NS {

/// Runs work that may close or delete windows (a close, a quit, the next save, a failure
/// alert) from the program's own event loop only: never inside a nested loop (a dialog's,
/// an alert's, a menu's or a drag's `exec()`), and never while a modal dialog of its guard's
/// window is open. Work that comes due then waits until the loop has ended and the dialog is
/// answered, and runs once, in the order it came; it is dropped when its guard has gone.
class TopLevelLoop final : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void()>;

    /// Runs `work` now when it may run now, else as soon as it may. A null guard guards
    /// nothing and waits for nested loops only.
    static void run(QObject* guard, Work work);
    /// Runs `work` from the event loop, never now, under the same rules as run().
    static void post(QObject* guard, Work work);
    /// Like run(), for work that must run even when `window` has gone (a close's outcome that
    /// others wait for): it waits for the window's dialogs while the window is there. The dialog
    /// it waits for comes to the front with the keyboard: the user is who lets the work go on.
    static void runAfterDialogsOf(QObject* window, Work work);

    /// Whether an event loop turns inside the program's own one (or inside the one a test
    /// turns), so that stack frames of a dialog or a drag are below the caller.
    static bool inNestedLoop();
    /// Whether a modal dialog (window- or application-modal) of the window holding `object`
    /// is open, or an application-modal one of any window: work for that window waits.
    static bool dialogOpenOver(const QObject* object);
    /// The modal dialog that holds work for the window holding `object`: one over that window,
    /// else an application-modal one of any window; null when none is open.
    static QWidget* dialogOver(const QObject* object);
    /// Brings the dialog holding work for the window holding `object` to the front with the
    /// keyboard (see DialogKeyboard::bringForward); false when none is open.
    static bool bringDialogForward(const QObject* object);
    /// Whether work guarded by `guard` may run now.
    static bool mayRun(const QObject* guard);
    /// How many pieces of work wait (for tests).
    static std::size_t waiting();

    /// While it lives, every close of a window (the window manager's, a timer's, any code's) is
    /// held back and asked again once from the program's own loop: a nested loop that runs with
    /// the window's widgets on its stack (a drag's, a modal alert's) never has them deleted
    /// under it. Made and ended on the window's thread.
    class CloseHold final {
    public:
        /// Holds the closes of the window holding `widget`; a null widget holds nothing.
        explicit CloseHold(QWidget* widget);
        ~CloseHold();
        CloseHold(const CloseHold&) = delete;
        CloseHold& operator=(const CloseHold&) = delete;

    private:
        std::unique_ptr<QObject> m_filter;
    };

    /// While `dialog` shows, every close of the window it stands over waits for its answer and
    /// is asked again once from the program's own loop after it: a close that comes due never
    /// takes an unanswered dialog of the window along. Ends with the dialog.
    static void holdClosesWhileShown(QWidget& dialog);

    /// The loop depth the program's own loop runs at: 1 under QApplication::exec(), the
    /// default; 0 while the program starts, before its main loop runs, so that the loops of
    /// the start's questions and dialogs count as nested; tests that run work from a loop of
    /// their own set theirs.
    static void setOwnLoopLevel(int level);

private:
    struct Entry {
        QPointer<QObject> guard;
        bool guarded = false;
        /// Whether the work goes with its guard, or runs all the same once the guard has gone.
        bool dropped = true;
        Work work;
    };

    TopLevelLoop();
    static TopLevelLoop& instance();
    static void schedule(QObject* guard, Work work, bool dropped);
    void enqueue(QObject* guard, Work work, bool dropped);
    /// Runs every waiting piece of work that may run now, in order.
    void drain();

    std::vector<Entry> m_waiting;
    /// Looks again while work waits: nested loops and dialogs end without telling anybody.
    QTimer m_retry;
    bool m_draining = false;
};

} // namespace Q7_NS
