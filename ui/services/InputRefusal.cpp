/*
 * Filters events for the whole application while an object of this class lives. The filter picks
 * out the input kinds it refuses, lets through those whose receiver is still answered, and
 * swallows the rest by returning true. Escape goes to the owner's callback instead, when there is
 * one.
 */
#include "ui/services/InputRefusal.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include <utility>

namespace Q7_NS {

InputRefusal::InputRefusal(StillAnswered stillAnswered, OnEscape onEscape)
    : m_stillAnswered(std::move(stillAnswered)), m_onEscape(std::move(onEscape))
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

InputRefusal::~InputRefusal()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool InputRefusal::stillAnswered(QObject* watched) const
{
    // Input lands on the innermost widget, so the climb through the parents lets the owner answer
    // for a whole panel by accepting only its root.
    for (QObject* object = watched; object != nullptr; object = object->parent()) {
        if (m_stillAnswered && m_stillAnswered(object))
            return true;
        // The climb goes on past a window's edge, so a popup whose parent sits in a modal dialog
        // is answered as well.
        if (auto* widget = qobject_cast<QWidget*>(object); widget != nullptr && widget->window()->isModal())
            return true;
    }
    return false;
}

bool InputRefusal::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::ContextMenu:
        break;
    default:
        return false;
    }
    // A native window passes its input on to the widget under it, which is judged then.
    if (watched == nullptr || watched->isWindowType() || stillAnswered(watched))
        return false;
    // Tested after stillAnswered, so Escape in a modal dialog still reaches that dialog; without a
    // callback it is refused with a beep like other keys.
    if (m_onEscape && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // A copy: what Escape stops may end the refusal, and this object with it, as it runs.
        const OnEscape onEscape = m_onEscape;
        onEscape();
        return true;
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress ||
        event->type() == QEvent::Shortcut)
        QApplication::beep();
    event->ignore();
    return true;
}

} // namespace Q7_NS
