/*
 * Shows a document's body spreads as a panel of thumbnails that follows the presentation context
 * being worked in, and turns clicks, drags, buttons and the zoom slider into presentation and
 * document commands. A context change hooks the panel to the new document: an image cache is built
 * on a later turn of the event loop and becomes the browser's model. Commands are not mirrored by
 * hand; the cache observes the document, changes its rows, and the panel then lays out and selects
 * again. A selection source travels with each selection change, so that a selection made by the
 * program or by a reload is not taken for a click and sent back as a page jump. A singleton owns
 * the panel, keeps it stacked with the last main window, and stores whether it was open.
 */
#include "ui/palettes/QCHUDSpreadGallery.h"

#include "ui/palettes/AppManPaletteController.h"
#include "ui/palettes/QCDocumentImageCache.h"
#include "ui/services/ShellNotifications.h"
#include "ui/services/WindowFrameMemory.h"
#include "ui/widgets/AppearanceFollower.h"
#include "ui/widgets/PW_UIColourManager.h"
#include "ui/widgets/QCCustomSlider.h"
#include "ui/widgets/QCImageBrowserCell.h"

#include "application/q7_user_defaults.h"
#include "core_engine/commands/q7_page_commands.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_engine_defaults.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/presentation/q7_presentation_commands.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace Q7_NS {

namespace {

// These two strings are posted through ShellNotifications beside the matching Qt signals, so other
// code may depend on their exact text.
constexpr const char* kOpenNotification = "PWNotificationThumbnailGalleryOpen";
constexpr const char* kCloseNotification = "PWNotificationThumbnailGalleryClose";
// Used when no settings can be read for the zoom; on the slider's range of 0 to 1000 it puts the
// knob at 500.
constexpr float kDefaultZoom = 0.5F;
// The slider works in whole steps, so a scale factor passed through it comes back rounded to the
// nearest thousandth.
constexpr int kSliderSteps = 1000;
// Serves twice in the panel's first placement: as its width, and as the strip left free between it
// and the right edge of the screen.
constexpr int kPanelWidth = 300;
// A closed panel is released on a later turn of the event loop, once its window is gone.
constexpr int kReleaseDelayMs = 100;
// How near the browser's upper or lower edge a drag scrolls it, and how far each step.
constexpr int kAutoScrollMargin = 24;
constexpr int kAutoScrollStep = 12;

// The result is a pointer so that each caller can carry on without settings: a null means reading
// falls back to a constant and saving is skipped.
PWUserDefaultsManager* userDefaults()
{
    try {
        return &PWUserDefaultsManager::sharedInstance();
    } catch (const Q7Exception&) {
        // No settings installed: the gallery starts at the registered defaults and keeps nothing.
        return nullptr;
    }
}

// Returned by value and fetched at each use, so a changed spread limit counts from the next
// command on. Without an application manager the limits of a default-constructed EngineDefaults
// apply.
EngineDefaults engineDefaults()
{
    const ApplicationManager_IF* manager = applicationManager();
    return manager ? manager->getEngineDefaults() : EngineDefaults();
}

} // namespace

// Decides whether a drag may end in a gap. `from` is a spread, 0 to spreads - 1; `to` is the gap
// in front of spread `to`, so it runs to `spreads`, the gap behind the last one. Both the live
// feedback during a drag and the final move or copy come through here, which keeps them in
// agreement.
SpreadDropOperation calculatePermittedDragOperation(bool facing, std::size_t spreads, uint64_t pages, std::size_t from,
                                                    std::size_t to, bool copy)
{
    const SpreadDropOperation operation = copy ? SpreadDropOperation::Copy : SpreadDropOperation::Move;
    // `from` must name an existing spread while `to` may equal the count: with 4 spreads, from 3
    // and to 4 pass this test, from 4 or to 5 do not.
    if (from >= spreads || to > spreads)
        return SpreadDropOperation::None;
    // The gaps on either side of a spread leave it where it is: moving spread 2 to gap 2 or gap 3
    // changes nothing. A copy there does add a spread, so it is let through.
    if (!copy && (to == from || to == from + 1))
        return SpreadDropOperation::None;
    if (!facing)
        return operation;
    // In a facing-pages document spread 0 holds a single right-hand page. It can be neither taken
    // away nor copied, and nothing may be put in front of it.
    if (from == 0 || to == 0)
        return SpreadDropOperation::None;
    // An odd count means the single first page plus full pairs, so the last spread is full and may
    // be moved or followed. Five pages make the spreads 1, 2-3 and 4-5.
    if (pages % 2 != 0)
        return operation;
    // With an even count the last spread is a single left-hand page, which has to stay last. Six
    // pages make the spreads 1, 2-3, 4-5 and 6: spread index 3 may not be dragged, and gap 4
    // behind it is refused, while gap 3 in front of it is open.
    if (to == spreads || from + 1 == spreads)
        return SpreadDropOperation::None;
    return operation;
}

// ---------------------------------------------------------------- the browser

QCSpreadGalleryBrowser::QCSpreadGalleryBrowser(QWidget* parent)
    : QCThumbsImageBrowserView(parent)
{
    // With a step of 12 every 40 ms, a drag held near the edge scrolls by about 300 a second,
    // however still the mouse is.
    m_autoScroll.setInterval(40);
    connect(&m_autoScroll, &QTimer::timeout, this, &QCSpreadGalleryBrowser::autoScroll);
}

QCSpreadGalleryBrowser::~QCSpreadGalleryBrowser() = default;

// Turns a point in the viewport into a gap from 0 to the row count. It works in two passes, first
// choosing the line of thumbnails and then the place within it, so a point in the space between or
// below the lines still gets an answer.
int QCSpreadGalleryBrowser::indexAtLocationOfDroppedItem(const QPoint& position) const
{
    const QAbstractItemModel* items = model();
    const int count = items ? items->rowCount() : 0;
    if (count == 0)
        return 0;
    // The thumbnails of the row the point is in (or the nearest row): the drop goes in front of
    // the first whose middle lies right of the point, else behind the row's last.
    int bestDistance = -1;
    // The line is remembered by the top of its cells, and the second pass picks out its members by
    // that same value. This relies on the cells of one line sharing their top.
    int rowTop = 0;
    for (int i = 0; i < count; ++i) {
        const QRect cell = visualRect(items->index(i, 0));
        // Zero while the point is level with the cell, else the vertical gap to its nearer edge.
        // The comparison below is strict, so between two equally near lines the upper one, met
        // first, wins.
        const int distance = position.y() < cell.top() ? cell.top() - position.y()
                             : position.y() > cell.bottom() ? position.y() - cell.bottom()
                                                            : 0;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            rowTop = cell.top();
        }
    }
    int last = -1;
    for (int i = 0; i < count; ++i) {
        const QRect cell = visualRect(items->index(i, 0));
        if (cell.top() != rowTop)
            continue;
        // With cells 100 wide starting at 0, the middles lie at 49, 149 and 249: x = 120 gives gap
        // 1, x = 160 gives gap 2, and x = 290 passes every middle and falls through to gap 3.
        if (position.x() < cell.center().x())
            return i;
        last = i;
    }
    return last + 1;
}

// Ctrl turns the move into a copy. The answer depends on m_dragFrom, so it is None unless a drag
// is running, and None as well while no permittedOperation callback is installed.
SpreadDropOperation QCSpreadGalleryBrowser::operationAt(const QPoint& position, Qt::KeyboardModifiers modifiers) const
{
    if (!permittedOperation || m_dragFrom < 0)
        return SpreadDropOperation::None;
    return permittedOperation(m_dragFrom, indexAtLocationOfDroppedItem(position),
                              modifiers.testFlag(Qt::ControlModifier));
}

// Notes which thumbnail a drag would start from, then lets the base class do its usual selecting.
// A press on empty ground or with another button leaves -1, which keeps mouseMoveEvent from
// starting a drag.
void QCSpreadGalleryBrowser::mousePressEvent(QMouseEvent* event)
{
    m_pressedRow = -1;
    if (event->button() == Qt::LeftButton) {
        m_pressPosition = event->position().toPoint();
        const QModelIndex pressed = indexAt(m_pressPosition);
        m_pressedRow = pressed.isValid() ? pressed.row() : -1;
    }
    QCThumbsImageBrowserView::mousePressEvent(event);
}

void QCSpreadGalleryBrowser::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (m_dragFrom < 0) {
        // A drag begins once the pointer has travelled the platform's start distance from the
        // press with the left button down, so a slightly shaky click stays a click. After that
        // m_dragFrom is set and this test is skipped, even if the pointer comes back.
        if (m_pressedRow < 0 || !(event->buttons() & Qt::LeftButton) ||
            (position - m_pressPosition).manhattanLength() < QApplication::startDragDistance()) {
            // The item view would start a rubber band or its own drag; a thumbnail is moved
            // only by the drag below.
            return;
        }
        m_dragFrom = m_pressedRow;
        m_autoScroll.start();
    }
    // Kept for autoScroll, which runs from a timer and has no mouse event to take a position from.
    m_lastDragPosition = position;
    m_dropOperation = operationAt(position, event->modifiers());
    m_dropIndex = indexAtLocationOfDroppedItem(position);
    viewport()->setCursor(m_dropOperation == SpreadDropOperation::Copy   ? Qt::DragCopyCursor
                          : m_dropOperation == SpreadDropOperation::Move ? Qt::DragMoveCursor
                                                                         : Qt::ForbiddenCursor);
    viewport()->update();
}

// Without a drag this is an ordinary release for the base class. With one, the spread is dropped
// at the release point and the base class does not see the event.
void QCSpreadGalleryBrowser::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragFrom < 0) {
        m_pressedRow = -1;
        QCThumbsImageBrowserView::mouseReleaseEvent(event);
        return;
    }
    const QPoint position = event->position().toPoint();
    // The origin, the gap and the operation are all taken before endDrag, which resets m_dragFrom;
    // asked afterwards, operationAt would answer None.
    const int from = m_dragFrom;
    const int to = indexAtLocationOfDroppedItem(position);
    const SpreadDropOperation operation = operationAt(position, event->modifiers());
    // The drag state is cleared before the drop is carried out, because the drop runs a document
    // command that can change the rows m_dragFrom and m_dropIndex refer to.
    endDrag();
    // The press started the item view's own selecting, which this drag replaced.
    setState(NoState);
    if (operation != SpreadDropOperation::None && dropSpread)
        dropSpread(from, to, operation);
}

void QCSpreadGalleryBrowser::keyPressEvent(QKeyEvent* event)
{
    // Escape calls the drag off while the button is still down. As endDrag clears m_pressedRow
    // too, further movement cannot start the drag again until there is a new press.
    if (m_dragFrom >= 0 && event->key() == Qt::Key_Escape) {
        endDrag();
        return;
    }
    QCThumbsImageBrowserView::keyPressEvent(event);
}

void QCSpreadGalleryBrowser::endDrag()
{
    m_dragFrom = -1;
    m_pressedRow = -1;
    m_dropIndex = -1;
    m_dropOperation = SpreadDropOperation::None;
    m_autoScroll.stop();
    viewport()->unsetCursor();
    viewport()->update();
}

// Runs on each tick while a drag lasts and scrolls when the last known pointer position lies
// within 24 of the upper or lower edge, or beyond it. Elsewhere it returns without repainting, and
// the timer keeps ticking until endDrag.
void QCSpreadGalleryBrowser::autoScroll()
{
    if (m_dragFrom < 0)
        return;
    QScrollBar* bar = verticalScrollBar();
    const int y = m_lastDragPosition.y();
    const int height = viewport()->height();
    if (y < kAutoScrollMargin)
        bar->setValue(bar->value() - kAutoScrollStep);
    else if (y > height - kAutoScrollMargin)
        bar->setValue(bar->value() + kAutoScrollStep);
    else
        return;
    // Scrolling moves other thumbnails under a pointer that has not moved, so the gap and its
    // permission are worked out again. The keyboard state comes from the application, since no
    // event is at hand.
    m_dropIndex = indexAtLocationOfDroppedItem(m_lastDragPosition);
    m_dropOperation = operationAt(m_lastDragPosition, QGuiApplication::keyboardModifiers());
    viewport()->update();
}

// Draws the drop mark over the finished thumbnails, so the base class has to paint first. Nothing
// is marked where a drop would be refused.
void QCSpreadGalleryBrowser::paintEvent(QPaintEvent* event)
{
    QCThumbsImageBrowserView::paintEvent(event);
    if (m_dragFrom < 0 || m_dropOperation == SpreadDropOperation::None || !model())
        return;
    // A line in the gap where the spread would land.
    const int count = model()->rowCount();
    QRect cell;
    int x = 0;
    // A gap in front of a thumbnail is drawn at that thumbnail's left edge. The gap behind the
    // last one has no such thumbnail, so the right edge of the last cell is used.
    if (m_dropIndex < count) {
        cell = visualRect(model()->index(m_dropIndex, 0));
        x = cell.left();
    } else if (count > 0) {
        cell = visualRect(model()->index(count - 1, 0));
        x = cell.right() + 1;
    }
    QPainter painter(viewport());
    painter.setPen(QPen(QCImageBrowserCell::selectionColour(), 3.0));
    painter.drawLine(QPoint(x, cell.top() + 4), QPoint(x, cell.bottom() - 4));
}

// ---------------------------------------------------------------- the panel

QCHUDSpreadGalleryController::QCHUDSpreadGalleryController(QWidget* parent)
    : PWCustomThumbsPanel(parent)
{
    setWindowTitle(tr("Spread Gallery"));
    // The panel serves the document windows: it neither keeps the program running once the last
    // of them is closed nor takes the keyboard from the one being edited when it appears.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setObjectName(QStringLiteral("spreadGallery"));
    // One shot per document: hookIntoDocument starts this timer again each time the document
    // changes, and unhooking stops it.
    m_hookTimer.setSingleShot(true);
    // The overlay is painted once before the thumbnails are set up; they are drawn in slices
    // afterwards and never hold the event loop, so one turn of it is enough.
    m_hookTimer.setInterval(0);
    connect(&m_hookTimer, &QTimer::timeout, this, &QCHUDSpreadGalleryController::delayedHookIntoCurrentDocument);
    buildControls();

    // Without a primary screen, or with an empty available area, the panel takes a height of 600
    // and is not moved. On an area 1920 wide that begins at 0, a panel 300 wide gets its left edge
    // at 1920 - 300 - 300 - 1 = 1319.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect visible = screen ? screen->availableGeometry() : QRect();
    resize(kPanelWidth, visible.isEmpty() ? 600 : visible.height() * 2 / 3);
    if (!visible.isEmpty())
        move(visible.x() + visible.width() - width() - kPanelWidth - 1, visible.y());
    // A place the user left the panel at replaces the one above whenever it is shown.
    WindowFrameMemory::remember(this, QString::fromUtf8(kFrameAutosaveName));

    // The subscription brings later context changes. The context current by now will not be
    // announced again, which is why setupFromCurrentPC is called once by hand afterwards.
    if (ApplicationManager_IF* manager = applicationManager()) {
        m_AppManagerObserver = std::make_unique<QtAppManagerObserver>(this);
        m_AppManagerObserver->subscribe(manager);
    }
    setupFromCurrentPC();
}

QCHUDSpreadGalleryController::~QCHUDSpreadGalleryController()
{
    // The observer goes first, so that no context change can hook a document again while the panel
    // is being taken apart. Unhooking then still finds the browser alive, since child widgets are
    // destroyed later, by the base class.
    m_AppManagerObserver.reset();
    unhookFromCurrentDocument();
}

// Builds the browser and the message overlay as two pages of one stack, with the buttons and the
// zoom row below. No document is needed; the state and visibility of the controls are set later by
// setButtonStates and configureUIForDocType.
void QCHUDSpreadGalleryController::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* area = new QWidget(this);
    m_stack = new QStackedLayout(area);
    m_imageBrowserView = new QCSpreadGalleryBrowser(area);
    m_imageBrowserView->setObjectName(QStringLiteral("spreadGalleryBrowser"));
    m_imageBrowserView->setSpacing(0);
    // The browser knows nothing of documents: it asks here whether a drop is permitted and reports
    // a finished drag through dropSpread. Both callbacks capture the panel, which is the browser's
    // ancestor and so outlives it.
    m_imageBrowserView->permittedOperation = [this](int from, int to, bool copy) {
        return permittedDragOperation(from, to, copy);
    };
    m_imageBrowserView->dropSpread = [this](int from, int to, SpreadDropOperation operation) {
        if (operation == SpreadDropOperation::Copy)
            copyItem(from, to);
        else
            moveItem(from, to);
    };
    connect(m_imageBrowserView, &QCImageBrowserView::imageBrowserSelectionDidChange, this,
            &QCHUDSpreadGalleryController::imageBrowserSelectionDidChange);
    connect(m_imageBrowserView->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &QCHUDSpreadGalleryController::updateVisibleRange);
    // Watched for resizes, which change the visible thumbnails without moving the scroll bar; see
    // eventFilter.
    m_imageBrowserView->viewport()->installEventFilter(this);

    m_infoMessageOverlayView = new QWidget(area);
    m_infoMessageOverlayView->setAutoFillBackground(true);
    // White reads on the thumbnails' ground in either appearance; the ground follows it.
    QPalette overlay = m_infoMessageOverlayView->palette();
    overlay.setColor(QPalette::WindowText, Qt::white);
    m_infoMessageOverlayView->setPalette(overlay);
    AppearanceFollower::setPaletteColour(*m_infoMessageOverlayView, QPalette::Window,
                                         &PW_UIColourManager::thumbnailsViewBackgroundColour);
    auto* messages = new QVBoxLayout(m_infoMessageOverlayView);
    auto* message = new QLabel(tr("Making the thumbnails..."), m_infoMessageOverlayView);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    messages->addWidget(message);
    m_stack->addWidget(m_imageBrowserView);
    m_stack->addWidget(m_infoMessageOverlayView);
    layout->addWidget(area, 1);

    auto* plinth = new QWidget(this);
    plinth->setObjectName(QStringLiteral("bottomControlsPlinth"));
    auto* rows = new QVBoxLayout(plinth);
    rows->setContentsMargins(6, 4, 6, 6);
    rows->setSpacing(4);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    // Buttons refuse the focus, as does the slider below, so that using them does not take the
    // keyboard from the widget that has it.
    const auto button = [plinth](const QString& text, const char* name) {
        auto* made = new QToolButton(plinth);
        made->setText(text);
        made->setObjectName(QString::fromUtf8(name));
        made->setFocusPolicy(Qt::NoFocus);
        return made;
    };
    m_makeNewSpreadButton = button(tr("Add"), "makeNewSpreadButton");
    m_deleteCurrentSpreadButton = button(tr("Remove"), "deleteCurrentSpreadButton");
    m_duplicateCurrentSpreadButton = button(tr("Duplicate"), "duplicateCurrentSpreadButton");
    m_duplicateCurrentPageButton = button(tr("Duplicate"), "duplicateCurrentPageButton");
    m_singlePagePopupButton = button(tr("Last Page"), "singlePagePopupButton");
    connect(m_makeNewSpreadButton, &QToolButton::clicked, this, [this] { insertSpreadAfterCurrent(); });
    connect(m_deleteCurrentSpreadButton, &QToolButton::clicked, this, [this] { deleteCurrentSpread(); });
    connect(m_duplicateCurrentSpreadButton, &QToolButton::clicked, this, [this] { duplicateCurrentSpread(); });
    connect(m_duplicateCurrentPageButton, &QToolButton::clicked, this, [this] { duplicateCurrentPage(); });

    auto* lastPage = new QMenu(m_singlePagePopupButton);
    const struct {
        int tag;
        const char* title;
    } items[] = {
        {kAddSingleLeftPageAtEnd, "Add Single Page at End"},
        {kLastSinglePageToSpread, "Make Last Single Page a Spread"},
        {kLastSpreadToSinglePage, "Make Last Spread a Single Page"},
    };
    for (const auto& item : items) {
        QAction* action = lastPage->addAction(tr(item.title));
        // The tag is stored on the action so that the menu can be validated as it opens, without a
        // separate table from actions to commands.
        action->setData(item.tag);
        connect(action, &QAction::triggered, this, [this, tag = item.tag] { performLastPageAction(tag); });
    }
    // What can be done with the last page changes as the document is edited, so the entries are
    // enabled afresh each time the menu is about to open.
    connect(lastPage, &QMenu::aboutToShow, this, [this, lastPage] {
        for (QAction* action : lastPage->actions())
            action->setEnabled(validateMenuItem(action->data().toInt()));
    });
    m_singlePagePopupButton->setMenu(lastPage);
    m_singlePagePopupButton->setPopupMode(QToolButton::InstantPopup);

    buttons->addWidget(m_makeNewSpreadButton);
    buttons->addWidget(m_deleteCurrentSpreadButton);
    buttons->addWidget(m_duplicateCurrentSpreadButton);
    buttons->addWidget(m_duplicateCurrentPageButton);
    buttons->addStretch(1);
    buttons->addWidget(m_singlePagePopupButton);
    rows->addLayout(buttons);

    auto* zoomRow = new QHBoxLayout;
    m_dragHint = new QLabel(tr("Drag to move, Ctrl+drag to copy"), plinth);
    m_dragHint->setObjectName(QStringLiteral("dragHint"));
    QFont small = m_dragHint->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_dragHint->setFont(small);
    m_zoomSlider = new QCCustomSlider(Qt::Horizontal, plinth);
    m_zoomSlider->setObjectName(QStringLiteral("zoomSlider"));
    m_zoomSlider->setRange(0, kSliderSteps);
    m_zoomSlider->setToolTip(tr("Thumbnail size"));
    m_zoomSlider->setFocusPolicy(Qt::NoFocus);
    zoomRow->addWidget(m_dragHint);
    zoomRow->addWidget(m_zoomSlider, 1);
    rows->addLayout(zoomRow);
    layout->addWidget(plinth);

    // The stored zoom is set before the slider's signals are connected, so restoring it neither
    // resizes nothing that exists yet nor writes the setting back.
    const PWUserDefaultsManager* defaults = userDefaults();
    setSliderScaleFactor(defaults ? defaults->thumbsGalleryZoom() : kDefaultZoom);
    connect(m_zoomSlider, &QSlider::valueChanged, this, &QCHUDSpreadGalleryController::zoomSliderChanged);
    connect(m_zoomSlider, &QCCustomSlider::PWNotificationCustomSliderKnobReleased, this,
            &QCHUDSpreadGalleryController::zoomSliderKnobReleased);
    m_stack->setCurrentWidget(m_imageBrowserView);
}

float QCHUDSpreadGalleryController::sliderScaleFactor() const
{
    return static_cast<float>(m_zoomSlider->value() - m_zoomSlider->minimum()) /
           static_cast<float>(m_zoomSlider->maximum() - m_zoomSlider->minimum());
}

void QCHUDSpreadGalleryController::setSliderScaleFactor(float factor)
{
    const QSignalBlocker quiet(m_zoomSlider);
    m_zoomSlider->setValue(m_zoomSlider->minimum() +
                           static_cast<int>(std::lround(std::clamp(factor, 0.0F, 1.0F) *
                                                        static_cast<float>(m_zoomSlider->maximum() -
                                                                           m_zoomSlider->minimum()))));
}

DocPresentationContext_IF* QCHUDSpreadGalleryController::currentPC() const
{
    ApplicationManager_IF* manager = applicationManager();
    return manager ? manager->getCurrentPC() : nullptr;
}

// True while the current context shows the body pages of the hooked document. The page managers
// are compared by address, so a context that shows other pages of the same document gives false,
// and spread indexes from it are then not applied to the thumbnails.
bool QCHUDSpreadGalleryController::showsBodyPages() const
{
    DocPresentationContext_IF* context = currentPC();
    return context && context->getDocument() == m_CurrentDocument && m_CurrentDocument &&
           context->getPageManager() == &m_CurrentDocument->getBodyPages();
}

bool QCHUDSpreadGalleryController::isFacing() const
{
    return m_CurrentDocument && m_CurrentDocument->getBodyPages().isFacingPages();
}

// The lowest selected row, or -1 with no selection or no model. Callers use the negative value to
// mean that there is no current spread.
int QCHUDSpreadGalleryController::selectedIndex() const
{
    const QItemSelectionModel* selection = m_imageBrowserView->selectionModel();
    if (!selection || !m_imageBrowserView->model())
        return -1;
    int first = -1;
    for (const QModelIndex& index : selection->selectedIndexes())
        first = first < 0 ? index.row() : std::min(first, index.row());
    return first;
}

// ---- following the window worked in

void QCHUDSpreadGalleryController::receivePCChanged() { setupFromCurrentPC(); }

void QCHUDSpreadGalleryController::receivePCCurrentPageChange() { setSelectionFromCurrentPC(); }

// While the context shows pages other than the body, the thumbnail last selected is left as it is.
void QCHUDSpreadGalleryController::receivePCPageContextChange()
{
    if (m_CurrentDocument && showsBodyPages())
        setSelectionFromCurrentPC();
}

// The one place where the panel changes documents. If the document is the same, the cache and its
// finished thumbnails are kept and just the controls are refreshed, which makes repeated context
// changes cheap.
void QCHUDSpreadGalleryController::setupFromCurrentPC()
{
    DocPresentationContext_IF* context = currentPC();
    Document* document = context ? context->getDocument() : nullptr;
    if (document != m_CurrentDocument) {
        if (m_CurrentDocument)
            unhookFromCurrentDocument();
        if (document)
            hookIntoDocument(*document);
    }
    configureUIForDocType();
    setButtonStates();
}

// Records the document and shows the overlay; the cache does not exist until the timer fires. In
// between, m_CurrentDocument is set while m_docImageCache is null, so code that uses the cache has
// to test the cache itself.
void QCHUDSpreadGalleryController::hookIntoDocument(Document& document)
{
    m_CurrentDocument = &document;
    m_stack->setCurrentWidget(m_infoMessageOverlayView);
    m_hookTimer.start();
}

// Carries out a waiting hook at once, for a caller that cannot wait for the event loop. The timer
// is stopped first so the hook does not run a second time; with none waiting, nothing happens.
void QCHUDSpreadGalleryController::finishHooking()
{
    if (m_hookTimer.isActive()) {
        m_hookTimer.stop();
        delayedHookIntoCurrentDocument();
    }
}

// Builds the cache and connects it to the browser. The order matters: the size is settled before
// the first reload, the model is set before anything is selected, and the layout is done before
// scrolling, which needs the cells' positions.
void QCHUDSpreadGalleryController::delayedHookIntoCurrentDocument()
{
    if (!m_CurrentDocument) {
        m_stack->setCurrentWidget(m_imageBrowserView);
        return;
    }
    m_docImageCache = std::make_unique<QCDocumentImageCache>(*m_CurrentDocument, sliderScaleFactor(), true);
    const int widest = maxImageContainerFrameWidthForWindow();
    // A stored zoom may give thumbnails too wide for this panel. The factor is lowered to fit and
    // then read back from the cache, which clamps it, so that slider, setting and cache hold the
    // same value.
    if (m_docImageCache->actualCachedImageSize().width() > widest) {
        m_docImageCache->setImageScaleFactor(m_docImageCache->getScaleFactorForImageWidth(static_cast<float>(widest)));
        setSliderScaleFactor(m_docImageCache->imageScaleFactor());
        if (PWUserDefaultsManager* defaults = userDefaults())
            defaults->setThumbsGalleryZoom(m_docImageCache->imageScaleFactor());
    }
    QCImageCache& cache = m_docImageCache->bodySpreadCache();
    // Connected before the browser is, so that the gallery knows of a change before the browser
    // moves its selection off a row going away: that move is no click.
    const auto changing = [this] { m_modelChanging = true; };
    const auto changed = [this] { m_modelChanging = false; };
    connect(&cache, &QAbstractItemModel::rowsAboutToBeRemoved, this, changing);
    connect(&cache, &QAbstractItemModel::rowsAboutToBeInserted, this, changing);
    connect(&cache, &QAbstractItemModel::rowsAboutToBeMoved, this, changing);
    connect(&cache, &QAbstractItemModel::modelAboutToBeReset, this, changing);
    connect(&cache, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(&cache, &QAbstractItemModel::rowsInserted, this, changed);
    connect(&cache, &QAbstractItemModel::rowsMoved, this, changed);
    connect(&cache, &QAbstractItemModel::modelReset, this, changed);
    m_imageBrowserView->setModel(&cache);
    // The first fill comes before the two connections below, so signals sent during it do not run
    // the handlers; the calls that follow do the sizing, the selecting and the visible range once.
    m_docImageCache->reload();
    connect(&cache, &QCImageCache::PWNotificationImageCacheChanged, this,
            &QCHUDSpreadGalleryController::receiveImageCacheChangeNotification);
    connect(&cache, &QCImageCache::PWNotificationImageCacheReloaded, this,
            &QCHUDSpreadGalleryController::receiveImageCacheReloadedNotification);
    setTooltips();
    reloadBrowserDataForImageSize(QSizeF(m_docImageCache->actualCachedImageSize()));
    setSelectionFromCurrentPC();
    m_stack->setCurrentWidget(m_imageBrowserView);
    // The spread being worked on stands in the middle of the browser, and its neighbours are
    // drawn first.
    if (const int selected = selectedIndex(); selected >= 0)
        m_imageBrowserView->scrollTo(cache.index(selected, 0), QAbstractItemView::PositionAtCenter);
    // Has to follow the scrolling, which decides the thumbnails that count as visible and are
    // therefore drawn first.
    updateVisibleRange();
    configureUIForDocType();
    setButtonStates();
}

// Undoes a hook in any state, including one still waiting for its timer. Afterwards no document
// and no cache are set.
void QCHUDSpreadGalleryController::unhookFromCurrentDocument()
{
    m_hookTimer.stop();
    if (m_docImageCache) {
        disconnect(&m_docImageCache->bodySpreadCache(), nullptr, this, nullptr);
        // The browser lets go of the model before the cache that owns it is destroyed.
        m_imageBrowserView->setModel(nullptr);
        m_docImageCache.reset();
    }
    m_CurrentDocument = nullptr;
    // With the connections cut, the signal that ends a model change could no longer clear this
    // flag, and a flag left set would make the next document's clicks count as reloading.
    m_modelChanging = false;
}

// Carries the window's current spread over to the thumbnails. Spreads outside the rows are
// ignored, as the model and the document can differ for a moment, and a spread already selected is
// not selected again. The buttons are refreshed in either case.
void QCHUDSpreadGalleryController::setSelectionFromCurrentPC()
{
    DocPresentationContext_IF* context = currentPC();
    if (m_docImageCache && context && showsBodyPages() && m_imageBrowserView->model()) {
        const int64_t spread = context->getCurrentSpreadIndex();
        if (spread >= 0 && spread < m_imageBrowserView->model()->rowCount() && selectedIndex() != spread) {
            // Marks the coming selection change as the program's, so
            // imageBrowserSelectionDidChange updates the frame but sends no page jump; otherwise
            // window and panel would answer each other.
            m_imageBrowserView->setSelectionSource(QCImageBrowserView::kSourceProgram);
            const QModelIndex index = m_imageBrowserView->model()->index(static_cast<int>(spread), 0);
            m_imageBrowserView->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
            // The current index moves along without touching the selection, so that arrow keys
            // carry on from this spread.
            m_imageBrowserView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            m_imageBrowserView->scrollTo(index);
            m_imageBrowserView->setSelectionSource(QCImageBrowserView::kSourceIdle);
        }
    }
    setButtonStates();
}

// Reacts to a selection from any source in two steps: it chooses which half of the thumbnail is
// framed, and for a change made by the user it also takes the window to the page. The frame mode
// set here is what the buttons and the spread commands later test.
void QCHUDSpreadGalleryController::imageBrowserSelectionDidChange()
{
    QCSpreadGalleryBrowser& browser = *m_imageBrowserView;
    // While rows are coming or going, the view may move its selection by itself. The flag
    // overrides whatever source the browser reports, so such a move is not taken for a click.
    const int32_t source = m_modelChanging ? QCImageBrowserView::kSourceReloading : browser.selectionSource();
    const int spreads = m_CurrentDocument ? static_cast<int>(m_CurrentDocument->getBodyPages().getSpreadCount()) : 0;
    // A row at or beyond the document's spread count belongs to a spread that no longer exists, so
    // nothing is asked of the page manager for it. An empty selection, -1, passes and resets the
    // frame to the whole thumbnail.
    if (source != QCImageBrowserView::kSourceReloading && selectedIndex() < spreads) {
        browser.setSelectionFrameMode(QCImageBrowserView::kSelectWhole);
        DocPresentationContext_IF* context = currentPC();
        const int selected = selectedIndex();
        if (!context || !m_CurrentDocument) {
            browser.setMouseDownDidHitRightCellSide(false);
        } else if (selected >= 0) {
            const PageManager& body = m_CurrentDocument->getBodyPages();
            // In a facing-pages document an even page count leaves one page on the last spread:
            // with 6 pages that is spread index 3. The value also comes out true for some
            // documents without facing pages, so each use of it tests isFacingPages as well.
            const bool lastSingle = selected + 1 == static_cast<int>(body.getSpreadCount()) && body.getPageCount() % 2 == 0;
            if (body.isFacingPages() && selected == 0)
                browser.setSelectionFrameMode(QCImageBrowserView::kSelectRightHalf);
            else if (body.isFacingPages() && lastSingle)
                browser.setSelectionFrameMode(QCImageBrowserView::kSelectLeftHalf);
            if (source != QCImageBrowserView::kSourceProgram) {
                int64_t page = body.getFirstPageIdxOfSpread(static_cast<std::size_t>(selected));
                // A click on the right side of a two-page spread means its second page, one after
                // the first. The first spread and a single last one have no second page, and a
                // selection made by keyboard goes to the first page.
                if (body.isFacingPages() && selected != 0 && !lastSingle && source == QCImageBrowserView::kSourceMouse &&
                    browser.mouseDownDidHitRightCellSide())
                    page += 1;
                // No jump is sent in the middle of a drag, nor while the window shows pages other
                // than the body, where a body page index would not apply.
                if (!browser.isDragging() && showsBodyPages()) {
                    if (ApplicationManager_IF* manager = applicationManager())
                        manager->executePresentationCommand(std::make_unique<PresCMD_GotoPage>(static_cast<long>(page)));
                }
            }
        }
    }
    setButtonStates();
    // The source describes one change. It is cleared here so that the next selection is not
    // attributed to an earlier click or reload.
    browser.setSelectionSource(QCImageBrowserView::kSourceIdle);
}

// ---- the spread commands

bool QCHUDSpreadGalleryController::execute(std::unique_ptr<DocCMD_IF> command)
{
    // The result tells whether the document gave a command back. Callers need not update the
    // thumbnails themselves: the cache observes the document and passes on what the command
    // changed.
    if (!m_CurrentDocument || !command)
        return false;
    return m_CurrentDocument->executeCommand(std::move(command)) != nullptr;
}

void QCHUDSpreadGalleryController::insertSpreadAfterCurrent()
{
    const int i = selectedIndex();
    if (!m_CurrentDocument || i < 0)
        return;
    const PageManager& body = m_CurrentDocument->getBodyPages();
    // The left-half frame marks a single last page, which nothing may follow. That and a full
    // document, where one more spread would pass the limit, are answered with a beep; no selection
    // at all is passed over silently above.
    if (m_imageBrowserView->selectionFrameMode() == QCImageBrowserView::kSelectLeftHalf ||
        static_cast<int64_t>(body.getSpreadCount()) + 1 > engineDefaults().maximumSpreadCount) {
        QApplication::beep();
        return;
    }
    // The new spread goes into the gap behind the selected one: with spread 2 selected, `at` is 3.
    // It has two pages in a facing-pages document and one otherwise.
    const auto at = static_cast<unsigned long>(i + 1);
    const unsigned long pages = body.isFacingPages() ? 2 : 1;
    execute(std::make_unique<SelectionCMD_InsertSpreads>(SelectionCMD_InsertSpreads::createDocCMD(0, 1, at, pages), at, 0));
}

void QCHUDSpreadGalleryController::deleteCurrentSpread()
{
    const int i = selectedIndex();
    // At least one spread has to remain, and the right-half frame marks the single first page of a
    // facing-pages document, which cannot be removed. Here a missing selection beeps too.
    if (!m_CurrentDocument || i < 0 || m_CurrentDocument->getBodyPages().getSpreadCount() < 2 ||
        m_imageBrowserView->selectionFrameMode() == QCImageBrowserView::kSelectRightHalf) {
        QApplication::beep();
        return;
    }
    const auto index = static_cast<unsigned long>(i);
    execute(std::make_unique<SelectionCMD_DeleteBodySpread>(
        SelectionCMD_DeleteBodySpread::createDocCMD(*m_CurrentDocument, index), index));
}

void QCHUDSpreadGalleryController::duplicateCurrentSpread()
{
    const int i = selectedIndex();
    if (!m_CurrentDocument || i < 0)
        return;
    // Anything but a whole frame means a single page at the start or end of a facing-pages
    // document, which cannot be duplicated. Documents without facing pages have whole frames
    // throughout.
    if (m_imageBrowserView->selectionFrameMode() != QCImageBrowserView::kSelectWhole ||
        static_cast<int64_t>(m_CurrentDocument->getBodyPages().getSpreadCount()) + 1 >
            engineDefaults().maximumSpreadCount) {
        QApplication::beep();
        return;
    }
    // The copy is placed in the gap directly behind its source, so spread 2 is copied to index 3.
    const auto from = static_cast<unsigned long>(i);
    execute(std::make_unique<SelectionCMD_CopySpread>(SelectionCMD_CopySpread::createDocCMD(0, from, from + 1), from,
                                                      from + 1, 0));
}

// Decides both which menu entries are enabled and whether an action may run. All three concern the
// last spread of a facing-pages document, and the first two exclude each other, since they test
// the same condition with opposite results.
bool QCHUDSpreadGalleryController::validateMenuItem(int tag) const
{
    if (!m_CurrentDocument || !isFacing())
        return false;
    switch (tag) {
    case kAddSingleLeftPageAtEnd: return m_CurrentDocument->canAppendSinglePage();
    case kLastSinglePageToSpread: return !m_CurrentDocument->canAppendSinglePage();
    case kLastSpreadToSinglePage:
        // Three pages are the least with a full spread to split: the single first page and one
        // pair.
        return m_CurrentDocument->getBodyPages().getPageCount() >= 3 && m_CurrentDocument->canAppendSinglePage();
    default: return false;
    }
}

void QCHUDSpreadGalleryController::performLastPageAction(int tag)
{
    // Checked again although the menu validated its entries, because that was done when the menu
    // opened and this method takes any tag.
    if (!validateMenuItem(tag)) {
        QApplication::beep();
        return;
    }
    switch (tag) {
    case kAddSingleLeftPageAtEnd: {
        // One page is inserted behind the last spread, whose index equals the present spread
        // count.
        const auto at = static_cast<unsigned long>(m_CurrentDocument->getBodyPages().getSpreadCount());
        execute(std::make_unique<SelectionCMD_InsertSpreads>(SelectionCMD_InsertSpreads::createDocCMD(0, 1, at, 1), at, 0));
        break;
    }
    case kLastSinglePageToSpread: execute(std::make_unique<DocCMD_ConvertLastSinglePageToSpread>(0)); break;
    case kLastSpreadToSinglePage:
        // The document is asked once more through its own test for this conversion; if it
        // declines, nothing happens and there is no beep.
        if (m_CurrentDocument->canConvertLastSpreadToSinglePage())
            execute(std::make_unique<DocCMD_ConvertLastSpreadToSinglePage>(0));
        break;
    default: break;
    }
}

SpreadDropOperation QCHUDSpreadGalleryController::permittedDragOperation(int from, int to, bool copy) const
{
    // Negative values have to be turned away before the casts below, where -1 would become a huge
    // unsigned index.
    if (!m_CurrentDocument || from < 0 || to < 0)
        return SpreadDropOperation::None;
    const PageManager& body = m_CurrentDocument->getBodyPages();
    return calculatePermittedDragOperation(body.isFacingPages(), body.getSpreadCount(), body.getPageCount(),
                                           static_cast<std::size_t>(from), static_cast<std::size_t>(to), copy);
}

// `dropIndex` is a gap counted while the spread is still in place; the command wants the spread's
// index after the move. The permission is tested again here, so the method can also be called
// without a drag.
void QCHUDSpreadGalleryController::moveItem(int from, int dropIndex)
{
    if (permittedDragOperation(from, dropIndex, false) != SpreadDropOperation::Move)
        return;
    // The spreads behind the one taken out close up, so a drop behind it lands one earlier.
    const auto source = static_cast<unsigned long>(from);
    // Dragging spread 1 to gap 4 gives destination 3, while dragging spread 4 to gap 1 gives 1
    // unchanged. The equal case does not arise, as it is refused above.
    const auto destination = static_cast<unsigned long>(from < dropIndex ? dropIndex - 1 : dropIndex);
    execute(std::make_unique<SelectionCMD_MoveSpread>(SelectionCMD_MoveSpread::createDocCMD(0, source, destination),
                                                      source, destination, 0));
}

void QCHUDSpreadGalleryController::copyItem(int from, int dropIndex)
{
    // The permission test comes first for another reason too: it answers None without a document,
    // which keeps the spread count from being read through a null pointer. A copy beyond the
    // spread limit is dropped silently.
    if (permittedDragOperation(from, dropIndex, true) != SpreadDropOperation::Copy ||
        static_cast<int64_t>(m_CurrentDocument->getBodyPages().getSpreadCount()) + 1 >
            engineDefaults().maximumSpreadCount)
        return;
    const auto source = static_cast<unsigned long>(from);
    // Unlike a move, a copy takes nothing out, so the gap is already the index of the new spread.
    const auto destination = static_cast<unsigned long>(dropIndex);
    execute(std::make_unique<SelectionCMD_CopySpread>(SelectionCMD_CopySpread::createDocCMD(0, source, destination),
                                                      source, destination, 0));
}

// ---- what the controls show

void QCHUDSpreadGalleryController::setButtonStates()
{
    // Between hooking a document and building its cache there is nothing to select or scale, so
    // all controls stay disabled until both exist.
    const bool ready = m_CurrentDocument && m_docImageCache;
    const int32_t mode = m_imageBrowserView->selectionFrameMode();
    const bool selected = ready && selectedIndex() >= 0;
    bool add = ready;
    // Matches deleteCurrentSpread, which refuses to remove the last remaining spread.
    bool remove = ready && m_docImageCache->bodySpreadCache().cacheSize() > 1;
    bool duplicate = ready;
    // The frame mode counts just while something is selected, since it can be left over from an
    // earlier selection. A left half, the single last page, can be removed but neither followed
    // nor duplicated; a right half, the single first page, can be followed but neither removed nor
    // duplicated.
    if (selected && mode == QCImageBrowserView::kSelectLeftHalf) {
        add = false;
        duplicate = false;
    } else if (selected && mode == QCImageBrowserView::kSelectRightHalf) {
        remove = false;
        duplicate = false;
    }
    m_makeNewSpreadButton->setEnabled(add);
    m_deleteCurrentSpreadButton->setEnabled(remove);
    m_duplicateCurrentSpreadButton->setEnabled(duplicate);
    m_duplicateCurrentPageButton->setEnabled(duplicate);
    m_singlePagePopupButton->setEnabled(ready);
    m_zoomSlider->setEnabled(ready);
}

// The two duplicate buttons stand in for each other: one is shown for spreads, the other for
// single pages. The last-page menu has a meaning just with facing pages and is hidden otherwise.
void QCHUDSpreadGalleryController::configureUIForDocType()
{
    const bool facing = isFacing();
    m_duplicateCurrentSpreadButton->setVisible(facing);
    m_duplicateCurrentPageButton->setVisible(!facing);
    m_singlePagePopupButton->setVisible(facing);
    setTooltips();
}

void QCHUDSpreadGalleryController::setTooltips()
{
    const bool facing = isFacing();
    m_makeNewSpreadButton->setToolTip(facing ? tr("Add Spread After Current Spread") : tr("Add Page After Current Page"));
    m_deleteCurrentSpreadButton->setToolTip(facing ? tr("Remove Current Spread") : tr("Remove Current Page"));
    m_duplicateCurrentSpreadButton->setToolTip(tr("Duplicate Current Spread"));
    m_duplicateCurrentPageButton->setToolTip(tr("Duplicate Current Page"));
    m_singlePagePopupButton->setToolTip(tr("Last Page/Spread Actions"));
}

// ---- sizes

int QCHUDSpreadGalleryController::maxImageContainerFrameWidthForWindow() const
{
    // The scroll bar's width is taken off whether or not the bar is showing, so its appearance
    // does not make thumbnails that fitted too wide.
    const int scroller = m_imageBrowserView->verticalScrollBar()->sizeHint().width();
    // The browser spans the panel; the panel's width is known before the browser is laid out
    // (a panel set up before it is first shown). The cell's own margins and the spacing between
    // cells come off as well.
    return std::max(1, width() - scroller - 20 - 2 * QCImageBrowserCell::kContainerMargin - kInterCellSpacing);
}

// The factor at which a thumbnail just fills the panel. It can exceed 1 in a wide panel, so
// callers combine it with the slider's value or compare widths first.
float QCHUDSpreadGalleryController::scaleFactorForMaxImageWidth() const
{
    return m_docImageCache
               ? m_docImageCache->getScaleFactorForImageWidth(static_cast<float>(maxImageContainerFrameWidthForWindow()))
               : 1.0F;
}

int QCHUDSpreadGalleryController::minimumCellWidth() const
{
    // The widest title is the last one's, which has the most digits.
    int title = 0;
    if (m_docImageCache && m_docImageCache->bodySpreadCache().cacheSize() > 0) {
        QCImageCache& cache = m_docImageCache->bodySpreadCache();
        // Measured at the point size the cells use for titles, so that small thumbnails still get
        // a cell wide enough for their title.
        QFont font = QApplication::font();
        font.setPointSizeF(QCImageBrowserCell::kTitlePointSize);
        const std::size_t last = cache.cacheSize() - 1;
        title = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(
                    m_docImageCache->titleForImageAtIndex(cache, last)))) +
                QCImageBrowserCell::kTextInset;
    }
    return std::max(kMinimumCellWidth, title);
}

// Sets the image size, the least cell width and the grid from one image size, so the three stay in
// step. Fractions are rounded up so the cell is not smaller than its image: with a least width of
// 90, an image 80.2 wide gets 90 and one 120.4 wide gets 121, before margins and spacing.
void QCHUDSpreadGalleryController::setupCellComponentSizesFromImageSize(const QSizeF& size)
{
    m_imageBrowserView->setDisplayImageSize(size);
    const int least = minimumCellWidth();
    m_imageBrowserView->setMinimumCellWidth(least);
    const int width = std::max(least, static_cast<int>(std::ceil(size.width())));
    const int height = static_cast<int>(std::ceil(size.height()));
    m_imageBrowserView->setGridSize(QSize(width + 2 * QCImageBrowserCell::kContainerMargin + kInterCellSpacing,
                                          height + 2 * QCImageBrowserCell::kContainerMargin +
                                              QCImageBrowserCell::kTextHeight + kInterCellSpacing));
}

void QCHUDSpreadGalleryController::reloadBrowserDataForImageSize(const QSizeF& size)
{
    // Laying out again may disturb the selection; under this source such a change causes no page
    // jump. The source is put back to idle before the method returns, so a caller can select
    // straight afterwards.
    m_imageBrowserView->setSelectionSource(QCImageBrowserView::kSourceReloading);
    setupCellComponentSizesFromImageSize(size);
    m_imageBrowserView->doItemsLayout();
    m_imageBrowserView->setSelectionSource(QCImageBrowserView::kSourceIdle);
    updateVisibleRange();
}

// Tells the cache which thumbnails can be seen, so those are drawn first. It has to be called
// after whatever moves them: scrolling, a new layout or a resize.
void QCHUDSpreadGalleryController::updateVisibleRange()
{
    if (!m_docImageCache || !m_imageBrowserView->model())
        return;
    const QRect area = m_imageBrowserView->viewport()->rect();
    const QModelIndex first = m_imageBrowserView->indexAt(QPoint(area.left() + 1, area.top() + 1));
    const int count = m_imageBrowserView->model()->rowCount();
    if (count == 0)
        return;
    // The first visible thumbnail, then on through the rows until one lies below the area.
    int from = first.isValid() ? first.row() : 0;
    // Steps back until a thumbnail lies wholly above the area, or to the first one; the next loop
    // then steps forward to the first that reaches into it. Together they correct a starting point
    // on either side of the right one.
    while (from > 0 && m_imageBrowserView->visualRect(m_imageBrowserView->model()->index(from, 0)).bottom() >= area.top())
        --from;
    while (from < count - 1 &&
           m_imageBrowserView->visualRect(m_imageBrowserView->model()->index(from, 0)).bottom() < area.top())
        ++from;
    // Starts at `from` and goes on while the next thumbnail begins above the lower edge, so the
    // range holds at least one thumbnail.
    int to = from;
    while (to + 1 < count &&
           m_imageBrowserView->visualRect(m_imageBrowserView->model()->index(to + 1, 0)).top() <= area.bottom())
        ++to;
    m_docImageCache->setVisibleRange(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
}

// Follows the knob while it is dragged by changing the cells' size alone. The cache's own factor
// stays as it was, and a size too wide for the panel is replaced by the widest that fits.
void QCHUDSpreadGalleryController::zoomSliderChanged()
{
    if (!m_docImageCache)
        return;
    // The browser scales the images it has; they are drawn anew when the knob is let go.
    QSizeF size = m_docImageCache->getImageSizeForScaleFactor(sliderScaleFactor());
    if (size.width() > maxImageContainerFrameWidthForWindow())
        size = m_docImageCache->getImageSizeForScaleFactor(scaleFactorForMaxImageWidth());
    reloadBrowserDataForImageSize(size);
}

void QCHUDSpreadGalleryController::zoomSliderKnobReleased()
{
    if (!m_docImageCache)
        return;
    // The fitting factor is not limited to 1 by the cache, hence the clamp. If the knob was
    // dragged to 0.9 but 0.6 fills the panel, 0.6 is used, and the slider and the setting are
    // brought to it as well.
    const float factor = std::clamp(std::min(sliderScaleFactor(), scaleFactorForMaxImageWidth()), 0.0F, 1.0F);
    m_docImageCache->setImageScaleFactor(factor);
    // Setting the factor just changes the sizes; the thumbnails are not drawn at them until this
    // call.
    m_docImageCache->reload();
    setSliderScaleFactor(factor);
    if (PWUserDefaultsManager* defaults = userDefaults())
        defaults->setThumbsGalleryZoom(factor);
}

void QCHUDSpreadGalleryController::receiveImageCacheChangeNotification(unsigned reason)
{
    // Rows inserted, removed and moved reach the browser through the model; it lays them out
    // again and marks the spread the window shows.
    (void)reason;
    // The layout is done under the reloading source and the selection follows once it is idle
    // again. The other way round, a selection moved by the layout could be sent to the window as a
    // jump.
    m_imageBrowserView->setSelectionSource(QCImageBrowserView::kSourceReloading);
    m_imageBrowserView->doItemsLayout();
    m_imageBrowserView->setSelectionSource(QCImageBrowserView::kSourceIdle);
    setSelectionFromCurrentPC();
    updateVisibleRange();
}

void QCHUDSpreadGalleryController::receiveImageCacheReloadedNotification()
{
    if (!m_docImageCache)
        return;
    // The size is read from the cache, because a reload can come with a different thumbnail size,
    // for instance after the page size has changed.
    reloadBrowserDataForImageSize(QSizeF(m_docImageCache->actualCachedImageSize()));
    setSelectionFromCurrentPC();
}

void QCHUDSpreadGalleryController::resizeEvent(QResizeEvent* event)
{
    PWCustomThumbsPanel::resizeEvent(event);
    if (!m_docImageCache)
        return;
    const int widest = maxImageContainerFrameWidthForWindow();
    const QSize cached = m_docImageCache->actualCachedImageSize();
    // A narrower panel shrinks the thumbnails at once and draws them at the new size when the
    // resize has settled; a wider one never enlarges them.
    if (cached.width() > widest) {
        windowResizeDidDownsizeCells = true;
        // The height shrinks with the width to keep the proportions: thumbnails of 200 by 280 in
        // room for 150 give 0.75, hence 150 by 210. The cached size stays as it is until the timer
        // below fires, so each resize event calculates from the same basis.
        const double ratio = static_cast<double>(static_cast<float>(widest) / static_cast<float>(cached.width()));
        setSliderScaleFactor(m_docImageCache->getScaleFactorForImageWidth(static_cast<float>(widest)));
        reloadBrowserDataForImageSize(QSizeF(widest, cached.height() * ratio));
        // Every shrinking event starts its own timer. The first to fire clears the flag and
        // reloads, and the others then return, unless the panel has shrunk again meanwhile. The
        // cache is tested anew because the document may have been unhooked during the delay.
        QTimer::singleShot(300, this, [this] {
            if (!windowResizeDidDownsizeCells || !m_docImageCache)
                return;
            windowResizeDidDownsizeCells = false;
            m_docImageCache->setImageScaleFactor(sliderScaleFactor());
            m_docImageCache->reload();
            if (PWUserDefaultsManager* defaults = userDefaults())
                defaults->setThumbsGalleryZoom(sliderScaleFactor());
        });
    } else {
        updateVisibleRange();
    }
}

bool QCHUDSpreadGalleryController::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the resize before the viewport does, so the range is worked out on the next
    // turn, when the thumbnails have their new places.
    if (watched == m_imageBrowserView->viewport() && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &QCHUDSpreadGalleryController::updateVisibleRange);
    return PWCustomThumbsPanel::eventFilter(watched, event);
}

// Reports the close just when it was accepted; a panel that stays open causes no announcement and
// no change of the stored setting.
void QCHUDSpreadGalleryController::closeEvent(QCloseEvent* event)
{
    PWCustomThumbsPanel::closeEvent(event);
    if (event->isAccepted())
        emit windowWillClose();
}

// ---------------------------------------------------------------- the singleton

QCHUDSpreadGallerySingleton& QCHUDSpreadGallerySingleton::sharedInstance()
{
    // Never released: it lives until the program ends.
    static auto* instance = new QCHUDSpreadGallerySingleton;
    return *instance;
}

QCHUDSpreadGallerySingleton::QCHUDSpreadGallerySingleton()
{
    // Needs the application object to exist: an instance made before it would follow no window and
    // miss the quit, as nothing connects it later.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { appWillTerminate(); });
        application->installEventFilter(this);
        // Focus going to no window at all, or to a window of another type such as a popup or a
        // dialog, is ignored, so the last main window stays the one the panel belongs to.
        connect(application, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
            if (window != nullptr && window->type() == Qt::Window)
                followMainWindow(window);
        });
    }
}

bool QCHUDSpreadGallerySingleton::eventFilter(QObject* watched, QEvent* event)
{
    // A quit closes the panel before the program announces that it ends: that close is the
    // program's, not the user's, and a refused quit ends with the events it posted.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        m_quitRequested = true;
        QTimer::singleShot(0, this, [this] { m_quitRequested = false; });
    }
    return QObject::eventFilter(watched, event);
}

void QCHUDSpreadGallerySingleton::followMainWindow(QWindow* window)
{
    // The panel's own window must not become its own parent, nor replace the remembered main
    // window.
    if (m_SpreadGallery && window == m_SpreadGallery->windowHandle())
        return;
    // Remembered even while there is no panel, so that showThumbnailGallery can attach a new one
    // to it.
    m_mainWindow = window;
    if (!m_SpreadGallery)
        return;
    // Stacked with the window worked in, the panel stays in front of it, and what is typed
    // while the panel is in front goes on to that window.
    if (m_SpreadGallery->windowHandle())
        m_SpreadGallery->windowHandle()->setTransientParent(window);
    // The panel wants a widget where the focus signal gives a native window, so the top-level
    // widget with that window is looked up. If none matches, the panel keeps the main window it
    // had.
    for (QWidget* topLevel : QApplication::topLevelWidgets()) {
        if (window != nullptr && topLevel->windowHandle() == window)
            m_SpreadGallery->setMainWindow(topLevel);
    }
}

void QCHUDSpreadGallerySingleton::showThumbnailGallery()
{
    if (!m_SpreadGallery) {
        m_SpreadGallery = new QCHUDSpreadGalleryController;
        connect(m_SpreadGallery.data(), &QCHUDSpreadGalleryController::windowWillClose, this,
                &QCHUDSpreadGallerySingleton::windowWillClose);
    }
    // Asking for the id forces the native window into being. Without it, windowHandle is still
    // null for a new panel, and followMainWindow could not set the transient parent before the
    // panel appears.
    m_SpreadGallery->winId();
    followMainWindow(m_mainWindow);
    m_SpreadGallery->show();
    m_SpreadGallery->raise();
    // The announcement and the stored setting follow each call, also when the panel was already
    // open and has just been raised.
    emit PWNotificationThumbnailGalleryOpen(this);
    ShellNotifications::instance().post(QString::fromUtf8(kOpenNotification));
    setVisibleDefault(true);
}

void QCHUDSpreadGallerySingleton::hideThumbnailGallery()
{
    // Closing goes through closeEvent, so this and the user's own close share the release, the
    // announcement and the setting in windowWillClose.
    if (m_SpreadGallery)
        m_SpreadGallery->close();
}

void QCHUDSpreadGallerySingleton::toggleVisible()
{
    if (isVisible())
        hideThumbnailGallery();
    else
        showThumbnailGallery();
}

void QCHUDSpreadGallerySingleton::windowWillClose()
{
    // A close caused by quitting skips the announcement and leaves the setting alone, unlike a
    // close by the user.
    if (m_quitRequested || m_terminating) {
        appWillTerminate();
        return;
    }
    // The panel is released on a later turn, once its window has gone; from now on the gallery
    // counts as closed, so the menus and a new show see it so.
    QPointer<QCHUDSpreadGalleryController> closing = m_SpreadGallery;
    // Cleared before anything is announced, so a listener that shows the gallery again gets a new
    // panel instead of the one going away.
    m_SpreadGallery = nullptr;
    if (closing) {
        // From here on the old panel can no longer reach windowWillClose, where a late signal
        // would be applied to a newer panel. The timer holds a guarded pointer, so if the panel
        // has been deleted by then, the delete acts on null.
        disconnect(closing.data(), nullptr, this, nullptr);
        QTimer::singleShot(kReleaseDelayMs, this, [closing] { delete closing.data(); });
    }
    delayedWindowDestruction();
}

// Deletes nothing itself: it announces the close and stores that the gallery is hidden, while the
// panel is released by the timer windowWillClose has started.
void QCHUDSpreadGallerySingleton::delayedWindowDestruction()
{
    emit PWNotificationThumbnailGalleryClose(this);
    ShellNotifications::instance().post(QString::fromUtf8(kCloseNotification));
    setVisibleDefault(false);
}

void QCHUDSpreadGallerySingleton::appWillTerminate()
{
    // Set before the panel is dropped, so that a close arriving from now on is treated as part of
    // the shutdown.
    m_terminating = true;
    // Dropped without a word, leaving the setting as it was so the panel opens at the next start.
    if (m_SpreadGallery) {
        // Cut off first, so that the panel's destruction cannot report a close by the user.
        disconnect(m_SpreadGallery.data(), nullptr, this, nullptr);
        delete m_SpreadGallery.data();
    }
    m_SpreadGallery = nullptr;
}

void QCHUDSpreadGallerySingleton::setVisibleDefault(bool visible)
{
    // Read back at the next start to decide whether the gallery opens; without settings the state
    // is simply not kept.
    if (PWUserDefaultsManager* defaults = userDefaults())
        defaults->setThumbsGalleryVisible(visible);
}

} // namespace Q7_NS
