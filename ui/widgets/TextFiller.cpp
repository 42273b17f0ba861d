/*
 * Places one line of text in a rectangle and paints it, optionally over a shifted background copy.
 * drawRect has calcTextRect measure and store the box, then passes it to drawString; both use
 * m_Font, so box and glyphs agree.
 */
#include "ui/widgets/TextFiller.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

namespace Q7_NS {

TextFiller::TextFiller()
{
    setTextSize(11.0F);
}

void TextFiller::setTextSize(float size)
{
    m_Font = QApplication::font("QLabel");
    // A size of 0 or less keeps the label font's own size.
    if (size > 0.0F)
        m_Font.setPointSizeF(size);
}

QRectF TextFiller::calcTextRect(const QRectF& rect)
{
    const QFontMetricsF metrics(m_Font);
    const QSizeF size(metrics.horizontalAdvance(m_Text), metrics.height());
    double x = 0.0;
    switch (m_AlignType) {
    case kAlignLeft:
        x = m_Margin + m_TextLeftIndent;
        break;
    case kAlignRight:
        x = rect.width() - size.width() - m_Margin;
        break;
    default:
        // A text 40 wide in a rectangle 100 wide starts at 30; one 120 wide starts at -10 and
        // sticks out equally on both sides.
        x = (rect.width() - size.width()) / 2.0;
        break;
    }
    const double y = (rect.height() - size.height()) / 2.0;
    m_TextRect = QRectF(QPointF(x, y) + m_TextOriginOffset, size);
    return m_TextRect;
}

void TextFiller::drawString(QPainter& painter, const QRectF& box, const QColor& colour) const
{
    // Glyphs stand upright in device space: the box leaves the y-up coordinates and the line is
    // laid from its top edge down.
    painter.save();
    // The box must be mapped before the transform is reset. The font is then used without the
    // transform, so a scaled painter moves the text but does not enlarge it.
    const QRectF target = painter.worldTransform().mapRect(box);
    painter.setWorldTransform(QTransform());
    painter.setFont(m_Font);
    painter.setPen(colour);
    painter.drawText(QPointF(target.left(), target.top() + QFontMetricsF(m_Font).ascent()), m_Text);
    painter.restore();
}

void TextFiller::drawRect(QPainter& painter, const QRectF& rect)
{
    if (!m_IsEnabled || m_Text.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QRectF box = calcTextRect(rect);
    // Painted first so that the text covers it; with y pointing up, the negative offset moves it
    // down.
    if (m_UseBackgroundText)
        drawString(painter, box.translated(0.0, -m_BackgroundTextOffset), m_BackgroundTextColor);
    drawString(painter, box, m_TextColour);
    painter.restore();
}

} // namespace Q7_NS
