#pragma once

#include "ui/widgets/BackgroundFiller.h"
#include "ui/widgets/Border.h"
#include "ui/widgets/TextFiller.h"

#include <QRectF>

class QPainter;

namespace Q7_NS {

/// Draws a rectangle in four layers, always in this order: the background fill, the
/// foreground fill inset by the margin, the text, the border. Callers configure it through its
/// fillers. Coordinates are y-up; a new compositor draws nothing.
class BackgroundCompositor {
public:
    BackgroundCompositor();

    void drawRect(QPainter& painter, const QRectF& rect);

    BackgroundFiller& backgroundFill() { return m_BackgroundFill; }
    BackgroundFiller& foregroundFill() { return m_ForegroundFill; }
    TextFiller& textFill() { return m_Text; }
    Border& border() { return m_Border; }
    /// Points on every side.
    float margin() const { return m_ForegroundMargin; }
    void setMargin(float margin) { m_ForegroundMargin = margin; }

private:
    BackgroundFiller m_BackgroundFill;
    BackgroundFiller m_ForegroundFill;
    float m_ForegroundMargin = 0.0F;
    TextFiller m_Text;
    Border m_Border;
};

} // namespace Q7_NS
