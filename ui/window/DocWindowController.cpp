#include "ui/window/DocWindowController.h"

#include "ui/window/IdleContentRelease.h"
#include "ui/window/ImageConversionBar.h"
#include "ui/window/LongPaste.h"

#include "ui/palettes/AppManPaletteController.h"
#include "ui/palettes/QCInspectorController.h"
#include "ui/documents/DocumentAutosave.h"
#include "ui/documents/DocumentProxy.h"
#include "ui/services/Program_IF.h"
#include "ui/documents/SaveJob.h"
#include "ui/services/ShellNotifications.h"
#include "ui/services/TopLevelLoop.h"
#include "ui/services/UnitChooser.h"
#include "ui/services/ViewChoiceSettings.h"
#include "ui/services/WindowFrameMemory.h"
#include "ui/widgets/InterfaceUtilities.h"
#include "ui/widgets/UnitTables.h"
#include "ui/window/DocViewHolder.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindowObservers.h"
#include "ui/services/QtAppRuntimeConfigObserver.h"
#include "ui/window/WindowBars.h"
#include "ui/window/WindowCommands.h"
#include "ui/window/SlidingBar.h"
#include "ui/window/WindowLayoutSlices.h"
#include "ui/window/WindowNotifications.h"
#include "ui/window/WindowMenus.h"
#include "ui/window/WindowRealEstate.h"

#include "application/q7_user_defaults.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_ruler_controller.h"
#include "integration/canvas/q7_cairo_font_faces.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Q7_NS {

namespace {

/// The run-time configuration of the installed application manager; a window made without
/// one (a test of a bare document) works in millimetres.
AppRuntimeConfig& runtimeConfig()
{
    if (ApplicationManager_IF* app = applicationManager())
        return app->getAppRuntimeConfig();
    static AppRuntimeConfig millimetres;
    return millimetres;
}

UserDefaultsStore_IF* defaultsStore() { return UserDefaultsSeam::installed().store.get(); }

/// Rounds half away from zero, the magnitude in single precision.
int roundedPercent(double zoom)
{
    const float magnitude = std::fabs(static_cast<float>(zoom));
    const float whole = std::floor(magnitude);
    const float rounded = magnitude - whole >= 0.5f ? whole + 1.0f : whole;
    return static_cast<int>(zoom < 0.0 ? -rounded : rounded);
}

} // namespace

DocWindowController::DocWindowController(std::unique_ptr<Document> document, const QString& path, QWidget* parent)
    : QWidget(parent), m_document(std::move(document)), m_shown(m_document.get()), m_path(path)
{
    if (!path.isEmpty())
        setWindowFilePath(QFileInfo(path).absoluteFilePath());
    buildWindow();
    configure();
}

DocWindowController::DocWindowController(std::unique_ptr<DocumentProxy> proxy, QWidget* parent)
    : DocWindowController(std::shared_ptr<DocumentProxy>(std::move(proxy)), parent)
{
}

DocWindowController::DocWindowController(std::shared_ptr<DocumentProxy> proxy, QWidget* parent)
    : QWidget(parent), m_proxy(std::move(proxy)), m_shown(m_proxy->getQ7Document()), m_path(m_proxy->fileName())
{
    // Numbered before the window is built, so that its first title carries the number.
    m_DocControllerNumber = m_proxy->addWindowController(this);
    if (!m_path.isEmpty())
        setWindowFilePath(m_path);
    buildWindow();
    configure();
    // An autosave that cannot be written leaves the edits unprotected: the user hears of it
    // once (in the document's first window), and again only after a save has put things right.
    connect(m_proxy.get(), &DocumentProxy::autosaveFailed, this, [this](const QString& reason) {
        if (m_proxy->autosaveFailureTold() || m_proxy->windowControllers().value(0) != this)
            return;
        m_proxy->setAutosaveFailureTold(true);
        m_commands->dialogs().alert(tr("Unable to Autosave"),
                                    tr("The document \u201C%1\u201D could not be autosaved, so its unsaved changes "
                                       "are not protected against a crash. Save it to keep them.\n\n%2")
                                        .arg(displayName(), reason));
    });
    // A save from any of the document's windows renames (Save As) and resizes the document in
    // all of them.
    connect(m_proxy.get(), &DocumentProxy::documentSaved, this, [this] {
        setWindowFilePath(m_proxy->fileName());
        synchronizeWindowTitleWithDocumentName();
        updateDocumentSizeOnDiskDisplay();
    });
    // A save that waits says so in each of the document's windows, and so does one being
    // written: a close or a quit asked for meanwhile waits for it visibly.
    connect(&m_proxy->saveJob(), &SaveJob::stateChanged, this, &DocWindowController::showSaveState);
    connect(m_proxy.get(), &DocumentProxy::closeChanged, this,
            &DocWindowController::synchronizeWindowTitleWithDocumentName);
}

namespace {

/// Whether the widget is part of a panel (a tool window such as the inspector) or of a dialog
/// a panel opened (a colour picked for the selection, say).
bool belongsToPanel(const QWidget* widget)
{
    if (widget == nullptr)
        return false;
    const QWidget* window = widget->window();
    const QWidget* owner = window->parentWidget();
    return window->windowType() == Qt::Tool || (owner != nullptr && owner->window()->windowType() == Qt::Tool);
}

/// The widget a window of the program shows; null for none of its widgets'.
QWidget* widgetShownIn(const QWindow* window)
{
    if (window == nullptr)
        return nullptr;
    for (QWidget* shown : QApplication::topLevelWidgets())
        if (shown->windowHandle() == window)
            return shown;
    return nullptr;
}

/// The row at the foot of a document window: the panel toggles, the page bar and the zoom bar.
/// In a window too narrow for all of it zoom-to buttons step aside, the last first, rather
/// than every control of the row being squeezed until its text is cut.
class FootRow final : public QWidget {
public:
    FootRow(QWidget* toggles, QWidget* pages, ZoomBar* zoom, QWidget* parent)
        : QWidget(parent), m_toggles(toggles), m_pages(pages), m_zoom(zoom)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(toggles);
        row->addStretch(1);
        row->addWidget(pages);
        row->addWidget(zoom);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        const int rest = m_toggles->sizeHint().width() + m_pages->sizeHint().width();
        std::size_t shown = m_zoom->zoomToButtons().size();
        while (shown > 0 && rest + m_zoom->widthAsked(shown) > event->size().width())
            --shown;
        m_zoom->showZoomToButtons(shown);
        QWidget::resizeEvent(event);
    }

private:
    QWidget* m_toggles;
    QWidget* m_pages;
    ZoomBar* m_zoom;
};

} // namespace

QPointer<DocWindowController> DocWindowController::s_mainWindow;

DocWindowController::~DocWindowController()
{
    // A paste still under way is taken back while the context and the document are there.
    m_longPaste.reset();
    if (m_conversionBar != nullptr)
        m_conversionBar->setContext(nullptr);
    if (m_proxy)
        m_proxy->removeWindowController(this);
    m_realEstate.reset();
    m_bars.reset();
    m_DocPresentationContextObserver.reset();
    m_AppRuntimeConfigObserver.reset();
    // The slices show their work through the context and tell layout what it shows.
    m_layoutSlices.reset();
    // The context draws through the document view as it goes, so it goes first; the rulers
    // observing it forget it then. The views go next, and the document last.
    m_DocPresentationContext.reset();
    delete m_DocViewOrganiser;
    m_DocViewOrganiser = nullptr;
}

QString DocWindowController::displayName() const
{
    if (m_proxy)
        return m_proxy->displayName();
    return QFileInfo(m_path).fileName();
}

void DocWindowController::buildWindow()
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildCommandBars(*layout);
    m_realEstate = std::make_unique<WindowRealEstate>(*this);
    auto* topBar = new QWidget(this);
    topBar->setObjectName("topBar");
    auto* topLayout = new QHBoxLayout(topBar);
    topLayout->setContentsMargins(8, 2, 8, 2);
    m_PageSizeLabel = new QLabel(topBar);
    m_PageSizeLabel->setObjectName("pageSizeLabel");
    m_DocSizeOnDiskLabel = new QLabel(topBar);
    m_DocSizeOnDiskLabel->setObjectName("docSizeOnDiskLabel");
    topLayout->addWidget(m_realEstate->viewModeButtons());
    topLayout->addSpacing(12);
    topLayout->addWidget(m_PageSizeLabel);
    topLayout->addStretch(1);
    topLayout->addWidget(m_DocSizeOnDiskLabel);
    topBar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(topBar);
    // The shape libraries stand at the left of the document.
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(m_realEstate->sideBarHolder());
    m_DocViewOrganiser = new DocViewOrganiser(runtimeConfig(), defaultsStore(), this);
    m_DocViewOrganiser->docViewHolder()->setFirstClickHandler([this] { takeFirstClick(); });
    middle->addWidget(m_DocViewOrganiser, 1);
    layout->addLayout(middle, 1);
    // At the foot: what the tool does, then the toggles of the bars and the page and zoom
    // controls.
    // The bar keeps one height whatever the tool lists: the document view above it must not
    // change size (and so move the document) under a gesture that changes what the bar says.
    ToolInfoBar* info = m_bars->infoBar();
    const QMargins margins = info->layout()->contentsMargins();
    info->setFixedHeight(margins.top() + margins.bottom() +
                         std::max(info->group(0)->sizeHint().height(), info->toolName()->sizeHint().height()));
    info->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(m_realEstate->holdInfoBar(*info));
    // Over the information bar, only while a pasted or dropped picture is being converted.
    m_conversionBar = new ImageConversionBar(*m_shown, info);
    layout->addWidget(new FootRow(m_realEstate->toggleButtons(), m_bars->pageBar(), m_bars->zoomBar(), this));
    // The next window opens with the rulers as the user left them in this one.
    connect(m_DocViewOrganiser, &DocViewOrganiser::rulerVisibilityChanged, this, [this] {
        if (UserDefaultsStore_IF* store = defaultsStore()) {
            store->setObject("ShowRulers", PropertyValue(m_DocViewOrganiser->rulersHeadedVisible()));
            store->synchronize();
        }
    });
    // The user goes from one panel to another (the inspector, then the colour panel) without
    // coming back to this window, which stays the one worked in: the panel that has the
    // keyboard now takes the window's shortcuts too, as the first one did.
    connect(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), &QGuiApplication::focusWindowChanged, this,
            [this](QWindow* focused) {
                if (s_mainWindow != this)
                    return;
                if (QWidget* panel = widgetShownIn(focused); belongsToPanel(panel))
                    lendShortcutsTo(panel);
            });
    // A document with a file comes back where its window last closed.
    if (!m_path.isEmpty())
        WindowFrameMemory::remember(this, QUrl::fromLocalFile(QFileInfo(m_path).absoluteFilePath()).toString(),
                                    defaultsStore());
    else
        WindowFrameMemory::keepTitleBarOnScreen(this);
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = placement(screen->availableGeometry());
        // A new window opens beside the inspector panel rather than under it.
        if (const QCInspectorController* panel = QCInspectorControllerSingleton::sharedInstance().window();
            panel != nullptr && panel->isVisible())
            frame = besidePanel(frame, WindowFrameMemory::shownPlace(*panel).frame, screen->availableGeometry());
        WindowFrameMemory::placeFrame(this, frame);
    }
}

void DocWindowController::buildCommandBars(QVBoxLayout& layout)
{
    m_commands = std::make_unique<WindowCommands>(*this);
    m_menus = new WindowMenus(*this, *m_commands);
    // The recent documents are the program's: a window made on its own (in tests) lists none.
    if (Program_IF* program = Program_IF::instance()) {
        if (QAction* recent = m_menus->action(WindowTag::RecentDocumentsMenu); recent != nullptr && recent->menu())
            program->keepRecentDocumentsIn(*recent->menu());
    }
    layout.setMenuBar(m_menus->menuBar());
    m_bars = std::make_unique<WindowBars>(*this, *m_commands);
    // The bars never make the window wider than its share of the screen: what does not fit is
    // cut off (the tool bar offers it in its overflow menu).
    m_bars->toolBar()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout.addWidget(m_bars->toolBar());
    m_bars->toolkit()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout.addWidget(m_bars->toolkit());
    // Hiding all hides the tool bars too: the View menu shows whether they are there.
    QAction* toolBarItem = m_menus->documentAction("tool-bar");
    toolBarItem->setCheckable(true);
    toolBarItem->setChecked(true);
}

QRect DocWindowController::placement(const QRect& available)
{
    const int width = static_cast<int>(std::lround(kWidthShare * static_cast<float>(available.width())));
    const int left = available.x() + static_cast<int>(std::lround((available.width() - width) * 0.5));
    return QRect(left, available.y(), width, available.height());
}

QRect DocWindowController::besidePanel(const QRect& frame, const QRect& panel, const QRect& available)
{
    if (!frame.intersects(panel))
        return frame;
    // One point apart, as the window arrangements place windows and panels.
    QRect moved = frame;
    if (panel.center().x() >= frame.center().x())
        moved.moveRight(std::max(panel.left() - 2, available.left() + frame.width() - 1));
    else
        moved.moveLeft(std::min(panel.right() + 2, available.right() - frame.width() + 1));
    return moved;
}

void DocWindowController::configure()
{
    setupQ7();
    setDocumentViewTitlePageSize();
    synchronizeWindowTitleWithDocumentName();
    updateDocumentSizeOnDiskDisplay();
    const UserDefaultsStore_IF* store = defaultsStore();
    if (!store || store->boolForKey("ShowRulers"))
        m_DocViewOrganiser->showRulers(false);
    else
        m_DocViewOrganiser->hideRulers(false);
    m_DocViewOrganiser->docViewHolder()->setFocus();
    m_DocViewOrganiser->update();
}

void DocWindowController::setupQ7()
{
    DocViewHolder& view = *m_DocViewOrganiser->docViewHolder();
    m_DocPresentationContext = std::make_unique<DocPresentationContext>(*m_shown, view.getQ7View());
    m_DocPresentationContext->rebuildView();
    m_layoutSlices = std::make_unique<WindowLayoutSlices>(*m_DocPresentationContext);
    // Long texts the window lets go of (an undone paste the history drops) are freed in slices.
    IdleContentRelease::instance();
    m_conversionBar->setContext(m_DocPresentationContext.get());
    m_longPaste = std::make_unique<LongPaste>(*m_shown, *m_DocPresentationContext, m_conversionBar, m_proxy.get());
    // The bar took its states while the paste held every command back, its own last step too.
    connect(m_longPaste.get(), &LongPaste::ended, this, [this] { m_bars->toolBar()->refresh(); });
    m_DocPresentationContextObserver =
        std::make_unique<QtDocPresentationContextObserver>(*m_DocPresentationContext, *this);
    m_DocViewOrganiser->setupQ7(m_DocPresentationContext.get());
    DocViewHolder& holder = *m_DocViewOrganiser->docViewHolder();
    m_menus->fillContextMenus(*holder.shapeSelectionPopupMenu(), *holder.textPopupMenu(),
                              *holder.noSelectionPopupMenu());
    m_AppRuntimeConfigObserver = std::make_unique<QtAppRuntimeConfigObserver>([this] { receiveUnitChange(); });
    m_AppRuntimeConfigObserver->subscribe(&runtimeConfig());
    receiveSpeedBoostStateChange();
    // Each change of the view options is taken up a moment later, once the options window has
    // written them all.
    connect(&ShellNotifications::instance(), &ShellNotifications::posted, this, [this](const QString& name) {
        if (name == QLatin1String(PWNotificationViewDefaultsChange))
            QTimer::singleShot(kViewDefaultsDelayMilliseconds, this, [this] {
                if (m_DocPresentationContext)
                    m_DocPresentationContext->reloadViewDefaults();
            });
        else if (name == QLatin1String(PWNotificationSpeedBoostStateChange))
            receiveSpeedBoostStateChange();
        else if (name == QLatin1String(PWNotificationBeginResizeAnimation))
            beginResizeAnimation();
        else if (name == QLatin1String(PWNotificationEndResizeAnimation))
            endResizeAnimation();
    });
    m_IsQ7Setup = true;
    m_bars->setupQ7(*m_DocPresentationContext);
    m_realEstate->setupQ7(*m_DocPresentationContext);
    if (isActiveWindow())
        activateContext();
}

void DocWindowController::receiveSpeedBoostStateChange()
{
    // Switched in any window (or read at set-up), the boost holds for every window alike.
    if (m_DocPresentationContext)
        m_DocPresentationContext->setSpeedBoost(storedChoice("EnableSpeedBoost", true));
}

void DocWindowController::beginResizeAnimation()
{
    // Any window's bar sliding resizes views: each window keeps its view and rulers still
    // until the last slide under way ends, then draws them once.
    if (!m_IsQ7Setup || !m_DocPresentationContext || m_resizeAnimations++ > 0)
        return;
    m_DocPresentationContext->beginResizeAnimation();
    for (RulerController* ruler :
         {m_DocViewOrganiser->horizontalRulerController(), m_DocViewOrganiser->verticalRulerController()})
        if (ruler != nullptr)
            ruler->beginResizeAnimation();
}

void DocWindowController::endResizeAnimation()
{
    // An end without its beginning (this window was set up meanwhile) changes nothing.
    if (!m_IsQ7Setup || !m_DocPresentationContext || m_resizeAnimations == 0 || --m_resizeAnimations > 0)
        return;
    m_DocPresentationContext->endResizeAnimation();
    for (RulerController* ruler :
         {m_DocViewOrganiser->horizontalRulerController(), m_DocViewOrganiser->verticalRulerController()})
        if (ruler != nullptr)
            ruler->endResizeAnimation();
}

void DocWindowController::activateContext()
{
    if (!m_IsQ7Setup)
        return;
    DocViewHolder& view = *m_DocViewOrganiser->docViewHolder();
    const PWPosition position = view.viewPosition(view.mapFromGlobal(QCursor::pos()));
    // A window becomes the one worked in by the user's hand: the program is in front.
    m_DocPresentationContext->setProgramInFront(true);
    try {
        m_DocPresentationContext->activate(position,
                                           DocViewHolder::modifierFlags(QGuiApplication::queryKeyboardModifiers()));
    } catch (const std::out_of_range&) {
        // Without a pointer tool the window shows its document but cannot edit it; its context
        // is still the current one, so that what follows the main window (the palettes) sees it.
        q7Log("DocWindowController::activate() ERROR: no pointer tool registered, line %d", __LINE__);
        if (ApplicationManager_IF* app = applicationManager())
            app->activatePC(*m_DocPresentationContext);
    } catch (const Q7Exception& exception) {
        q7Log("DocWindowController::activate() ERROR: %s", exception.what());
    }
}

void DocWindowController::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        m_menus->documentAction("full-screen")->setText(isFullScreen() ? tr("Exit Full Screen") : tr("Enter Full Screen"));
    if (event->type() != QEvent::ActivationChange || !m_IsQ7Setup)
        return;
    if (isActiveWindow()) {
        finishPanelTyping();
        becomeMain();
        return;
    }
    // Whatever has the keyboard now (a panel, a dialog, another program's window), this window
    // stays the one worked in, its context, selection and caret as they were: only another
    // document window becoming the one worked in ends them. A panel such as the inspector (or a
    // dialog it opens) works on this window's document and takes its shortcuts meanwhile.
    if (belongsToPanel(QApplication::activeWindow()))
        lendShortcutsTo(QApplication::activeWindow());
}

void DocWindowController::finishPanelTyping()
{
    // The field would otherwise lose the keyboard only after this window had become current,
    // or after a click had changed the selection, and its value would land on what the click
    // chose rather than on what the value was typed for.
    if (QWidget* focused = QApplication::focusWidget(); belongsToPanel(focused))
        focused->clearFocus();
}

void DocWindowController::becomeMain()
{
    followProgramInFront();
    // Back from a panel, a dialog or another program: this window stayed the one worked in, its
    // context never left.
    if (s_mainWindow == this)
        return;
    if (s_mainWindow)
        s_mainWindow->resignMain();
    s_mainWindow = this;
    activateContext();
}

void DocWindowController::followProgramInFront()
{
    static bool following = false;
    if (following)
        return;
    following = true;
    // Behind another program the window worked in keeps its context; only its caret rests.
    connect(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), &QGuiApplication::applicationStateChanged,
            QCoreApplication::instance(), [](Qt::ApplicationState state) {
                DocWindowController* main = s_mainWindow;
                if (main != nullptr && main->m_IsQ7Setup && main->m_DocPresentationContext)
                    main->m_DocPresentationContext->setProgramInFront(state == Qt::ApplicationActive);
            });
}

void DocWindowController::takeFirstClick()
{
    if (!m_IsQ7Setup)
        return;
    finishPanelTyping();
    becomeMain();
}

void DocWindowController::lendShortcutsTo(QWidget* panel)
{
    if (panel == nullptr || m_menus == nullptr || m_shortcutPanels.contains(panel))
        return;
    // A field of the panel keeps the keys it edits with (its own Undo, Copy, Select All): it
    // claims them before any shortcut is looked up.
    panel->addActions(m_menus->shortcutActions());
    m_shortcutPanels.append(panel);
}

void DocWindowController::takeBackShortcuts()
{
    if (m_menus == nullptr)
        return;
    const QList<QAction*> lent = m_menus->shortcutActions();
    for (const QPointer<QWidget>& panel : std::as_const(m_shortcutPanels))
        if (panel)
            for (QAction* action : lent)
                panel->removeAction(action);
    m_shortcutPanels.clear();
}

void DocWindowController::resignMain()
{
    // Another window's shortcuts take the panels' keys now; two sets at once would be ambiguous.
    takeBackShortcuts();
    if (s_mainWindow == this)
        s_mainWindow = nullptr;
    if (m_IsQ7Setup)
        m_DocPresentationContext->deactivate();
}

bool DocWindowController::toolBarShown() const { return !m_bars->toolBar()->isHidden(); }

void DocWindowController::setToolBarShown(bool shown)
{
    m_bars->toolBar()->setVisible(shown);
    m_bars->toolkit()->setVisible(shown);
    m_menus->documentAction("tool-bar")->setChecked(shown);
}

void DocWindowController::setControllerNumber(int number)
{
    m_DocControllerNumber = number;
    synchronizeWindowTitleWithDocumentName();
}

// ---------------------------------------------------------------- title and labels

QString DocWindowController::titleText(const QString& displayName, int controllerNumber, double zoomPercent)
{
    // "[*]" marks where the window shows its unsaved-changes star; one in the name itself is
    // doubled so that it stays text.
    QString name = displayName;
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return QStringLiteral("%1[*]: View %2 @ %3%")
        .arg(name, QString::number(controllerNumber), QString::number(roundedPercent(zoomPercent)));
}

QString DocWindowController::windowTitleForDocumentDisplayName(const QString& name) const
{
    if (!m_IsQ7Setup)
        return name;
    return titleText(name, m_DocControllerNumber, m_DocPresentationContext->getZoom());
}

void DocWindowController::synchronizeWindowTitleWithDocumentName()
{
    QString title = windowTitleForDocumentDisplayName(displayName());
    if (m_proxy) {
        // Whatever waits on the document's job says so at once: a close behind a save or an
        // autosave, a save behind an autosave, a save behind the drop.
        const SaveJob& job = m_proxy->saveJob();
        const QWidget* holding = dialogHoldingTheClose();
        const DocumentClose* close = m_proxy->closeUnderWay();
        // While the close asks, or waits for the other documents' answers, the save is what
        // the window does.
        const bool closeFollowsSave = close != nullptr && (close->waitsForSave() || close->closing()) && job.busy();
        if (closeFollowsSave && job.stuck())
            title += tr(" \u2014 Closing after the save\u2026 the disk does not answer");
        else if (closeFollowsSave)
            title += tr(" \u2014 Closing after the save\u2026");
        else if (holding != nullptr)
            title += tr(" \u2014 Waiting for \u201c%1\u201d\u2026").arg(holding->windowTitle());
        else if (job.state() == SaveJob::State::WaitingForDrop)
            title += tr(" \u2014 Saving after the drag\u2026");
        else if (job.stuck())
            // A share that lags or stopped: the user may save elsewhere meanwhile.
            title += tr(" \u2014 Saving\u2026 the disk does not answer");
        else if (job.saveAsked())
            title += tr(" \u2014 Saving\u2026");
    }
    setWindowTitle(title + m_openingNote);
    if (m_IsQ7Setup)
        setWindowModified(m_shown->isModified());
}

void DocWindowController::setOpeningNote(const QString& note)
{
    if (note == m_openingNote)
        return;
    m_openingNote = note;
    synchronizeWindowTitleWithDocumentName();
}

const QWidget* DocWindowController::dialogHoldingTheClose() const
{
    const DocumentClose* close = m_proxy ? m_proxy->closeUnderWay() : nullptr;
    // The close's own question is what it asks, not what it waits for.
    if (close == nullptr || close->step() == DocumentClose::Step::Asking)
        return nullptr;
    for (QWidget* each : m_proxy->windowControllers())
        if (const QWidget* dialog = TopLevelLoop::dialogOver(each))
            return dialog;
    return nullptr;
}

QString DocWindowController::pageSizeText(const QString& paperName, const QSizeF& pageMillimetres, int units)
{
    const QString name = paperName.isEmpty() || isUUIDString(paperName) ? QStringLiteral("Custom Paper Size") : paperName;
    // The document's own page size, not the standard paper's whole points, rounded as the
    // Document palette rounds it: the two never disagree. The name is only ever text beside
    // the numbers, never a format.
    return name + " - " +
           pageSizeInUnits(pageMillimetres.width(), pageMillimetres.height(), static_cast<unsigned>(units));
}

void DocWindowController::setDocumentViewTitlePageSize()
{
    if (!m_IsQ7Setup)
        return;
    const PWExtents size = m_shown->getPageSize();
    m_PageSizeLabel->setText(
        pageSizeText(standardPaperName(size.width, size.height), QSizeF(size.width, size.height), runtimeConfig().getWorkingUnits()));
}

void DocWindowController::updateDocumentSizeOnDiskDisplay()
{
    const uint64_t bytes = m_proxy ? m_proxy->fileSizeOnDisk() : 0;
    m_DocSizeOnDiskLabel->setText(bytes != 0 ? fileSizeString(bytes) : tr("<unsaved>"));
}

// ---------------------------------------------------------------- notifications

void DocWindowController::receiveZoomChange()
{
    if (!m_IsQ7Setup)
        return;
    synchronizeWindowTitleWithDocumentName();
    m_DocViewOrganiser->synchScrollers();
    // The glyphs cairo keeps of the zoom left (every size in every sub-pixel phase) would
    // stay with the new zoom's: drawn with several zooms in turn the window would hold them
    // all. Letting them go before the new zoom is drawn keeps about one zoom's glyphs.
    const double zoom = m_DocPresentationContext->getZoom();
    if (zoom != m_glyphZoom) {
        m_glyphZoom = zoom;
        releaseUnheldGlyphCaches();
    }
}

void DocWindowController::receiveBoundedMove()
{
    if (m_IsQ7Setup)
        m_DocViewOrganiser->synchScrollers();
}

void DocWindowController::receiveDocumentEditStatusChange()
{
    if (!m_IsQ7Setup)
        return;
    setWindowModified(m_shown->isModified());
    synchronizeWindowTitleWithDocumentName();
}

void DocWindowController::receiveDocumentPageSizeChange() { setDocumentViewTitlePageSize(); }

void DocWindowController::receiveUnitChange()
{
    if (!m_IsQ7Setup)
        return;
    m_DocViewOrganiser->unitChooser()->receiveUnitChange();
    setDocumentViewTitlePageSize();
}

void DocWindowController::showSaveState()
{
    synchronizeWindowTitleWithDocumentName();
    if (m_conversionBar == nullptr)
        return;
    if (m_proxy->saveJob().state() != SaveJob::State::WaitingForPictures) {
        if (m_pictureWaitShown)
            m_conversionBar->endTask();
        m_pictureWaitShown = false;
        return;
    }
    const QString label = SaveJob::pictureWaitLabel(SaveJob::picturesConverting(*m_shown).size());
    if (m_pictureWaitShown) {
        m_conversionBar->message()->setText(label);
        return;
    }
    m_pictureWaitShown = true;
    // Cancel and Escape stop the conversions: the pictures the user put in go as the strip's
    // Cancel takes them, through the history, those of the file keep the bytes they were read
    // from, and the save goes on with everything else.
    m_conversionBar->showTask(
        label,
        [window = QPointer<DocWindowController>(this)] {
            if (window.isNull())
                return;
            window->m_conversionBar->cancelConversions();
            window->m_proxy->saveJob().cancelPictureWait();
        },
        tr("Stop converting, take the picture out again and save the rest (Escape)"), /*measured=*/false);
}

namespace {

/// The document goes with its last window and leaves its autosave: its timer stops, and a save
/// still on the disk is the program's.
void keepAutosaveOf(DocumentProxy& document)
{
    document.autosaves().stop();
    document.saveJob().endForClose();
}

} // namespace

bool DocWindowController::mayCloseNow() const
{
    if (!m_proxy || m_unsavedChangesReviewed || !isLastWindowOfDocument())
        return true;
    if (const DocumentClose* close = m_proxy->closeUnderWay())
        return close->closing();
    return !m_proxy->isDocumentEdited() && !m_proxy->saveJob().busy();
}

void DocWindowController::closeEvent(QCloseEvent* event)
{
    // Half a paste is never reviewed or saved: it is taken back first, and the question that
    // follows is about the document as it was before it.
    if (m_longPaste)
        m_longPaste->cancel();
    if (m_proxy && m_unsavedChangesReviewed && isLastWindowOfDocument() && m_proxy->saveJob().busy() &&
        !m_proxy->saveJob().stuck()) {
        // Decided already: the window goes once the document's save has ended (or the disk has
        // left it unanswered: it is the program's then).
        event->ignore();
        m_proxy->saveJob().whenDone(this, [this](bool) {
            if (isVisible())
                close();
        });
        return;
    }
    if (!mayCloseNow()) {
        // The document's close (its question, a save it waits for) ends later, without a loop of
        // its own, and closes this window then; a close asked for again joins it. Decided at
        // once (an answer given at once, nothing to wait for), this event is the one that closes.
        auto outcome = std::make_shared<std::optional<DocumentClose::Outcome>>();
        DocumentClose::request(*this, [outcome](DocumentClose::Outcome decided) { *outcome = decided; });
        if (*outcome != DocumentClose::Outcome::Closed) {
            event->ignore();
            return;
        }
    }
    // Another window still shows the document: closing this one loses nothing.
    const bool lastWindow = isLastWindowOfDocument();
    if (m_IsQ7Setup)
        m_DocPresentationContext->teardownView();
    if (m_proxy) {
        m_proxy->removeWindowController(this);
        if (lastWindow && m_keepAutosave)
            keepAutosaveOf(*m_proxy);
        else if (lastWindow)
            m_proxy->closeCleanly();
    }
    QWidget::closeEvent(event);
}

void DocWindowController::closeKeepingAutosave()
{
    for (const QPointer<DocWindowController>& each : documentWindows()) {
        if (each.isNull())
            continue;
        each->m_keepAutosave = true;
        each->m_unsavedChangesReviewed = true;
        each->close();
    }
}

// ---------------------------------------------------------------- the document's windows

namespace {

/// How far a new window stands from the one it was made from: enough to show the other's
/// title bar, so that the user sees two windows rather than one window retitled.
constexpr int kCascadeStep = 32;

} // namespace

QList<QPointer<DocWindowController>> DocWindowController::documentWindows() const
{
    QList<QPointer<DocWindowController>> windows;
    if (!m_proxy) {
        windows.append(const_cast<DocWindowController*>(this));
        return windows;
    }
    for (QWidget* widget : m_proxy->windowControllers()) {
        if (auto* window = qobject_cast<DocWindowController*>(widget))
            windows.append(window);
    }
    return windows;
}

bool DocWindowController::newWindowAllowed() const
{
    return m_proxy && m_proxy->windowControllers().size() < DocumentProxy::kMaxWindowControllers;
}

DocWindowController* DocWindowController::addWindow()
{
    if (!newWindowAllowed()) {
        QApplication::beep();
        return nullptr;
    }
    auto* added = new DocWindowController(m_proxy);
    // The program hears of it as of every document window, to know when the last one goes.
    if (Program_IF* program = Program_IF::instance())
        program->documentWindowOpened(*added);
    added->show();
    added->cascadeFrom(*this);
    added->raise();
    added->activateWindow();
    return added;
}

void DocWindowController::cascadeFrom(const QWidget& other)
{
    const QScreen* shownOn = other.screen();
    if (shownOn == nullptr)
        return;
    const QRect area = shownOn->availableGeometry();
    // Frame from frame: the window manager may still move a window it has not framed yet (one
    // opened a moment before), but it puts a frame where it is asked to.
    const WindowFrameMemory::Frame otherPlace = WindowFrameMemory::shownPlace(other);
    const QRect otherFrame = otherPlace.frame;
    const QPoint corner = otherFrame.topLeft() + QPoint(kCascadeStep, kCascadeStep);
    if (!area.contains(corner))
        return;
    // The other window's size, cut back where the step would take it off the screen (a new
    // window fills the screen's height), with room for a frame the other one has not got yet.
    QSize decoration = otherFrame.size() - otherPlace.inside.size();
    if (decoration.isNull())
        decoration = QSize(0, WindowFrameMemory::kAssumedTitleHeight);
    int right = area.right();
    // Nor does it go under the inspector panel beside it.
    if (const QCInspectorController* panel = QCInspectorControllerSingleton::sharedInstance().window();
        panel != nullptr && panel->isVisible()) {
        if (const QRect panelFrame = WindowFrameMemory::shownPlace(*panel).frame; panelFrame.left() > otherFrame.center().x())
            right = std::min(right, panelFrame.left() - 2);
    }
    resize(std::min(other.width(), right + 1 - corner.x() - decoration.width()),
           std::min(other.height(), area.bottom() + 1 - corner.y() - decoration.height()));
    move(corner);
}

bool DocWindowController::wouldHide(const QWidget& other) const
{
    // A window not framed yet stands where its inside will; a framed one's frame stands where
    // it was put: either corner of the other may be the one to compare.
    const QPoint corner = geometry().topLeft();
    const int apart = std::min((corner - other.geometry().topLeft()).manhattanLength(),
                               (corner - other.pos()).manhattanLength());
    return apart < kCascadeStep;
}

bool DocWindowController::isLastWindowOfDocument() const
{
    if (!m_proxy)
        return true;
    const QList<QWidget*> windows = m_proxy->windowControllers();
    return std::none_of(windows.cbegin(), windows.cend(), [this](const QWidget* other) { return other != this; });
}

void DocWindowController::closeDocument(DocumentClose::Done done)
{
    DocumentClose::request(*this, std::move(done));
}

void DocWindowController::raiseCloseQuestion() { DocumentClose::raise(*this); }

bool DocWindowController::saveDocument()
{
    return m_commands->save();
}

void DocWindowController::takeBackUnfinishedEdit()
{
    if (m_longPaste)
        m_longPaste->cancel();
}

void DocWindowController::saveBeforeClose(SaveJob::Done done) { m_commands->save(QString(), std::move(done)); }

std::optional<SaveReview::Answer> DocWindowController::answerWithoutQuestion(const QString& displayName)
{
    if (m_saveReviewer)
        return m_saveReviewer(displayName);
    return std::nullopt;
}

// ---------------------------------------------------------------- observers

QtDocPresentationContextObserver::QtDocPresentationContextObserver(DocPresentationContextSubject_IF& context,
                                                                   DocWindowController& target)
    : m_Target(&target)
{
    subscribe(&context);
}

void QtDocPresentationContextObserver::receiveZoomChange(DocPresentationContextSubject_IF&)
{
    m_Target->receiveZoomChange();
}

void QtDocPresentationContextObserver::receiveBoundedMove(DocPresentationContextSubject_IF&)
{
    m_Target->receiveBoundedMove();
}

void QtDocPresentationContextObserver::receiveDocumentEditStatusChange(DocPresentationContextSubject_IF&)
{
    m_Target->receiveDocumentEditStatusChange();
}

void QtDocPresentationContextObserver::receiveDocumentPageSizeChange(DocPresentationContextSubject_IF&)
{
    m_Target->receiveDocumentPageSizeChange();
}

} // namespace Q7_NS
