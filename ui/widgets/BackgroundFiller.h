#pragma once

#include "ui/widgets/InterfaceImage.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace Q7_NS {

/// Fills a rectangle with one colour or a gradient between two. Types: 1 flat, 2 horizontal
/// gradient (left to right), any other value vertical (top to bottom); gradients are opaque.
/// Like every filler it draws in y-up view coordinates.
class ColourFiller {
public:
    static constexpr int kFlat = 1;
    static constexpr int kHorizontalGradient = 2;
    static constexpr int kVerticalGradient = 3;

    void drawRect(QPainter& painter, const QRectF& rect) const;

    int colourFillType() const { return m_ColourFillType; }
    void setColourFillType(int type) { m_ColourFillType = type; }
    QColor primaryColour() const { return m_PrimaryColour; }
    void setPrimaryColour(const QColor& colour) { m_PrimaryColour = colour; }
    QColor secondaryColour() const { return m_SecondaryColour; }
    void setSecondaryColour(const QColor& colour) { m_SecondaryColour = colour; }

private:
    QColor m_PrimaryColour = QColor::fromRgbF(1, 1, 1, 1);
    QColor m_SecondaryColour = QColor::fromRgbF(0, 0, 1, 1);
    int m_ColourFillType = kFlat;
};

/// Draws a picture into a rectangle. Align types: 6 natural size at the origin (the lower left
/// corner), 8 natural size centred (a larger picture overhangs, unscaled), any other value
/// stretched to the rectangle.
class ImageFiller {
public:
    static constexpr int kNaturalAtOrigin = 6;
    static constexpr int kNaturalCentred = 8;
    static constexpr int kStretched = 9;

    void drawRect(QPainter& painter, const QRectF& rect) const;

    int alignType() const { return m_AlignType; }
    void setAlignType(int type) { m_AlignType = type; }
    const InterfaceImage& image() const { return m_Image; }
    void setImage(const InterfaceImage& image) { m_Image = image; }

private:
    InterfaceImage m_Image;
    int m_AlignType = kStretched;
};

/// One fill layer of a compositor: when enabled, its colour filler (type 0) or its image filler
/// (type 1) draws; any other type draws nothing. Made disabled, colour type.
class BackgroundFiller {
public:
    static constexpr int kColour = 0;
    static constexpr int kImage = 1;

    void drawRect(QPainter& painter, const QRectF& rect) const;

    int fillType() const { return m_FillType; }
    void setFillType(int type) { m_FillType = type; }
    ColourFiller& colourFiller() { return m_ColourFiller; }
    const ColourFiller& colourFiller() const { return m_ColourFiller; }
    ImageFiller& imageFiller() { return m_ImageFiller; }
    const ImageFiller& imageFiller() const { return m_ImageFiller; }
    bool enabled() const { return m_Enabled; }
    void setEnabled(bool enabled) { m_Enabled = enabled; }

private:
    int m_FillType = kColour;
    ColourFiller m_ColourFiller;
    ImageFiller m_ImageFiller;
    bool m_Enabled = false;
};

} // namespace Q7_NS
