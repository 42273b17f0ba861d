#include "ui/widgets/CustomCursor.h"

#include "ui/widgets/InterfaceImage.h"
#include "ui/widgets/InterfaceUtilities.h"

#include <QPixmap>

#include <cmath>

namespace Q7_NS {

QPointF CustomCursor::hotSpot(const QSizeF& size, float fractionX, float fractionY)
{
    return QPointF(size.width() * static_cast<double>(fractionX), size.height() * static_cast<double>(fractionY));
}

int CustomCursor::hotSpotPixel(double coordinate)
{
    // Cursors take the pixel that holds the hot spot: 10.5 in a 21-pixel image is pixel 10, its
    // centre. A coordinate a float's error below a pixel edge (6.9999999 for 7) belongs to the
    // pixel beyond that edge.
    constexpr double kFloatError = 1e-4;
    return static_cast<int>(std::floor(coordinate + kFloatError));
}

QCursor CustomCursor::makeAutoreleasedCursor(const QString& imageName, float hotSpotX, float hotSpotY)
{
    const InterfaceImage image = InterfaceImage::namedCursor(imageName);
    if (image.isNull())
        return QCursor(Qt::ArrowCursor);
    // Drawn for the sharpest screen; Qt shows a high-resolution cursor at its view size there and
    // scales it down elsewhere.
    const QPixmap pixmap = image.pixmap(image.size(), maxScreenBackingScaleFactor());
    const QPointF spot = hotSpot(image.size(), hotSpotX, hotSpotY);
    return QCursor(pixmap, hotSpotPixel(spot.x()), hotSpotPixel(spot.y()));
}

#define PW_CUSTOM_CURSOR(method, name, x, y)                                                       \
    const QCursor& CustomCursor::method()                                                          \
    {                                                                                              \
        static const QCursor cursor = makeAutoreleasedCursor(QStringLiteral(name), x, y);          \
        return cursor;                                                                             \
    }

PW_CUSTOM_CURSOR(customResizeCross, "4-way-arrow-21x21", 0.5F, 0.5F)
PW_CUSTOM_CURSOR(customResizeArrowNoEntry, "4-way-arrow-no-entry-28x28", 0.5F, 0.5F)
PW_CUSTOM_CURSOR(customCrossHair, "crosshair-19x19", 0.5F, 0.5F)
PW_CUSTOM_CURSOR(customZoomIn, "zoom-in-20x20", 0.35F, 0.35F)
PW_CUSTOM_CURSOR(customZoomOut, "zoom-out-20x20", 0.35F, 0.35F)
PW_CUSTOM_CURSOR(customIbeam, "text-column-cursor-15x20", 0.5F, 0.5F)
PW_CUSTOM_CURSOR(customIbeamPlus, "text-column-cursor-plus-18x20", 0.5F, 0.5F)
PW_CUSTOM_CURSOR(customIbeamPath, "text-path-cursor-17x20", 0.5F, 0.5F)
PW_CUSTOM_CURSOR(customIbeamPathPlus, "text-path-cursor-plus-18x20", 0.5F, 0.5F)
PW_CUSTOM_CURSOR(customBoundedFlowOut, "text-flow-column-out-24x24", 0.5F, 0.5F)
PW_CUSTOM_CURSOR(customBoundedFlowIn, "text-flow-column-in-24x24", 0.0F, 0.5F)
PW_CUSTOM_CURSOR(customPathFlowOut, "text-flow-path-out-24x24", 0.5F, 0.5F)
PW_CUSTOM_CURSOR(customPathFlowIn, "text-flow-path-in-24x24", 0.0F, 0.5F)
PW_CUSTOM_CURSOR(customNoEntry, "no-entry-20x20", 0.5F, 0.5F)
PW_CUSTOM_CURSOR(customArrowHead, "arrowhead-16x16", 0.125F, 0.18F)
PW_CUSTOM_CURSOR(customArrowHeadInverse, "arrowhead-inverse-16x16", 0.125F, 0.18F)

#undef PW_CUSTOM_CURSOR

} // namespace Q7_NS
