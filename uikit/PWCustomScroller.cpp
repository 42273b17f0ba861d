#include "uikit/PWCustomScroller.h"

#include <QHideEvent>
#include <QMouseEvent>

PWCustomScrollerDelegate::~PWCustomScrollerDelegate() = default;

PWCustomScroller::PWCustomScroller(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
}

PWCustomScroller::~PWCustomScroller() = default;

void PWCustomScroller::mousePressEvent(QMouseEvent* event)
{
    // Qt does not block while the knob is dragged: the tracking runs from this press to the
    // primary button's release, so the delegate hears the start here and the end there.
    const bool onlyPrimary = event->button() == Qt::LeftButton && event->buttons() == Qt::LeftButton;
    if (onlyPrimary && !m_Tracking) {
        m_Tracking = true;
        if (m_Delegate)
            m_Delegate->mouseDownForCustomScroller(this);
    }
    QScrollBar::mousePressEvent(event);
}

void PWCustomScroller::mouseReleaseEvent(QMouseEvent* event)
{
    QScrollBar::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        endTracking();
}

void PWCustomScroller::hideEvent(QHideEvent* event)
{
    // A hidden scroller never receives the release; end the tracking so that the delegate
    // still hears one end for its start.
    QScrollBar::hideEvent(event);
    endTracking();
}

void PWCustomScroller::endTracking()
{
    if (!m_Tracking)
        return;
    m_Tracking = false;
    // The delegate is read again: the start notification may have changed it.
    if (m_Delegate)
        m_Delegate->mouseUpForCustomScroller(this);
}
