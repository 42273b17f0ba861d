#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace Q7_NS {

/// Lines along chosen sides of a rectangle (y-up coordinates), inset by half their width so
/// that they lie inside it, drawn without antialiasing; width 0 is one device pixel. Made
/// enabled, 1 wide, grey, no side on.
class Border {
public:
    enum Side { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3 };

    void drawRect(QPainter& painter, const QRectF& rect) const;

    bool enabled() const { return m_IsEnabled; }
    void setEnabled(bool enabled) { m_IsEnabled = enabled; }
    float width() const { return m_Width; }
    void setWidth(float width) { m_Width = width; }
    /// False for an index outside 0 to 3.
    bool border(int side) const;
    /// Ignores an index outside 0 to 3.
    void setBorder(int side, bool on);
    void setAllBorders(bool on);
    QColor borderColour() const { return m_BorderColour; }
    void setBorderColour(const QColor& colour) { m_BorderColour = colour; }

private:
    bool m_BorderStates[4] = {false, false, false, false};
    QColor m_BorderColour = QColor::fromRgbF(0.5F, 0.5F, 0.5F, 1);
    bool m_IsEnabled = true;
    float m_Width = 1.0F;
};

} // namespace Q7_NS
