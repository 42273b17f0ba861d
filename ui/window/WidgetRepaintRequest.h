#pragma once

#include "core_engine/render/q7_repaint_request_if.h"

#include <QPointer>
#include <QRect>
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

private:
    QPointer<QWidget> m_widget;
};

} // namespace Q7_NS
