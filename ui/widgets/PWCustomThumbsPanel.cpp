/*
 * Runs a tool window that hands key presses on to another window and leaves Escape to QWidget's
 * own handling.
 */
#include "ui/widgets/PWCustomThumbsPanel.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace Q7_NS {

PWCustomThumbsPanel::PWCustomThumbsPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool)
{
}

PWCustomThumbsPanel::~PWCustomThumbsPanel() = default;

void PWCustomThumbsPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepted before the null check, so a key counts as handled even with no window to receive
    // it.
    event->accept();
    if (!m_MainWindow)
        return;
    QWidget* target = m_MainWindow->focusWidget() ? m_MainWindow->focusWidget() : m_MainWindow.data();
    // The target gets a copy, so its accepting or ignoring the key leaves the original event
    // accepted.
    QKeyEvent forwarded(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                        static_cast<ushort>(event->count()));
    QCoreApplication::sendEvent(target, &forwarded);
}

} // namespace Q7_NS
