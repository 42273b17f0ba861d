#include "ui/widgets/Border.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace Q7_NS {

bool Border::border(int side) const
{
    return side >= 0 && side < 4 && m_BorderStates[side];
}

void Border::setBorder(int side, bool on)
{
    if (side >= 0 && side < 4)
        m_BorderStates[side] = on;
}

void Border::setAllBorders(bool on)
{
    for (bool& state : m_BorderStates)
        state = on;
}

void Border::drawRect(QPainter& painter, const QRectF& rect) const
{
    if (!m_IsEnabled || !(m_Width >= 0.0F))
        return;
    // A width of 0 asks for the thinnest line the screen shows: one device pixel.
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double w = m_Width > 0.0F ? m_Width : 1.0 / scale;
    const double half = w / 2.0;
    const double left = rect.x() + half;
    const double right = rect.x() + half + rect.width() - w;
    const double bottom = rect.y() + half;
    const double top = rect.y() + half + rect.height() - w;
    // One path round the rectangle: each leg is a line where its side is on, a move elsewhere.
    QPainterPath path(QPointF(left, bottom));
    const QPointF corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    const Side legs[] = {kLeft, kTop, kRight, kBottom};
    for (int leg = 0; leg < 4; ++leg) {
        if (m_BorderStates[legs[leg]])
            path.lineTo(corners[leg]);
        else
            path.moveTo(corners[leg]);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Square caps carry a line that ends at a side left off on into the corner.
    painter.strokePath(path, QPen(m_BorderColour, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.restore();
}

} // namespace Q7_NS
