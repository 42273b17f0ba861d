#include "ui/window/WidgetRepaintRequest.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Q7_NS {

namespace {
// Widgets are far below a million pixels; the clamp keeps the integer conversion defined.
constexpr double kLimit = 1e6;
} // namespace

WidgetRepaintRequest::WidgetRepaintRequest(QWidget* widget) : m_widget(widget) {}

void WidgetRepaintRequest::setNeedsDisplay()
{
    if (!m_widget)
        return;
    if (m_painting)
        m_askedWhilePainting = QRegion(m_widget->rect());
    m_widget->update();
}

void WidgetRepaintRequest::setNeedsDisplayInRect(const PWBounds& deviceRect)
{
    if (!m_widget)
        return;
    const QRect rect = widgetRect(deviceRect, m_widget->height());
    if (rect.isEmpty())
        return;
    if (m_painting)
        m_askedWhilePainting += rect;
    m_widget->update(rect);
}

void WidgetRepaintRequest::beginPaint()
{
    m_painting = true;
    m_askedWhilePainting = QRegion();
}

QRegion WidgetRepaintRequest::endPaint()
{
    m_painting = false;
    return std::exchange(m_askedWhilePainting, QRegion());
}

QRect WidgetRepaintRequest::widgetRect(const PWBounds& deviceRect, int widgetHeight)
{
    const double left = deviceRect.origin.x;
    const double right = left + deviceRect.extents.width;
    // y up from the bottom edge becomes y down from the top edge.
    const double top = widgetHeight - (deviceRect.origin.y + deviceRect.extents.height);
    const double bottom = widgetHeight - deviceRect.origin.y;
    if (!deviceRect.valid || !std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) ||
        !std::isfinite(bottom))
        return QRect();
    const auto floorClamped = [](double v) { return static_cast<int>(std::floor(std::clamp(v, -kLimit, kLimit))); };
    const auto ceilClamped = [](double v) { return static_cast<int>(std::ceil(std::clamp(v, -kLimit, kLimit))); };
    return QRect(QPoint(floorClamped(left), floorClamped(top)),
                 QPoint(ceilClamped(right) - 1, ceilClamped(bottom) - 1));
}

} // namespace Q7_NS
