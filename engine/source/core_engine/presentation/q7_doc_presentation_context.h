#pragma once

// How drawing reaches the screen. The context never draws on its own: it keeps the strongest
// pending draw mode and, in performRedraw, asks the view for repaints (the screen view hands
// them to its repaint requester: on the desktop, update() of the document widget). The
// platform then calls drawView from inside its paint event, and the pass matching the mode
// runs there:
//  - full: the whole model is rendered into the off-screen buffer, the buffer is copied to
//    the window, then the overlay is drawn on top;
//  - repaired: the model is rendered into the buffer inside the changed regions only, the
//    buffer is copied in the model and both overlay region lists, then the overlay is drawn;
//  - direct: the buffer is left alone; the regions of this pass's and the last pass's overlay
//    are repainted from it (which erases the old overlay) and the new overlay is drawn on top,
//    all in the same paint.
// The overlay (tool feedback, crosshairs, drop feedback) is drawn unbuffered, straight onto
// the window, so it never reaches the buffer. Nothing is drawn outside a paint event.

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/presentation/q7_copy_manager.h"
#include "core_engine/presentation/q7_drag_hooks_if.h"
#include "core_engine/presentation/q7_main_view_manager.h"
#include "core_engine/presentation/q7_timer.h"
#include "core_engine/presentation/q7_view_defaults.h"
#include "core_engine/presentation/q7_view_manager_if.h"
#include "core_engine/render/q7_screen_view.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_style_accessor.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Q7_NS {

class BoundedView;
class DocPresentationContext;
class Flow;
class Tool_IF;

/// How much the next drawing pass redoes; a stronger mode is never lowered by a request.
/// How the next pass draws: nothing, the whole model, the model inside its change bounds,
/// only the overlay, or the model moved by a scroll (the buffer's picture is shifted and only
/// what came into view is drawn).
enum DrawMode : int { DWM_NONE = 0, DWM_FULL_MODEL = 1, DWM_REPAIRED_MODEL = 2, DRM_DIRECT = 3, DWM_SCROLLED = 4 };

/// The draw mode a redraw reason asks for (RedrawAction; unknown reasons ask for full).
DrawMode drawModeForReason(int reason);

/// Scrolls the context's view every 0.025 s while a tool drag is outside the visible area.
class AutoScroller : public Timer {
public:
    static constexpr double kInterval = 0.025;

    explicit AutoScroller(DocPresentationContext& context);

    void arm() { m_armed = true; }
    /// Stops the timer if it runs; then disarms.
    void disarm();
    /// The steps for the mouse at the model position; starts or stops the timer.
    void update(const PWPosition& modelPosition);
    /// One scroll step, with the tool dragged by what the view moved.
    void fire() override;

    bool isArmed() const { return m_armed; }
    bool isScrolling() const { return m_running; }
    double horizontalStep() const { return m_horizontal; }
    double verticalStep() const { return m_vertical; }

private:
    DocPresentationContext* m_context;
    bool m_armed = false;
    bool m_running = false;
    double m_horizontal = 0.0;
    double m_vertical = 0.0;
    /// The modifier flags of the drag that armed the scroller, handed on with each step.
    uint64_t m_dragFlags = 0;
};

/// The engine side of one document window: view state, events routed to the current tool,
/// snapping, the selection, redraw requests and drawing passes, and notifications.
class DocPresentationContext final : public ObserverBaseImpl<DocumentObserver_IF>,
                                     public DocPresentationContextSubject<DocPresentationContext_IF>,
                                     public BoundedViewManager_IF,
                                     public SelectionNotification_IF,
                                     public DragTargetContext_IF {
public:
    enum ViewMode : int { kNormalView = 0, kPreview = 1, kTextView = 2 };

    /// Attaches to the document; the view (not owned) outlives the context.
    DocPresentationContext(Document& document, BoundedView& view);
    DocPresentationContext(const DocPresentationContext&) = delete;
    DocPresentationContext& operator=(const DocPresentationContext&) = delete;
    /// Deactivates (the tool lets go, the application manager forgets the context) before it
    /// detaches from everything.
    ~DocPresentationContext() override;

    // ---- set-up and activation ----
    void rebuildView() override;
    void teardownView();
    /// Q7ProgramError "tried to activate PC, but not setup" before rebuildView.
    void activate(const PWPosition& viewPosition, uint64_t modifierFlags);
    /// Safe to call more than once.
    void deactivate();
    bool isSetUp() const { return m_setUp; }
    bool isActive() const { return m_active && m_idle; }
    bool isActiveFlag() const { return m_active; }
    /// Whether the program has the keyboard (true until told otherwise). Behind another program
    /// the context stays active, its selection and caret as they were; its tool is told.
    void setProgramInFront(bool inFront);
    bool isProgramInFront() const { return m_programInFront; }

    // ---- tools and modes ----
    /// std::out_of_range for an identifier not registered.
    void setTool(long toolId) override;
    Tool_IF* getTool() const { return m_tool; }
    long getToolId() const override { return m_toolId; }
    bool getLockedToolOption() const;
    bool canSelectGraphics() override;
    bool canSelectText();
    void setBodyOrMasterView(int which);
    void setEditMode(int mode);
    int getEditMode() const { return m_viewMode; }
    bool changePortrayContext(int bit);
    void setImageDisplayQuality(int quality);
    void reloadViewDefaults();
    /// The speed boost: while the view scrolls, pans, resizes or drags, images are drawn at
    /// their fast quality in every view mode. Off at construction; the window sets it from the
    /// settings.
    void setSpeedBoost(bool on);
    bool speedBoost() const;
    void setSnapToGrid(bool on);
    void setSnapToMargins(bool on);
    void setCrosshairsVisible(bool on);
    bool snapToGrid() const { return m_snapToGrid; }
    bool snapToMargins() const { return m_snapToMargins; }
    bool crosshairsVisible() const { return m_crosshairs; }
    const PortrayContext& getPortrayContext(int viewMode) const { return m_portray.at(clampMode(viewMode)); }
    const PortrayContext& getPortrayContext() const { return getPortrayContext(m_viewMode); }
    PWPosition getCurrentPageCentre();
    PWExtents getCurrentPageExtents();
    std::size_t getCurrentPageItemCount();

    // ---- state ----
    Document* getDocument() override { return m_document; }
    PageManager* getPageManager() override { return m_pageManager; }
    int64_t getCurrentPageIndex() const override { return m_page; }
    int64_t getCurrentSpreadIndex() const override { return m_spread; }
    int64_t getCurrentLayerIndex() const override { return m_layer; }
    uint64_t getModifierFlags() const override { return m_flags; }
    SelectionManager_IF& getSelectionManager() override { return m_selection; }
    SelectionManager& selection() { return m_selection; }
    TextStyleAccessor& getTextStyleAccessor() { return m_textStyle; }
    MainModel_IF& getMainModel() override { return m_viewManager.getMainModel(); }
    MainModel& mainModel() { return m_viewManager.getMainModel(); }
    /// The spreads the view shows any part of: those of the current page manager and, over
    /// body spreads, their master spreads.
    std::vector<const Spread*> shownSpreads();
    MainViewManager& viewManager() { return m_viewManager; }
    const PWPosition& getViewPosition() const { return m_viewPosition; }
    const PWPosition& getModelPosition() const { return m_modelPosition; }
    const PWPosition& getSpreadPosition() const { return m_spreadPosition; }
    const PWPosition& getSnappedSpreadPosition() const { return m_snappedSpreadPosition; }
    const PWPosition& getSnappedModelPosition() const { return m_snappedModelPosition; }
    const PWLocation& getSpreadLocation() const { return m_spreadLocation; }
    LE_IF* getCurrentSpreadNode() const { return m_spreadNode; }
    bool isSnappingSuspended() const { return m_snappingSuspended; }
    /// Whether a mouse position was received since the context was made.
    bool isMouseKnown() const { return m_mouseKnown; }
    bool isToolLocked() const { return m_toolLock; }
    bool isPanning() const { return m_panning; }
    bool isDragging() const { return m_dragging; }
    void setScrolling(bool scrolling) { m_scrolling = scrolling; }
    AutoScroller& autoScroller() { return m_autoScroller; }

    // ---- BoundedViewManager_IF ----
    ScreenView_IF& getScreenView() override { return m_viewManager.getScreenView(); }
    const ScreenView_IF& getScreenView() const override { return m_viewManager.getScreenView(); }
    BoundedView& getBoundedView() override { return *m_view; }
    const BoundedView& getBoundedView() const override { return *m_view; }
    bool initView() override;
    void resizeView() override;
    void setZoom(double percent) override;
    double getZoom() const override { return m_viewManager.getZoom(); }
    /// The drawing pass of the pending mode, at the last known mouse position.
    void drawView() override { drawView(m_viewPosition, m_flags); }
    void drawView(const PWPosition& viewPosition, uint64_t modifierFlags);
    void scrollByOffset(const PWPosition& offset) override;
    void scrollStep(int axis, bool negative, double amount) override;
    void scrollPage(int axis, bool negative) override;
    void scrollToFraction(int axis, const double* fraction) override;

    // ---- events (view positions in) ----
    void mouseDown(const PWPosition& v, uint64_t flags, int clicks) override;
    void mouseUp(const PWPosition& v, uint64_t flags, int clicks) override;
    void mouseDragged(const PWPosition& v, const PWPosition& movement, uint64_t flags) override;
    void rightMouseDown(const PWPosition& v, uint64_t flags, int clicks) override;
    void rightMouseUp(const PWPosition& v, uint64_t flags, int clicks) override;
    void rightMouseDragged(const PWPosition& v, const PWPosition& movement, uint64_t flags) override;
    void mouseMoved(const PWPosition& v, uint64_t flags, int button) override;
    void scrollWheel(uint64_t flags, float dx, float dy) override;
    void keyTyped(uint32_t codePoint) override;
    void deleteForward() override;
    void deleteBackward() override;
    void moveUp() override;
    void moveDown() override;
    void moveLeft() override;
    void moveRight() override;
    void cancelOperation() override;
    void flagsChanged(uint64_t flags) override;
    void magnify(uint64_t flags, float magnification);
    void updateMousePosition(const PWPosition& viewPosition);
    void refreshMousePosition() override;
    PWPosition snapPosition(PWPosition spreadPosition);
    void setCurrentPage(int64_t page) override;
    void setCurrentPageAt(const PWPosition& modelPosition) override;
    void synchToolMouse();
    void insertContentStreamItem(std::unique_ptr<ContentStreamItem_IF> item, bool flag);

    // ---- redraw ----
    void requestRedraw(int reason) override { raise(drawModeForReason(reason), reason == RA_ResizeView); }
    void performRedraw();
    DrawMode pendingDrawMode() const { return m_pending; }
    /// Whether the next drawView fits the view to its frame first (the first pass, a resize, a
    /// restore): only then does it take the pointer's place it is given.
    bool drawReshapesView() const
    {
        return m_firstLayoutPending || m_resizeAnimation || m_liveResize || m_fullScreenTransition ||
               m_restorePending || m_viewResized;
    }
    bool isRedrawPosted() const { return m_redrawPosted; }
    void updateFastDrawFlag();
    /// Panning shows the open hand from the press and the closed hand while it drags.
    static void showPanningCursor(uint16_t cursorId);
    void viewFrameChanged();
    void willChangeFullScreen();
    void didChangeFullScreen();
    void beginLiveResize();
    void endLiveResize();
    void beginResizeAnimation();
    void endResizeAnimation();
    void effectiveAppearanceChanged();
    void mouseEnteredView();
    void mouseExitedView();
    bool screenUpdatesEnabled() const { return m_screenUpdates; }
    bool isPositionInView();
    bool isModelPositionInView(const PWPosition& modelPosition) override;
    const PWBounds& repairBounds() const { return m_repairBounds; }

    // ---- notifications ----
    void receiveModelChange(Document&) override;
    void receiveFullModelRebuild(Document&) override {}
    void receiveEditStatusChange(Document&) override { notifyAllDocumentEditStatusChange(); }
    void receiveDocumentLoaded(Document&) override { notifyAllDocumentDocumentLoaded(); }
    void receiveDocumentCommandDone(Document&) override;
    void receiveDocumentCommandUndone(Document&) override;
    void receiveLayerChange(Document&) override {}
    void receivePageSizeChange(Document&) override;
    void receivePageCountChange(Document&) override;
    void receiveMarginChange(Document&) override;
    void receiveBleedChange(Document&) override;
    void receiveGridChange(Document&) override;
    void receivePageNumberingChange(Document&) override { notifyAllDocumentPageNumberingChange(); }
    void textSelectionChanged() override;
    void graphicSelectionChanged() override;
    /// The engine clipboard's contents changed.
    void clipboardContentsChanged() { notifyAllClipboardDataChanged(); }
    void notifyZoomChange();
    void notifyBoundedMove();

    // ---- view control and command support ----
    void scrollBy(double dx, double dy);
    void zoomTo(const PWPosition& modelPosition, double factor);
    void zoomToCurrentCanvas(int64_t spreadIndex, int mode) override;
    void gotoSpread(int64_t spreadIndex, int mode) override;
    void gotoPage(int64_t pageIndex, int mode) override;
    void zoomToCurrentPageWidth(int64_t pageIndex, int mode) override;
    void scrollToShow(const PWBounds& modelBounds);
    void runPresentationCommand(std::unique_ptr<PresCMD_IF> command) override;
    TextRangeRef getSelectedTextRange() override;
    TextRangeRef getCaretTextRange() override;
    GraphicsRef makeSelectedGraphicsRef() override;
    void selectTextAfterCommand(TextRangeRef& range, bool notify, int mode) override;
    void selectGraphicsAfterCommand(GraphicsRef& graphics, bool notify) override;
    void dragUpdated(const PWPosition& viewPosition, bool copy) override;
    void dragExited(const PWPosition& viewPosition) override;
    void dragConcluded(const PWPosition& viewPosition) override;

    // ---- text picking and scrolling into view ----
    bool pickTextAt(const PWPosition& modelPosition, Flow*& flow, LE_IF*& graphic);
    bool pickFlowAndGraphicAt(const PWPosition& modelPosition, Flow*& flow, LE_IF*& graphic);
    void scrollTextSelectionIntoView();
    void scrollSelectedGraphicIntoView() override;
    bool nodePointToModel(const LE_IF& node, const PWPosition& point, PWPosition& out);

private:
    static int clampMode(int mode) { return mode == kNormalView ? 0 : mode == kPreview ? 1 : 2; }
    void raise(DrawMode mode, bool resized = false);
    void requestFull() { raise(DWM_FULL_MODEL); }
    void requestRepaired() { raise(DWM_REPAIRED_MODEL); }
    void requestDirect() { raise(DRM_DIRECT); }
    void modifierPrologue(uint64_t flags);
    void updateSpreadPlacement();
    /// What follows every move of the view: the current page follows it (see below), the mouse's
    /// model position, the observers and the redraw asked for. `shown` is what the move was to
    /// show, when it was asked to show something.
    void commonTail(bool zoomed, const PWBounds* shown = nullptr);
    /// The current page after the view moved: the page under what the move showed; else the
    /// page most in view (see pageMostInView). Left alone while a press is held, so that a
    /// drag's scrolling never takes the spread it works on from it.
    void followViewWithCurrentPage(const PWBounds* shown);
    /// The page that fills most of the view; the current page where it fills as much as that
    /// one; -1 when the view shows no page.
    int64_t pageMostInView();
    /// The model area the view shows.
    PWBounds visibleModelArea() const;
    void collectOverlayRegions();
    void collectChangeBounds();
    /// The union of the change bounds of the spreads shown (and their masters), in model space.
    PWBounds changeBoundsInView();
    /// Whether changes were recorded outside the repair bounds collected last.
    bool changesOutgrowRepair();
    void drawFullModel();
    /// Draws the model after a scroll; a full pass when the buffer cannot be moved.
    void drawScrolledModel();
    /// Remembers where the buffer's picture stands, after a pass that drew the whole model.
    void anchorBuffer();
    /// Where the world's origin falls in device units now; whether the view has only moved
    /// (no zoom, no new mapping) since the buffer's picture was drawn.
    bool onlyMovedSinceAnchored(PWPosition& anchor) const;
    /// Moves the buffer's picture to the anchor, keeping the strips it leaves to be drawn;
    /// nothing when the picture cannot be moved.
    std::optional<BufferScroll> moveBufferPicture(const PWPosition& anchor);
    /// Moves the buffer's picture, and the window's with it, as soon as the view scrolled, so
    /// that the paint that follows is asked for only what came into view and the overlay;
    /// false when the window must be shown whole.
    bool moveShownPictureAhead();
    void drawScrollStrips();
    void drawRepairedModel();
    void drawDirect();
    void drawOverlay();
    void retireRegions();
    void restoreViewAfterTransition();
    void applyViewDefaults(const ViewDefaults& defaults);
    PWBounds visibleModelBounds() const;
    PWPosition toSpread(const PWPosition& model) const;
    PWPosition fromSpread(const PWPosition& spread) const;
    std::vector<PWBounds> crosshairRegions() const;
    void zoomAbout(const PWPosition& modelPosition, double factor);

    BoundedView* m_view;
    MainViewManager m_viewManager;
    Document* m_document;
    PageManager* m_pageManager;
    int64_t m_page = 0;
    int64_t m_spread = 0;
    int64_t m_layer = 0;
    bool m_crosshairs = false;
    bool m_active = false;
    PWPosition m_viewPosition;
    PWPosition m_modelPosition;
    PWPosition m_spreadPosition;
    PWPosition m_snappedSpreadPosition;
    PWPosition m_snappedModelPosition;
    LE_IF* m_spreadCanvas = nullptr;
    LE_IF* m_spreadNode = nullptr;
    PWPosition m_spreadOrigin;
    PWLocation m_spreadLocation;
    Tool_IF* m_tool = nullptr;
    long m_toolId = -1;
    SelectionManager m_selection;
    bool m_setUp = false;
    bool m_panning = false;
    bool m_dragging = false;
    TextStyleAccessor m_textStyle;
    int m_viewMode = kNormalView;
    std::array<PortrayContext, 3> m_portray{};
    bool m_snapToGrid = false;
    bool m_snapToMargins = false;
    AutoScroller m_autoScroller;
    bool m_idle = true;
    bool m_programInFront = true;
    PWPosition m_savedScrollCentre;
    uint64_t m_flags = 0;
    bool m_snappingSuspended = false;
    bool m_mouseKnown = false;
    bool m_dragCopy = false;
    bool m_toolLock = false;
    DrawMode m_pending = DWM_FULL_MODEL;
    bool m_fullScreenTransition = false;
    bool m_liveResize = false;
    bool m_restorePending = false;
    bool m_resizeAnimation = false;
    bool m_redrawPosted = false;
    bool m_firstLayoutPending = true;
    PWBounds m_repairBounds;
    bool m_viewResized = false;
    std::vector<PWBounds> m_overlayRegions;
    PWBounds m_overlayUnion;
    bool m_appearanceChanged = true;
    bool m_scrolling = false;
    unsigned m_dragsToSwallow = 0;
    // Where the last press was, and the last drag event (swallowed or not), in view units;
    // whether that press is still down and whether one of its drags got past the swallowing.
    PWPosition m_pressViewPosition;
    PWPosition m_lastDragViewPosition;
    bool m_pressOpen = false;
    bool m_dragPassed = false;
    bool m_screenUpdates = true;
    // Where the world's origin, and a point a metre from it, fell in the buffer's device units
    // when its picture was drawn: a later scroll moves the picture by the difference.
    bool m_bufferAnchored = false;
    PWPosition m_bufferAnchor;
    PWPosition m_bufferSpan;
    // What moving the buffer's picture left to draw (device units), and whether a move since
    // the last pass was not made in the window too, which then needs the whole buffer.
    std::vector<PWBounds> m_scrollStrips;
    bool m_windowLeftBehind = false;
    // The repair pending found no change inside the view (only the overlay's regions to show).
    bool m_repairOutOfView = false;
    // Last, so that it lets go of the copy manager before anything it might reach goes.
    ClipboardChangeRelay m_clipboardRelay{*this};
};

} // namespace Q7_NS
