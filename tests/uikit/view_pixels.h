#pragma once

// Renders a view into an image pre-filled with a colour no view draws here, so that the
// pixels a view leaves alone can be told from the ones it paints.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QWidget>

namespace pw_test {

inline const QColor kUntouched(1, 2, 3);

inline QImage renderView(QWidget& view, const QRegion& region = QRegion())
{
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(kUntouched);
    view.render(&image, QPoint(), region, QWidget::RenderFlags());
    return image;
}

inline bool isUntouched(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y) == kUntouched;
}

/// Every pixel of `rect` has `colour`.
inline bool allPixels(const QImage& image, const QRect& rect, const QColor& colour)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixelColor(x, y) != colour)
                return false;
        }
    }
    return true;
}

inline bool allUntouched(const QImage& image, const QRect& rect)
{
    return allPixels(image, rect, kUntouched);
}

} // namespace pw_test
