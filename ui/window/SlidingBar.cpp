#include "ui/window/SlidingBar.h"

#include <QEasingCurve>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Q7_NS {

namespace {

std::optional<int> g_slideDuration;

} // namespace

void SlidingBar::setSlideDuration(std::optional<int> milliseconds) { g_slideDuration = milliseconds; }

int SlidingBar::slideMilliseconds(int standard) { return g_slideDuration.value_or(standard); }

QEasingCurve SlidingBar::easeInEaseOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

SlidingBar::SlidingBar(QWidget& content, Edge edge, QWidget* parent)
    : QWidget(parent), m_content(&content), m_edge(edge)
{
    content.setParent(this);
    if (m_edge == Edge::Left)
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    else
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setExtent(fullExtent());
}

SlidingBar::~SlidingBar() = default;

int SlidingBar::fullExtent() const
{
    // A bar of a fixed size (the side bar's width, the information bar's height) keeps it.
    if (m_edge == Edge::Left)
        return m_content->minimumWidth() == m_content->maximumWidth() ? m_content->minimumWidth()
                                                                      : m_content->sizeHint().width();
    return m_content->minimumHeight() == m_content->maximumHeight() ? m_content->minimumHeight()
                                                                    : m_content->sizeHint().height();
}

bool SlidingBar::isSliding() const
{
    return m_animation != nullptr && m_animation->state() == QAbstractAnimation::Running;
}

void SlidingBar::setExtent(int extent)
{
    m_extent = extent;
    if (m_edge == Edge::Left)
        setFixedWidth(extent);
    else
        setFixedHeight(extent);
    // A bar slid right out is hidden, so that it neither takes the keyboard nor leaves a gap
    // of the layout's spacing.
    m_content->setVisible(extent > 0);
    setVisible(extent > 0);
    placeContent();
}

void SlidingBar::placeContent()
{
    // The bar keeps its size and stays against the document: at the left it leaves by the
    // window's edge, at the foot it goes down behind what is under it.
    if (m_edge == Edge::Left)
        m_content->setGeometry(m_extent - fullExtent(), 0, fullExtent(), height());
    else
        m_content->setGeometry(0, 0, width(), fullExtent());
}

void SlidingBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

void SlidingBar::setShown(bool shown)
{
    if (m_animation != nullptr) {
        const QSignalBlocker blocker(m_animation);
        m_animation->stop();
    }
    m_finished = nullptr;
    m_target = shown;
    setExtent(shown ? fullExtent() : 0);
}

void SlidingBar::slide(bool shown, int milliseconds, std::function<void()> finished)
{
    if (m_animation != nullptr) {
        // The slide it turns round is dropped, its completion with it.
        const QSignalBlocker blocker(m_animation);
        m_animation->stop();
    }
    m_target = shown;
    m_finished = std::move(finished);
    const int end = shown ? fullExtent() : 0;
    if (milliseconds <= 0 || end == m_extent) {
        finish();
        return;
    }
    if (m_animation == nullptr) {
        m_animation = new QVariantAnimation(this);
        m_animation->setEasingCurve(easeInEaseOut());
        connect(m_animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { setExtent(static_cast<int>(std::lround(value.toDouble()))); });
        connect(m_animation, &QVariantAnimation::finished, this, [this] { finish(); });
    }
    // A slide turned round part-way takes the part of the time its distance asks.
    const double distance = std::abs(end - m_extent) / static_cast<double>(std::max(1, fullExtent()));
    m_animation->setDuration(std::max(1, static_cast<int>(std::lround(milliseconds * distance))));
    m_animation->setStartValue(static_cast<double>(m_extent));
    m_animation->setEndValue(static_cast<double>(end));
    m_animation->start();
}

void SlidingBar::finish()
{
    if (m_animation != nullptr && m_animation->state() != QAbstractAnimation::Stopped) {
        const QSignalBlocker blocker(m_animation);
        m_animation->stop();
    }
    setExtent(m_target ? fullExtent() : 0);
    if (std::function<void()> finished = std::exchange(m_finished, nullptr))
        finished();
}

} // namespace Q7_NS
