/*
 * Runs a canvas scope and a view scope against one recording canvas and reads its clip depth: 1
 * while a scope lives, 0 once it is gone. Each kind is left once at the end of a block and once by
 * an exception. The view owns the canvas, so the test takes its reference before handing the
 * canvas over.
 */
#include "core_engine/render/q7_clip_scope.h"

#include "core_engine/geometry/q7_path.h"
#include "core_engine/render/q7_view_2d.h"
#include "support/layout_fakes.h"
#include "support/recording_canvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace Q7_NS::test {
namespace {

// A clip set through a view or straight on the canvas is undone on leaving the scope, also
// when the drawing inside throws.
TEST(ClipScope, EveryWayOutOfTheScopeRestoresTheClip)
{
    auto owned = std::make_unique<pw_test::RecordingCanvas>(PWExtents(100, 100));
    pw_test::RecordingCanvas& canvas = *owned;
    View2D view(std::move(owned));
    ASSERT_TRUE(view.beginDrawing());
    view.activate();
    PWRegionDef region{PWPathDef(pw_test::rect(0, 0, 10, 10))};
    region.update();
    // Takes a factory, not a finished scope, because the scope has to be built inside the try
    // block for unwinding to destroy it before the handler runs.
    const auto failWithin = [&](auto makeScope) {
        try {
            const auto scope = makeScope();
            EXPECT_EQ(canvas.clipDepth(), 1);
            throw std::runtime_error("the drawing failed");
        } catch (const std::runtime_error&) {
        }
    };

    {
        const CanvasClipScope clip(canvas, region);
        EXPECT_EQ(canvas.clipDepth(), 1);
    }
    EXPECT_EQ(canvas.clipDepth(), 0);
    failWithin([&] { return std::make_unique<CanvasClipScope>(canvas, region); });
    EXPECT_EQ(canvas.clipDepth(), 0);

    {
        const ViewClipScope clip(view, region, false);
        EXPECT_EQ(canvas.clipDepth(), 1);
    }
    EXPECT_EQ(canvas.clipDepth(), 0);
    failWithin([&] { return std::make_unique<ViewClipScope>(view, region, true); });
    EXPECT_EQ(canvas.clipDepth(), 0);
    // Two kinds of scope, each left in two ways, make four calls; restoring a clip adds none to
    // this count.
    EXPECT_EQ(canvas.count("setClippingRegion"), 4);
}

} // namespace
} // namespace Q7_NS::test
