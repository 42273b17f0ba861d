/*
 * Two stacked arrow buttons turn a click into a signed step, left in one shared value for the
 * signal's listener to read.
 */
#include "ui/widgets/PWStepper.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace Q7_NS {

namespace {

QToolButton* makeArrow(Qt::ArrowType arrow, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    // Held down, an arrow keeps stepping, as spin boxes do.
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(14, 10);
    return button;
}

} // namespace

PWStepper::PWStepper(QWidget* parent)
    : QWidget(parent)
    , m_Up(makeArrow(Qt::UpArrow, this))
    , m_Down(makeArrow(Qt::DownArrow, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_Up);
    layout->addWidget(m_Down);
    connect(m_Up, &QToolButton::clicked, this, [this] { click(Direction::Up); });
    connect(m_Down, &QToolButton::clicked, this, [this] { click(Direction::Down); });
}

PWStepper::~PWStepper() = default;

void PWStepper::click(Direction direction)
{
    // The step replaces the old value and does not add to it: at increment 0.5, two Down clicks in
    // a row leave -0.5, not -1. It is set before the signal so that a directly connected slot
    // reads it.
    m_Value = direction == Direction::Up ? m_Increment : -m_Increment;
    emit stepped();
}

} // namespace Q7_NS
