/*
 * Follows a model change from the screen view to the window's pixels. The changed region becomes a
 * repaint request to the widget, whose paint event runs a drawing pass that redraws the buffer and
 * copies it to the window. An image surface stands in for the window, so pixels before and after
 * can be compared exactly. A separate test checks how device rectangles turn into widget
 * rectangles.
 */
#include "ui/window/WidgetRepaintRequest.h"

#include "core_engine/geometry/q7_path.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "core_engine/styles/q7_colour.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/canvas/q7_cairo_screen_view.h"
#include "support/fake_screen_resolution.h"
#include "support/qt_test_application.h"

#include <QPaintEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace Q7_NS;

namespace {

// At four pixels to the millimetre, 200 by 100 pixels give the 50 by 25 mm extents the test
// expects.
constexpr int kWidth = 200;
constexpr int kHeight = 100;

/// A widget that runs the screen view's drawing pass in its paint event, as a document view
/// does, and remembers the regions it was asked to paint.
class PaintingWidget : public QWidget {
public:
    std::function<void()> drawingPass;
    std::vector<QRegion> paintedRegions;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        paintedRegions.push_back(event->region());
        if (drawingPass)
            drawingPass();
    }
};

/// The window side of the screen buffer: an image surface stands for the window's pixels.
class ImageWindowHost : public ScreenBufferHost_IF {
public:
    ImageWindowHost()
        : m_window(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)),
          m_context(cairo_create(m_window.get()))
    {
    }
    PWExtents viewSize() const override { return PWExtents(kWidth, kHeight); }
    // With a scale of 1, device coordinates and surface pixels coincide, which the pixel checks
    // rely on.
    double backingScaleFactor() const override { return 1.0; }
    bool canDraw() const override { return true; }
    cairo_t* windowContext() override { return m_context.get(); }

    std::vector<uint32_t> pixels()
    {
        // Cairo requires a flush before the surface's memory is read directly, so that pending
        // drawing is included.
        cairo_surface_flush(m_window.get());
        const unsigned char* data = cairo_image_surface_get_data(m_window.get());
        // A row in memory may be longer than its pixels, so rows are copied one by one by stride
        // into a tightly packed result.
        const int stride = cairo_image_surface_get_stride(m_window.get());
        std::vector<uint32_t> result(kWidth * kHeight);
        for (int row = 0; row < kHeight; ++row)
            std::memcpy(&result[row * kWidth], data + row * stride, kWidth * sizeof(uint32_t));
        return result;
    }

private:
    // Must stay ahead of the context, which is created from it: members are initialised in
    // declaration order.
    CairoSurfacePtr m_window;
    CairoContextPtr m_context;
};

PWRegionDef boxRegion(const PWBounds& bounds)
{
    PWRegionDef region{PWPathDef(bounds)};
    region.update();
    return region;
}

class ScreenViewRepaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        pw_test::qtTestApplication();
        widget.resize(kWidth, kHeight);
        repaint = std::make_unique<WidgetRepaintRequest>(&widget);
        auto context = std::make_unique<CairoScreenBufferRenderContext>(&host);
        // The canvas is built from the context before the view takes over both; moving the owning
        // pointer leaves the context object at its address.
        auto canvas = std::make_unique<PWCairoCanvas>(*context);
        view = std::make_unique<CairoScreenView>(std::move(canvas), std::move(context), repaint.get());
    }
    // 400 points over 100 mm: four pixels to the millimetre, exactly.
    ScreenResolutionSeam::Scoped m_screen{
        std::make_shared<pw_test::FakeScreenResolutionService>(ScreenMeasurement{400, 100, 96})};

    HandleType<FillRenderStyle> fill(double r, double g, double b)
    {
        const ColourVal colour = ColourManagerBody::instance().makeRGBColour(r, g, b);
        return RenderStylePools::instance()->pooled(FillRenderStyle(FillAttributes(), colour, false, colour, 0));
    }
    void portrayModel(const HandleType<FillRenderStyle>& style)
    {
        view->setTransform(PWLocation());
        // Fills the view's whole bounds each time; any narrowing has to come from a clip set
        // beforehand.
        view->portray(boxRegion(view->getBounds()), style, false);
    }

    // Members are destroyed in reverse order, so the view goes before the repaint request and the
    // host whose plain pointers were handed over in SetUp().
    PaintingWidget widget;
    ImageWindowHost host;
    std::unique_ptr<WidgetRepaintRequest> repaint;
    std::unique_ptr<CairoScreenView> view;
};

} // namespace

TEST_F(ScreenViewRepaint, OneChangedRectangleRepaintsOnlyThatRectangle)
{
    ASSERT_TRUE(view->beginDrawing());
    ASSERT_EQ(view->getExtents(), PWExtents(50, 25));

    // A full pass: the model (red everywhere) into the buffer, the buffer to the window.
    view->activate();
    view->clearBuffer();
    portrayModel(fill(1, 0, 0));
    view->updateScreenFromBuffer();
    view->deactivate();
    const std::vector<uint32_t> before = host.pixels();
    // The pixel format is alpha, red, green, blue from the highest byte down, so this is opaque
    // red.
    ASSERT_EQ(before[0], 0xFFFF0000u);

    // The model turns blue, but only (10, 10)-(20, 15) mm is said to have changed.
    const PWBounds change(PWPosition(10, 10), PWPosition(20, 15));
    widget.drawingPass = [&] {
        view->activate();
        if (view->setClipBounds(change)) {
            portrayModel(fill(0, 0, 1));
            view->clearClipBounds();
        }
        // The regions are copied to the window before they are cleared, since they say which parts
        // to copy.
        view->updateScreenFromAllRegions();
        view->clearModelRegions();
        view->clearPreviousOverlayRegions();
        view->retireOverlayRegions();
        view->deactivate();
    };
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QCoreApplication::processEvents();
    // Showing the widget caused paints of its own; dropping them leaves only those that follow the
    // change.
    widget.paintedRegions.clear();

    view->addModelRegion(change);
    view->invalidateModelRegions();
    // The second round gives a repaint posted during the first one the chance to arrive.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    ASSERT_FALSE(widget.paintedRegions.empty()) << "the widget was asked to repaint";
    // Device (40, 40)-(80, 60) y up, one pixel more each side: rows 39 to 60 from the top.
    EXPECT_EQ(widget.paintedRegions.back().boundingRect(), QRect(39, 39, 42, 22));
    EXPECT_FALSE(view->hasDirtyRegions());

    const std::vector<uint32_t> after = host.pixels();
    int changed = 0;
    for (int row = 0; row < kHeight; ++row) {
        for (int column = 0; column < kWidth; ++column) {
            // Ten to 20 mm across is columns 40 to 79. Ten to 15 mm up is 40 to 60 from the
            // bottom, which flips to 100 - 60 = 40 and 100 - 40 = 60, the same rows. The extra
            // pixel on each side is repainted but must stay red.
            const bool inside = column >= 40 && column < 80 && row >= 40 && row < 60;
            const uint32_t pixel = after[row * kWidth + column];
            changed += pixel != before[row * kWidth + column];
            if (inside)
                ASSERT_EQ(pixel, 0xFF0000FFu) << "at " << column << ", " << row;
            else
                ASSERT_EQ(pixel, before[row * kWidth + column]) << "at " << column << ", " << row;
        }
    }
    EXPECT_EQ(changed, 40 * 20);
}

TEST(WidgetRepaintRequestRect, DeviceRectanglesFlipAndRoundOutwards)
{
    // Across, 1.5 to 4.2 widens to 1 to 5, so the last column is 4. Upwards, 10 to 20 in a height
    // of 100 becomes 80 to 90 from the top, so the last row is 89; a QRect made from two points
    // includes both.
    EXPECT_EQ(WidgetRepaintRequest::widgetRect(PWBounds(PWPosition(1.5, 10), PWPosition(4.2, 20)), 100),
              QRect(QPoint(1, 80), QPoint(4, 89)));
    EXPECT_TRUE(WidgetRepaintRequest::widgetRect(PWBounds(), 100).isEmpty());
    PWBounds infinite(PWPosition(0, 0), PWPosition(1, 1));
    // Infinity has no int value and converting it is undefined in C++, so such bounds must yield
    // an empty rectangle.
    infinite.extents.width = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(WidgetRepaintRequest::widgetRect(infinite, 100).isEmpty());
}
