/*
 * Hands one painter to each filler in turn, so a later layer covers an earlier one; the text and
 * the border ignore the margin.
 */
#include "ui/widgets/BackgroundCompositor.h"

#include <QPainter>

namespace Q7_NS {

BackgroundCompositor::BackgroundCompositor()
{
    m_Text.setTextColour(QColor::fromRgbF(0, 0, 0, 1));
    m_Text.setAlignType(TextFiller::kAlignCentre);
    m_Border.setBorderColour(QColor::fromRgbF(0, 0, 0, 1));
    m_Border.setWidth(0.0F);
}

void BackgroundCompositor::drawRect(QPainter& painter, const QRectF& rect)
{
    const double m = m_ForegroundMargin;
    m_BackgroundFill.drawRect(painter, rect);
    // With margin 3, a 100 by 20 rectangle at (0, 0) becomes 94 by 14 at (3, 3).
    m_ForegroundFill.drawRect(painter, QRectF(rect.x() + m, rect.y() + m, rect.width() - 2.0 * m, rect.height() - 2.0 * m));
    m_Text.drawRect(painter, rect);
    m_Border.drawRect(painter, rect);
}

} // namespace Q7_NS
