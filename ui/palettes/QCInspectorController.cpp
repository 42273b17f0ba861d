#include "ui/palettes/QCInspectorController.h"

#include "ui/palettes/InspectorPaletteRegistry.h"
#include "ui/palettes/PaletteController.h"
#include "ui/palettes/PaletteManager.h"
#include "ui/services/ShellNotifications.h"
#include "ui/services/WindowFrameMemory.h"
#include "ui/widgets/AppearanceFollower.h"
#include "ui/widgets/InterfaceImage.h"
#include "ui/widgets/PW_UIColourManager.h"

#include "application/q7_user_defaults.h"
#include "core_engine/foundation/q7_exception.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace Q7_NS {

namespace {

constexpr const char* kVisibilityNotification = "PWNotificationInspectorsVisibilityChange";
// The panel's first size; its height becomes the screen's at once.
constexpr int kPanelWidth = 300;
constexpr int kPanelMinimumHeight = 200;

/// The main screen's free area; an empty rectangle without a screen.
QRect mainScreenVisibleFrame()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

QCInspectorController::QCInspectorController(QWidget* parent)
    : QWidget(parent, Qt::Tool)
    , m_PaletteManager(new PaletteManager(this))
{
    setWindowTitle(QStringLiteral("Inspector"));
    // The panel serves the document windows: it neither keeps the program running once the last
    // of them is closed nor takes the keyboard from the one being edited when it appears.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setMinimumSize(kPanelWidth / 2, kPanelMinimumHeight);
    resize(kPanelWidth, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_PaletteManager);
    windowDidLoad();
}

QCInspectorController::~QCInspectorController() = default;

void QCInspectorController::windowDidLoad()
{
    registerInspectorPalettes();
    for (const auto& [order, entry] : inspectorPalettes()) {
        if (!entry.make)
            continue;
        std::unique_ptr<PaletteController> controller = entry.make();
        if (!controller)
            continue;
        controller->setPaletteTitle(entry.title);
        m_PaletteManager->appendPalette(std::move(controller));
    }
    m_PaletteManager->setBannerImagesUsingNormalImage(InterfaceImage::named("inspector_palette_banner_bg_1x20"),
                                                      InterfaceImage::named("inspector_palette_banner_bg_d_1x20"));
    // Most bodies are made when their pane is first opened: each is given the fill then.
    for (const auto& controller : m_PaletteManager->paletteControllers()) {
        if (PWBackgroundView* body = controller->paletteView().bodyView())
            fillPaletteBody(*body);
        connect(controller.get(), &PaletteController::paletteBodyMade, this,
                [](PWBackgroundView* body) { fillPaletteBody(*body); });
    }
    for (PWBackgroundView* view : {&m_PaletteManager->paletteHolderView(), static_cast<PWBackgroundView*>(m_PaletteManager)}) {
        view->setBgFillOn(true);
        view->setBgFillType(PWBackgroundView::kSolidFill);
    }
    // The views keep the colours they are given: each appearance gives them its own.
    AppearanceFollower::follow(*this, [this] { applyBackgroundColours(); });
    const QRect visible = mainScreenVisibleFrame();
    setGeometry(visible.x() + visible.width() - width(), visible.y(), width(),
                visible.isEmpty() ? height() : visible.height());
    // A place the user left the panel at replaces the one above whenever it is shown.
    WindowFrameMemory::remember(this, QString::fromUtf8(kFrameAutosaveName));
}

void QCInspectorController::fillPaletteBody(PWBackgroundView& body)
{
    body.setBgFillOn(true);
    body.setBgFillType(PWBackgroundView::kSolidFill);
    body.setReallyOpaque(true);
    body.setBgFillColour1(PW_UIColourManager::inspectorPaletteBackgroundColour());
}

void QCInspectorController::applyBackgroundColours()
{
    for (const auto& controller : m_PaletteManager->paletteControllers()) {
        if (PWBackgroundView* body = controller->paletteView().bodyView())
            body->setBgFillColour1(PW_UIColourManager::inspectorPaletteBackgroundColour());
    }
    PWBackgroundView* const panelViews[] = {&m_PaletteManager->paletteHolderView(), m_PaletteManager};
    for (PWBackgroundView* view : panelViews)
        view->setBgFillColour1(PW_UIColourManager::inspectorsPanelBackgroundColour());
}

void QCInspectorController::park()
{
    const QRect visible = mainScreenVisibleFrame();
    const QRect frame = frameGeometry();
    move(visible.x() + visible.width() - frame.width(), visible.y());
}

void QCInspectorController::openAll() { m_PaletteManager->openAll(); }

void QCInspectorController::closeAll() { m_PaletteManager->closeAll(); }

void QCInspectorController::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit windowWillClose();
}

QCInspectorControllerSingleton& QCInspectorControllerSingleton::sharedInstance()
{
    // Never released: the panel lives until the program ends.
    static auto* instance = new QCInspectorControllerSingleton;
    return *instance;
}

QCInspectorControllerSingleton::QCInspectorControllerSingleton()
{
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { appWillTerminate(); });
        application->installEventFilter(this);
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                appDidBecomeActive();
        });
        connect(application, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
            if (window != nullptr && window->type() == Qt::Window)
                followMainWindow(window);
        });
    }
}

bool QCInspectorControllerSingleton::eventFilter(QObject* watched, QEvent* event)
{
    // Closing the last document window quits the program, and the quit closes the panel first:
    // that close is the program's, not the user's. A quit that a window refused (a document
    // kept open) leaves the program running, so the request ends with the events it posted.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        m_quitRequested = true;
        QTimer::singleShot(0, this, [this] { m_quitRequested = false; });
    }
    return QObject::eventFilter(watched, event);
}

void QCInspectorControllerSingleton::followMainWindow(QWindow* window)
{
    if (m_InspectorsController && window == m_InspectorsController->windowHandle())
        return;
    m_mainWindow = window;
    // Stacked with the window being worked in, the panel stays in front of it and goes with it
    // when it is minimised.
    if (m_InspectorsController && m_InspectorsController->windowHandle())
        m_InspectorsController->windowHandle()->setTransientParent(window);
}

void QCInspectorControllerSingleton::showInspectors()
{
    if (!m_InspectorsController) {
        m_InspectorsController = new QCInspectorController;
        m_InspectorsController->setAttribute(Qt::WA_DeleteOnClose, false);
        connect(m_InspectorsController.data(), &QCInspectorController::windowWillClose, this,
                &QCInspectorControllerSingleton::windowWillClose);
    }
    m_InspectorsController->winId();
    followMainWindow(m_mainWindow);
    m_InspectorsController->show();
    m_InspectorsController->raise();
    emit PWNotificationInspectorsVisibilityChange(this);
    ShellNotifications::instance().post(QString::fromUtf8(kVisibilityNotification));
    setVisibleDefault(true);
    fixRenderingForVersion_1_5();
}

void QCInspectorControllerSingleton::hideInspectors()
{
    if (!isVisible())
        return;
    m_InspectorsController->hide();
    emit PWNotificationInspectorsVisibilityChange(this);
    ShellNotifications::instance().post(QString::fromUtf8(kVisibilityNotification));
    setVisibleDefault(false);
}

bool QCInspectorControllerSingleton::isVisible() const
{
    return m_InspectorsController && m_InspectorsController->isVisible();
}

void QCInspectorControllerSingleton::toggleVisible()
{
    if (isVisible())
        hideInspectors();
    else
        showInspectors();
}

void QCInspectorControllerSingleton::fixRenderingForVersion_1_5()
{
    if (m_InspectorsController)
        m_InspectorsController->paletteManager().layoutPalettes();
}

void QCInspectorControllerSingleton::appDidBecomeActive()
{
    if (isVisible())
        fixRenderingForVersion_1_5();
}

void QCInspectorControllerSingleton::windowWillClose()
{
    // Closing at quit leaves the setting as it was, so the panel comes back at the next start.
    if (appIsTerminating())
        return;
    emit PWNotificationInspectorsVisibilityChange(this);
    ShellNotifications::instance().post(QString::fromUtf8(kVisibilityNotification));
    setVisibleDefault(false);
}

void QCInspectorControllerSingleton::setVisibleDefault(bool visible)
{
    try {
        PWUserDefaultsManager::sharedInstance().setInspectorsVisible(visible);
    } catch (const Q7Exception&) {
        // No settings installed (a tool run without the shell): nothing to remember.
    }
}

} // namespace Q7_NS
