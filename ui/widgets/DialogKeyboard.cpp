#include "ui/widgets/DialogKeyboard.h"

#include "ui/widgets/FileChooser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace Q7_NS {

namespace {

/// How often a dialog that has not had the keyboard yet looks again, and for how long.
constexpr int kLookIntervalMs = 100;
constexpr int kClaimMs = 10000;
/// The least time between two requests: the window manager may take a while to answer one.
constexpr int kRequestIntervalMs = 300;

/// The modal dialog shown over `dialog`, and over that one, to the last; `dialog` itself when
/// none is.
QWidget& frontmost(QWidget& dialog)
{
    QWidget* front = &dialog;
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (QWidget* each : QApplication::topLevelWidgets()) {
            if (each == front || !each->isVisible() || each->windowModality() == Qt::NonModal)
                continue;
            if (each->parentWidget() != nullptr && each->parentWidget()->window() == front) {
                front = each;
                deeper = true;
                break;
            }
        }
    }
    return *front;
}

/// Whether `window` stands on `below`: is it, or a window over it (a child, a panel or a
/// dialog whose transient parent it is), however many deep.
bool standsOn(const QWindow* window, const QWindow* below)
{
    for (const QWindow* each = window; each != nullptr;
         each = each->parent() != nullptr ? each->parent() : each->transientParent()) {
        if (each == below)
            return true;
    }
    return false;
}

/// Whether the keyboard is in a window of the program that the dialog keeps the user from:
/// keys typed there go nowhere. Qt counts a panel kept in front of the dialog's window (a
/// window whose transient parent that window is) among them; a window over the dialog itself
/// (its question, a sheet of its own, which blocks it in turn) has the keyboard as it should:
/// taken from there, a Return the user typed there would reach the dialog, which is blocked.
bool keyboardIsBehind(const QWidget& dialog)
{
    const QWidget* active = QApplication::activeWindow();
    if (active == nullptr || active == &dialog || active->windowHandle() == nullptr)
        return false;
    if (dialog.windowHandle() != nullptr && standsOn(active->windowHandle(), dialog.windowHandle()))
        return false;
    if (dialog.windowModality() == Qt::ApplicationModal)
        return true;
    const QWidget* over = dialog.parentWidget() != nullptr ? dialog.parentWidget()->window() : nullptr;
    if (over == nullptr || over->windowHandle() == nullptr)
        return false;
    return standsOn(active->windowHandle(), over->windowHandle());
}

/// Keeps the keyboard with its dialog for as long as it shows: whenever the keyboard is in a
/// window the dialog blocks it asks for it again, and after the dialog shows or is brought
/// forward (`insistent`) it asks from any window of the program too, until it has had it. A
/// child of the dialog, it goes with it.
class KeyboardClaim final : public QObject {
public:
    KeyboardClaim(QWidget& dialog, bool insistent) : QObject(&dialog), m_dialog(&dialog), m_insistent(insistent)
    {
        m_claimed.start();
        m_look.setInterval(kLookIntervalMs);
        connect(&m_look, &QTimer::timeout, this, &KeyboardClaim::look);
        // The keyboard moved (the window manager gave it, or the toolkit sent it elsewhere):
        // looked at once, before the user types on.
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &KeyboardClaim::look, Qt::QueuedConnection);
        m_look.start();
    }

    /// Claims again from now (the dialog shows again, or was brought forward).
    void renew(bool insistent)
    {
        m_claimed.restart();
        m_insistent = m_insistent || insistent;
        m_requested.invalidate();
        m_look.start();
    }

private:
    void look()
    {
        if (m_dialog.isNull() || !m_dialog->isVisible() || m_dialog->isActiveWindow()) {
            if (!m_dialog.isNull() && m_dialog->isActiveWindow())
                m_insistent = false;
            m_behindSince.invalidate();
            m_look.stop();
            return;
        }
        // Until the window manager has mapped the dialog, the toolkit's own request is on its way.
        const QWindow* shown = m_dialog->windowHandle();
        if (shown == nullptr || !shown->isExposed())
            return;
        if (m_insistent && m_claimed.hasExpired(kClaimMs))
            m_insistent = false;
        const bool wanted =
            keyboardIsBehind(*m_dialog) || (m_insistent && QApplication::activeWindow() != nullptr);
        if (!wanted) {
            // With another program, or where the user chose: looked at again once it moves.
            m_behindSince.invalidate();
            if (m_claimed.hasExpired(kClaimMs))
                m_look.stop();
            return;
        }
        if (!m_behindSince.isValid())
            m_behindSince.start();
        // A window manager that never gives it is not asked for ever.
        if (m_behindSince.hasExpired(kClaimMs)) {
            m_look.stop();
            return;
        }
        if (!m_look.isActive())
            m_look.start();
        if (m_requested.isValid() && !m_requested.hasExpired(kRequestIntervalMs))
            return;
        m_requested.start();
        m_dialog->raise();
        m_dialog->activateWindow();
    }

    QPointer<QWidget> m_dialog;
    bool m_insistent;
    QTimer m_look;
    QElapsedTimer m_claimed;
    QElapsedTimer m_behindSince;
    QElapsedTimer m_requested;
};

/// Claims the keyboard for the dialog, or renews the claim under way.
void claimKeyboard(QWidget& dialog, bool insistent)
{
    for (QObject* child : dialog.children()) {
        if (auto* claim = dynamic_cast<KeyboardClaim*>(child)) {
            claim->renew(insistent);
            return;
        }
    }
    new KeyboardClaim(dialog, insistent);
}

/// Whether the widget is a dialog window that takes the keyboard as it shows. One that stands
/// for a window another program shows (a file chooser's) is never on the screen itself.
bool takesTheKeyboard(const QWidget& widget)
{
    return widget.isWindow() && widget.windowModality() != Qt::NonModal &&
           !widget.testAttribute(Qt::WA_ShowWithoutActivating) && !widget.testAttribute(Qt::WA_DontShowOnScreen) &&
           widget.windowType() != Qt::Popup;
}

} // namespace

void DialogKeyboard::install()
{
    static DialogKeyboard* installed = nullptr;
    if (installed != nullptr || qApp == nullptr)
        return;
    installed = new DialogKeyboard(qApp);
    qApp->installEventFilter(installed);
}

void DialogKeyboard::bringForward(QWidget& dialog)
{
    QWidget& front = frontmost(dialog);
    if (auto* chooser = qobject_cast<FileChooser*>(&front))
        return chooser->comeForward();
    front.raise();
    front.activateWindow();
    claimKeyboard(front, /*insistent=*/true);
}

bool DialogKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (takesTheKeyboard(*widget))
            claimKeyboard(*widget, /*insistent=*/false);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Q7_NS
