#pragma once

#include <QWidget>

class QToolButton;

namespace Q7_NS {

/// A pair of up and down arrows whose value is a step waiting to be taken: a click sets it to
/// plus or minus the increment and announces `stepped`; whoever takes the step reads the value
/// and sets it back to 0.
class PWStepper : public QWidget {
    Q_OBJECT
public:
    explicit PWStepper(QWidget* parent = nullptr);
    ~PWStepper() override;

    double increment() const { return m_Increment; }
    void setIncrement(double increment) { m_Increment = increment; }
    double floatValue() const { return m_Value; }
    /// The value truncated toward zero.
    int intValue() const { return static_cast<int>(m_Value); }
    void setValue(double value) { m_Value = value; }

    enum class Direction { Up, Down };
    /// A click on one arrow, as the mouse gives it.
    void click(Direction direction);

    QToolButton* upButton() const { return m_Up; }
    QToolButton* downButton() const { return m_Down; }

signals:
    void stepped();

private:
    QToolButton* m_Up;
    QToolButton* m_Down;
    double m_Increment = 1.0;
    double m_Value = 0.0;
};

} // namespace Q7_NS
