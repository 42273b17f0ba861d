#include "ui/window/DocViewHolder.h"

#include "ui/widgets/AppearanceFollower.h"
#include "ui/widgets/PW_UIColourManager.h"
#include "ui/services/FontMenus.h"
#include "ui/services/TopLevelLoop.h"
#include "ui/window/CairoPaintFrame.h"
#include "ui/window/TextDragImage.h"
#include "ui/window/ToolNotices_IF.h"
#include "ui/window/WidgetRepaintRequest.h"

#include "application/q7_drag_manager.h"
#include "core_engine/commands/q7_command_ids.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_tool_ids.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_presentation_commands.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/selection/q7_text_style_accessor.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/tools/q7_text_tool.h"
#include "core_engine/styles/q7_colour.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/canvas/q7_cairo_handles.h"
#include "integration/canvas/q7_cairo_screen_view.h"
#include "integration/clipboard/q7_platform_drag_manager.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QStyleHints>
#include <QWindow>

#include <cmath>

namespace Q7_NS {

namespace {

// X11's LockMask in a key event's native modifier state.
constexpr quint32 kX11LockMask = 0x2;
using P = PresentationCommandId;

bool g_CapsLock = false;

/// Whether typed characters have somewhere to go in the context: the text selected (a caret
/// or a range), or a tool that reads keys. The pointer, text and drawing tools have nothing to
/// type into without a text selection, but for the multi-line tool, which reads keys as its
/// segments' kinds; any other tool is given the keys as before. An inactive context takes
/// nothing, and says nothing either.
bool typingHasAPlace(DocPresentationContext& context)
{
    const Tool_IF* tool = context.getTool();
    if (!context.isActiveFlag() || tool == nullptr || context.selection().getTextSelection() != nullptr)
        return true;
    if (context.getToolId() == kMultiLineToolId)
        return true;
    return !(tool->isSelectionTool() || tool->isTextTool() || tool->isDrawingTool());
}

/// A character typed with no text to go into is refused aloud: a beep, and the window's
/// information bar says what would give it a place. After a click of the text tool that cleared
/// the selection a second click in the text is all it takes; otherwise (the text tool's plain
/// drag makes no frame and leaves the pointer tool current) a text frame is. Nothing else
/// changes.
void refuseTyping(QWidget& view, DocPresentationContext& context)
{
    QApplication::beep();
    const auto* textTool = dynamic_cast<const TextTool*>(context.getTool());
    const QString notice = textTool != nullptr && textTool->clickClearedSelection()
                               ? ToolNotices_IF::placeTheCaretNotice()
                               : ToolNotices_IF::noTextToTypeIntoNotice();
    for (QWidget* part : view.window()->findChildren<QWidget*>()) {
        if (auto* notices = dynamic_cast<ToolNotices_IF*>(part)) {
            notices->showNotice(notice);
            return;
        }
    }
}

/// Runs one call on the context; an engine failure is logged and the event is dropped, so a
/// fault in a tool never takes the window down.
template <class Call>
void guarded(const char* what, Call&& call)
{
    try {
        call();
    } catch (const Q7Exception& exception) {
        q7Log("DocViewHolder::%s ERROR: %s", what, exception.what());
    } catch (const std::exception& exception) {
        q7Log("DocViewHolder::%s ERROR: %s", what, exception.what());
    }
}

ColourVal engineColour(const QColor& colour)
{
    return ColourManagerBody::instance().makeRGBColour(colour.redF(), colour.greenF(), colour.blueF());
}

} // namespace

DocViewHolder::DocViewHolder(QWidget* parent)
    : QWidget(parent),
      m_Repaint(std::make_unique<WidgetRepaintRequest>(this, [this](int dx, int dy) { return scrollShownPicture(dx, dy); })),
      m_ShapeSelectionPopupMenu(new QMenu(this)),
      m_NoSelectionPopupMenu(new QMenu(this)),
      m_TextPopupMenu(new QMenu(this))
{
    ScreenBufferHost_IF* host = this;
    auto buffer = std::make_unique<CairoScreenBufferRenderContext>(host);
    m_Buffer = buffer.get();
    auto canvas = std::make_unique<PWCairoCanvas>(*buffer);
    auto screenView = std::make_unique<CairoScreenView>(std::move(canvas), std::move(buffer), m_Repaint.get());
    m_Q7DocView = std::make_unique<BoundedView>(std::move(screenView));
    // The view clears to the colour it was given last: each appearance gives it its own.
    AppearanceFollower::follow(*this, [this] {
        m_Q7DocView->setBackgroundColour(engineColour(PW_UIColourManager::documentViewBackgroundColour()));
    });
    m_ShapeSelectionPopupMenu->setObjectName("shapeSelectionPopupMenu");
    m_NoSelectionPopupMenu->setObjectName("noSelectionPopupMenu");
    m_TextPopupMenu->setObjectName("textPopupMenu");
    for (QMenu* menu : {m_ShapeSelectionPopupMenu, m_NoSelectionPopupMenu, m_TextPopupMenu})
        connect(menu, &QMenu::aboutToHide, this, [this] { synchMouse(); });
    // Every pixel of a paint is drawn, so Qt need not clear the widget first (nor paints under it).
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    m_DragRestTimer.setInterval(kDragRestMilliseconds);
    connect(&m_DragRestTimer, &QTimer::timeout, this, [this] {
        if (!dragContext()) {
            m_DragRestTimer.stop();
            return;
        }
        scrollDragAtEdge(m_DragPosition);
    });
    m_DragClock.start();
}

DocViewHolder::~DocViewHolder() = default;

void DocViewHolder::setUpDragAndDrop(std::shared_ptr<AlertPresenter_IF> alerts)
{
    if (platformDragManager())
        return;
    // The engine's drag manager owns it, and whoever owns that ends both.
    DragManager::instance().adopt(std::make_unique<PlatformDragManager>(std::move(alerts)));
}

PlatformDragManager* DocViewHolder::platformDragManager()
{
    return dynamic_cast<PlatformDragManager*>(DragManager::instance().platform());
}

void DocViewHolder::setupQ7(DocPresentationContext* context)
{
    m_PresentationContext = context;
    m_IsQ7Setup = context != nullptr;
}

// ---------------------------------------------------------------- screen buffer host

PWExtents DocViewHolder::viewSize() const { return PWExtents(width(), height()); }

double DocViewHolder::backingScaleFactor() const { return devicePixelRatioF(); }

bool DocViewHolder::canDraw() const { return m_WindowContext != nullptr; }

cairo_t* DocViewHolder::windowContext() { return m_WindowContext; }

// ---------------------------------------------------------------- conversions

PWPosition DocViewHolder::viewPosition(const QPointF& widgetPoint) const
{
    return PWPosition(widgetPoint.x(), height() - widgetPoint.y());
}

QPointF DocViewHolder::widgetPoint(const PWPosition& viewPosition) const
{
    return QPointF(viewPosition.x, height() - viewPosition.y);
}

void DocViewHolder::noteNativeModifiers(quint32 nativeModifiers) { g_CapsLock = (nativeModifiers & kX11LockMask) != 0; }

uint64_t DocViewHolder::modifierFlags(Qt::KeyboardModifiers modifiers)
{
    uint64_t flags = 0;
    if (g_CapsLock)
        flags |= kModCapsLock;
    if (modifiers & Qt::ShiftModifier)
        flags |= kModShift;
    if (modifiers & Qt::ControlModifier)
        flags |= kModCommand;
    if (modifiers & Qt::AltModifier)
        flags |= kModOption;
    if (modifiers & Qt::MetaModifier)
        flags |= kModControl;
    return flags;
}

std::vector<uint32_t> DocViewHolder::codePoints(const QString& text)
{
    std::vector<uint32_t> points;
    points.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            points.push_back(QChar::surrogateToUcs4(unit, text.at(i + 1).unicode()));
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            // Half a pair names no character and must never reach a content stream.
            points.push_back(kReplacementCharacter);
        } else {
            points.push_back(unit);
        }
    }
    return points;
}

// ---------------------------------------------------------------- drawing

void DocViewHolder::paintEvent(QPaintEvent* event)
{
    const QColor background = PW_UIColourManager::documentViewBackgroundColour();
    if (!m_IsQ7Setup) {
        QPainter(this).fillRect(rect(), background);
        return;
    }
    const auto shownAlready = [&] {
        if (m_PresentationContext->pendingDrawMode() != DWM_NONE || m_DrawnAhead.isEmpty() ||
            !(event->region() - m_DrawnAhead).isEmpty())
            return false;
        // The last paint drew this already and asked for it to be shown: it is in place.
        m_DrawnAhead -= event->region();
        return true;
    };
    m_Frame.paint(*this, background, *event, m_Buffer->picture(), [&](cairo_t* context) {
        m_Repaint->beginPaint();
        m_WindowContext = context;
        guarded("drawRect", [&] {
            // The pointer's place and the keys held are asked of the display server, a round
            // trip each, only for a pass that takes them in; any other pass (a wheel notch's
            // strip) goes with what the last input event said.
            const bool reshapes = m_PresentationContext->drawReshapesView();
            const PWPosition mouse = reshapes ? viewPosition(mapFromGlobal(QCursor::pos())) : m_LastMouse;
            const Qt::KeyboardModifiers keys =
                reshapes ? QGuiApplication::queryKeyboardModifiers() : QGuiApplication::keyboardModifiers();
            m_PresentationContext->drawView(mouse, modifierFlags(keys));
            // Cleared only once drawn: a change recorded after the last repaint request was
            // collected is drawn (and asked for) by this pass, never dropped unseen.
            if (Document* document = m_PresentationContext->getDocument())
                document->clearChangeBounds();
        });
        m_WindowContext = nullptr;
        // Inside this paint's region too: Qt paints what was asked for during a paint once more.
        m_DrawnAhead = m_Repaint->endPaint();
    }, shownAlready);
}

bool DocViewHolder::scrollShownPicture(int dx, int dy)
{
    if (!m_Frame.scrollWithWidget(*this, dx, dy))
        return false;
    // What the last paint drew ahead moved with the picture, as Qt's own pending updates do.
    m_DrawnAhead.translate(dx, dy);
    m_DrawnAhead &= rect();
    return true;
}

void DocViewHolder::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_IsQ7Setup)
        guarded("notifyFrameChange", [&] { m_PresentationContext->viewFrameChanged(); });
}

void DocViewHolder::backingChanged()
{
    if (m_IsQ7Setup)
        m_PresentationContext->requestRedraw(RA_ResizeView);
    update();
}

void DocViewHolder::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A move to a screen of another pixel ratio rebuilds the buffer at the new ratio.
    if (!m_ScreenConnected && window()->windowHandle()) {
        connect(window()->windowHandle(), &QWindow::screenChanged, this, [this] { backingChanged(); });
        m_ScreenConnected = true;
    }
}

// ---------------------------------------------------------------- mouse

void DocViewHolder::checkMouseInView(const QPointF& point)
{
    const bool was = m_MouseInView;
    m_MouseInView = rect().contains(point.toPoint());
    if (was == m_MouseInView || !m_IsQ7Setup)
        return;
    if (was)
        m_PresentationContext->mouseExitedView();
    else
        m_PresentationContext->mouseEnteredView();
}

int DocViewHolder::countClick(const QMouseEvent& event)
{
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    const bool again = m_LastPress.isValid() && m_LastPress.elapsed() <= interval &&
                       event.button() == m_LastPressButton &&
                       (event.position() - m_LastPressPoint).manhattanLength() <= distance;
    m_ClickCount = again ? std::min(m_ClickCount + 1, kMaximumClickCount) : 1;
    m_LastPress.start();
    m_LastPressPoint = event.position();
    m_LastPressButton = event.button();
    return m_ClickCount;
}

void DocViewHolder::pressed(QMouseEvent* event)
{
    m_ButtonsDown |= event->button();
    const int clicks = countClick(*event);
    if (!m_IsQ7Setup) {
        event->ignore();
        return;
    }
    // The first click into a window that is not the active one acts as any other: coming back
    // from the inspector or from another window, a designer's click on a graphic selects it.
    // The window becomes the one worked in before its tool sees the click.
    if (!isActiveWindow() && m_firstClick)
        m_firstClick();
    const PWPosition position = viewPosition(event->position());
    const uint64_t flags = modifierFlags(event->modifiers());
    const bool contextClick =
        event->button() == Qt::RightButton || (event->button() == Qt::LeftButton && (flags & kModControl) != 0);
    if (contextClick) {
        guarded("rightMouseDown", [&] { m_PresentationContext->rightMouseDown(position, flags, clicks); });
        m_LastMouse = position;
        showContextMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    checkMouseInView(event->position());
    guarded("mouseDown", [&] { m_PresentationContext->mouseDown(position, flags, clicks); });
    m_LastMouse = position;
}

void DocViewHolder::mousePressEvent(QMouseEvent* event) { pressed(event); }

void DocViewHolder::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A widget gets the second press of a double click as this event alone, without a press
    // before it: it is that press. Should a press have come with it after all, the button is
    // down already and the click was counted.
    if (m_ButtonsDown.testFlag(event->button())) {
        event->setAccepted(m_IsQ7Setup);
        return;
    }
    pressed(event);
}

void DocViewHolder::mouseReleaseEvent(QMouseEvent* event)
{
    m_ButtonsDown &= ~Qt::MouseButtons(event->button());
    if (m_IsQ7Setup) {
        const PWPosition position = viewPosition(event->position());
        const uint64_t flags = modifierFlags(event->modifiers());
        if (event->button() == Qt::RightButton) {
            guarded("rightMouseUp", [&] { m_PresentationContext->rightMouseUp(position, flags, m_ClickCount); });
        } else if (event->button() == Qt::LeftButton) {
            checkMouseInView(event->position());
            guarded("mouseUp", [&] { m_PresentationContext->mouseUp(position, flags, m_ClickCount); });
            m_LastMouse = position;
        }
    } else {
        event->ignore();
    }
    if (event->button() == Qt::LeftButton)
        m_DragErrorState = false;
}

void DocViewHolder::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_IsQ7Setup) {
        event->ignore();
        return;
    }
    const PWPosition position = viewPosition(event->position());
    const uint64_t flags = modifierFlags(event->modifiers());
    checkMouseInView(event->position());
    if (event->buttons() & Qt::LeftButton) {
        if (m_DragErrorState)
            return;
        const DragManager& drags = DragManager::instance();
        if (!m_DraggingOut && drags.getDragState() == DragManagerHooks_IF::kInternalTextDrag &&
            drags.context() == m_PresentationContext) {
            startTextDrag();
            return;
        }
        const PWPosition movement = position - m_LastMouse;
        guarded("mouseDragged", [&] { m_PresentationContext->mouseDragged(position, movement, flags); });
    } else if (event->buttons() & Qt::RightButton) {
        const PWPosition movement = position - m_LastMouse;
        guarded("rightMouseDragged", [&] { m_PresentationContext->rightMouseDragged(position, movement, flags); });
    } else {
        guarded("mouseMoved", [&] {
            if (m_PresentationContext->isActiveFlag()) {
                m_PresentationContext->mouseMoved(position, flags, 0);
            } else {
                // A window in the background still shows where the mouse is on its rulers.
                m_PresentationContext->updateMousePosition(position);
                m_PresentationContext->performRedraw();
            }
        });
    }
    m_LastMouse = position;
}

void DocViewHolder::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    checkMouseInView(QPointF(-1.0, -1.0));
}

void DocViewHolder::synchMouse()
{
    if (!m_IsQ7Setup)
        return;
    const QPointF point = mapFromGlobal(QCursor::pos());
    const PWPosition position = viewPosition(point);
    guarded("synchMouse", [&] {
        m_PresentationContext->mouseMoved(position, modifierFlags(QGuiApplication::queryKeyboardModifiers()), 0);
        m_PresentationContext->synchToolMouse();
    });
    m_LastMouse = position;
    checkMouseInView(point);
}

void DocViewHolder::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    synchMouse();
}

QMenu* DocViewHolder::contextMenuForSelection() const
{
    if (!m_IsQ7Setup)
        return nullptr;
    SelectionManager& selection = m_PresentationContext->selection();
    if (selection.numSelectedGraphics() > 0)
        return m_ShapeSelectionPopupMenu;
    if (selection.getTextCursor() != nullptr)
        return m_TextPopupMenu;
    return m_NoSelectionPopupMenu;
}

void DocViewHolder::showContextMenu(const QPoint& globalPosition)
{
    QMenu* menu = contextMenuForSelection();
    // The menus' items come with the window's menus; an empty menu is not shown.
    if (menu && !menu->actions().isEmpty())
        menu->popup(globalPosition);
}

// ---------------------------------------------------------------- keys and text

void DocViewHolder::insertNewline(Qt::KeyboardModifiers modifiers)
{
    if (!typingHasAPlace(*m_PresentationContext)) {
        refuseTyping(*this, *m_PresentationContext);
        return;
    }
    // Only Shift makes a line break: Caps Lock is the tool lock, not a second Shift.
    m_PresentationContext->keyTyped((modifiers & Qt::ShiftModifier) ? kLineSeparator : kParagraphSeparator);
}

void DocViewHolder::insertText(const QString& text)
{
    if (!m_IsQ7Setup)
        return;
    if (!text.isEmpty() && !typingHasAPlace(*m_PresentationContext)) {
        refuseTyping(*this, *m_PresentationContext);
        return;
    }
    for (const uint32_t codePoint : codePoints(text))
        guarded("insertText", [&] { m_PresentationContext->keyTyped(codePoint); });
}

bool DocViewHolder::focusNextPrevChild(bool) { return false; }

long DocViewHolder::textNavigationCommand(int key, Qt::KeyboardModifiers modifiers)
{
    // The keys of this desktop's text fields: Shift extends, Ctrl goes by word, paragraph or the
    // whole flow, Home and End by line. The plain arrows stay with the tool.
    const bool shift = (modifiers & Qt::ShiftModifier) != 0;
    const bool control = (modifiers & Qt::ControlModifier) != 0;
    if ((modifiers & (Qt::AltModifier | Qt::MetaModifier)) != 0)
        return 0;
    struct Binding {
        int key;
        long move;     // plain, or Ctrl
        long extend;   // Shift, or Ctrl+Shift
        bool control;
    };
    // Nothing moves the caret by a plain arrow: the tool does.
    constexpr long kToTool = 0;
    static constexpr Binding kBindings[] = {
        {Qt::Key_Left, kToTool, toLong(P::SelectBackwardsOneChar), false},
        {Qt::Key_Right, kToTool, toLong(P::SelectForwardsOneChar), false},
        {Qt::Key_Up, kToTool, toLong(P::SelectBackwardsToPrevLine), false},
        {Qt::Key_Down, kToTool, toLong(P::SelectForwardsToNextLine), false},
        {Qt::Key_Home, toLong(P::MoveBackwardsToLineStart), toLong(P::SelectBackwardsToLineStart), false},
        {Qt::Key_End, toLong(P::MoveForwardsToLineEnd), toLong(P::SelectForwardsToLineEnd), false},
        {Qt::Key_Left, toLong(P::MoveBackwardsToWordStart), toLong(P::SelectBackwardsOneWord), true},
        {Qt::Key_Right, toLong(P::MoveForwardsToWordEnd), toLong(P::SelectForwardsOneWord), true},
        {Qt::Key_Up, toLong(P::MoveBackwardsToParagraphStart), toLong(P::SelectBackwardsToParagraphStart), true},
        {Qt::Key_Down, toLong(P::MoveForwardsToParagraphEnd), toLong(P::SelectForwardsToParagraphEnd), true},
        {Qt::Key_Home, toLong(P::MoveBackwardsToFlowStart), toLong(P::SelectBackwardsToFlowStart), true},
        {Qt::Key_End, toLong(P::MoveForwardsToFlowEnd), toLong(P::SelectForwardsToFlowEnd), true},
    };
    for (const Binding& binding : kBindings)
        if (binding.key == key && binding.control == control)
            return shift ? binding.extend : binding.move;
    return 0;
}

bool DocViewHolder::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && m_IsQ7Setup) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool editingText = m_PresentationContext->canSelectText() &&
                                 m_PresentationContext->selection().getTextSelection() != nullptr;
        if (editingText && textNavigationCommand(key->key(), key->modifiers()) != 0) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void DocViewHolder::keyPressEvent(QKeyEvent* event)
{
    noteNativeModifiers(event->nativeModifiers());
    if (!m_IsQ7Setup) {
        event->ignore();
        return;
    }
    // The keys act on this view's own context: the window that has them need not be the one the
    // program has in front.
    DocPresentationContext& context = *m_PresentationContext;
    guarded("keyDown", [&] {
        if (const long command = textNavigationCommand(event->key(), event->modifiers());
            command != 0 && context.canSelectText()) {
            context.runPresentationCommand(makePresentationCommand(command));
            return;
        }
        switch (event->key()) {
        case Qt::Key_Tab:
            if (context.canSelectGraphics())
                context.runPresentationCommand(makePresentationCommand(toLong(P::SelectNextShapeOnCanvas)));
            else
                context.keyTyped(9);
            return;
        case Qt::Key_Backtab:
            context.runPresentationCommand(makePresentationCommand(toLong(P::SelectPrevShapeOnCanvas)));
            return;
        case Qt::Key_Up:
            context.moveUp();
            return;
        case Qt::Key_Down:
            context.moveDown();
            return;
        case Qt::Key_Left:
            context.moveLeft();
            return;
        case Qt::Key_Right:
            context.moveRight();
            return;
        case Qt::Key_Backspace:
            context.deleteBackward();
            return;
        case Qt::Key_Delete:
            context.deleteForward();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            insertNewline(event->modifiers());
            return;
        case Qt::Key_Escape:
            context.cancelOperation();
            return;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // A screenful up or down, whatever the tool. The engine's y axis points up. The
            // scroll only moves the view: drawn here, each press shows at once rather than
            // whenever something else next has the window drawn, several screens on.
            if ((event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0) {
                context.scrollPage(DocPresentationContext::kVertical, event->key() == Qt::Key_PageDown);
                context.performRedraw();
                return;
            }
            event->ignore();
            return;
        default:
            break;
        }
        // Ctrl and Meta chords are shortcuts, never text.
        if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
            event->ignore();
            return;
        }
        const QString text = event->text();
        if (text.isEmpty() || (text.size() == 1 && (text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7F))) {
            context.flagsChanged(modifierFlags(event->modifiers()));
            return;
        }
        insertText(text);
    });
}

void DocViewHolder::keyReleaseEvent(QKeyEvent* event)
{
    noteNativeModifiers(event->nativeModifiers());
    if (!m_IsQ7Setup) {
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control || event->key() == Qt::Key_Alt ||
        event->key() == Qt::Key_Meta || event->key() == Qt::Key_CapsLock)
        guarded("flagsChanged", [&] { m_PresentationContext->flagsChanged(modifierFlags(event->modifiers())); });
}

void DocViewHolder::inputMethodEvent(QInputMethodEvent* event)
{
    if (!m_IsQ7Setup) {
        event->ignore();
        return;
    }
    // Marked (pre-edit) text is not shown; only what the input method commits is typed.
    insertText(event->commitString());
    event->accept();
}

QPointF DocViewHolder::textInputPoint() const
{
    // The middle of the view unless the text being edited can be placed.
    const QPointF middle(width() / 2.0, height() / 2.0);
    if (!m_IsQ7Setup)
        return middle;
    const TextSelection* selection = m_PresentationContext->selection().getTextSelection();
    if (!selection)
        return middle;
    const FlowCursor& cursor = selection->getStart();
    if (cursor.atEnd() || cursor.isInOvermatter())
        return middle;
    const LE_IF* host = cursor.getLayoutHost();
    PWPosition model;
    if (!host || !m_PresentationContext->nodePointToModel(*host, host->getBounds().origin, model))
        return middle;
    const PWPosition device = m_Q7DocView->worldToDevice(model);
    if (!std::isfinite(device.x) || !std::isfinite(device.y))
        return middle;
    return widgetPoint(device);
}

QVariant DocViewHolder::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return m_IsQ7Setup;
    case Qt::ImCursorRectangle:
        return QRect(textInputPoint().toPoint(), QSize(1, 1));
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhNoPredictiveText);
    default:
        return QWidget::inputMethodQuery(query);
    }
}

// ---------------------------------------------------------------- drag and drop

DocPresentationContext* DocViewHolder::dragContext() const
{
    const DragManager& manager = DragManager::instance();
    if (!m_IsQ7Setup || manager.getDragState() == DragManagerHooks_IF::kNoDrag ||
        manager.context() != m_PresentationContext)
        return nullptr;
    return m_PresentationContext;
}

Qt::DropAction DocViewHolder::updateDrag(const PWPosition& position, Qt::KeyboardModifiers modifiers,
                                         Qt::DropActions offered)
{
    DragManager& manager = DragManager::instance();
    m_DragPosition = position;
    if (manager.clipboard().numContentStreams() + manager.clipboard().numImages() == 0)
        return Qt::IgnoreAction;
    const bool option = (modifiers & Qt::AltModifier) != 0;
    manager.setUseDropTargets((modifiers & Qt::ShiftModifier) == 0);
    manager.dragUpdated(position, option);
    if (!manager.canDrop())
        return Qt::IgnoreAction;
    // Within one document the text moves unless the user asks for a copy.
    const bool move = manager.canMove() && !option && (offered & Qt::MoveAction);
    manager.setIsCopy(!move);
    return move ? Qt::MoveAction : Qt::CopyAction;
}

void DocViewHolder::scrollDragAtEdge(const PWPosition& position)
{
    PWPosition speed;
    const double now = static_cast<double>(m_DragClock.nsecsElapsed()) * 1e-9;
    if (!m_EdgeScroller.update(position, PWExtents(width(), height()), now, speed))
        return;
    guarded("scrollBy", [&] {
        m_PresentationContext->scrollBy(speed.x, speed.y);
        // What lies under the pointer moved with the view.
        DragManager::instance().dragUpdated(position,
                                            (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) != 0);
    });
}

QPixmap DocViewHolder::textDragImage(const QString& text) const
{
    // The selected text's own font at the view's scale, where the selection has one.
    QFont font = this->font();
    double points = 12.0;
    TextStyleAccessor& summary = m_PresentationContext->getTextStyleAccessor();
    summary.update();
    const CSItemStyle& style = summary.getItemStyle();
    if (summary.isValid() && style.font.font != nullptr) {
        points = style.font.base_size * 72.0 / 25.4;
        font = FontMenus::qtFont(*style.font.font, points);
    }
    const double zoom = m_PresentationContext->getZoom() / 100.0;
    font.setPointSizeF(std::clamp(points * (zoom > 0.0 ? zoom : 1.0), 4.0, 72.0));
    return TextDragImage::make(text, font);
}

void DocViewHolder::startTextDrag()
{
    DragManager& manager = DragManager::instance();
    PlatformDragManager* platform = platformDragManager();
    if (!platform) {
        // No drag can start: the rest of the gesture is ignored until the mouse goes up.
        guarded("dragExited", [&] { manager.dragExited(m_LastMouse); });
        m_DragErrorState = true;
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(platform->dragData().release());
    if (const QPixmap image = textDragImage(drag->mimeData()->text()); !image.isNull()) {
        drag->setPixmap(image);
        drag->setHotSpot(QPoint(-8, -8));
    }
    m_DraggingOut = true;
    {
        // The drag's loop runs with this view on its stack: a close of the window that comes
        // due meanwhile (a save's end, the window manager) waits until the drop is done.
        const TopLevelLoop::CloseHold hold(this);
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    }
    m_DraggingOut = false;
    // Dropped into another program, or nowhere: the drag is over all the same.
    if (manager.getDragState() != DragManagerHooks_IF::kNoDrag)
        guarded("dragExited", [&] { manager.dragExited(m_LastMouse); });
}

void DocViewHolder::dragEnterEvent(QDragEnterEvent* event)
{
    PlatformDragManager* platform = platformDragManager();
    if (!m_IsQ7Setup || !platform || !event->mimeData()) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    DragManager& manager = DragManager::instance();
    const PWPosition position = viewPosition(event->position());
    m_EdgeScroller.reset(position, static_cast<double>(m_DragClock.nsecsElapsed()) * 1e-9);
    Qt::DropAction action = Qt::IgnoreAction;
    guarded("draggingEntered", [&] {
        // Data marked as this program's is a text drag begun in one of its views; anything else
        // is read as it comes from the other program.
        if (platform->enterDrag(*event->mimeData())) {
            manager.setInternalDragTarget(*m_PresentationContext);
        } else {
            manager.updateFromPlatformDrag();
            manager.setExternalDragTarget(*m_PresentationContext);
        }
        action = updateDrag(position, event->modifiers(), event->possibleActions());
    });
    if (manager.clipboard().numContentStreams() + manager.clipboard().numImages() == 0) {
        // Nothing this program can take: refused, and no drag is left behind.
        if (dragContext())
            guarded("dragExited", [&] { manager.dragExited(position); });
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    event->setDropAction(action == Qt::IgnoreAction ? event->proposedAction() : action);
    event->accept();
    m_DragRestTimer.start();
}

void DocViewHolder::dragMoveEvent(QDragMoveEvent* event)
{
    if (!dragContext()) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    const PWPosition position = viewPosition(event->position());
    Qt::DropAction action = Qt::IgnoreAction;
    guarded("draggingUpdated", [&] {
        scrollDragAtEdge(position);
        action = updateDrag(position, event->modifiers(), event->possibleActions());
    });
    if (action == Qt::IgnoreAction) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void DocViewHolder::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_DragRestTimer.stop();
    m_EdgeScroller.reset(m_DragPosition, static_cast<double>(m_DragClock.nsecsElapsed()) * 1e-9);
    if (dragContext())
        guarded("dragExited", [&] { DragManager::instance().dragExited(m_DragPosition); });
    event->accept();
}

void DocViewHolder::dropEvent(QDropEvent* event)
{
    m_DragRestTimer.stop();
    if (!dragContext()) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    DragManager& manager = DragManager::instance();
    const PWPosition position = viewPosition(event->position());
    Qt::DropAction action = Qt::IgnoreAction;
    guarded("performDragOperation", [&] {
        action = updateDrag(position, event->modifiers(), event->possibleActions());
        // A drop the document cannot take is refused, and the other program told so.
        if (action != Qt::IgnoreAction && !m_PresentationContext->isModelPositionInView(manager.modelPosition()))
            action = Qt::IgnoreAction;
        if (action == Qt::IgnoreAction)
            manager.dragExited(position);
        else
            manager.concludeDrag(position);
    });
    // However the drop went, the drag is over: a state left behind would turn the next
    // mouse-up into a drag exit aimed at this view.
    if (manager.getDragState() != DragManagerHooks_IF::kNoDrag)
        guarded("dragExited", [&] { manager.dragExited(position); });
    if (manager.getDragState() != DragManagerHooks_IF::kNoDrag)
        manager.forgetContext(*m_PresentationContext);
    if (action == Qt::IgnoreAction) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

} // namespace Q7_NS
