#pragma once

#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/render/q7_screen_view.h"
#include "support/fake_colours.h"
#include "support/recording_canvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Q7_NS::test {

/// The buffer side of a screen view without a window: lists kept, copies to the screen counted.
class FakeBufferContext {
public:
    std::vector<PWBounds>& modelRegions() { return m_model; }
    std::vector<PWBounds>& overlayRegions() { return m_overlay; }
    std::vector<PWBounds>& previousOverlayRegions() { return m_previous; }
    ColourVal& backgroundColour() { return m_background; }
    bool isBuffered() const { return m_buffered; }
    void setBuffered(bool buffered) { m_buffered = buffered; }
    const RenderContextState& state() const { return m_state; }
    void clearBuffer() { ++clears; }
    void updateScreenFromBuffer() { ++wholeCopies; }
    void updateScreenFromBufferDirtyRegionCache(const std::vector<PWBounds>&) {}

    int clears = 0;
    int wholeCopies = 0;

private:
    RenderContextState m_state;
    std::vector<PWBounds> m_model;
    std::vector<PWBounds> m_overlay;
    std::vector<PWBounds> m_previous;
    ColourVal m_background;
    bool m_buffered = true;
};

/// A bounded view over a screen view drawing on a recording canvas whose size (in millimetres
/// at 100 %) the test sets, prepared for drawing.
class BoundedViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeColourManager::install();
        auto canvas = std::make_unique<pw_test::RecordingCanvas>(PWExtents(100, 200));
        m_canvas = canvas.get();
        auto buffer = std::make_unique<FakeBufferContext>();
        m_buffer = buffer.get();
        m_view = std::make_unique<BoundedView>(
            std::make_unique<ScreenView<FakeBufferContext>>(std::move(canvas), std::move(buffer), nullptr));
        ASSERT_TRUE(m_view->beginDrawing());
    }

    /// The window's size changed.
    void resize(double width, double height)
    {
        m_canvas->setExtents(PWExtents(width, height));
        m_view->updateMapping();
    }
    static PWBounds area(double x, double y, double width, double height)
    {
        return PWBounds(PWPosition(x, y), PWPosition(x + width, y + height));
    }
    void placeAt(double x, double y) { m_view->setLocation(PWLocation(PWPosition(x, y), PWOrientation(0))); }
    PWPosition at() const { return m_view->getVisibleOrigin(); }

    pw_test::RecordingCanvas* m_canvas = nullptr;
    FakeBufferContext* m_buffer = nullptr;
    std::unique_ptr<BoundedView> m_view;
};

} // namespace Q7_NS::test
