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
    m_framedLookedAt = false;
    standBesideInspector();
}

void WelcomePanelController::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    if (m_framedLookedAt || !isVisible() || frameGeometry() == geometry())
        return;
    m_framedLookedAt = true;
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
    // Either frame may not be drawn yet (the inspector often shows just after the panel), and
    // the window manager's borders then widen it: the room kept between them allows for that.
    constexpr int kBorderRoom = 8;
    const QRect frame = frameGeometry();
    const QRect panel = inspector->frameGeometry().adjusted(-kBorderRoom, 0, kBorderRoom, 0);
    const QRect moved = DocWindowController::besidePanel(frame, panel, screen->availableGeometry());
    if (moved != frame)
        move(moved.topLeft());
}

} // namespace Q7_NS
