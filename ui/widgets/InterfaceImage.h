#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstddef>
#include <memory>

class QPainter;
class QSvgRenderer;

namespace Q7_NS {

/// A picture of the interface: one of our SVG drawings, drawn as vectors so that it is sharp at
/// every screen scale, or a bitmap. Drawings keep a dark variant in which their ink colour is
/// light, used while the application's appearance is dark. Copies share the drawing.
class InterfaceImage {
public:
    /// The colour our drawings draw their ink in, swapped for the dark appearance.
    static constexpr const char* kInk = "#333333";
    static constexpr const char* kDarkInk = "#e6e6e6";

    InterfaceImage() = default;
    explicit InterfaceImage(const QImage& bitmap);
    /// A drawing from SVG text; null when the text is not a drawing.
    static InterfaceImage fromSvg(const QByteArray& svg);
    /// The artwork image of that name (":/pagewick/images/NAME.svg"); null when there is none.
    /// "NAME.dark.svg", when there is one, is its dark variant.
    static InterfaceImage named(const QString& name);
    /// The cursor image of that name (":/pagewick/cursors/NAME.svg"); null when there is none.
    static InterfaceImage namedCursor(const QString& name);
    /// The icon of a shape tool, drawn from its preset outline; null for an identifier that has
    /// no preset shape.
    static InterfaceImage shapeIcon(int toolId);

    /// How many parsed drawings the program holds, all images together: one per distinct SVG
    /// text, and a dark variant only once it has been drawn.
    static std::size_t drawingsHeld();

    bool isNull() const { return !m_Light && m_Bitmap.isNull(); }
    /// The natural size, in view units (a bitmap's pixels).
    QSizeF size() const;
    /// Draws the picture into `target`, stretched to it, in the painter's current coordinates.
    void draw(QPainter& painter, const QRectF& target) const;
    /// The picture at `size` view units for a screen of `scale` device pixels per unit.
    QPixmap pixmap(const QSizeF& size, qreal scale) const;
    /// An icon that draws the picture at whatever size and scale it is asked for; `onImage`
    /// (may be null) is its checked state.
    QIcon icon(const InterfaceImage& onImage = InterfaceImage()) const;

private:
    /// The dark variant's text, parsed the first time it is drawn: most sessions never show it.
    struct DarkDrawing;

    QSvgRenderer* rendererForAppearance() const;

    std::shared_ptr<QSvgRenderer> m_Light;
    std::shared_ptr<DarkDrawing> m_Dark;
    QImage m_Bitmap;
};

} // namespace Q7_NS
