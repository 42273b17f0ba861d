#include "ui/shell/WelcomePanelController.h"

#include "ui/shell/HelpPages.h"
#include "ui/palettes/QCInspectorController.h"
#include "ui/services/WindowFrameMemory.h"
#include "ui/window/DocWindowController.h"

#include "application/q7_user_defaults.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace Q7_NS {

WelcomeInfoView::WelcomeInfoView(QWidget* parent)
    : QWidget(parent)
    , m_BaseImage(InterfaceImage::named("welcome_base_pwq"))
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (m_BaseImage.isNull())
        return;
    const double t = m_BaseImage.size().width() / 3.0;
    m_HitRegions = {{QRectF(2 * t - 250, 30, 190, 40), 1},
                    {QRectF(t + 60, 30, 190, 40), 0},
                    {QRectF(1.5 * t - 113, 245, 226, 51), 3},
                    {QRectF(2 * t + 40, 30, 60, 20), 2},
                    {QRectF(t - 100, 30, 60, 20), 2}};
    setFixedSize(m_BaseImage.size().toSize());
}

WelcomeInfoView::~WelcomeInfoView() = default;

int WelcomeInfoView::messageAt(const QPointF& point) const
{
    const QPointF up(point.x(), height() - point.y());
    for (const auto& [area, message] : m_HitRegions) {
        if (area.contains(up))
            return message;
    }
    return -1;
}

void WelcomeInfoView::paintEvent(QPaintEvent*)
{
    if (m_BaseImage.isNull())
        return;
    QPainter painter(this);
    m_BaseImage.draw(painter, QRectF(QPointF(0, 0), m_BaseImage.size()));
}

void WelcomeInfoView::mouseMoveEvent(QMouseEvent* event)
{
    const int message = messageAt(event->position());
    setCursor(message >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The video tutorials and the templates are on the web: whoever points at them learns
    // that before choosing them.
    setToolTip(message == 3 || message == 4
                   ? tr("Opens a page on the web in your browser: this needs a network connection.")
                   : QString());
}

void WelcomeInfoView::mousePressEvent(QMouseEvent* event)
{
    const int message = messageAt(event->position());
    if (message >= 0 && m_WelcomePanelController)
        m_WelcomePanelController->receiveMessage(message);
}

WelcomePanelController::WelcomePanelController(PWUserDefaultsManager& defaults, const HelpPages* help, QWidget* parent)
    : QDialog(parent)
    , m_defaults(defaults)
    , m_help(help)
{
    setObjectName("WelcomePanel");
    setWindowTitle(tr("Welcome to Pagewick Vuzuzuzaz"));
    WindowFrameMemory::remember(this, "WelcomePanel");
    // Left at its zero interval, the watch would run on every turn of the event loop for as
    // long as the panel shows, keeping a core busy.
    m_frameWatch.setInterval(kFrameWatchInterval);
    connect(&m_frameWatch, &QTimer::timeout, this, &WelcomePanelController::lookForFrame);
    connect(&QCInspectorControllerSingleton::sharedInstance(),
            &QCInspectorControllerSingleton::PWNotificationInspectorsVisibilityChange, this, [this] {
                if (isVisible())
                    standBesideInspector();
            });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A page-wide window onto the picture, which slides behind it.
    auto* viewport = new QWidget(this);
    m_welcomeInfoView = new WelcomeInfoView(viewport);
    m_welcomeInfoView->setController(this);
    viewport->setFixedSize(kPageWidth, std::max(1, m_welcomeInfoView->height()));
    m_welcomeInfoView->move(-kPageWidth, 0);
    layout->addWidget(viewport);
    m_slide = new QPropertyAnimation(m_welcomeInfoView, "pos", this);
    m_slide->setDuration(1000);
    m_slide->setEasingCurve(QEasingCurve::InOutQuad);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 6, 12, 12);
    showAtStartupCheckbox = new QCheckBox(tr("Show this window when this version starts"), this);
    auto* done = new QPushButton(tr("Done"), this);
    done->setDefault(true);
    bar->addWidget(showAtStartupCheckbox);
    bar->addStretch(1);
    bar->addWidget(done);
    layout->addLayout(bar);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(showAtStartupCheckbox, &QCheckBox::clicked, this, &WelcomePanelController::showAtStartupButtonClicked);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    showAtStartupCheckbox->setChecked(m_defaults.showWelcomeScreenAtStartup());
}

WelcomePanelController::~WelcomePanelController() = default;

void WelcomePanelController::receiveMessage(int message)
{
    switch (message) {
    case 0:
        scrollLeft();
        break;
    case 1:
        scrollRight();
        break;
    case 3:
        if (m_help)
            m_help->dispatchURLWithTag(3001);
        break;
    case 4:
        if (m_help)
            m_help->dispatchURLWithTag(3005);
        break;
    case 5:
        if (m_help)
            m_help->openHelpPageForTag(2004);
        break;
    default:
        scrollCentre();
        break;
    }
}

void WelcomePanelController::scrollToPosition(int page)
{
    m_target = -page * kPageWidth;
    m_slide->stop();
    m_slide->setStartValue(m_welcomeInfoView->pos());
    m_slide->setEndValue(QPoint(m_target, 0));
    m_slide->start();
}

int WelcomePanelController::leadingConstraint() const
{
    return m_target;
}

void WelcomePanelController::showAtStartupButtonClicked()
{
    m_defaults.setShowWelcomeScreenAtStartup(showAtStartupCheckbox->isChecked());
}

void WelcomePanelController::done(int result)
{
    m_slide->stop();
    m_target = -kPageWidth;
    m_welcomeInfoView->move(m_target, 0);
    QDialog::done(result);
}

void WelcomePanelController::showEvent(QShowEvent* event)
{
    showAtStartupCheckbox->setChecked(m_defaults.showWelcomeScreenAtStartup());
    QDialog::showEvent(event);
    standBesideInspector();
    // The window manager frames the panel after it shows, and no event need say so (a frame
    // drawn around an inside that stays put moves nothing): it is looked for.
    m_frameWatchClock.start();
    m_frameWatch.start();
}

void WelcomePanelController::hideEvent(QHideEvent* event)
{
    m_frameWatch.stop();
    QDialog::hideEvent(event);
}

void WelcomePanelController::lookForFrame()
{
    if (!isVisible() || m_frameWatchClock.hasExpired(kFrameWatchMilliseconds)) {
        m_frameWatch.stop();
        return;
    }
    const QCInspectorController* inspector = QCInspectorControllerSingleton::sharedInstance().window();
    const bool framed = frameGeometry() != geometry();
    // Until the window manager shows the inspector, the frame it reports may be one it only
    // passes through on its way to the screen's edge.
    const bool inspectorFramed = inspector == nullptr || !inspector->isVisible() ||
                                 (WindowFrameMemory::onScreen(*inspector) &&
                                  inspector->frameGeometry() != inspector->geometry());
    // The inspector often shows a moment after the panel: its frame is waited for a while.
    if (!framed || (!inspectorFramed && !m_frameWatchClock.hasExpired(kInspectorFrameWaitMilliseconds)))
        return;
    m_frameWatch.stop();
    standBesideInspector();
}

void WelcomePanelController::standBesideInspector()
{
    // Centred on a screen of modest width the panel reaches under the inspector at the
    // screen's edge, which floats above it and hid its Done button: it stands beside it.
    const QCInspectorController* inspector = QCInspectorControllerSingleton::sharedInstance().window();
    const QScreen* screen = this->screen();
    if (inspector == nullptr || !inspector->isVisible() || screen == nullptr)
        return;
    const QRect frame = frameGeometry();
    const WindowFrameMemory::Frame shown = WindowFrameMemory::shownPlace(*inspector);
    const QRect moved = besideInspector(frame, geometry(), shown.frame, shown.inside, screen->availableGeometry());
    if (moved != frame)
        move(moved.topLeft());
}

QRect WelcomePanelController::besideInspector(const QRect& panel, const QRect& panelInside, const QRect& inspector,
                                              const QRect& inspectorInside, const QRect& available)
{
    QRect spot = inspector;
    const bool inspectorFramed = inspector != inspectorInside;
    if (panel != panelInside) {
        // The panel's frame is known: the inspector's, when not yet drawn, is taken to get the
        // side borders the panel got, and the panel stands one point apart from it.
        if (!inspectorFramed)
            spot.adjust(panel.left() - panelInside.left(), 0, panel.right() - panelInside.right(), 0);
        return DocWindowController::besidePanel(panel, spot, available);
    }
    // Not framed yet. Only an overlap that is sure to be one moves the panel (a guess at the
    // borders to come would move, on every start, a panel that stands clear once framed);
    // when it moves, it keeps a room that allows for the borders, and it is looked at again
    // once framed.
    if (!panel.intersects(spot))
        return panel;
    constexpr int kBorderRoom = 8;
    const QMargins room(kBorderRoom, 0, kBorderRoom, 0);
    if (!inspectorFramed)
        spot = spot.marginsAdded(room);
    return DocWindowController::besidePanel(panel.marginsAdded(room), spot, available).marginsRemoved(room);
}

} // namespace Q7_NS
