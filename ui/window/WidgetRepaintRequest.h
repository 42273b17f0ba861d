#pragma once

#include "core_engine/render/q7_repaint_request_if.h"

#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

namespace Q7_NS {

/// A screen view's repaint requests for one widget: the engine's y-up device rectangles
/// become the widget's y-down update rectangles. The widget is not owned; once it is gone
/// requests do nothing.
class WidgetRepaintRequest : public RepaintRequest_IF {
public:
    explicit WidgetRepaintRequest(QWidget* widget);

    void setNeedsDisplay() override;
    void setNeedsDisplayInRect(const PWBounds& deviceRect) override;

    /// The widget rectangle of a device rectangle, rounded outwards; empty for a rectangle
    /// that is invalid or not finite.
    static QRect widgetRect(const PWBounds& deviceRect, int widgetHeight);

    /// While a paint runs, the requests it makes are gathered as well as passed on: what the
    /// paint asks for it also draws, so the paint that follows finds it drawn already.
    void beginPaint();
    /// The region asked for since beginPaint.
    QRegion endPaint();

private:
    QPointer<QWidget> m_widget;
    bool m_painting = false;
    QRegion m_askedWhilePainting;
};

} // namespace Q7_NS
