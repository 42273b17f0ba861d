/*
 * Renders dragged text into a transparent pixmap. The text is split into lines, limited in number
 * and then in width, and the pixmap is sized from what remains before the lines are drawn.
 */
#include "ui/window/TextDragImage.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Q7_NS {

QPixmap TextDragImage::make(const QString& text, const QFont& font)
{
    // Paragraph and line separators end lines as a newline does.
    QString shown = text;
    shown.replace(QChar(0x2029), QLatin1Char('\n')).replace(QChar(0x2028), QLatin1Char('\n'));
    QStringList lines = shown.split(QLatin1Char('\n'));
    // Done before the line limit, so trailing blank lines neither count towards it nor cause an
    // ellipsis; blank lines between text stay.
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
        lines.pop_back();
    if (lines.isEmpty())
        return {};
    const bool cut = lines.size() > kMaximumLines;
    if (cut)
        lines = lines.mid(0, kMaximumLines);
    const QFontMetricsF metrics(font);
    double width = 1.0;
    for (QString& line : lines) {
        line = metrics.elidedText(line, Qt::ElideRight, kMaximumWidth);
        width = std::max(width, metrics.horizontalAdvance(line));
    }
    if (cut)
        lines.back() += QStringLiteral(" \u2026");
    const double lineHeight = metrics.lineSpacing();
    // The 2 extra pixels match the 1.0 drawing offset: a width of 100.3 and three lines of 15.5
    // give 103 by 49.
    QPixmap image(static_cast<int>(std::ceil(width)) + 2,
                  static_cast<int>(std::ceil(lineHeight * static_cast<double>(lines.size()))) + 2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(kOpacity);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QPointF(1.0, 1.0 + metrics.ascent() + lineHeight * i), lines[i]);
    return image;
}

} // namespace Q7_NS
