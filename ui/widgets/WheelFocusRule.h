#pragma once

#include <QObject>

class QWidget;

namespace Q7_NS {

/// The wheel changes a control (a pop-up, a number field, a slider, a stepper) only while the
/// control has the keyboard; over any other it scrolls what holds the control, as if the control
/// were not there: a panel scrolled under the pointer never changes a value it merely passes.
class WheelFocusRule : public QObject {
    Q_OBJECT
public:
    /// Follows every control of the application from now on (installed once).
    static void install();
    /// Whether the rule holds for the widget: a control that takes the wheel to change its value.
    /// Scroll bars are not among them: the wheel is what they are for.
    static bool governs(const QWidget& widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace Q7_NS
