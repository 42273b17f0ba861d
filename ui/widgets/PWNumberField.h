#pragma once

#include "ui/widgets/PWNumberFormatter.h"

#include <QString>
#include <QWidget>

class QLineEdit;
class QWheelEvent;

namespace Q7_NS {

class PWStepper;

/// The one number field of every palette: a line edit that writes and reads its value through
/// its formatter (unit suffix, fraction digits, bounds), refuses keys that would take the text
/// beyond the bounds, and can be empty, showing its placeholder, while a selection's values
/// differ. Step arrows sit beside it; their owner takes each step (see UnitTables.h).
class PWNumberField : public QWidget {
    Q_OBJECT
public:
    /// The placeholder of most palettes.
    static const QString kMixedPlaceholder;

    explicit PWNumberField(QWidget* parent = nullptr);
    ~PWNumberField() override;

    const PWNumberFormatter& formatter() const { return m_Formatter; }
    /// Writes the value shown again in the new format (an empty field stays empty).
    void setFormatter(const PWNumberFormatter& formatter);

    /// The value last shown or committed, kept while the field is empty.
    double floatValue() const { return m_Value; }
    int intValue() const { return static_cast<int>(m_Value); }
    void setFloatValue(double value);
    void setIntValue(int value) { setFloatValue(value); }
    /// The empty text shows the placeholder; other texts are shown as they are.
    void setStringValue(const QString& text);
    QString stringValue() const;
    bool isEmpty() const { return stringValue().isEmpty(); }

    QString placeholder() const;
    void setPlaceholder(const QString& placeholder);

    bool hasStepper() const;
    void setHasStepper(bool hasStepper);
    PWStepper& stepper() { return *m_Stepper; }
    QLineEdit& lineEdit() { return *m_Edit; }

signals:
    /// The user finished typing a number (Return or leaving the field): the value, moved into
    /// the bounds, is shown in the field's format.
    void valueCommitted(double value);
    /// One click of the step arrows, waiting in stepper() to be taken.
    void stepRequested();

protected:
    /// With the keyboard (WheelFocusRule lets the wheel through only then) each notch is one
    /// click of the step arrows, up away from the user; a field without arrows leaves the wheel
    /// to what holds it.
    void wheelEvent(QWheelEvent* event) override;

private:
    void commitTypedText();

    PWNumberFormatter m_Formatter;
    QLineEdit* m_Edit;
    PWStepper* m_Stepper;
    double m_Value = 0.0;
    /// The user typed since the owner last set the text.
    bool m_Typed = false;
    /// The part of a notch turned so far (a fine wheel or a touchpad turns by less than one).
    int m_WheelTurned = 0;
};

} // namespace Q7_NS
