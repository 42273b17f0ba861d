// The image tool on a frame holding an image: selecting, switching a fitted image to manual
// placement, moving it as one history entry, resetting, nudging and removing it.

#include "core_engine/tools/drawing_tool_fixture.h"

#include "core_engine/commands/q7_transform_selection_commands.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/tools/q7_image_tool.h"
#include "support/fake_render_image.h"
#include "support/geometry.h"

#include <algorithm>
#include <string>

namespace Q7_NS::test {
namespace {

// Drives the image tool through a whole drawing context: a picture is put straight into the layer,
// the tool is chosen, and simulated clicks, drags and keys act on it. Results are read back from
// three places: the picture's own style, the tool's bounds around the selected images, and the
// document's undo count. Pictures are added without a command, so the undo count holds only what
// the gestures caused. A click on the picture has to come before a drag or key that acts on its
// image, because those work on the selection.
class ImageToolTest : public DrawingToolTest {
protected:
    /// A 60 by 40 mm frame at (20, 20) holding a 30 by 20 mm image placed as asked.
    DEGraphic& addPicture(int fillType, int alignType, double x = 20, double y = 20)
    {
        auto shape = std::make_unique<GenericShape>(PWPathDef(box(0, 0, 60, 40)), false);
        std::unique_ptr<DEGraphic> graphic = makeDefaultShapeDE(std::move(shape));
        // The outline is built at the local origin and the location carries it to (x, y), so with
        // the defaults the frame spans 20 to 80 by 20 to 60 and its middle is (50, 40), the point
        // most tests press.
        graphic->setLocation(PWLocation(PWPosition(x, y), PWOrientation(0.0)));
        graphic->setImage(pw_test::FakeRenderImage::withExtents(30, 20));
        // The style is edited as a local copy, so nothing reaches the graphic until it is set
        // back; styleChanged then tells the graphic about it.
        GraphicStyle style = graphic->getGraphicStyle();
        style.image_fill_type = fillType;
        style.image_align_type = alignType;
        graphic->setGraphicStyle(style);
        graphic->styleChanged();
        // Taken before the move below empties the unique_ptr; the layer owns the graphic from then
        // on, and callers hold only this reference.
        DEGraphic& added = *graphic;
        layer().appendGraphic(std::move(graphic));
        // The graphic went into the layer directly, so the view is rebuilt, fitted to the page and
        // drawn before any pointer event is aimed at it.
        m_context->rebuildView();
        m_context->gotoPage(0, kShowFitted);
        m_context->drawView(PWPosition(200, 150), 0);
        return added;
    }
    /// A manually placed picture whose aspect may change, selected by a click of the image tool.
    DEGraphic& selectUnlockedPicture()
    {
        DEGraphic& picture = addPicture(kImageManual, kAlignFit);
        GraphicStyle style = picture.getGraphicStyle();
        // The lock is cleared before the tool is chosen and the picture clicked, so the handles
        // come up for a free aspect and width and height can be dragged independently.
        style.setImageScaleAspectLocked(false);
        picture.setGraphicStyle(style);
        picture.styleChanged();
        choose(kImageToolId);
        click(50, 40);
        return picture;
    }
    // The cast to a reference throws std::bad_cast when another tool is current, so a test fails
    // here instead of reading the wrong tool.
    ImageTool& tool() { return dynamic_cast<ImageTool&>(*m_context->getTool()); }
};

TEST_F(ImageToolTest, DoubleClickOnAFittedImageSwitchesItToManualPlacement)
{
    struct Case {
        int fill;
        int align;
        int expectedFill;
    };
    for (const Case c : {Case{kImageFit, kAlignFit, kImageManual}, Case{kImageStretch, 12, kImageManual},
                         Case{kImageTile, 12, kImageTile}}) {
        // Pictures from earlier rounds stay in the layer, so each is shifted by 50 per fill type,
        // more than the frame's height of 40. The click at y = 40 + 50 * fill is then the middle
        // of this round's frame.
        DEGraphic& picture = addPicture(c.fill, c.align, 20, 20 + 50 * c.fill);
        choose(kImageToolId);
        const double y = 40 + 50 * c.fill;
        click(50, y);
        // The last argument is the click count: a double click arrives as a single click followed
        // by one with count 2.
        click(50, y, 0, 2);
        EXPECT_EQ(picture.getGraphicStyle().image_fill_type, c.expectedFill) << c.fill;
        EXPECT_EQ(picture.getGraphicStyle().image_align_type, kAlignFit) << c.fill;
        m_context->setTool(kPointerToolId);
    }
}

TEST_F(ImageToolTest, DragMovesAManualImageOnceAsOneHistoryEntry)
{
    DEGraphic& picture = addPicture(kImageManual, kAlignFit);
    choose(kImageToolId);
    click(50, 40);
    ASSERT_EQ(m_context->selection().numSelectedGraphics(), 1u);
    const PWBounds before = tool().selectedImagesBounds();
    const std::size_t history = m_document.getUndoCount();
    press(50, 40);
    // The steps must not add up: the pointer ends (10, 5) from the press, and the image must have
    // moved by just that, not by (5, 2) plus (10, 5).
    drag(55, 42);
    drag(60, 45);
    release(60, 45);
    const PWBounds after = tool().selectedImagesBounds();
    EXPECT_NEAR(after.origin.x - before.origin.x, 10.0, 1e-4);
    EXPECT_NEAR(after.origin.y - before.origin.y, 5.0, 1e-4);
    EXPECT_EQ(m_document.getUndoCount(), history + 1);
    EXPECT_FALSE(tool().hasStream());
    // The drag's steps ran as it went: its entry is the stream that collected them, whose undo
    // takes the whole move back.
    EXPECT_NE(dynamic_cast<const DocCMDStream_IF*>(m_document.undo()), nullptr);
    EXPECT_EQ(m_document.getUndoCount(), history);
    EXPECT_NEAR(tool().selectedImagesBounds().origin.x, before.origin.x, 1e-4);
    EXPECT_TRUE(picture.hasImage());
}

TEST_F(ImageToolTest, DrawingADragUnderWayLeavesTheViewWhereItWas)
{
    // Each gesture's feedback (moving the image, scaling it by a handle, a rubber band) is drawn
    // while the pointer stays put: a pass that moved the view would throw the drag far away.
    addPicture(kImageManual, kAlignFit);
    choose(kImageToolId);
    click(50, 40);
    struct Gesture {
        const char* name;
        PWPosition from;
        PWPosition to;
    };
    const PWBounds image = tool().selectedImagesBounds();
    // Worked out once for all gestures, so it holds only while the image is back in its first
    // place at the start of each round; the undo at the end of the loop sees to that.
    const PWPosition corner = image.origin + PWPosition(image.extents.width, image.extents.height);
    for (const Gesture& g : {Gesture{"move", {50, 40}, {60, 45}}, Gesture{"handle", corner, corner + PWPosition(8, 6)},
                            Gesture{"rubber band", {150, 200}, {170, 230}}}) {
        SCOPED_TRACE(g.name);
        const PWPosition before = m_view->getOffset();
        // With an offset near zero, a pass that reset the view to its origin would go unnoticed.
        ASSERT_GT(before.length(), 1.0);
        const std::size_t history = m_document.getUndoCount();
        press(g.from.x, g.from.y);
        drag((g.from.x + g.to.x) / 2, (g.from.y + g.to.y) / 2);
        drag(g.to.x, g.to.y);
        const PWPosition pointer = at(g.to.x, g.to.y);
        m_context->drawView(pointer, 0);
        EXPECT_NEAR(m_view->getOffset().x, before.x, 1e-9);
        EXPECT_NEAR(m_view->getOffset().y, before.y, 1e-9);
        release(g.to.x, g.to.y);
        if (m_document.getUndoCount() > history)
            m_document.undo();
    }
}

TEST_F(ImageToolTest, AFittedImageDoesNotMoveAndExplainsWhy)
{
    addPicture(kImageFit, kAlignFit);
    choose(kImageToolId);
    click(50, 40);
    const PWBounds before = tool().selectedImagesBounds();
    press(50, 40);
    drag(60, 45);
    // The overlay is asked for while the button is still down, since the explanation belongs to
    // the drag under way.
    std::vector<PWBounds> regions;
    tool().buildOverlay(regions);
    EXPECT_FALSE(regions.empty());
    release(60, 45);
    EXPECT_EQ(tool().selectedImagesBounds().origin, before.origin);
    EXPECT_EQ(m_document.getUndoCount(), 0u);
}

TEST_F(ImageToolTest, DeleteRemovesTheImageAndKeepsTheFrame)
{
    DEGraphic& picture = addPicture(kImageFit, kAlignFit);
    choose(kImageToolId);
    click(50, 40);
    m_context->deleteForward();
    EXPECT_EQ(graphicCount(), 1);
    EXPECT_FALSE(picture.hasImage());
    m_document.undo();
    EXPECT_TRUE(picture.hasImage());
}

TEST_F(ImageToolTest, ActivationKeepsOnlyTheGraphicsThatShowAnImage)
{
    addPicture(kImageFit, kAlignFit);
    auto plain = std::make_unique<GenericShape>(PWPathDef(box(0, 0, 10, 10)), false);
    layer().appendGraphic(makeDefaultShapeDE(std::move(plain)));
    m_context->selection().addGraphic(&childAt(layer().getLayoutRoot(), 0), false);
    // The flag is true here so that this graphic joins the first instead of replacing it, as the
    // count of 2 confirms.
    m_context->selection().addGraphic(&childAt(layer().getLayoutRoot(), 1), true);
    ASSERT_EQ(m_context->selection().numSelectedGraphics(), 2u);
    choose(kImageToolId);
    ASSERT_EQ(m_context->selection().numSelectedGraphics(), 1u);
    EXPECT_TRUE(m_context->selection().selectedGraphics().front()->getDE()->hasImage());
    EXPECT_EQ(tool().controllerLayer().getChildCount(), 1u);
}

TEST_F(ImageToolTest, TripleClickResetsAScaledManualImageOnly)
{
    DEGraphic& picture = addPicture(kImageManual, kAlignFit);
    GraphicStyle style = picture.getGraphicStyle();
    style.setImageScaleFactors({2.0, 2.0});
    picture.setGraphicStyle(style);
    picture.styleChanged();
    choose(kImageToolId);
    click(50, 40);
    click(50, 40, 0, 2);
    click(50, 40, 0, 3);
    EXPECT_NEAR(picture.getGraphicStyle().getImageScaleFactors().first, 1.0, 1e-9);
    // Read after the reset, so the next triple click, which finds the factors already at 1, must
    // add no entry.
    const std::size_t history = m_document.getUndoCount();
    click(50, 40, 0, 3);
    EXPECT_EQ(m_document.getUndoCount(), history);
}

TEST_F(ImageToolTest, RubberBandSelectsImagesLyingWhollyInside)
{
    addPicture(kImageFit, kAlignFit, 20, 20);
    addPicture(kImageFit, kAlignFit, 120, 20);
    choose(kImageToolId);
    // The band starts at (10, 10), off both frames, so the press does not grab an image. It
    // encloses the first frame, 20 to 80 across; the later band to x = 150 only cuts into the
    // second, which spans 120 to 180.
    dragFromTo(10, 10, 100, 80);
    ASSERT_EQ(m_context->selection().numSelectedGraphics(), 1u);
    EXPECT_EQ(m_context->selection().selectedGraphics().front(), &childAt(layer().getLayoutRoot(), 0));
    dragFromTo(10, 10, 150, 80);
    EXPECT_EQ(m_context->selection().numSelectedGraphics(), 1u);
}

TEST_F(ImageToolTest, ArrowKeysNudgeTheImagesOneCommandAKey)
{
    addPicture(kImageManual, kAlignFit);
    choose(kImageToolId);
    click(50, 40);
    const PWBounds before = tool().selectedImagesBounds();
    const double right = SelectionCMD_NudgeImage::nudgeOffset(3).x;
    const double up = SelectionCMD_NudgeImage::nudgeOffset(0).y;
    ASSERT_GT(right, 0.0);
    ASSERT_GT(up, 0.0);
    m_context->moveRight();
    m_context->moveUp();
    m_context->moveUp();
    const PWBounds after = tool().selectedImagesBounds();
    EXPECT_NEAR(after.origin.x - before.origin.x, right, 1e-6);
    EXPECT_NEAR(after.origin.y - before.origin.y, 2 * up, 1e-6);
    // One move right and two up give three entries: nudges are not merged.
    EXPECT_EQ(m_document.getUndoCount(), 3u);
}

TEST_F(ImageToolTest, DraggingACornerHandleScalesTheImageAsOneHistoryEntry)
{
    selectUnlockedPicture();
    const PWBounds before = tool().selectedImagesBounds();
    const double x = before.origin.x + before.extents.width;
    const double y = before.origin.y + before.extents.height;
    const std::size_t history = m_document.getUndoCount();
    press(x, y);
    // Makes sure the press took the corner handle; a press on the image's body would move it
    // instead of scaling it.
    ASSERT_EQ(tool().state(), ImageTool::kPressedHandle);
    drag(x + 5, y + 2);
    drag(x + 10, y + 4);
    release(x + 10, y + 4);
    const PWBounds after = tool().selectedImagesBounds();
    EXPECT_NEAR(after.extents.width, before.extents.width + 10, 1e-3);
    EXPECT_NEAR(after.extents.height, before.extents.height + 4, 1e-3);
    // The opposite corner stays.
    EXPECT_NEAR(after.origin.x, before.origin.x, 1e-3);
    EXPECT_NEAR(after.origin.y, before.origin.y, 1e-3);
    EXPECT_EQ(m_document.getUndoCount(), history + 1);
    m_document.undo();
    EXPECT_NEAR(tool().selectedImagesBounds().extents.width, before.extents.width, 1e-6);
}

TEST_F(ImageToolTest, DoubleClickOnAHandleFlipsTheAspectLockAndKeepsTheHandle)
{
    DEGraphic& picture = selectUnlockedPicture();
    const PWBounds image = tool().selectedImagesBounds();
    const double x = image.origin.x + image.extents.width;
    const double y = image.origin.y + image.extents.height;
    click(x, y);
    // This press is not released, so the one that flips the lock also carries the drag that
    // follows.
    press(x, y, 0, 2);
    EXPECT_TRUE(picture.getGraphicStyle().getImageScaleAspectLocked());
    // The rebuilt controller's handle is the one held: the drag scales with the lock on.
    drag(x + 10, y);
    release(x + 10, y);
    const PWBounds scaled = tool().selectedImagesBounds();
    EXPECT_GT(scaled.extents.width, image.extents.width + 1.0);
    // The pointer moved only sideways, so an unlocked image would have grown in width alone; an
    // unchanged ratio shows that the height followed.
    EXPECT_NEAR(scaled.extents.width / scaled.extents.height, image.extents.width / image.extents.height, 1e-3);
}

TEST_F(ImageToolTest, CommandClickGoesToTheTextToolWithOneClick)
{
    addPicture(kImageFit, kAlignFit);
    choose(kImageToolId);
    press(50, 40, kModCommand, 2);
    EXPECT_EQ(m_context->getToolId(), kTextToolId);
    // The press was sent with count 2, yet the text tool must receive it as a first click.
    EXPECT_EQ(m_text.pressClicks, std::vector<int>{1});
}

} // namespace
} // namespace Q7_NS::test
