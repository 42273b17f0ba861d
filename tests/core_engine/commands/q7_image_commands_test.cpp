// The image operations as commands: each undoes to the saved file it started from (the image,
// both resolutions, the fill type and the placement it wrote back included) and redoes to the
// file execute left; resolution and scale arithmetic against the numbers worked out by hand.

#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_image_ops.h"
#include "core_engine/commands/q7_placement_ops.h"
#include "support/fake_render_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS::test {
namespace {

// Op::Value can't be deduced from the argument, so callers name the operation, and a plain literal
// or a braced pair then converts to whatever value type that operation declares.
template <class Op>
std::unique_ptr<DocCMD_IF> command(const typename Op::Value& value)
{
    return std::make_unique<SelectionCMD_ModifyGraphics<Op>>(value);
}

// The default of 72 is also the resolution a reset goes back to: the resolution test resets a
// bitmap made without a dpi argument and expects 72.
ImageCopy bitmap(unsigned long width, unsigned long height, unsigned long dpi = 72)
{
    return ImageCopy(std::make_unique<pw_test::FakeRenderImage>(width, height, dpi));
}

using ImageCommands = GraphicCommandFixture;

/// Counts the style notifications an element sends.
class StyleListener : public DEObserverImpl {
public:
    // Counts calls and ignores the sender, so a listener has to be subscribed to one element only
    // for its count to mean anything.
    void receiveStyleChanged(DE_IF*) override { ++changes; }
    int changes = 0;
};

// Runs twenty operations under three fill and alignment pairs. Each one is compared as a saved
// file after execute, undo and redo, so any value the writer stores that an operation fails to
// restore shows up, whichever operation it belongs to.
TEST_F(ImageCommands, EveryOperationUndoesAndRedoesExactlyWhateverTheFillType)
{
    // The table holds factories instead of commands because send takes ownership and every case is
    // sent once per fill type. Each call has to build a new command, with a new bitmap where one
    // is needed.
    const std::vector<std::pair<std::string, std::function<std::unique_ptr<DocCMD_IF>()>>> cases = {
        {"set image", [] { return command<GraphicOp_SetImage>(bitmap(600, 400, 150)); }},
        {"remove image", [] { return command<GraphicOp_SetImage>(ImageCopy()); }},
        {"fill type", [] { return command<GraphicOp_SetImageFillType>(kImageStretch); }},
        {"alignment", [] { return command<GraphicOp_SetImageAlignType>(kAlignTopRight); }},
        {"fill and alignment", [] { return command<GraphicOp_SetImageFillAndAlignType>({kImageTile, kAlignFit}); }},
        {"opacity", [] { return command<GraphicOp_SetImageAlpha>(0.3); }},
        {"flip across", [] { return command<GraphicOp_SetImageHFlip>(true); }},
        {"flip over", [] { return command<GraphicOp_SetImageVFlip>(true); }},
        {"scale lock", [] { return command<GraphicOp_LockImageScaleAspect>(false); }},
        {"resolution", [] { return command<GraphicOp_SetImageUserDPI>(300); }},
        {"file resolution", [] { return command<GraphicOp_ResetImageUserDPI>(NoValue()); }},
        {"x", [] { return command<GraphicOp_SetImageUserXPos>(7.5); }},
        {"y", [] { return command<GraphicOp_SetImageUserYPos>(-3.0); }},
        {"angle", [] { return command<GraphicOp_SetImageAngle>(0.7); }},
        {"drag", [] { return command<GraphicOp_ImageTranslate>(PWPosition(4.0, -2.5)); }},
        {"width", [] { return command<GraphicOp_SetImageWidth>(12.0); }},
        {"height", [] { return command<GraphicOp_SetImageHeight>(0.0); }},
        {"width scale", [] { return command<GraphicOp_SetImageWidthScale>(0.4); }},
        {"height scale", [] { return command<GraphicOp_SetImageHeightScale>(1.7); }},
        {"natural size", [] { return command<GraphicOp_ResetImageSize>(NoValue()); }},
    };
    // The image frame at a resolution of its own, a rectangle without image and the group.
    select({kImage, kRectangle, kGroup});
    // 96 dpi differs from the 150 of the set image case and the 300 of the resolution case, so
    // both have a real change to undo.
    ASSERT_NE(send(command<GraphicOp_SetImage>(bitmap(300, 200, 96))), nullptr);
    // These set-up commands are not undone, so each round builds on the state the round before it
    // left.
    for (const auto& [fill, align] : {std::pair{kImageFit, kAlignCentre}, std::pair{kImageManual, kAlignFit},
                                      std::pair{kImageTile, kAlignBottomLeft}}) {
        ASSERT_NE(send(command<GraphicOp_SetImageFillAndAlignType>({fill, align})), nullptr);
        ASSERT_NE(send(command<GraphicOp_SetImageWidthScale>(0.5)), nullptr);
        // Taken once per fill type, after the set-up. It can serve all cases of the round because
        // each of them ends with an undo back to this state.
        const std::string before = written();
        for (const auto& [name, make] : cases) {
            SCOPED_TRACE(name + " with fill type " + std::to_string(fill));
            ASSERT_NE(send(make()), nullptr);
            const std::string after = written();
            ASSERT_NE(document->undo(), nullptr);
            // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print both whole
            // files.
            EXPECT_TRUE(written() == before) << "undo does not give back the file";
            ASSERT_NE(document->redo(), nullptr);
            EXPECT_TRUE(written() == after) << "redo differs from execute";
            // Takes back the redo, so the next case starts from the same file and not from the
            // result of this one.
            ASSERT_NE(document->undo(), nullptr);
        }
    }
}

// Works through the sizes on one rectangle. The later steps depend on the earlier ones, both for
// the scale factor and for the number of entries in the history, so a command added or taken out
// changes the counts further down.
TEST_F(ImageCommands, ResolutionSizesTheImageAndUndoRestoresBothValues)
{
    select({kRectangle});
    ASSERT_NE(send(command<GraphicOp_SetImage>(bitmap(600, 300))), nullptr);
    ASSERT_NE(send(command<GraphicOp_SetImageFillType>(kImageOriginalSize)), nullptr);
    ASSERT_NE(send(command<GraphicOp_SetImageUserDPI>(300)), nullptr);
    EXPECT_NEAR(graphic(kRectangle).getImagePlacement().extents.width, 600 * 25.4 / 300, 1e-12) << "50.8 mm";

    // Tile and manual keep the drawn size: the factor makes up for the new natural width.
    ASSERT_NE(send(command<GraphicOp_SetImageFillType>(kImageManual)), nullptr);
    // Measured after the change to manual, so the comparison covers the change of resolution alone
    // and not that of the fill type.
    const double drawn = graphic(kRectangle).getImagePlacement().extents.width;
    ASSERT_NE(send(command<GraphicOp_SetImageUserDPI>(150)), nullptr);
    EXPECT_NEAR(graphic(kRectangle).getImagePlacement().extents.width, drawn, 1e-9);
    // Going from 300 to 150 dpi doubles the natural width of 600 pixels from 50.8 to 101.6 mm, so
    // the factor has to halve from 1 to 0.5 for the drawn width to stay.
    EXPECT_NEAR(graphic(kRectangle).getImageScaleFactors().first, 0.5, 1e-12);
    ASSERT_NE(send(command<GraphicOp_SetImageUserDPI>(50)), nullptr);
    EXPECT_EQ(graphic(kRectangle).getImage()->getUserWidthDPI(), 72u) << "a bitmap takes no less than 72";

    // An image whose axes have different resolutions keeps both through undo.
    graphic(kRectangle).getImage()->setUserDPI(150, 300);
    // The two resolutions were set on the image itself, without a command, so no undo leads past
    // them. The graphic is updated before the snapshot so that the file shows it with the new
    // values.
    graphic(kRectangle).update();
    const std::string file = written();
    // Two commands in a row each write one resolution over both axes: first 600, then the bitmap's
    // own 72. Undoing both must give 150 across and 300 down, which a record holding a single
    // number could not do.
    ASSERT_NE(send(command<GraphicOp_SetImageUserDPI>(600)), nullptr);
    ASSERT_NE(send(command<GraphicOp_ResetImageUserDPI>(NoValue())), nullptr);
    EXPECT_EQ(graphic(kRectangle).getImage()->getUserHeightDPI(), 72u);
    ASSERT_NE(document->undo(), nullptr);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(graphic(kRectangle).getImage()->getUserWidthDPI(), 150u);
    EXPECT_EQ(graphic(kRectangle).getImage()->getUserHeightDPI(), 300u);
    EXPECT_TRUE(written() == file);

    // Every command stays in the history: changing the size never empties it.
    EXPECT_EQ(document->getUndoCount(), 6u);

    // A resolution of 0 changes nothing, yet the graphic is told, once, as for any other value.
    StyleListener listener;
    // Subscribed only now, so the count starts at zero and covers just the command sent next.
    listener.subscribe(&graphic(kRectangle));
    ASSERT_NE(send(command<GraphicOp_SetImageUserDPI>(0)), nullptr);
    EXPECT_EQ(listener.changes, 1);
    EXPECT_EQ(graphic(kRectangle).getImage()->getUserWidthDPI(), 150u);
    EXPECT_TRUE(written() == file);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == file);
}

// Follows two graphics through two image commands, the second on the line alone, to show that
// neither the images nor the undo records are shared between them.
TEST_F(ImageCommands, SettingImagesGivesEachGraphicItsOwnCopyAndUndoRestoresTheFillType)
{
    select({kRectangle, kLine});
    // Set directly and before any image is there, so the later undo has a value to restore that
    // differs from the fit the first image brings.
    graphic(kRectangle).setImageFillType(kImageStretch);
    ASSERT_NE(send(command<GraphicOp_SetImage>(bitmap(40, 40))), nullptr);
    ASSERT_NE(graphic(kRectangle).getImage(), nullptr);
    EXPECT_EQ(graphic(kRectangle).getImageFillType(), kImageFit) << "a graphic without image fits its first";
    EXPECT_NE(graphic(kRectangle).getImage(), graphic(kLine).getImage()) << "one copy each";
    select({kLine});
    ASSERT_NE(send(command<GraphicOp_SetImage>(bitmap(80, 10))), nullptr);
    EXPECT_EQ(graphic(kRectangle).getImage()->getDataWidth(), 40u) << "the other graphic keeps its image";
    // The first undo takes back only the line's 80 pixel image and must find the 40 pixel one
    // again. The second takes back the shared command, after which the rectangle has no image.
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(graphic(kLine).getImage()->getDataWidth(), 40u) << "its own former image comes back";
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(graphic(kRectangle).getImage(), nullptr);
    EXPECT_EQ(graphic(kRectangle).getImageFillType(), kImageStretch) << "undo restores the fill type";
    // A value outside the known fill types is refused at sending: send gives back null.
    EXPECT_FALSE(send(command<GraphicOp_SetImageFillType>(9)) != nullptr) << "no such fill type";
}

// Checks the arithmetic in two parts: the locked scale factors with their lower limit, then a drag
// converted from the spread's axes to those of a turned graphic.
TEST_F(ImageCommands, ScaleFactorsFollowTheLockAndDragsTurnIntoTheGraphicsFrame)
{
    select({kImage});
    ASSERT_NE(send(command<GraphicOp_SetImageFillAndAlignType>({kImageManual, kAlignFit})), nullptr);
    // Unequal factors, so the lock can be seen to keep the ratio of 2 to 1 instead of making both
    // equal: a width of 0.5 gives a height of 0.25.
    graphic(kImage).setImageScaleFactors({1.0, 0.5});
    ASSERT_TRUE(graphic(kImage).getImageScaleAspectLocked());
    ASSERT_NE(send(command<GraphicOp_SetImageWidthScale>(0.5)), nullptr);
    EXPECT_NEAR(graphic(kImage).getImageScaleFactors().first, 0.5, 1e-12);
    EXPECT_NEAR(graphic(kImage).getImageScaleFactors().second, 0.25, 1e-12);
    ASSERT_NE(send(command<GraphicOp_SetImageWidthScale>(0.015)), nullptr);
    // At a width of 0.015 the locked height would be 0.0075, below the floor of 0.01. The height
    // is raised to 0.01 and the width follows to 0.02, so the ratio holds and the width ends above
    // the value asked for.
    EXPECT_NEAR(graphic(kImage).getImageScaleFactors().first, 0.02, 1e-12);
    EXPECT_NEAR(graphic(kImage).getImageScaleFactors().second, 0.01, 1e-12);
    ASSERT_NE(send(command<GraphicOp_ResetImageSize>(NoValue())), nullptr);
    EXPECT_EQ(graphic(kImage).getImageScaleFactors(), std::make_pair(1.0, 1.0));
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_NEAR(graphic(kImage).getImageScaleFactors().second, 0.01, 1e-12) << "exactly, without the floor";

    // A drag seen from the spread moves the image in the frame of a graphic turned by 90 degrees,
    // also on a graphic without an image.
    select({kImage, kRectangle});
    ASSERT_NE(send(command<GraphicOp_SetAngle>(std::numbers::pi / 2.0)), nullptr);
    // Both positions are read after the turn, so the differences below come from the drag alone.
    const PWPosition image = graphic(kImage).getImageLocation().position;
    const PWPosition empty = graphic(kRectangle).getImageLocation().position;
    ASSERT_NE(send(command<GraphicOp_ImageTranslate>(PWPosition(10.0, 0.0))), nullptr);
    EXPECT_NEAR(graphic(kImage).getImageLocation().position.x - image.x, 0.0, 1e-12);
    // Turning the drag (10, 0) back by the graphic's 90 degrees gives (10 cos 90, -10 sin 90),
    // which is (0, -10) in its own frame.
    EXPECT_NEAR(graphic(kImage).getImageLocation().position.y - image.y, -10.0, 1e-12);
    EXPECT_NEAR(graphic(kRectangle).getImageLocation().position.y - empty.y, -10.0, 1e-12);
}

} // namespace
} // namespace Q7_NS::test
