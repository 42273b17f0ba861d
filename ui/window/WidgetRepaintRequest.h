#pragma once

#include "core_engine/render/q7_repaint_request_if.h"

#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <functional>

namespace Q7_NS {

/// A screen view's repaint requests for one widget: the engine's y-up device rectangles
/// become the widget's y-down update rectangles. The widget is not owned; once it is gone
/// requests do nothing.
class WidgetRepaintRequest : public RepaintRequest_IF {
public:
    /// Moves the widget's picture by whole widget pixels (y down); false when it cannot.
    using Scroller = std::function<bool(int dx, int dy)>;

    /// Without a scroller the widget's picture is never moved: it is displayed whole instead.
    explicit WidgetRepaintRequest(QWidget* widget, Scroller scroller = {});

    void setNeedsDisplay() override;
    void setNeedsDisplayInRect(const PWBounds& deviceRect) override;
    /// Only outside a paint and for whole widget pixels; the scroller does the moving.
    bool scrollDisplay(const PWPosition& deviceOffset) override;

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
    Scroller m_scroller;
    bool m_painting = false;
    QRegion m_askedWhilePainting;
};

} // namespace Q7_NS
