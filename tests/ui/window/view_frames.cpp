/*
 * Captures a widget's pixels from its window and compares two such images channel by channel.
 * onScreen() supplies frames in one pixel format, and frameDifference() turns a pair of them into
 * a message that a test can print, or an empty string when they match.
 */
#include "ui/window/view_frames.h"

#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace pw_test {

QImage onScreen(QWidget& widget)
{
    QWidget& top = *widget.window();
    const QImage shot = top.screen()->grabWindow(top.winId()).toImage();
    // The grab is in device pixels but widget geometry is in logical ones. At a scale of 1.5, a
    // widget at (10, 20) and 100 wide is cut out from (15, 30), 150 wide.
    const double scale = shot.devicePixelRatio();
    const QPoint at = widget.mapTo(&top, QPoint(0, 0));
    return shot
        .copy(QRect(QPoint(qRound(at.x() * scale), qRound(at.y() * scale)),
                    QSize(qRound(widget.width() * scale), qRound(widget.height() * scale))))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::string frameDifference(const QImage& shown, const QImage& fresh, int tolerance)
{
    // The loops run over the bounds of shown and read fresh at the same positions, so the sizes
    // must match first.
    if (shown.size() != fresh.size())
        return "the frames differ in size";
    long count = 0;
    QRect where;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = fresh.pixel(x, y);
            const int most = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                       std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            // A difference equal to the tolerance still passes.
            if (most > tolerance) {
                ++count;
                where |= QRect(x, y, 1, 1);
            }
        }
    if (count == 0)
        return {};
    return std::to_string(count) + " pixels differ, within " + std::to_string(where.width()) + " x " +
           std::to_string(where.height()) + " at (" + std::to_string(where.x()) + ", " + std::to_string(where.y()) +
           ")";
}

} // namespace pw_test
