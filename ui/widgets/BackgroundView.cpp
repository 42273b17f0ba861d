/*
 * Gives its compositor the widget's full bounds on each paint, while the clip limits the drawing
 * to the exposed part.
 */
#include "ui/widgets/BackgroundView.h"

#include <QPaintEvent>
#include <QPainter>

namespace Q7_NS {

BackgroundView::BackgroundView(QWidget* parent)
    : QWidget(parent)
{
}

BackgroundView::~BackgroundView() = default;

void BackgroundView::setBgFillTypeIB(int type)
{
    m_BgFillType = 1;
    if (type < 1 || type > 4)
        return;
    m_BgFillType = type;
    if (type == 4)
        return;
    m_Compositor.backgroundFill().setFillType(BackgroundFiller::kColour);
    m_Compositor.backgroundFill().colourFiller().setColourFillType(type);
}

void BackgroundView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRect(event->rect());
    // The origin must move to the bottom edge before the flip; in the reverse order everything
    // would land above the widget, out of view.
    painter.translate(0.0, height());
    painter.scale(1.0, -1.0);
    m_Compositor.drawRect(painter, QRectF(0.0, 0.0, width(), height()));
}

} // namespace Q7_NS
