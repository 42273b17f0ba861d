#include "ui/widgets/PWStarRatingsView.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace Q7_NS {

namespace {

/// A pentagram through every second vertex of a regular pentagon, from the top, centred on
/// (0, 0) with y up; filled by the non-zero rule, its centre included.
QPainterPath starPath(double radius)
{
    const double angles[] = {90.0, -54.0, 162.0, 18.0, -126.0};
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (size_t i = 0; i < std::size(angles); ++i) {
        const double a = angles[i] * std::numbers::pi / 180.0;
        const QPointF vertex(static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a)));
        if (i == 0)
            path.moveTo(vertex);
        else
            path.lineTo(vertex);
    }
    path.closeSubpath();
    return path;
}

const QColor kOrange = QColor::fromRgbF(1.0F, 0.5F, 0.0F, 1.0F);

} // namespace

PWStarRatingsView::PWStarRatingsView(QWidget* parent)
    : QWidget(parent)
{
    setup();
}

PWStarRatingsView::~PWStarRatingsView() = default;

void PWStarRatingsView::setup()
{
    m_NumSelectedStars = 0;
    m_IsLatched = false;
    m_IsLatching = false;
    m_StarFillColor_Latching = QColor::fromRgbF(1.0F, 0.5F, 0.0F, 0.8F);
    m_StarFillColor_Selected = kOrange;
    m_StarFillColor_Deselected = QColor::fromRgbF(2.0F / 3.0F, 2.0F / 3.0F, 2.0F / 3.0F, 1.0F);
    makeStarPaths();
    // The pointer is followed without a button held.
    setMouseTracking(true);
}

void PWStarRatingsView::reset()
{
    m_NumSelectedStars = 0;
    m_IsLatched = false;
    m_IsLatching = false;
    update();
}

void PWStarRatingsView::makeStarPaths()
{
    m_StarShape = starPath(kStarRadius);
    m_ScaledStarShape = starPath(kScaledStarRadius);
}

QSize PWStarRatingsView::sizeHint() const
{
    return QSize(360, 80);
}

void PWStarRatingsView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // y up, the first star's centre at the origin.
    painter.translate(width() / 2.0 - 2.0 * kStarSpacing, height() / 2.0);
    painter.scale(1.0, -1.0);
    for (int64_t star = 1; star <= 5; ++star) {
        if (star > m_NumSelectedStars)
            painter.fillPath(m_StarShape, m_StarFillColor_Deselected);
        else if (m_IsLatching)
            painter.fillPath(m_ScaledStarShape, m_StarFillColor_Latching);
        else
            painter.fillPath(m_StarShape, m_StarFillColor_Selected);
        painter.translate(kStarSpacing, 0.0);
    }
}

void PWStarRatingsView::setSelectedStarsFromMousePosition(double x)
{
    const double c = width() / 2.0;
    // The left edges of the five stars, held as floats as the view computes them.
    const float thresholds[] = {static_cast<float>(c - 166.0), static_cast<float>(c - 98.0),
                                static_cast<float>(c - 30.0), static_cast<float>(c + 38.0),
                                static_cast<float>(c + 106.0)};
    int64_t count = 0;
    for (float threshold : thresholds) {
        if (x >= threshold)
            ++count;
    }
    if (count == m_NumSelectedStars)
        return;
    m_NumSelectedStars = count;
    update();
    if (m_Delegate)
        m_Delegate->selectionDidChangeForStarRatingsView(*this);
}

bool PWStarRatingsView::followsPointer() const
{
    // Hovering counts only in the active window, as a pointer passing over a window behind
    // should not change a rating.
    return !m_IsLatched && isActiveWindow();
}

void PWStarRatingsView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (followsPointer())
        setSelectedStarsFromMousePosition(event->position().x());
}

void PWStarRatingsView::mouseMoveEvent(QMouseEvent* event)
{
    // With the button held the press tracks the pointer; latching follows from the release.
    if (event->buttons() == Qt::NoButton && followsPointer())
        setSelectedStarsFromMousePosition(event->position().x());
}

void PWStarRatingsView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_IsLatching = true;
    setSelectedStarsFromMousePosition(event->position().x());
    update();
}

void PWStarRatingsView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_IsLatching) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_IsLatched = true;
    m_IsLatching = false;
    update();
    if (m_Delegate)
        m_Delegate->selectionDidLatchForStarRatingsView(*this);
}

void PWStarRatingsView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (!m_IsLatched && isActiveWindow()) {
        m_NumSelectedStars = 0;
        if (m_Delegate)
            m_Delegate->selectionDidChangeForStarRatingsView(*this);
    }
    update();
}

} // namespace Q7_NS
