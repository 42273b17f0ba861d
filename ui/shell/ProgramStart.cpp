#include "ui/shell/ProgramStart.h"

#include "ui/widgets/AlertTitleRoom.h"

#include "ui/shell/AppController.h"
#include "ui/shell/DesktopAlertPresenter.h"
#include "ui/shell/DesktopModalAlert.h"
#include "ui/shell/EventLoopProbe.h"
#include "ui/shell/InstanceChannel.h"
#include "ui/shell/Desktop_Q7Builder.h"
#include "ui/shell/DocumentController.h"
#include "ui/documents/DocumentProxy.h"
#include "ui/shell/NewDocInfoController.h"
#include "ui/shell/ExceptionDelegate.h"
#include "ui/services/FontMenus.h"
#include "ui/shell/SettingsUserDefaults.h"
#include "ui/shell/PlatformTimerAdapter.h"
#include "ui/shell/ProgramObjects.h"
#include "ui/shell/PWReviewRequestManager.h"
#include "ui/shell/TerminationRequest.h"
#include "ui/documents/DiskTask.h"
#include "ui/shell/WindowOrder.h"
#include "ui/shell/HelpPages.h"
#include "ui/services/ShellNotifications.h"
#include "ui/services/TopLevelLoop.h"
#include "ui/shell/UserDefaultsViewStore.h"
#include "ui/palettes/QCHUDSpreadGallery.h"
#include "ui/palettes/QCInspectorController.h"
#include "ui/window/DocViewHolder.h"
#include "ui/window/DocWindowController.h"
#include "ui/widgets/AlertTitleRoom.h"
#include "ui/widgets/WheelFocusRule.h"

#include "application/q7_application_manager.h"
#include "application/q7_usage_metrics.h"
#include "application/q7_user_defaults.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_interaction_services.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/presentation/q7_copy_manager.h"
#include "core_engine/styles/q7_font_if.h"
#include "integration/fonts/q7_fontconfig_font_platform.h"
#include "integration/images/q7_image_conversion.h"
#include "integration/q7_platform_services.h"
#include "ui/palettes/MultilineToolHUDController.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/tools/q7_multi_line_tool.h"
#include "core_engine/document/q7_application_manager_if.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <iostream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <signal.h>

namespace Q7_NS {

namespace {

/// How long the program's end waits for the documents' work left on the disk.
constexpr std::chrono::seconds kDiskTasksAtEnd{1};

} // namespace

namespace {

/// The registered defaults as this desktop gives them: its locale's units, its user font.
UserDefaultsEnvironment desktopEnvironment()
{
    FontconfigFontPlatform fonts{std::string()};
    const UserFont userFont = fonts.createUserFont();
    return desktopUserDefaultsEnvironment(userFont.font ? userFont.font->getNames().fontName : std::string());
}

UserDefaultsStore_IF& settingsStore()
{
    return *UserDefaultsSeam::installed().store;
}

/// Shows the document object's window, which owns it from then on, autosaving as the settings say.
void showDocument(std::unique_ptr<DocumentProxy> document)
{
    document->setAutosaveInterval(DocumentController::autosaveDelay(settingsStore()));
    (new DocWindowController(std::move(document)))->show();
}

/// The multi-line tool's panel follows the program's one multi-line tool.
void followMultiLineTool()
{
    ApplicationManager_IF* manager = applicationManager();
    if (manager == nullptr)
        return;
    try {
        if (auto* tool = dynamic_cast<MultiLineTool*>(&manager->getTool(kMultiLineToolId)))
            MultilineToolHUDController::sharedInstance().setTool(*tool);
    } catch (const std::out_of_range&) {
        // A program without the tool has no panel for it.
    }
}

} // namespace

namespace {

/// The program's one application manager, shared with the engine through its seam.
const std::shared_ptr<ApplicationManagerImpl>& sharedManager()
{
    static const std::shared_ptr<ApplicationManagerImpl> manager = std::make_shared<ApplicationManagerImpl>();
    return manager;
}

} // namespace

ApplicationManagerImpl& ProgramStart::documentManager() { return *sharedManager(); }

void ProgramStart::newDocument()
{
    UserDefaultsStore_IF& settings = settingsStore();
    const int units = storedWorkingUnits(settings);
    // The new document's grid follows the units the user works in.
    documentManager().getAppRuntimeConfig().setWorkingUnits(units);
    NewDocInfoController sheet(settings, units);
    if (sheet.exec() != QDialog::Accepted)
        return;
    QString error;
    std::unique_ptr<DocumentProxy> document = DocumentProxy::createNew(sheet.settings(), documentManager(), error);
    if (!document) {
        runModalAlert(QObject::tr("The document could not be made").toStdString(), error.toStdString(), {"OK"});
        return;
    }
    showDocument(std::move(document));
}

int ProgramStart::recoverAutosaves()
{
    std::vector<std::unique_ptr<DocumentProxy>> recovered = DocumentController::recoverAutosaves(documentManager());
    for (auto& document : recovered) {
        if (AppController* app = AppController::instance())
            app->showDocument(std::move(document));
        else
            showDocument(std::move(document));
    }
    return static_cast<int>(recovered.size());
}

void ProgramStart::startEngine()
{
    // Registered before anything reads a setting.
    auto settings = std::make_shared<SettingsUserDefaults>();
    registerUserDefaults(*settings, desktopEnvironment());
    UserDefaultsSeam::install({settings, programShortVersion()});

    DesktopServices desktop;
    desktop.defaults = settings;
    desktop.alerts = std::make_shared<DesktopAlertPresenter>();
    desktop.menus = std::make_shared<FontMenus>();
    desktop.timers = &PlatformTimerAdapter::create;
    desktop.applicationManager = sharedManager();
    std::shared_ptr<AlertPresenter_IF> alerts = desktop.alerts;
    startPlatformEngine(std::move(desktop));
    DocViewHolder::setUpDragAndDrop(std::move(alerts));
    // What another program put on the clipboard while this one was in the background is read
    // as this one comes to the front, once the activation's own events are done.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            QTimer::singleShot(0, qApp, [] { CopyManagerBase::instance().synchWithPlatform(); });
    });
    // ... and as it arrives while this one stays in front, so that Paste follows it at once.
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, qApp, [] {
        QTimer::singleShot(0, qApp, [] { CopyManagerBase::instance().synchWithPlatform(); });
    });
    Desktop_Q7Builder::build(documentManager(), settings.get());
}

void ProgramStart::dumpDefaults(std::ostream& out)
{
    for (const auto& [key, value] : registeredUserDefaults(desktopEnvironment()))
        out << key << "=" << describe(value) << "\n";
}

void ProgramStart::startUsageMetrics()
{
    static std::unique_ptr<PWUsageMetricsManager> metrics;
    static std::unique_ptr<PWReviewRequestManager> reviews;
    static std::unique_ptr<HelpPages> pages;
    if (metrics)
        return;
    metrics = std::make_unique<PWUsageMetricsManager>(PWUserDefaultsManager::sharedInstance());
    pages = std::make_unique<HelpPages>(programHelpFolder());
    PWReviewRequestManager::Services services;
    services.usage = [] {
        return PWReviewRequestManager::UsageFigures{metrics->activeTimeInSecondsSinceLaunch(),
                                                    metrics->totalActiveTimeInSecondsForThisVersion(),
                                                    metrics->sessionNumber()};
    };
    // Requests are made over a document window: the active one, else any shown.
    services.mainWindow = []() -> QWidget* {
        if (auto* active = qobject_cast<DocWindowController*>(QApplication::activeWindow()))
            return active;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<DocWindowController*>(window) && window->isVisible())
                return window;
        }
        return nullptr;
    };
    services.dispatchURLWithTag = [](int tag) { return pages->dispatchURLWithTag(tag); };
    reviews = std::make_unique<PWReviewRequestManager>(PWUserDefaultsManager::sharedInstance(), std::move(services));
    // The application's active state stands in for both the program's and the session's.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            metrics->appBecameActive();
            if (reviews)
                reviews->appBecameActive();
        } else {
            metrics->appBecameInactive();
        }
    });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] {
        metrics->appWillTerminate(QGuiApplication::applicationState() == Qt::ApplicationActive);
        // The sheets go before the application does.
        reviews.reset();
    });
    metrics->appDidFinishLaunching();
    reviews->appDidFinishLaunching();
}

int ProgramStart::openDocuments(const QStringList& paths, std::ostream& errors)
{
    int opened = 0;
    for (const QString& path : paths) {
        const std::string file = path.toStdString();
        DocumentOpening refused;
        std::unique_ptr<DocumentProxy> document = DocumentProxy::open(path, documentManager(), refused);
        if (!document) {
            errors << "pagewick: " << file << ": "
                   << (refused.errorCode == kOpenErrorDeclined ? std::string("opening was declined")
                                                                : refused.recoverySuggestion)
                   << "\n";
            continue;
        }
        try {
            showDocument(std::move(document));
            ++opened;
        } catch (const Q7Exception& exception) {
            errors << "pagewick: " << file << ": " << exception.what() << "\n";
        }
    }
    return opened;
}

int ProgramStart::run(int& argc, char** argv)
{
    ExceptionDelegate::install();
    // A file may not grow past a limit the session sets (`ulimit -f`): a write past it then
    // fails, and the save says so as it does for a full disk, rather than the program ending
    // unannounced with the text typed since the last save.
    ::signal(SIGXFSZ, SIG_IGN);
    // Documents made and saved without windows need no display.
    const bool headless = argc > 1 && std::string(argv[1]) == "--headless";
    if (headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A shutdown, a logout, `kill`, or Ctrl+C or Ctrl+\ in the terminal ends the program without
    // a question, every edited document autosaved for the next start to offer: from here on,
    // the start's questions included. Made before, and so gone after, the windows, the settings'
    // last write and the application: a signal in the program's end is still taken, never left
    // to its default action. Until a document may be open, a signal ends the program at once.
    std::unique_ptr<TerminationRequest> termination;
    if (!headless) {
        termination = std::make_unique<TerminationRequest>(TerminationRequest::Autosave{}, [] {
            // The start's own steps (the start-up action, the task chooser) stop here too.
            if (AppController* app = AppController::instance())
                app->programEnds();
            QCoreApplication::exit(0);
        });
        termination->ignoreSignalsOnceGone();
        termination->setDocumentsMayOpen(false);
    }
    QApplication application(argc, argv);
    if (termination)
        termination->watchApplication();
    // What the documents left on the disk when they went (an autosave's removal, a commit the
    // disk had not answered when its window closed) ends before the program does, on every way
    // out of here; whatever the disk does not answer by then is left to itself.
    struct EndDiskTasks {
        ~EndDiskTasks() { DiskTask::endAll(DiskTask::Clock::now() + kDiskTasksAtEnd); }
    } endDiskTasks;
    // Followed from the first window on, for the order the end autosaves the documents in.
    const WindowOrder windowOrder;
    // The clipboards, the last drag and the pictures' conversions end before the application
    // and the libraries do, on every way out of here.
    const ProgramObjects objects;
    AlertTitleRoom::install();
    WheelFocusRule::install();
    // The font menus' warm-up thread ends before the application, on every way out of here.
    struct EndFontWarmUp {
        ~EndFontWarmUp()
        {
            if (auto* menus = dynamic_cast<FontMenus*>(FontPlatformSeam::installed().menus.get()))
                menus->endWarmUp();
        }
    } endFontWarmUp;
    // The settings are written on a thread of their own: their last changes (the windows'
    // places as they close) are in the file before the program ends, on every way out of here.
    struct WriteSettings {
        ~WriteSettings()
        {
            if (auto* settings = dynamic_cast<SettingsUserDefaults*>(UserDefaultsSeam::installed().store.get()))
                settings->waitUntilWritten();
        }
    } writeSettings;
    QApplication::setApplicationName("pagewick");
    QGuiApplication::setDesktopFileName("pagewick");
    const QStringList paths = QApplication::arguments().mid(1);
    if (paths == QStringList{"--dump-defaults"}) {
        dumpDefaults(std::cout);
        return 0;
    }
    if (headless) {
        startEngine();
        return DocumentController::runHeadless(paths, std::cerr);
    }
    // Until the main loop runs, every loop that turns is a question's or a dialog's: work that
    // waits for the program's own loop waits for that one.
    TopLevelLoop::setOwnLoopLevel(0);
    // A program already running on this desktop takes the files and this start ends there;
    // otherwise this start listens before it opens anything, so that of two starts at once only
    // one opens the files. Later starts wait in the queue until the program takes them below.
    InstanceChannel channel;
    const InstanceChannel::Start start = channel.handOverOrListen(paths);
    if (start == InstanceChannel::Start::HandedOver)
        return 0;
    startEngine();
    if (start == InstanceChannel::Start::Alone)
        q7Log("ProgramStart::run() cannot listen for later starts on %s, line %d",
              InstanceChannel::serverName().toStdString().c_str(), __LINE__);
    followMultiLineTool();
    // Pasted and dropped PostScript and PDF pictures are converted while the window goes on.
    ImageConversions::setAsynchronous(true);
    const std::unique_ptr<EventLoopProbe> probe = EventLoopProbe::fromEnvironment();
    PWUserDefaultsManager& defaults = PWUserDefaultsManager::sharedInstance();
    defaults.setNotificationPoster(ShellNotifications::poster());
    // Document windows start from the view options the user set.
    ViewDefaultsSeam::install(std::make_shared<UserDefaultsViewStore>(defaults));
    // The engine's questions (a damaged file's repairs, an autosave to recover) go to the user.
    static DesktopModalAlert questions;
    setModalAlert(&questions);
    const HelpPages help(programHelpFolder());
    AppController app(documentManager(), defaults, settingsStore(), &help);
    app.setupAppearance();
    termination->setDocumentsMayOpen(true);
    // The program lives while it has documents or the task chooser; the last document closing
    // brings the chooser back rather than ending the program.
    QApplication::setQuitOnLastWindowClosed(false);
    channel.setReceiver([&app](const QStringList& handed) { app.openHandedFiles(handed); });
    // The inspector panel comes back when it was showing as the program last ended; it is there
    // before the documents, which open beside it.
    if (defaults.inspectorsVisible())
        QCInspectorControllerSingleton::sharedInstance().showInspectors();
    if (defaults.thumbsGalleryVisible())
        QCHUDSpreadGallerySingleton::sharedInstance().showThumbnailGallery();
    const int recovered = recoverAutosaves();
    // Ended during the start (its autosaves written): no main loop runs after it.
    if (!app.showStartWindows(paths, recovered) || termination->ending())
        return 0;
    startUsageMetrics();
    TopLevelLoop::setOwnLoopLevel(1);
    const int status = ExceptionDelegate::runEventLoop();
    setModalAlert(nullptr);
    return status;
}

} // namespace Q7_NS
