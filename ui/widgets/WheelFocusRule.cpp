#include "ui/widgets/WheelFocusRule.h"

#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWStepper.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

namespace Q7_NS {

namespace {

/// Whether the keyboard is with the control or with a part of it (the text of a number field).
bool hasKeyboard(const QWidget& control)
{
    const QWidget* focused = QApplication::focusWidget();
    return control.hasFocus() || (focused != nullptr && control.isAncestorOf(focused));
}

/// Qt gives the keyboard to a pop-up or a spin box a wheel turns over, before the control sees
/// the turn: with that, every control the wheel passed would have the keyboard and take it.
/// A click or Tab still gives it.
void takeNoKeyboardFromTheWheel(QWidget& control)
{
    if (control.focusPolicy() == Qt::WheelFocus)
        control.setFocusPolicy(Qt::StrongFocus);
}

} // namespace

void WheelFocusRule::install()
{
    static WheelFocusRule* installed = nullptr;
    if (installed != nullptr || qApp == nullptr)
        return;
    installed = new WheelFocusRule(qApp);
    qApp->installEventFilter(installed);
    // Controls made before the rule keep theirs otherwise: each is polished only once.
    for (QWidget* widget : QApplication::allWidgets())
        if (governs(*widget))
            takeNoKeyboardFromTheWheel(*widget);
}

bool WheelFocusRule::governs(const QWidget& widget)
{
    if (qobject_cast<const QScrollBar*>(&widget) != nullptr)
        return false;
    return qobject_cast<const QComboBox*>(&widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(&widget) != nullptr ||
           qobject_cast<const QAbstractSlider*>(&widget) != nullptr ||
           qobject_cast<const PWNumberField*>(&widget) != nullptr || qobject_cast<const PWStepper*>(&widget) != nullptr;
}

bool WheelFocusRule::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Polish && type != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || !governs(*widget))
        return QObject::eventFilter(watched, event);
    if (type == QEvent::Polish) {
        takeNoKeyboardFromTheWheel(*widget);
        return QObject::eventFilter(watched, event);
    }
    if (hasKeyboard(*widget))
        return QObject::eventFilter(watched, event);
    // Unseen by the control and not taken: Qt hands the turn on to what holds the control, as
    // it does for a widget that has no use for the wheel.
    event->ignore();
    return true;
}

} // namespace Q7_NS
