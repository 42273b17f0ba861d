/*
 * Builds a screen view over an in-memory window for each test and draws layout nodes through its
 * buffer, so that tests can read the window's pixels.
 */
#include "screen_view_fixture.h"

#include "core_engine/render/q7_screen_resolution.h"
#include "support/fake_screen_resolution.h"

using namespace Q7_NS;

namespace pw_test {

void ScreenViewFixture::SetUp()
{
    // 400 points over 100 mm: four pixels to the millimetre, exactly.
    ScreenResolutionSeam::install(std::make_shared<FakeScreenResolutionService>(ScreenMeasurement{400, 100, 96}));
    auto context = std::make_unique<CairoScreenBufferRenderContext>(&host);
    auto canvas = std::make_unique<PWCairoCanvas>(*context);
    view = std::make_unique<CairoScreenView>(std::move(canvas), std::move(context), nullptr);
    // A fatal failure here keeps the test body from running with an unusable view.
    ASSERT_TRUE(view->beginDrawing());
}

void ScreenViewFixture::TearDown()
{
    view.reset();
}

void ScreenViewFixture::draw(LE_IF& node, const PWLocation& at, const PortrayContext& context)
{
    view->activate();
    view->clearBuffer();
    node.portray(*view, at, context, /*cull=*/true);
    view->updateScreenFromBuffer();
    view->deactivate();
    // Lets a test read the image bytes directly afterwards.
    cairo_surface_flush(host.window());
}

} // namespace pw_test
