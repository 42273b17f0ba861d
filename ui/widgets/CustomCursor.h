#pragma once

#include <QCursor>
#include <QPointF>
#include <QSizeF>
#include <QString>

namespace Q7_NS {

/// The program's own mouse cursors, each drawn from our cursor image of that name with its hot
/// spot at fractions of the image's size. Each is made on first request and kept for the life
/// of the program; later requests return the same cursor.
class CustomCursor {
public:
    CustomCursor() = delete;

    /// The hot spot of an image of `size` at the fractions, computed as the fractions are held
    /// (single precision): 20 × 0.35 is 6.9999998807907104.
    static QPointF hotSpot(const QSizeF& size, float fractionX, float fractionY);
    /// The whole view unit (pixel at scale 1) that holds a hot-spot coordinate.
    static int hotSpotPixel(double coordinate);
    /// A new cursor from the named cursor image, drawn for the largest screen scale, its hot spot
    /// on the pixel that holds it. The arrow when there is no such image.
    static QCursor makeAutoreleasedCursor(const QString& imageName, float hotSpotX, float hotSpotY);

    static const QCursor& customResizeCross();
    static const QCursor& customResizeArrowNoEntry();
    static const QCursor& customCrossHair();
    static const QCursor& customZoomIn();
    static const QCursor& customZoomOut();
    static const QCursor& customIbeam();
    static const QCursor& customIbeamPlus();
    static const QCursor& customIbeamPath();
    static const QCursor& customIbeamPathPlus();
    static const QCursor& customBoundedFlowOut();
    static const QCursor& customBoundedFlowIn();
    static const QCursor& customPathFlowOut();
    static const QCursor& customPathFlowIn();
    static const QCursor& customNoEntry();
    static const QCursor& customArrowHead();
    static const QCursor& customArrowHeadInverse();
};

} // namespace Q7_NS
