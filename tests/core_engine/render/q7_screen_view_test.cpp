/*
 * Checks how a screen view records the areas to redraw, asks the window to repaint them and copies
 * them from its buffer. The view turns world bounds into device rectangles and keeps them in three
 * lists held by its render context: model, overlay and previous overlay. A fake context exposes
 * those lists and logs each copy, and a fake repaint target logs the requests. A retired overlay
 * moves to the previous list so that its old place is still redrawn.
 */
#include "core_engine/render/q7_screen_view.h"

#include "core_engine/render/q7_render_context.h"
#include "support/recording_canvas.h"
#include "support/fake_colours.h"
#include "support/fake_fonts.h"

#include <gtest/gtest.h>

using namespace Q7_NS;
using pw_test::RecordingCanvas;

namespace {

/// The buffer side of a screen view without a window: it keeps the lists and records which
/// regions each copy to the screen was given.
class FakeBufferContext {
public:
    // Four units per millimetre makes the scaling visible in the expected rectangles; a factor of
    // 1 would hide a missing conversion.
    FakeBufferContext() { m_state.unitsPerMillimetreX = m_state.unitsPerMillimetreY = 4.0; }

    // The accessors return references, so the view edits these lists in place and the tests see
    // its changes directly.
    std::vector<PWBounds>& modelRegions() { return m_model; }
    std::vector<PWBounds>& overlayRegions() { return m_overlay; }
    std::vector<PWBounds>& previousOverlayRegions() { return m_previous; }
    ColourVal& backgroundColour() { return m_background; }
    bool isBuffered() const { return m_buffered; }
    void setBuffered(bool buffered) { m_buffered = buffered; }
    const RenderContextState& state() const { return m_state; }
    void clearBuffer() { ++clears; }
    void updateScreenFromBuffer() { ++wholeCopies; }
    // Without pixels there is no picture to move: every scroll is drawn whole.
    std::optional<BufferScroll> scrollBuffer(const PWPosition&) { return std::nullopt; }
    // Each call is logged, including one with an empty list, so the tests can check both the
    // number and the order of the copies.
    void updateScreenFromBufferDirtyRegionCache(const std::vector<PWBounds>& regions) { copies.push_back(regions); }

    int clears = 0;
    int wholeCopies = 0;
    std::vector<std::vector<PWBounds>> copies;

private:
    RenderContextState m_state;
    std::vector<PWBounds> m_model;
    std::vector<PWBounds> m_overlay;
    std::vector<PWBounds> m_previous;
    ColourVal m_background;
    bool m_buffered = true;
};

class RecordingRepaint : public RepaintRequest_IF {
public:
    // Whole-view requests are counted apart from rectangles, so a test can tell a full repaint
    // from a partial one.
    void setNeedsDisplay() override { ++whole; }
    void setNeedsDisplayInRect(const PWBounds& rect) override { rects.push_back(rect); }
    int whole = 0;
    std::vector<PWBounds> rects;
};

class ScreenViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Q7_NS::test::FakeColourManager::install();
        auto context = std::make_unique<FakeBufferContext>();
        // The view takes ownership of the context, and this raw pointer stays usable for as long
        // as the view lives.
        buffer = context.get();
        view = std::make_unique<ScreenView<FakeBufferContext>>(std::make_unique<RecordingCanvas>(PWExtents(100, 50)),
                                                               std::move(context), &repaint);
        ASSERT_TRUE(view->beginDrawing());
    }

    // The view is given the address of this object. Members are destroyed in reverse order, so
    // being declared before the view keeps it alive until the view is gone.
    RecordingRepaint repaint;
    FakeBufferContext* buffer = nullptr;
    std::unique_ptr<ScreenView<FakeBufferContext>> view;
};

void expectRect(const PWBounds& r, double x, double y, double w, double h)
{
    EXPECT_DOUBLE_EQ(r.origin.x, x);
    EXPECT_DOUBLE_EQ(r.origin.y, y);
    EXPECT_DOUBLE_EQ(r.extents.width, w);
    EXPECT_DOUBLE_EQ(r.extents.height, h);
}

} // namespace

TEST_F(ScreenViewTest, RegionsAreRecordedInDeviceUnitsWithAMargin)
{
    // The location is taken off before scaling: x = 12 becomes 12 - 10 = 2 mm, then 8 units.
    view->setLocation(PWLocation(PWPosition(10, 0), PWOrientation(0)));
    view->addModelRegion(PWBounds(PWPosition(12, 5), PWPosition(14, 8)));
    ASSERT_EQ(buffer->modelRegions().size(), 1u);
    // (2, 5)-(4, 8) mm at 4 units per mm is (8, 20)-(16, 32), then one unit more each side.
    expectRect(buffer->modelRegions()[0], 7, 19, 10, 14);

    // Zero width: widened to 2 units, then to 4.
    view->addOverlayRegion(PWBounds(PWPosition(20, 5), PWPosition(20, 8)));
    // The line lies at (20 - 10) x 4 = 40 units. Widening gives 39 to 41 and the margin 38 to 42.
    // The height is not zero, so it gets just the margin: 12 + 2 = 14.
    expectRect(buffer->overlayRegions()[0], 38, 19, 4, 14);
}

TEST_F(ScreenViewTest, InvalidationsAskForTheRecordedRectangles)
{
    // With nothing recorded, the union still sends one request, for an empty rectangle at the
    // origin.
    view->invalidateDirtyRegionUnion();
    ASSERT_EQ(repaint.rects.size(), 1u);
    expectRect(repaint.rects[0], 0, 0, 0, 0);
    EXPECT_FALSE(view->hasDirtyRegions());

    repaint.rects.clear();
    view->addModelRegion(PWBounds(PWPosition(1, 1), PWPosition(2, 2)));
    view->addOverlayRegion(PWBounds(PWPosition(10, 10), PWPosition(11, 11)));
    view->invalidateModelRegions();
    view->invalidateOverlayRegions();
    view->invalidatePreviousOverlayRegions();
    // Three invalidations give two requests, because the list of previous overlays is empty and
    // asks for nothing.
    ASSERT_EQ(repaint.rects.size(), 2u);
    expectRect(repaint.rects[0], 3, 3, 6, 6);
    view->invalidateDirtyRegionUnion();
    // The model region covers 3 to 9 and the overlay 39 to 45 on both axes, so their union starts
    // at 3 and is 45 - 3 = 42 wide.
    expectRect(repaint.rects[2], 3, 3, 42, 42);
    view->invalidateView();
    EXPECT_EQ(repaint.whole, 1);
}

TEST_F(ScreenViewTest, OverlaysRetireToThePreviousList)
{
    // Retiring with no overlays must not leave an empty entry behind that would make the view
    // dirty.
    view->retireOverlayRegions();
    EXPECT_FALSE(view->hasDirtyRegions());

    view->addOverlayRegion(PWBounds(PWPosition(1, 1), PWPosition(2, 2)));
    view->addOverlayRegion(PWBounds(PWPosition(5, 5), PWPosition(6, 6)));
    view->retireOverlayRegions();
    EXPECT_TRUE(buffer->overlayRegions().empty());
    ASSERT_EQ(buffer->previousOverlayRegions().size(), 2u);
    // The order is kept and the rectangles move over already converted: 5 mm x 4 units less the
    // margin of 1 is 19.
    EXPECT_EQ(buffer->previousOverlayRegions()[1].origin, PWPosition(19, 19));
    EXPECT_TRUE(view->hasDirtyRegions()) << "the previous overlays alone are dirty";

    view->addModelRegion(PWBounds(PWPosition(1, 1), PWPosition(2, 2)));
    view->updateScreenFromAllRegions();
    // One copy is made for each list, in the order model, overlay, previous overlay. The overlay
    // copy is made even though retiring has emptied that list.
    ASSERT_EQ(buffer->copies.size(), 3u);
    EXPECT_EQ(buffer->copies[0].size(), 1u);
    EXPECT_TRUE(buffer->copies[1].empty());
    EXPECT_EQ(buffer->copies[2].size(), 2u);

    view->clearModelRegions();
    view->clearPreviousOverlayRegions();
    // The overlay list was emptied by retiring, so clearing the other two leaves nothing dirty.
    EXPECT_FALSE(view->hasDirtyRegions());
}

TEST_F(ScreenViewTest, BufferOperationsReachTheRenderContext)
{
    view->setBackgroundColour(ColourManagerBody::instance().makeRGBColour(0.5, 0.5, 0.5));
    // The setter writes through the reference the context hands out, so the colour is read back
    // from the fake itself.
    EXPECT_DOUBLE_EQ(buffer->backgroundColour().getComponent(0), 0.5);
    view->clearBuffer();
    view->updateScreenFromBuffer();
    EXPECT_EQ(buffer->clears, 1);
    EXPECT_EQ(buffer->wholeCopies, 1);
    view->setBuffered(false);
    EXPECT_FALSE(view->isBuffered());
}
