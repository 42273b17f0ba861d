/*
 * A slider that pairs a left press with its release and then sends one signal.
 */
#include "ui/widgets/QCCustomSlider.h"

#include <QMouseEvent>

namespace Q7_NS {

QCCustomSlider::QCCustomSlider(QWidget* parent)
    : QSlider(parent)
{
}

QCCustomSlider::QCCustomSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
}

QCCustomSlider::~QCCustomSlider() = default;

void QCCustomSlider::mousePressEvent(QMouseEvent* event)
{
    QSlider::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && isEnabled())
        m_Tracking = true;
}

void QCCustomSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // With value tracking off, QSlider takes over the dragged position as its value only here, so
    // the signal has to follow.
    QSlider::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_Tracking)
        return;
    m_Tracking = false;
    emit PWNotificationCustomSliderKnobReleased(this);
}

} // namespace Q7_NS
