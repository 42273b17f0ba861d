/*
 * Checks how an image fill is tiled over its frame and how its node answers hits. Tile positions
 * are tested directly through imageTilePositions(), and again through a node that is drawn into
 * the recording view, where each tile leaves one log line. Each test puts its own node into the
 * fixture before it draws or hits.
 */
#include "core_engine/foundation/q7_log.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/portrayal/q7_le_image.h"
#include "portrayal_fixture.h"
#include "support/fake_render_image.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace Q7_NS::test {
namespace {

constexpr uint64_t kDrawImages = 0x8000;

class ImageNodeTest : public pw_test::PortrayalTest {
protected:
    // Builds a tiled image over a 10 by 10 frame. The size and position given describe one cell,
    // from which the other tiles are laid out.
    std::unique_ptr<LERenderImage> tiled(const PWExtents& size, const PWPosition& at)
    {
        return std::make_unique<LERenderImage>(std::make_unique<LELeafHost>(), image.get(), PWPathDef(box(0, 0, 10, 10)),
                                               kTiledImageFill, 0, 1.0, false, false,
                                               PWLocation(at, PWOrientation(0.0)), size);
    }
    // Draws the current node once into a cleared view and counts the log lines that begin with
    // "portray image"; rfind() from position 0 matches only at the start of a line. A node must
    // have been set before the call.
    int drawnImages()
    {
        PortrayContext context;
        context.options = kDrawImages;
        view.clear();
        node->portray(view, PWLocation(), context, false);
        return static_cast<int>(std::count_if(view.log().begin(), view.log().end(),
                                              [](const std::string& line) { return line.rfind("portray image", 0) == 0; }));
    }

    // Nodes are given a bare pointer to this image. It is declared before node, so it is destroyed
    // after it.
    std::unique_ptr<pw_test::FakeRenderImage> image = pw_test::FakeRenderImage::withExtents(4, 4);
    std::unique_ptr<LERenderImage> node;
};

TEST_F(ImageNodeTest, TilesCoverTheFrameIncludingTouchingCells)
{
    const std::vector<PWPosition> cells =
        imageTilePositions(PWExtents(10, 10), PWLocation(PWPosition(0, 0), PWOrientation(0.0)), PWExtents(4, 4));
    // Along each axis cells of 4 start at -4, 0, 4 and 8 over a frame of 10. The one at -4 ends
    // exactly at 0 and counts because it touches the edge; the next, at 12, would miss. Four by
    // four gives 16.
    ASSERT_EQ(cells.size(), 16u);
    for (const PWPosition& cell : cells) {
        EXPECT_GE(cell.x, -4.0);
        EXPECT_LE(cell.x, 8.0);
        EXPECT_GE(cell.y, -4.0);
        EXPECT_LE(cell.y, 8.0);
    }

    node = tiled(PWExtents(4, 4), PWPosition(0, 0));
    EXPECT_EQ(drawnImages(), 16);
    node = tiled(PWExtents(4, 4), PWPosition(30, 30));
    EXPECT_EQ(drawnImages(), 0) << "an image whose own cell misses the frame draws no tiles";
}

TEST_F(ImageNodeTest, DegenerateTilesEndAtOnce)
{
    const PWLocation origin(PWPosition(0, 0), PWOrientation(0.0));
    EXPECT_TRUE(imageTilePositions(PWExtents(10, 10), origin, PWExtents(0, 0)).empty());
    // One side close to zero is enough to give no tiles, even though the other side is a normal 4.
    EXPECT_TRUE(imageTilePositions(PWExtents(10, 10), origin, PWExtents(4, 1e-9)).empty());

    ScopedLogCapture log;
    // Cells of 0.001 over a frame of 1000 would need about a million per axis, so the list stops
    // at the limit and a message is logged.
    const std::vector<PWPosition> many = imageTilePositions(PWExtents(1000, 1000), origin, PWExtents(1e-3, 1e-3));
    EXPECT_EQ(many.size(), kMaxImageTiles);
    EXPECT_TRUE(log.contains("tiling cut short"));

    node = tiled(PWExtents(0, 0), PWPosition(0, 0));
    EXPECT_EQ(drawnImages(), 0);
}

TEST_F(ImageNodeTest, HitsAndInterface)
{
    // The fill kind is 1 here and not kTiledImageFill, so the image is placed once and does not
    // report hits beyond itself.
    node = std::make_unique<LERenderImage>(std::make_unique<LELeafHost>(), image.get(), PWPathDef(box(0, 0, 10, 10)),
                                           1, 0, 1.0, false, false,
                                           PWLocation(PWPosition(0, 0), PWOrientation(0.0)), PWExtents(4, 4));
    EXPECT_TRUE(node->supports(kLEImageInterface));
    struct Count : LEVisitor_IF {
        void visit(LE_IF&) override { ++visits; }
        int visits = 0;
    } count;
    double tolerance = 0.1;
    EXPECT_TRUE(node->hit(view, PWPosition(2, 2), tolerance, &count, true)) << "inside the image";
    EXPECT_EQ(count.visits, 1) << "reported even when asked to suppress";
    // The point (8, 8) is outside the 4 by 4 image but inside the 10 by 10 frame. It counts as a
    // hit, yet the visitor's total stays at 1 from the call before.
    EXPECT_TRUE(node->hit(view, PWPosition(8, 8), tolerance, &count, false)) << "inside the frame";
    EXPECT_EQ(count.visits, 1) << "outside the image only a tiled image reports itself";
    EXPECT_FALSE(node->hit(view, PWPosition(20, 20), tolerance, &count, false));
}

} // namespace
} // namespace Q7_NS::test
