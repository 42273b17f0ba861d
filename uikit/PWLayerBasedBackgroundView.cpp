/*
 * Paints one flat colour: setBackgroundColour stores it and goes through updateLayer and
 * setColours to a single update(), and paintEvent later reads the stored value.
 */
#include "uikit/PWLayerBasedBackgroundView.h"

#include <QPaintEvent>
#include <QPainter>

PWLayerBasedBackgroundView::PWLayerBasedBackgroundView(QWidget* parent)
    : QWidget(parent)
{
    setup();
}

PWLayerBasedBackgroundView::~PWLayerBasedBackgroundView() = default;

void PWLayerBasedBackgroundView::setup()
{
    setColours();
}

void PWLayerBasedBackgroundView::setColours()
{
    update();
}

void PWLayerBasedBackgroundView::updateLayer()
{
    setColours();
}

void PWLayerBasedBackgroundView::setBackgroundColour(const QColor& colour)
{
    m_BackgroundColour = colour;
    updateLayer();
}

void PWLayerBasedBackgroundView::paintEvent(QPaintEvent* event)
{
    if (!m_BackgroundColour.isValid())
        return;
    QPainter painter(this);
    // Filling just the damaged rectangle is enough, since a flat colour does not depend on
    // position.
    painter.fillRect(event->rect(), m_BackgroundColour);
}
