#pragma once

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_app_runtime_config.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_view_manager_if.h"

#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS {

class RulerManager;
class ScreenView_IF;

/// The engine side of one ruler of a document window: follows the window's context and the
/// working units, keeps its ruler manager up to date and draws the ruler into its view, with
/// the mouse marker straight on the screen so that a mouse move repaints only the marker.
class RulerController final : public ScreenViewManager_IF,
                              public ObserverBaseImpl<DocPresentationContextObserver_IF>,
                              public ObserverBaseImpl<AppRuntimeConfigObserver_IF> {
public:
    /// The context and the ruler's screen view (neither owned) outlive the controller.
    RulerController(DocPresentationContext& context, ScreenView_IF& view, bool vertical);
    RulerController(const RulerController&) = delete;
    RulerController& operator=(const RulerController&) = delete;
    ~RulerController() override;

    // ---- ScreenViewManager_IF ----
    void rebuildView() override;
    ScreenView_IF& getScreenView() override { return *m_View; }
    const ScreenView_IF& getScreenView() const override { return *m_View; }
    bool initView() override { return true; }
    void resizeView() override {}
    void setZoom(double) override {}
    double getZoom() const override { return 1.0; }
    /// The drawing pass of the pending mode; call from inside the ruler view's paint.
    void drawView() override;

    // ---- called by the ruler's view and the window ----
    void setRulersVisible(bool visible) { m_RulersVisible = visible; }
    bool rulersVisible() const { return m_RulersVisible; }
    /// Brings the ruler geometry up to date and asks for a full redraw.
    void synchRulerManager();
    void frameChanged();
    void requestRedraw(int action);
    void performRedraw();
    void viewWillStartLiveResize();
    void viewDidEndLiveResize();
    void willChangeFullScreen();
    void didChangeFullScreen();
    void beginResizeAnimation();
    void endResizeAnimation();
    void effectiveAppearanceChanged();

    // ---- DocPresentationContextObserver_IF ----
    void receiveZoomChange(DocPresentationContextSubject_IF&) override;
    void receiveCurrentPageChange(DocPresentationContextSubject_IF&) override;
    void receivePageContextChange(DocPresentationContextSubject_IF&) override;
    void receiveBoundedMove(DocPresentationContextSubject_IF&) override;
    void receiveMainViewMouseMove(DocPresentationContextSubject_IF&) override;
    void receiveDocumentPageSizeChange(DocPresentationContextSubject_IF&) override;
    // ---- AppRuntimeConfigObserver_IF ----
    void receiveUnitChange(AppRuntimeConfigSubject_IF&) override;
    std::string observerName() const;

    int pendingDrawMode() const { return m_DrawMode; }
    bool isRedrawDone() const { return m_RedrawDone; }
    RulerManager& manager() { return *m_Manager; }

private:
    void requestFull();
    void requestDirect();
    void pageChanged();
    void startTransition(bool& flag);
    void endTransition(bool& flag);
    void collectMarkerBounds();
    /// Collects the marker's bounds and adds them to the overlay regions the next pass shows.
    void addMarkerRegion();
    /// A rectangle in device units as the view's world rectangle.
    PWBounds stripInWorld(const PWBounds& strip) const;
    void drawFull();
    void drawDirect();
    void drawMarker();
    /// After a scroll along the ruler: the strips its picture left to draw, then the marker.
    void drawScrolled();
    /// Moves the ruler's picture, and the window's with it, with the view's scroll along the
    /// strip; false when the ruler must be drawn whole instead. `shownBefore` is the stretch of
    /// the strip the view showed before the scroll.
    bool moveRulerPicture(const std::pair<double, double>& shownBefore);
    /// Asks the window for what the next pass shows: the strips and the marker, old and new.
    void requestScrolledRepaint();
    /// Where the strip's location falls in device units.
    PWPosition locationOnDevice() const;
    bool viewCanDraw() const;
    void updateBackgroundColour();

    DocPresentationContext* m_Context;
    ScreenView_IF* m_View;
    std::unique_ptr<RulerManager> m_Manager;
    bool m_RulersVisible = false;
    int m_DrawMode = DWM_FULL_MODEL;
    bool m_FullScreenTransition = false;
    bool m_LiveResize = false;
    bool m_BufferRestored = false;
    bool m_ResizeAnimation = false;
    bool m_RedrawDone = false;
    bool m_FirstDraw = true;
    bool m_SizeChanged = false;
    std::list<PWBounds> m_MarkerBounds;
    PWBounds m_RepairBounds;
    // Where the marker was last drawn on the screen (invalid when it is not shown).
    PWBounds m_DrawnMarker;
    bool m_AppearanceChanged = true;
    bool m_Vertical;
    // Where the strip's location fell in device units when the ruler was last drawn whole (a
    // scroll moves the picture by the difference), and the rectangles that moving the picture
    // left to draw, in device units.
    bool m_PictureAnchored = false;
    PWPosition m_PictureAnchor;
    std::vector<PWBounds> m_Strips;
};

} // namespace Q7_NS
