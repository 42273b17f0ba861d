/*
 * Paints one fill layer: the layer checks its enabled flag and type, then hands the rectangle to
 * the colour or the picture filler. Painters arrive with y pointing up, so the vertical gradient
 * starts at the larger y and pictures are turned over before they are drawn. Each change of
 * painter state is undone before returning, as the compositor's next layer uses the same painter.
 */
#include "ui/widgets/BackgroundFiller.h"

#include <QLinearGradient>
#include <QPainter>

namespace Q7_NS {

namespace {

QColor opaque(QColor colour)
{
    colour.setAlphaF(1.0F);
    return colour;
}

/// Draws the picture into `box` (y-up coordinates) standing upright on the screen.
void drawUpright(QPainter& painter, const InterfaceImage& image, const QRectF& box)
{
    painter.save();
    // Moves the origin to the box's top edge before y is turned downwards: a box 20 high at y 5 is
    // drawn from y 25 down to 5.
    painter.translate(box.x(), box.y() + box.height());
    painter.scale(1.0, -1.0);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    image.draw(painter, QRectF(QPointF(0.0, 0.0), box.size()));
    painter.restore();
}

} // namespace

void ColourFiller::drawRect(QPainter& painter, const QRectF& rect) const
{
    if (m_ColourFillType == kFlat) {
        // A copy, as a rectangle fill is: the colour replaces what lies below, alpha included.
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect, m_PrimaryColour);
        painter.restore();
        return;
    }
    const bool horizontal = m_ColourFillType == kHorizontalGradient;
    // With y up, topLeft() is the lower left corner on screen, so the primary colour of a vertical
    // gradient starts at y + height.
    const QPointF start = horizontal ? rect.topLeft() : QPointF(rect.x(), rect.y() + rect.height());
    const QPointF end = horizontal ? QPointF(rect.x() + rect.width(), rect.y()) : rect.topLeft();
    QLinearGradient gradient(start, end);
    // The shading does not extend beyond its end points, which lie on the rectangle's edges.
    gradient.setSpread(QGradient::PadSpread);
    gradient.setColorAt(0.0, opaque(m_PrimaryColour));
    gradient.setColorAt(1.0, opaque(m_SecondaryColour));
    painter.save();
    // Intersecting keeps a clip the caller has set, such as the view's exposed area.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.fillRect(rect, QBrush(gradient));
    painter.restore();
}

void ImageFiller::drawRect(QPainter& painter, const QRectF& rect) const
{
    if (m_Image.isNull())
        return;
    const QSizeF size = m_Image.size();
    switch (m_AlignType) {
    case kNaturalAtOrigin:
        drawUpright(painter, m_Image, QRectF(QPointF(0.0, 0.0), size));
        return;
    case kNaturalCentred:
        drawUpright(painter, m_Image,
                    QRectF(QPointF((rect.width() - size.width()) / 2.0, (rect.height() - size.height()) / 2.0), size));
        return;
    default:
        drawUpright(painter, m_Image, rect);
        return;
    }
}

void BackgroundFiller::drawRect(QPainter& painter, const QRectF& rect) const
{
    if (!m_Enabled)
        return;
    if (m_FillType == kImage)
        m_ImageFiller.drawRect(painter, rect);
    else if (m_FillType == kColour)
        m_ColourFiller.drawRect(painter, rect);
}

} // namespace Q7_NS
