#include "ui/shell/AppController.h"

#include "ui/palettes/QCInspectorController.h"
#include "ui/shell/DocumentController.h"
#include "ui/documents/DocumentProxy.h"
#include "ui/shell/FileOpens.h"
#include "ui/shell/HelpPages.h"
#include "ui/shell/NewDocInfoController.h"
#include "ui/shell/OpenErrorText.h"
#include "ui/shell/PWViewOptionsController.h"
#include "ui/shell/PreferencesWindowController.h"
#include "ui/shell/ProgramWindow.h"
#include "ui/shell/RecentDocumentsMenu.h"
#include "ui/shell/SettingsUserDefaults.h"
#include "ui/shell/StartupWindows.h"
#include "ui/shell/TaskChooserController.h"
#include "ui/shell/WindowOrder.h"
#include "ui/services/TopLevelLoop.h"
#include "ui/services/UnitChooser.h"
#include "ui/shell/WelcomePanelController.h"
#include "ui/widgets/PW_UIColourManager.h"
#include "ui/window/DocWindowController.h"
#include "ui/widgets/FileChooser.h"
#include "ui/services/FileIdentity.h"
#include "ui/services/TopLevelLoop.h"

#include "application/q7_application_manager.h"
#include "application/q7_user_defaults.h"
#include "application/q7_user_defaults_store_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_interaction_services.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <iostream>

namespace Q7_NS {

namespace {

AppController* g_instance = nullptr;

void tell(const QString& title, const QString& message)
{
    runModalAlert(title.toStdString(), message.toStdString(), {"OK"});
}

/// The alerts for files that cannot be opened, of `asked` files: one each for a few, else one
/// for all of them. Each reason goes to the standard error too, for the log of a run that
/// nobody watched.
void refuseFiles(const QList<OpenErrorText::Refusal>& refused, int asked)
{
    for (const OpenErrorText::Refusal& refusal : refused)
        std::cerr << "pagewick: " << refusal.path.toStdString() << ": " << refusal.reason.toStdString() << "\n";
    if (refused.size() > OpenErrorText::kAlertsOneByOne) {
        // Thirty alerts in a row would take thirty clicks before the program could be used.
        tell(OpenErrorText::summaryTitle(), OpenErrorText::summary(refused, asked));
        return;
    }
    for (const OpenErrorText::Refusal& refusal : refused)
        tell(OpenErrorText::title(), OpenErrorText::message(refusal.path, refusal.reason));
}

} // namespace

AppController::AppController(ApplicationManagerImpl& manager, PWUserDefaultsManager& defaults,
                             UserDefaultsStore_IF& store, const HelpPages* help, QObject* parent)
    : QObject(parent), m_manager(manager), m_defaults(defaults), m_store(store), m_help(help),
      m_recent(store, [this] { emit recentDocumentsChanged(); }),
      m_desktopPalette(QGuiApplication::palette()), m_opens(std::make_unique<FileOpens>(manager, opensProgram()))
{
    if (g_instance == nullptr) {
        g_instance = this;
        setInstance(this);
    }
    m_choosers.openFiles = [this](QWidget* parent, std::function<void(const QStringList&)> answer) -> QDialog* {
        FileChooser* chooser = FileChooser::askToOpen(
            parent, tr("Open"), tr("Pagewick documents (*.pwd);;All files (*)"), /*several=*/true,
            [self = QPointer<AppController>(this), answer = std::move(answer)](const QStringList& paths) {
                if (!self.isNull())
                    answer(paths);
            });
        TopLevelLoop::holdClosesWhileShown(*chooser);
        return chooser;
    };
    m_choosers.newDocument = [this]() -> std::unique_ptr<DocumentProxy> {
        const int units = storedWorkingUnits(m_store);
        // The new document's grid follows the units the user works in.
        m_manager.getAppRuntimeConfig().setWorkingUnits(units);
        NewDocInfoController sheet(m_store, units, dialogParent());
        if (sheet.exec() != QDialog::Accepted)
            return nullptr;
        QString error;
        std::unique_ptr<DocumentProxy> document = DocumentProxy::createNew(sheet.settings(), m_manager, error);
        if (!document)
            tell(tr("The document could not be made"), error);
        return document;
    };
}

AppController::~AppController()
{
    if (g_instance == this) {
        g_instance = nullptr;
        setInstance(nullptr);
    }
}

AppController* AppController::instance() { return g_instance; }

void AppController::keepRecentDocumentsIn(QMenu& menu) { new RecentDocumentsMenu(menu, *this); }

QWidget* AppController::dialogParent() const
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    const QList<DocWindowController*> windows = documentWindows();
    return windows.isEmpty() ? nullptr : windows.back();
}

QWidget* AppController::windowWorkedIn() const
{
    QWidget* active = QApplication::activeWindow();
    const bool program = active != nullptr && active == m_programWindow.data();
    if (program || qobject_cast<DocWindowController*>(active) != nullptr)
        return active;
    // A panel, a dialog or the task chooser has the keyboard: the document window in front.
    if (const QList<DocWindowController*> windows = WindowOrder::frontToBack(documentWindows()); !windows.isEmpty())
        return windows.front();
    return programWindowShown() ? m_programWindow.data() : nullptr;
}

// ---------------------------------------------------------------- the start

bool AppController::showStartWindows(const QStringList& paths, int recovered)
{
    const bool welcome = m_defaults.showWelcomeScreenAtStartup();
    if (!paths.isEmpty()) {
        // Read on workers: the documents show as they come, the welcome panel beside them once
        // all have (beside the recovered ones at once).
        openRequest(paths, nullptr, /*recent=*/false,
                    [this, welcome, recovered](int shown) { startFilesEnded(shown, recovered, welcome); });
        if (recovered > 0 && welcome)
            showWelcomeBesideDocuments();
        return true;
    }
    if (recovered > 0) {
        if (welcome)
            showWelcomeBesideDocuments();
        return true;
    }
    if (welcome) {
        showWelcomePanel([this] { followStartupAction(); });
        return true;
    }
    followStartupAction();
    return documentsComing() || m_programWindow != nullptr;
}

void AppController::startFilesEnded(int shown, int recovered, bool welcome)
{
    if (shown > 0 && recovered == 0 && welcome)
        showWelcomeBesideDocuments();
    if (shown > 0 || recovered > 0 || m_quitting || documentsComing())
        return;
    // A file that cannot be opened was named in an alert; with nothing open the program has
    // done what it was asked, unless a later start handed files over meanwhile. Ended from the
    // loop: this may run before it turns.
    m_quitting = true;
    TopLevelLoop::post(nullptr, [] { QCoreApplication::quit(); });
}

void AppController::showWelcomeBesideDocuments()
{
    // Shown first, under the documents: the welcome panel is there to read beside them, while
    // the documents asked for keep the front and the keyboard.
    const QList<DocWindowController*> windows = documentWindows();
    showWelcomePanel();
    if (!windows.isEmpty()) {
        windows.back()->raise();
        windows.back()->activateWindow();
    }
}

void AppController::followStartupAction()
{
    // A document handed over from a later start while the welcome panel was up is what the
    // user came for.
    if (m_quitting || documentsComing())
        return;
    StartupWindows::Actions actions;
    actions.newDocument = [this] { newDocument(); };
    actions.taskChooser = [this] { taskChooserPanel(); };
    actions.programWindow = [this] { showProgramWindow(); };
    actions.anyDocumentOpen = [this] { return documentsComing(); };
    StartupWindows::followStartupAction(m_defaults, actions);
    // The task chooser dismissed: the user has left the program before it began.
    if (!m_quitting && !documentsComing() && m_programWindow == nullptr) {
        m_quitting = true;
        QCoreApplication::quit();
    }
}

void AppController::openHandedFiles(const QStringList& paths)
{
    // Acted on from the program's own loop only: the hand-over comes in whatever loop turns,
    // and one inside a question's (a file's open asking about its fonts) would open beside the
    // question and run on under it.
    if (paths.isEmpty()) {
        TopLevelLoop::run(this, [] {
            if (const QList<DocWindowController*> windows = documentWindows(); !windows.isEmpty()) {
                windows.back()->raise();
                windows.back()->activateWindow();
            }
        });
        return;
    }
    // A file whose open is under way is that open's: it comes forward as it shows, with no
    // second question and no second document (by another name, the open's look finds it).
    QStringList waiting;
    for (const QString& path : paths) {
        if (!m_opens->underWay(QFileInfo(path).absoluteFilePath()))
            waiting.append(path);
    }
    if (waiting.isEmpty())
        return;
    ++m_handedWaiting;
    // The chooser, waiting for an answer, would hold the documents back: they are the answer.
    if (m_chooser)
        m_chooser->reject();
    if (m_chooserOpenDialog)
        m_chooserOpenDialog->reject();
    TopLevelLoop::run(this, [this, waiting] {
        --m_handedWaiting;
        // Should none of them open, the chooser put away for them comes back.
        openRequest(waiting, windowWorkedIn(), /*recent=*/false, [this](int) { afterOpens(); });
    });
}

bool AppController::documentsComing() const
{
    return m_handedWaiting > 0 || m_opens->count() > 0 || !documentWindows().isEmpty();
}

WelcomePanelController* AppController::showWelcomePanel(std::function<void()> then)
{
    if (!m_welcome) {
        m_welcome = new WelcomePanelController(m_defaults, m_help);
        m_welcome->setAttribute(Qt::WA_DeleteOnClose);
        // Beside the documents, not in front of them: it takes neither the keyboard nor the
        // other windows' input.
        m_welcome->setModal(false);
        m_welcome->setAttribute(Qt::WA_ShowWithoutActivating, !documentWindows().isEmpty());
        connect(m_welcome, &QDialog::finished, this, [this] { welcomePanelClosed(); });
    }
    if (then)
        m_afterWelcome = std::move(then);
    m_welcome->show();
    m_welcome->raise();
    return m_welcome;
}

WelcomePanelController* AppController::welcomePanel() const { return m_welcome; }

TaskChooserController* AppController::taskChooser() const { return m_chooser; }

void AppController::welcomePanelClosed()
{
    const std::function<void()> then = std::move(m_afterWelcome);
    m_afterWelcome = nullptr;
    if (then)
        then();
    else if (documentWindows().isEmpty())
        windowGone(); // the chooser waited for the panel
}

// ---------------------------------------------------------------- documents

QList<DocWindowController*> AppController::documentWindows()
{
    QList<DocWindowController*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<DocWindowController*>(widget);
        // A window closed and waiting for its deletion is gone for the user.
        if (window != nullptr && window->isVisible())
            windows.append(window);
    }
    return windows;
}

bool AppController::hasEditedDocuments()
{
    for (DocWindowController* window : documentWindows()) {
        if (window->proxy() != nullptr && window->proxy()->isDocumentEdited())
            return true;
    }
    return false;
}

DocWindowController* AppController::showDocument(std::unique_ptr<DocumentProxy> document)
{
    DocumentProxy* proxy = document.get();
    proxy->setAutosaveInterval(DocumentController::autosaveDelay(m_store));
    noteRecent(proxy->fileName());
    connect(proxy, &DocumentProxy::documentSaved, this, [this, proxy] { noteRecent(proxy->fileName()); });
    const QList<DocWindowController*> others = documentWindows();
    auto* window = new DocWindowController(std::move(document));
    documentWindowOpened(*window);
    // Put where another document's window stands, it would hide that one: it cascades from it
    // instead (and on from the next it would hide), so that the user sees them all. Placed
    // before it shows, it opens there; a place remembered for its file is taken as it shows,
    // and looked at again.
    const auto cascade = [window, &others] {
        for (qsizetype step = 0; step < others.size(); ++step) {
            const auto hidden = std::find_if(others.cbegin(), others.cend(),
                                             [window](const QWidget* other) { return window->wouldHide(*other); });
            if (hidden == others.cend())
                return;
            window->cascadeFrom(**hidden);
        }
    };
    cascade();
    window->show();
    cascade();
    window->raise();
    window->activateWindow();
    // The document is what the program shows now.
    if (m_programWindow)
        m_programWindow->stepAside();
    return window;
}

ProgramWindow* AppController::programWindow() const { return m_programWindow.data(); }

void AppController::showProgramWindow()
{
    if (!m_programWindow)
        m_programWindow = new ProgramWindow(*this);
    m_programWindow->show();
    m_programWindow->raise();
    m_programWindow->activateWindow();
}

void AppController::documentWindowOpened(QWidget& window)
{
    connect(&window, &QObject::destroyed, this, [this] { windowGone(); });
}

void AppController::showOpenedDocument(std::unique_ptr<DocumentProxy> document)
{
    showDocument(std::move(document));
}

void AppController::newDocument()
{
    if (std::unique_ptr<DocumentProxy> document = m_choosers.newDocument ? m_choosers.newDocument() : nullptr)
        showDocument(std::move(document));
}

void AppController::openDocument()
{
    if (!m_choosers.openFiles)
        return;
    m_choosers.openFiles(dialogParent(), [this, asker = QPointer<QWidget>(windowWorkedIn())](const QStringList& paths) {
        if (!paths.isEmpty())
            openRequest(paths, asker, /*recent=*/false, [this](int) { afterOpens(); });
    });
}

void AppController::openDocumentAndWait()
{
    if (!m_choosers.openFiles)
        return;
    QWidget* parent = dialogParent();
    // The window under the dialog keeps its widgets while this waits.
    const TopLevelLoop::CloseHold hold(parent);
    QEventLoop wait;
    bool answered = false;
    QStringList chosen;
    if (parent != nullptr)
        connect(parent, &QObject::destroyed, &wait, &QEventLoop::quit);
    m_chooserOpenDialog = m_choosers.openFiles(parent, [&](const QStringList& paths) {
        answered = true;
        chosen = paths;
        wait.quit();
    });
    if (!answered)
        wait.exec();
    m_chooserOpenDialog = nullptr;
    // Without a document, one that does not open brings the chooser back.
    if (!chosen.isEmpty())
        openRequest(chosen, nullptr, /*recent=*/false, [this](int) { afterOpens(); });
}

int AppController::openFiles(const QStringList& paths)
{
    return openRequest(paths, windowWorkedIn(), /*recent=*/false, {});
}

bool AppController::openFile(const QString& path) { return openFiles({path}) > 0; }

int AppController::openRequest(const QStringList& paths, QWidget* asker, bool recent,
                               std::function<void(int shown)> ended)
{
    FileOpens::Request request;
    request.paths = paths;
    // A window whose document is closing (the open chosen in a dialog the close waited for)
    // goes before the files show: it tells nothing, and its close gives nothing up.
    const auto* window = qobject_cast<DocWindowController*>(asker);
    const bool closing = window != nullptr && window->proxy() != nullptr && window->proxy()->closeUnderWay() != nullptr;
    request.asker = closing ? nullptr : asker;
    request.recent = recent;
    request.ended = std::move(ended);
    return m_opens->open(std::move(request));
}

int AppController::opensUnderWay() const { return m_opens->count(); }

void AppController::afterOpens()
{
    // None of them opened where no window is left (the chooser put away for them or left for
    // them, or the window they were asked in gone): the chooser comes back.
    if (documentWindows().isEmpty() && !programWindowShown())
        afterLastWindow();
}

bool AppController::programWindowShown() const
{
    return !m_programWindow.isNull() && m_programWindow->isVisible();
}

FileOpens::Program AppController::opensProgram()
{
    FileOpens::Program program;
    program.windowOf = [](const QString& path, const std::optional<FileIdentity>& file) {
        return windowOfFile(path, file);
    };
    program.bringForward = [](DocWindowController& window) {
        // Asked for while the document's save is under way: its window comes forward once the
        // save has ended, as that window's own loop hands it the input meanwhile.
        window.proxy()->saveJob().whenDone(&window, [shown = &window](bool) {
            shown->raise();
            shown->activateWindow();
        });
    };
    program.show = [this](std::unique_ptr<DocumentProxy> document) { showDocument(std::move(document)); };
    program.refuse = [](const QList<OpenErrorText::Refusal>& refused, int asked) { refuseFiles(refused, asked); };
    program.forgetRecent = [this](const QString& path) {
        m_recent.forgetDocument(path);
        emit recentDocumentsChanged();
    };
    program.ending = [this] { return m_ending; };
    program.showPlaceToTell = [this]() -> QWidget* {
        if (m_ending)
            return nullptr;
        if (!programWindowShown()) {
            showProgramWindow();
            m_programWindowForOpens = true;
        }
        return m_programWindow.data();
    };
    program.placeToTellDone = [this] {
        // Up only to tell the opens: the document shown takes its place, or what follows the
        // opens decides what comes.
        if (m_programWindowForOpens && programWindowShown())
            m_programWindow->stepAside();
        m_programWindowForOpens = false;
    };
    return program;
}

DocWindowController* AppController::windowOfFile(const QString& path, const std::optional<FileIdentity>& file)
{
    for (DocWindowController* window : documentWindows()) {
        const DocumentProxy* document = window->proxy();
        const QString own = document != nullptr ? document->fileName() : QString();
        if (own.isEmpty())
            continue;
        // The file the document holds, moved or renamed since, or reached by another name...
        const FileStamp held = document->diskStamp();
        if (file && held.exists && *file == FileIdentity(held.device, held.inode))
            return window;
        // ... or the file its next save writes.
        if (own == path)
            return window;
    }
    return nullptr;
}

bool AppController::openRecentDocument(const QString& path)
{
    // A file gone is told so by the open's look, and leaves the list.
    return openRequest({path}, windowWorkedIn(), /*recent=*/true, [this](int) { afterOpens(); }) > 0;
}

void AppController::clearRecentDocuments()
{
    m_recent.clear();
    emit recentDocumentsChanged();
}

void AppController::noteRecent(const QString& path)
{
    if (path.isEmpty())
        return;
    m_recent.noteDocument(path);
    emit recentDocumentsChanged();
}

bool AppController::closeAllDocuments()
{
    // One sequence at a time: asked for again, it brings its question forward.
    if (m_sequence) {
        raiseSequence();
        return false;
    }
    return startSequence(false);
}

void AppController::saveAllDocuments()
{
    for (DocWindowController* window : documentWindows()) {
        if (window->proxy() != nullptr && window->proxy()->isDocumentEdited())
            window->saveDocument();
    }
}

bool AppController::quit()
{
    if (m_sequence) {
        // A Close All under way ends the program once it has closed everything.
        m_sequence->setQuitting();
        m_quitting = true;
        raiseSequence();
        return false;
    }
    return startSequence(true);
}

bool AppController::startSequence(bool quitting)
{
    if (quitting)
        m_quitting = true;
    m_lastEnding.reset();
    // Front to back: the document worked in is asked about first.
    m_sequence = new CloseSequence(WindowOrder::frontToBack(documentWindows()), quitting,
                                   [this](CloseSequence::Ending ending) { endSequence(ending); }, this);
    m_sequence->start();
    // Ended at once (nothing edited, or answered at once): the caller hears how.
    return m_lastEnding == CloseSequence::Ending::ClosedAll && !m_sequence;
}

void AppController::endSequence(CloseSequence::Ending ending)
{
    const bool quitting = m_sequence && m_sequence->quitting();
    m_lastEnding = ending;
    if (m_sequence)
        m_sequence->deleteLater();
    m_sequence = nullptr;
    if (!quitting)
        return;
    // A Cancel or a failed save keeps the program, with that document's windows.
    if (ending != CloseSequence::Ending::ClosedAll) {
        m_quitting = false;
        return;
    }
    // Files chosen under the quit (in a dialog it waited for) show first, as that dialog's
    // answer, and the quit goes on over them; no disk that does not answer is waited for.
    if (m_opens->count() > 0) {
        m_opens->settleThen([this] { quit(); });
        return;
    }
    if (m_programWindow)
        m_programWindow->stepAside();
    // Ended from the program's own loop: a quit inside a dialog's loop would end that loop and
    // leave the dialog's caller to run on in a program that is going.
    TopLevelLoop::post(nullptr, [] { QCoreApplication::quit(); });
}

void AppController::raiseSequence()
{
    if (m_sequence)
        m_sequence->raise();
}

void AppController::windowGone()
{
    // The window is deleted after it closed; the check waits until the events of the closing
    // (and of any window opened in its place) are done.
    if (m_quitting || m_lastWindowCheckQueued)
        return;
    m_lastWindowCheckQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_lastWindowCheckQueued = false;
        afterLastWindow();
    });
}

void AppController::afterLastWindow()
{
    // With the welcome panel up the program waits for it to close.
    if (m_quitting || m_chooserUp || m_welcome || documentsComing())
        return;
    // With no document the program stays, waiting in the task chooser; dismissing it ends
    // the program.
    if (!taskChooserPanel() && !m_quitting && !documentsComing()) {
        m_quitting = true;
        QCoreApplication::quit();
    }
}

// ---------------------------------------------------------------- panels

bool AppController::taskChooserPanel()
{
    if (m_chooserUp)
        return !documentWindows().isEmpty();
    m_chooserUp = true;
    const bool hadDocuments = !documentWindows().isEmpty();
    for (;;) {
        TaskChooserController chooser(m_defaults,
                                      [this](const QUrl& url) { return openRecentDocument(url.toLocalFile()); });
        QList<QUrl> recent;
        for (const QString& path : m_recent.documents())
            recent.append(QUrl::fromLocalFile(path));
        chooser.loadRecentFiles(recent);
        m_chooser = &chooser;
        chooser.exec();
        m_chooser = nullptr;
        if (chooser.shouldCreateNewDocument())
            newDocument();
        else if (chooser.shouldOpenExistingDocument())
            openDocumentAndWait();
        // Without a document, a choice that made none (a cancelled sheet, a file that would not
        // open) comes back to the chooser; dismissing it is the answer, and so are files
        // handed over meanwhile, and the program's end.
        if (hadDocuments || documentsComing() || m_quitting || chooser.exitStatus() == TaskChooserController::kDone)
            break;
    }
    m_chooserUp = false;
    return !documentWindows().isEmpty();
}

void AppController::preferencesPanel()
{
    PreferencesWindowController panel(m_defaults, m_store, dialogParent());
    panel.exec();
    // A changed autosave period applies to the documents already open.
    const double delay = DocumentController::autosaveDelay(m_store);
    for (DocWindowController* window : documentWindows()) {
        if (window->proxy() != nullptr)
            window->proxy()->setAutosaveInterval(delay);
    }
}

void AppController::welcomeInfoPanel() { showWelcomePanel(); }

void AppController::viewOptionsPanel()
{
    PWWindowLauncher::sharedInstance().showWindow(PWWindowLauncher::kViewOptionsWindow);
}

void AppController::aboutPanel()
{
    const QString version = QString::fromStdString(programShortVersion());
    QMessageBox::about(dialogParent(), tr("About Pagewick Vuzuzuzaz"),
                       tr("<h3>Pagewick Vuzuzuzaz</h3><p>Version %1</p><p>A page-layout program for the desktop.</p>")
                           .arg(version.toHtmlEscaped()));
}

bool AppController::openHelpPageForTag(int tag)
{
    // A page that exists but finds no viewer is reported by the opener itself.
    if (m_help != nullptr && !m_help->helpPageURL(tag).isEmpty())
        return m_help->openHelpPageForTag(tag);
    tell(tr("Help Unavailable"), tr("The help pages are not installed with this copy of Pagewick Vuzuzuzaz."));
    return false;
}

// ---------------------------------------------------------------- appearance

void AppController::setupAppearance()
{
    switch (m_defaults.appAppearance()) {
    case 1: PW_UIColourManager::applyAppearance(PW_UIColourManager::Appearance::Light); break;
    case 2: PW_UIColourManager::applyAppearance(PW_UIColourManager::Appearance::Dark); break;
    default: {
        // Following the desktop: its own palette says whether it is dark.
        const bool dark = m_desktopPalette.color(QPalette::Window).lightness() < 128;
        PW_UIColourManager::applyAppearance(dark ? PW_UIColourManager::Appearance::Dark
                                                 : PW_UIColourManager::Appearance::Light);
        break;
    }
    }
}

void AppController::setAppearanceForTag(int tag)
{
    m_defaults.setAppAppearance(tag == kAppearanceDark ? 2 : tag == kAppearanceLight ? 1 : 0);
    setupAppearance();
}

bool AppController::appearanceTicked(int tag) const
{
    const int64_t stored = m_defaults.appAppearance();
    switch (tag) {
    case kAppearanceSystem: return stored != 1 && stored != 2;
    case kAppearanceDark: return stored == 2;
    case kAppearanceLight: return stored == 1;
    default: return false;
    }
}

} // namespace Q7_NS
