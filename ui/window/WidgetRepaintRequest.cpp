#include "ui/window/WidgetRepaintRequest.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Q7_NS {

namespace {
// Widgets are far below a million pixels; the clamp keeps the integer conversion defined.
constexpr double kLimit = 1e6;
// A move within this of whole widget pixels is taken for them: the buffer's moves are whole
// buffer pixels, which at a pixel ratio of 1 or 2 are whole widget pixels but for rounding.
constexpr double kWholeUnit = 1e-3;
} // namespace

WidgetRepaintRequest::WidgetRepaintRequest(QWidget* widget, Scroller scroller)
    : m_widget(widget), m_scroller(std::move(scroller))
{
}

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

bool WidgetRepaintRequest::scrollDisplay(const PWPosition& deviceOffset)
{
    // A move asked for while painting would reach the window before the paint that drew for
    // the old place.
    if (!m_widget || !m_scroller || m_painting || m_widget->testAttribute(Qt::WA_WState_InPaintEvent))
        return false;
    // y up becomes y down.
    const double dx = deviceOffset.x;
    const double dy = -deviceOffset.y;
    if (!std::isfinite(dx) || !std::isfinite(dy) || std::fabs(dx) >= kLimit || std::fabs(dy) >= kLimit)
        return false;
    const double x = std::round(dx);
    const double y = std::round(dy);
    if (std::fabs(dx - x) > kWholeUnit || std::fabs(dy - y) > kWholeUnit)
        return false;
    return m_scroller(static_cast<int>(x), static_cast<int>(y));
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
