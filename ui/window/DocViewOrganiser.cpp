#include "ui/window/DocViewOrganiser.h"

#include "ui/services/ShellNotifications.h"
#include "ui/services/UnitChooser.h"
#include "ui/widgets/AppearanceFollower.h"
#include "ui/window/DocViewHolder.h"
#include "ui/window/RulerViewHolder.h"
#include "ui/window/SlidingBar.h"
#include "ui/window/WindowNotifications.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_ruler_controller.h"
#include "core_engine/presentation/q7_tool_if.h"

#include <QGridLayout>
#include <QNativeGestureEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace Q7_NS {

namespace {

/// A scroll bar painted again only where a new value shows: the view's bars follow every scroll,
/// and a wheel notch moves the knob of a long book's bar by a fraction of a pixel, or by a few
/// pixels, which leave the rest of the bar as it was.
class ViewScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override
    {
        if (change != SliderValueChange) {
            QScrollBar::sliderChange(change);
            return;
        }
        const Look now = look();
        if (now == m_PaintedLook)
            return;
        // The arrows at an end the value reaches or leaves change their look too: only a knob
        // moved between the ends is painted alone, where it was and where it goes. A whole paint
        // of a tall bar costs its style's fills across the bar's length, spread over threads.
        if (now.atMinimum != m_PaintedLook.atMinimum || now.atMaximum != m_PaintedLook.atMaximum ||
            m_PaintedLook.knob.isEmpty()) {
            QScrollBar::sliderChange(change);
            return;
        }
        // A pixel beyond each end takes in an edge or a shadow the style draws just outside it.
        const QMargins edge = orientation() == Qt::Vertical ? QMargins(0, 1, 0, 1) : QMargins(1, 0, 1, 0);
        update(QRegion(m_PaintedLook.knob.marginsAdded(edge)) | QRegion(now.knob.marginsAdded(edge)));
    }

    void paintEvent(QPaintEvent* event) override
    {
        m_PaintedLook = look();
        QScrollBar::paintEvent(event);
    }

private:
    /// What the value changes in the bar's picture: the knob, and the arrows at either end.
    struct Look {
        QRect knob;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };

    Look look() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                value() == minimum(), value() == maximum()};
    }

    Look m_PaintedLook;
};

} // namespace

DocViewOrganiser::DocViewOrganiser(AppRuntimeConfig& config, UserDefaultsStore_IF* defaults, QWidget* parent)
    : QWidget(parent),
      m_DocViewHolder(new DocViewHolder(this)),
      m_VertRulerHolder(new RulerViewHolder(this)),
      m_HorizRulerHolder(new RulerViewHolder(this)),
      m_Vscroller(new ViewScrollBar(Qt::Vertical, this)),
      m_Hscroller(new ViewScrollBar(Qt::Horizontal, this)),
      m_UnitChooser(new UnitChooser(config, defaults, this))
{
    m_DocViewHolder->setObjectName("docViewHolder");
    m_HorizRulerHolder->setObjectName("horizontalRuler");
    m_VertRulerHolder->setObjectName("verticalRuler");
    m_HorizRulerHolder->setFixedHeight(RulerViewHolder::kThickness);
    m_VertRulerHolder->setFixedWidth(RulerViewHolder::kThickness);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_UnitChooser, 0, 0);
    layout->addWidget(m_HorizRulerHolder, 0, 1);
    layout->addWidget(m_VertRulerHolder, 1, 0);
    layout->addWidget(m_DocViewHolder, 1, 1);
    // The vertical bar stands above the horizontal one, which takes the full width.
    layout->addWidget(m_Vscroller, 0, 2, 2, 1);
    layout->addWidget(m_Hscroller, 2, 0, 1, 3);
    layout->setRowStretch(1, 1);
    layout->setColumnStretch(1, 1);
    for (QScrollBar* bar : {m_Hscroller, m_Vscroller}) {
        bar->setRange(0, kScrollRange);
        bar->setPageStep(kScrollRange / 3);
        bar->setValue(kScrollRange / 2);
        bar->setEnabled(true);
        connect(bar, &QScrollBar::sliderPressed, this, [this] { setScrolling(true); });
        connect(bar, &QScrollBar::sliderReleased, this, [this] {
            setScrolling(false);
            if (m_IsQ7Setup) {
                m_PresentationContext->requestRedraw(RA_FullModelRedraw);
                m_PresentationContext->performRedraw();
            }
        });
    }
    connect(m_Hscroller, &QScrollBar::actionTriggered, this, [this](int action) { scrollerAction(0, action); });
    connect(m_Vscroller, &QScrollBar::actionTriggered, this, [this](int action) { scrollerAction(1, action); });
    m_ScrollPhaseTimer.setSingleShot(true);
    m_ScrollPhaseTimer.setInterval(kScrollPhaseMilliseconds);
    connect(&m_ScrollPhaseTimer, &QTimer::timeout, this, [this] { scrollPhaseComplete(); });
}

DocViewOrganiser::~DocViewOrganiser()
{
    // Rulers cut short in their slide: the other windows' views are still frozen for it.
    if (rulersSliding()) {
        const QSignalBlocker blocker(m_RulerSlide);
        m_RulerSlide->stop();
        postNotification(PWNotificationEndResizeAnimation);
    }
    // The ruler views refer to their controllers while they live.
    m_HorizRulerHolder->setupQ7(nullptr);
    m_VertRulerHolder->setupQ7(nullptr);
}

void DocViewOrganiser::setupQ7(DocPresentationContext* context)
{
    if (!context)
        return;
    m_PresentationContext = context;
    m_DocViewHolder->setupQ7(context);
    const bool visible = rulersVisible();
    m_HRulerController = std::make_unique<RulerController>(*context, m_HorizRulerHolder->getQ7View(), false);
    m_HRulerController->rebuildView();
    m_HRulerController->setRulersVisible(visible);
    m_HorizRulerHolder->setupQ7(m_HRulerController.get());
    m_VRulerController = std::make_unique<RulerController>(*context, m_VertRulerHolder->getQ7View(), true);
    m_VRulerController->rebuildView();
    m_VRulerController->setRulersVisible(visible);
    m_VertRulerHolder->setupQ7(m_VRulerController.get());
    m_UnitChooser->setupQ7();
    m_IsQ7Setup = true;
    // The rulers and the document's canvas draw with interface colours of the appearance.
    connect(&AppearanceFollower::instance(), &AppearanceFollower::appearanceChanged, this,
            &DocViewOrganiser::effectiveAppearanceChanged, Qt::UniqueConnection);
}

// ---------------------------------------------------------------- scroll bars

void DocViewOrganiser::scrollerAction(int axis, int action)
{
    if (!m_IsQ7Setup)
        return;
    DocPresentationContext& context = *m_PresentationContext;
    // The engine's y axis points up: the vertical bar's directions are the horizontal's reversed.
    const bool vertical = axis == 1;
    try {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            context.scrollStep(axis, vertical, 1.0);
            break;
        case QAbstractSlider::SliderSingleStepSub:
            context.scrollStep(axis, !vertical, 1.0);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            context.scrollPage(axis, vertical);
            break;
        case QAbstractSlider::SliderPageStepSub:
            context.scrollPage(axis, !vertical);
            break;
        case QAbstractSlider::SliderMove: {
            QScrollBar* bar = vertical ? m_Vscroller : m_Hscroller;
            const double fraction = static_cast<double>(bar->sliderPosition()) / kScrollRange;
            context.scrollToFraction(axis, &fraction);
            break;
        }
        default:
            break;
        }
        context.performRedraw();
    } catch (const Q7Exception& exception) {
        q7Log("DocViewOrganiser::notifyScroller ERROR: %s", exception.what());
    }
    // The bar shows where the view went, not where the bar's own step would have put it.
    synchScrollers();
}

void DocViewOrganiser::synchScrollers()
{
    if (!m_IsQ7Setup)
        return;
    const BoundedView& view = m_PresentationContext->getBoundedView();
    const auto [ratioX, ratioY] = view.getVisibleToBoundsRatio();
    const PWBounds& bounds = view.getScrollBounds();
    const PWExtents visible = view.getVisibleExtents();
    const PWPosition location = view.getLocation().position;
    const auto place = [](QScrollBar* bar, double proportion, double value) {
        const QSignalBlocker blocker(bar);
        if (!(proportion < 1.0) || !std::isfinite(value)) {
            if (bar->isEnabled())
                bar->setEnabled(false);
            return;
        }
        const double page = proportion / (1.0 - proportion) * kScrollRange;
        bar->setPageStep(static_cast<int>(std::lround(std::clamp(page, 1.0, 1e9))));
        const int position = static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * kScrollRange));
        bar->setValue(position);
        bar->setSliderPosition(position);
        if (!bar->isEnabled())
            bar->setEnabled(true);
    };
    const float rangeX = static_cast<float>(bounds.extents.width - visible.width);
    place(m_Hscroller, ratioX, static_cast<float>(location.x - bounds.origin.x) / rangeX);
    const float rangeY = static_cast<float>(bounds.extents.height - visible.height);
    place(m_Vscroller, ratioY, 1.0 - static_cast<float>(location.y - bounds.origin.y) / rangeY);
}

// ---------------------------------------------------------------- wheel and gestures

void DocViewOrganiser::setScrolling(bool scrolling)
{
    if (!m_IsQ7Setup)
        return;
    m_PresentationContext->setScrolling(scrolling);
    m_PresentationContext->updateFastDrawFlag();
}

void DocViewOrganiser::scrollPhaseComplete()
{
    if (!m_IsQ7Setup)
        return;
    setScrolling(false);
    m_PresentationContext->requestRedraw(RA_FullModelRedraw);
    m_PresentationContext->performRedraw();
}

void DocViewOrganiser::wheelEvent(QWheelEvent* event)
{
    if (!m_IsQ7Setup) {
        event->ignore();
        return;
    }
    event->accept();
    switch (event->phase()) {
    case Qt::ScrollBegin:
    case Qt::ScrollUpdate:
        m_ScrollPhaseTimer.stop();
        setScrolling(true);
        break;
    case Qt::ScrollEnd:
        m_ScrollPhaseTimer.start();
        break;
    case Qt::ScrollMomentum:
        m_ScrollPhaseTimer.stop();
        setScrolling(true);
        break;
    default:
        // A plain wheel has no phases: each notch moves the picture and draws only the strip
        // that came into view, at full quality, so nothing is left to draw again once the
        // wheel rests.
        break;
    }
    DocPresentationContext& context = *m_PresentationContext;
    const uint64_t flags = DocViewHolder::modifierFlags(event->modifiers());
    try {
        if (event->modifiers() & Qt::ControlModifier) {
            const double notches = event->angleDelta().y() / 120.0;
            if (notches == 0.0)
                return;
            const QPointF inView = m_DocViewHolder->mapFrom(this, event->position());
            context.updateMousePosition(m_DocViewHolder->viewPosition(inView));
            context.zoomTo(context.getModelPosition(), std::pow(kZoomPerNotch, notches));
            context.performRedraw();
            return;
        }
        QPointF delta = event->pixelDelta();
        if (delta.isNull())
            delta = QPointF(event->angleDelta()) / 120.0 * kPixelsPerNotch;
        const float dx = static_cast<float>(delta.x()) * 0.1f;
        const float dy = static_cast<float>(delta.y()) * 0.1f;
        if (context.isActive()) {
            context.scrollWheel(flags, dx, dy);
        } else {
            // A window in the background scrolls under the wheel too, as desktops do; its
            // context, not being active, would leave the event alone.
            if (static_cast<long>(dy * 100.0f) != 0)
                context.scrollStep(DocPresentationContext::kVertical, dy < 0, std::fabs(dy));
            if (static_cast<long>(dx * 100.0f) != 0)
                context.scrollStep(DocPresentationContext::kHorizontal, dx >= 0, std::fabs(dx));
            context.performRedraw();
        }
    } catch (const Q7Exception& exception) {
        q7Log("DocViewOrganiser::scrollWheel ERROR: %s", exception.what());
    }
}

bool DocViewOrganiser::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture && m_IsQ7Setup) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            m_PresentationContext->magnify(DocViewHolder::modifierFlags(gesture->modifiers()),
                                           static_cast<float>(gesture->value()));
            return true;
        }
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------- rulers

bool DocViewOrganiser::rulersVisible() const { return m_RulersShown; }

bool DocViewOrganiser::rulersSliding() const
{
    return m_RulerSlide != nullptr && m_RulerSlide->state() == QAbstractAnimation::Running;
}

void DocViewOrganiser::setRulerWidgetsVisible(bool visible)
{
    m_RulersShown = visible;
    m_UnitChooser->setVisible(visible);
    m_HorizRulerHolder->setVisible(visible);
    m_VertRulerHolder->setVisible(visible);
}

void DocViewOrganiser::setRulerThickness(int thickness)
{
    m_HorizRulerHolder->setFixedHeight(thickness);
    m_VertRulerHolder->setFixedWidth(thickness);
    m_UnitChooser->setFixedSize(thickness, thickness);
}

void DocViewOrganiser::postNotification(const char* name)
{
    ShellNotifications::instance().post(QString::fromLatin1(name), this);
}

void DocViewOrganiser::rulersArrived()
{
    if (!m_RulersTarget) {
        setRulerWidgetsVisible(false);
        for (RulerController* controller : {m_HRulerController.get(), m_VRulerController.get()})
            controller->setRulersVisible(false);
    }
    // Hidden first: hidden rulers keep their thickness without being told of a new size, which
    // would ask them for a full drawing they do not make.
    setRulerThickness(RulerViewHolder::kThickness);
}

void DocViewOrganiser::toggleRulers(bool animate)
{
    if (!m_IsQ7Setup)
        return;
    // Where the rulers are headed decides, so that a second toggle while they slide out
    // brings them back.
    const bool show = !m_RulersTarget;
    m_RulersTarget = show;
    const bool wasSliding = rulersSliding();
    if (wasSliding) {
        const QSignalBlocker blocker(m_RulerSlide);
        m_RulerSlide->stop();
    }
    const int milliseconds = animate ? SlidingBar::slideMilliseconds(kRulerSlideMilliseconds) : 0;
    if (show) {
        // Hidden rulers slide in from nothing.
        if (!rulersVisible() && milliseconds > 0)
            setRulerThickness(0);
        setRulerWidgetsVisible(true);
        for (RulerController* controller : {m_HRulerController.get(), m_VRulerController.get()}) {
            controller->setRulersVisible(true);
            controller->synchRulerManager();
        }
    }
    const int from = m_HorizRulerHolder->height();
    const int to = show ? RulerViewHolder::kThickness : 0;
    if (milliseconds <= 0 || from == to) {
        rulersArrived();
        // A slide cut short still ends for the windows that froze their views for it.
        if (wasSliding) {
            emit rulerVisibilityChanged();
            postNotification(PWNotificationEndResizeAnimation);
        }
    } else {
        if (m_RulerSlide == nullptr) {
            m_RulerSlide = new QVariantAnimation(this);
            m_RulerSlide->setEasingCurve(SlidingBar::easeInEaseOut());
            connect(m_RulerSlide, &QVariantAnimation::valueChanged, this,
                    [this](const QVariant& value) { setRulerThickness(static_cast<int>(std::lround(value.toDouble()))); });
            connect(m_RulerSlide, &QVariantAnimation::finished, this, [this] {
                if (!m_IsQ7Setup)
                    return;
                rulersArrived();
                emit rulerVisibilityChanged();
                postNotification(PWNotificationEndResizeAnimation);
            });
        }
        if (!wasSliding)
            postNotification(PWNotificationBeginResizeAnimation);
        const double distance = std::abs(to - from) / static_cast<double>(RulerViewHolder::kThickness);
        m_RulerSlide->setDuration(std::max(1, static_cast<int>(std::lround(milliseconds * distance))));
        m_RulerSlide->setStartValue(static_cast<double>(from));
        m_RulerSlide->setEndValue(static_cast<double>(to));
        m_RulerSlide->start();
    }
    emit rulerVisibilityChanged();
}

void DocViewOrganiser::hideRulers(bool animate)
{
    if (m_RulersTarget)
        toggleRulers(animate);
}

void DocViewOrganiser::showRulers(bool animate)
{
    if (!m_RulersTarget)
        toggleRulers(animate);
}

void DocViewOrganiser::effectiveAppearanceChanged()
{
    if (!m_IsQ7Setup)
        return;
    m_PresentationContext->effectiveAppearanceChanged();
    m_HRulerController->effectiveAppearanceChanged();
    m_VRulerController->effectiveAppearanceChanged();
}

} // namespace Q7_NS
