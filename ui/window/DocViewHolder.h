#pragma once

#include "ui/window/CairoPaintFrame.h"

#include "application/q7_drag_manager.h"
#include "core_engine/foundation/q7_value_types.h"
#include "integration/canvas/q7_cairo_targets.h"

#include <QElapsedTimer>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QPixmap>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QMenu;

namespace Q7_NS {

class AlertPresenter_IF;
class BoundedView;
class DocPresentationContext;
class PlatformDragManager;
class WidgetRepaintRequest;

/// The document view of a window: owns the screen buffer, its canvas and the bounded view the
/// window's presentation context draws through, and turns the widget's mouse, key, text-input,
/// context-menu and paint events into calls on that context. Until setupQ7 it ignores input
/// and paints a plain background.
class DocViewHolder : public QWidget, private ScreenBufferHost_IF {
    Q_OBJECT
public:
    /// Clicks closer in time than the desktop's double-click interval count up to this.
    static constexpr int kMaximumClickCount = 4;
    static constexpr uint32_t kLineSeparator = 0x2028;
    static constexpr uint32_t kParagraphSeparator = 0x2029;
    static constexpr uint32_t kReplacementCharacter = 0xFFFD;

    /// How often a drag resting over the view is looked at again for edge scrolling.
    static constexpr int kDragRestMilliseconds = 50;

    explicit DocViewHolder(QWidget* parent = nullptr);
    ~DocViewHolder() override;

    /// Makes the program's platform drag manager and attaches it to the engine's drag manager;
    /// until then views refuse drags. Later calls keep the first manager.
    static void setUpDragAndDrop(std::shared_ptr<AlertPresenter_IF> alerts);
    /// The program's platform drag manager; null before setUpDragAndDrop.
    static PlatformDragManager* platformDragManager();

    /// The engine view the window's context is made on.
    BoundedView& getQ7View() { return *m_Q7DocView; }
    /// Attaches the context (not owned, outlives the view); from now on events reach it.
    void setupQ7(DocPresentationContext* context);
    /// What a click into the view does first while its window is not the active one: the
    /// window makes itself the one worked in, so that the click acts there. Nothing when unset.
    void setFirstClickHandler(std::function<void()> handler) { m_firstClick = std::move(handler); }
    bool isQ7Setup() const { return m_IsQ7Setup; }
    DocPresentationContext* presentationContext() const { return m_PresentationContext; }

    /// A widget point (y down, logical pixels) as the engine's view position (y up).
    PWPosition viewPosition(const QPointF& widgetPoint) const;
    /// The other way: the engine's view position as a widget point.
    QPointF widgetPoint(const PWPosition& viewPosition) const;
    /// The engine's modifier bits for the desktop's modifiers (Ctrl is Command, Alt is
    /// Option, Meta is Control) and the remembered Caps Lock state.
    static uint64_t modifierFlags(Qt::KeyboardModifiers modifiers);
    /// Remembers Caps Lock from a key event's native (X11) state.
    static void noteNativeModifiers(quint32 nativeModifiers);
    /// The code points of UTF-16 text; a surrogate without its partner becomes U+FFFD.
    static std::vector<uint32_t> codePoints(const QString& text);

    /// The three context menus: graphics selected, text selected, nothing selected.
    QMenu* shapeSelectionPopupMenu() const { return m_ShapeSelectionPopupMenu; }
    QMenu* textPopupMenu() const { return m_TextPopupMenu; }
    QMenu* noSelectionPopupMenu() const { return m_NoSelectionPopupMenu; }
    /// The menu a context click shows for the context's selection now; null before set-up.
    QMenu* contextMenuForSelection() const;
    bool isMouseInView() const { return m_MouseInView; }

    /// Hands the typed text to the context, one keyTyped per code point.
    void insertText(const QString& text);
    /// Moves the context's mouse to where the pointer is now (after a menu, on focus).
    void synchMouse();
    /// Where an input method's window goes, in widget coordinates: the origin of the text
    /// frame holding the start of the text selection, else the middle of the view.
    QPointF textInputPoint() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    /// While text is edited, the keys that move through it win over menu shortcuts bound to
    /// the same keys (Ctrl+Home goes to the story's start, not to the first page).
    bool event(QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

public:
    /// The presentation command a caret key chord runs while text can be selected (Shift+arrows,
    /// Ctrl+arrows, Home, End and their Shift and Ctrl forms); 0 for a key the tool takes.
    static long textNavigationCommand(int key, Qt::KeyboardModifiers modifiers);

private:
    PWExtents viewSize() const override;
    double backingScaleFactor() const override;
    bool canDraw() const override;
    cairo_t* windowContext() override;

    void pressed(QMouseEvent* event);
    int countClick(const QMouseEvent& event);
    void checkMouseInView(const QPointF& point);
    void showContextMenu(const QPoint& globalPosition);
    /// The picture shown under the pointer while the selected text is dragged.
    QPixmap textDragImage(const QString& text) const;
    void insertNewline(Qt::KeyboardModifiers modifiers);
    void backingChanged();
    /// Moves the picture the window shows (and a kept frame's with it) by whole widget pixels (y
    /// down) as the engine moved its buffer; false when they cannot move alike.
    bool scrollShownPicture(int dx, int dy);
    /// This view's context when the engine's drag manager is tracking a drag over it.
    DocPresentationContext* dragContext() const;
    /// The drop feedback for a drag at the position: the answer to give the platform.
    Qt::DropAction updateDrag(const PWPosition& position, Qt::KeyboardModifiers modifiers,
                              Qt::DropActions offered);
    /// One step of the edge scrolling for a drag at the position.
    void scrollDragAtEdge(const PWPosition& position);
    /// The text tool began dragging text: the platform drag carries it out of the view.
    void startTextDrag();

    std::unique_ptr<WidgetRepaintRequest> m_Repaint;
    std::unique_ptr<BoundedView> m_Q7DocView;
    PWPosition m_LastMouse;
    DocPresentationContext* m_PresentationContext = nullptr;
    bool m_IsQ7Setup = false;
    std::function<void()> m_firstClick;
    bool m_DragErrorState = false;
    bool m_MouseInView = false;
    QMenu* m_ShapeSelectionPopupMenu;
    QMenu* m_NoSelectionPopupMenu;
    QMenu* m_TextPopupMenu;
    /// Where the buffer is copied to: the window's pixels.
    CairoPaintFrame m_Frame;
    /// The screen view's buffer, owned by the view.
    CairoScreenBufferRenderContext* m_Buffer = nullptr;
    // What a paint asked for while it drew (and so drew already): the paint that follows for
    // it only shows what is in place, unless the view has something new to draw.
    QRegion m_DrawnAhead;
    /// Non-null only inside a paint event.
    cairo_t* m_WindowContext = nullptr;
    // Click counting: the last press, its place and button, and how many came in a row.
    QElapsedTimer m_LastPress;
    QPointF m_LastPressPoint;
    Qt::MouseButton m_LastPressButton = Qt::NoButton;
    int m_ClickCount = 0;
    /// The buttons pressed and not yet released, as this view saw them.
    Qt::MouseButtons m_ButtonsDown;
    bool m_ScreenConnected = false;
    // A drag over the view: its edge scrolling, the last place it was seen, and a timer that
    // looks again while it rests (the platform sends updates only when it moves).
    DragEdgeScroller m_EdgeScroller;
    PWPosition m_DragPosition;
    QTimer m_DragRestTimer;
    QElapsedTimer m_DragClock;
    bool m_DraggingOut = false;
};

} // namespace Q7_NS
