#pragma once

#include "core_engine/presentation/q7_main_model.h"
#include "core_engine/presentation/q7_view_manager_if.h"

#include <cstdint>
#include <memory>

namespace Q7_NS {

class DocPresentationContext_IF;
struct PortrayContext;

/// Links a presentation context, its document view and the screen model: turns zoom and scroll
/// requests and requests to show a page or spread into operations on the view, and rebuilds of
/// the model into new view bounds. It receives no events: the context routes them to its tool.
/// Indices that name no page or spread are ignored.
class MainViewManager final : public BoundedViewManager_IF {
public:
    /// The context and the view (neither owned) outlive the manager. The model stays empty
    /// until the first rebuildView.
    MainViewManager(DocPresentationContext_IF& context, BoundedView& view);
    MainViewManager(const MainViewManager&) = delete;
    MainViewManager& operator=(const MainViewManager&) = delete;
    ~MainViewManager() override;

    /// Rebuilds the model, then makes the view's bounds its drawn bounds with the view margin
    /// on every side (bounds without content are handed on as they are).
    void rebuildView() override;
    ScreenView_IF& getScreenView() override;
    const ScreenView_IF& getScreenView() const override;
    bool initView() override;
    void resizeView() override;
    /// Clamped to the zoom limits; the point in the middle of the view stays there where the
    /// bounds allow. A value that is not a number is ignored.
    void setZoom(double percent) override;
    double getZoom() const override;
    /// The context draws.
    void drawView() override {}

    BoundedView& getBoundedView() override { return *m_view; }
    const BoundedView& getBoundedView() const override { return *m_view; }
    void scrollByOffset(const PWPosition& offset) override;
    void scrollStep(int axis, bool negative, double amount) override;
    void scrollPage(int axis, bool negative) override;
    void scrollToFraction(int axis, const double* fraction) override;

    /// Draws the model into the view with the portray context the context chose.
    void portrayModel(const PortrayContext& portrayContext);
    /// Fit the spread's canvas, the spread, or the page into the view.
    void zoomToSpreadCanvas(int64_t spreadIndex);
    void zoomToSpread(int64_t spreadIndex);
    void zoomToPage(int64_t pageIndex);
    /// Fit the page's width, within the zoom limits.
    void zoomToPageWidth(int64_t pageIndex);
    /// kShowAtCurrentZoom centres the page or spread at the current zoom; other modes fit it.
    void showPage(int64_t pageIndex, int mode);
    void showSpread(int64_t spreadIndex, int mode);

    MainModel& getMainModel() { return *m_model; }

private:
    /// The room left above a page shown from its top, as a share of the view's height.
    static constexpr double kTopMarginShare = 0.05;

    void show(LE_IF* node, int mode);
    /// Keeps the zoom: centres the node, or shows it from its top when taller than the view.
    void showAtCurrentZoom(const LE_IF& node);

    BoundedView* m_view;
    std::unique_ptr<MainModel> m_model;
};

} // namespace Q7_NS
