// The drag steps and arrow keys as the tools send them: nudges move by the grid over the zoom
// step with the modifiers, image handle drags keep the opposite sides where asked and undo like
// any other change, and the view hears of a changed shape while the graphic stays selected.

#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_image_ops.h"
#include "core_engine/commands/q7_placement_ops.h"
#include "core_engine/commands/q7_transform_commands.h"
#include "core_engine/commands/q7_transform_selection_commands.h"
#include "support/fake_render_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS::test {
namespace {

/// Counts the document's model-change notifications.
class ModelChanges : public DocumentObserverImpl {
public:
    // Only the number of notifications matters, so the document argument stays unused. The drag
    // test reads count between steps to see which of them reported a change.
    void receiveModelChange(Document&) override { ++count; }
    int count = 0;
};

// Adds to the command fixture an observer on the context and a way to put the image frame into a
// known state. The tests send commands and compare written() before and after, so a change that
// undo leaves behind shows up as differing text.
class TransformSelectionCommands : public GraphicCommandFixture {
protected:
    // observer is a member, so it is already constructed when this body runs. It is destroyed
    // before the base class that holds context, which is why the destructor has to detach it
    // first.
    TransformSelectionCommands() { context.attach(&observer); }
    ~TransformSelectionCommands() override { context.detach(&observer); }

    /// The image frame placed freely by its own location, manual size, aspect unlocked.
    void freeImage(bool locked = false)
    {
        // Replaces the current selection, so a test that needs another one calls select
        // afterwards, as the nudge test does. The sends below go through the history too, so tests
        // read getUndoCount after this call before counting their own entries.
        select({kImage});
        ASSERT_NE(send(std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_SetImageFillAndAlignType>>(
                      std::make_pair(int(kImageManual), int(kAlignFit)))),
                  nullptr);
        ASSERT_NE(send(std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_ResetImageSize>>(NoValue())), nullptr);
        // The lock must not change the size by itself: the checks below expect 30 x 20 locked or
        // not, and the drag cases are worked out from these numbers.
        ASSERT_NE(send(std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_LockImageScaleAspect>>(locked)),
                  nullptr);
        ASSERT_NEAR(graphic(kImage).getImagePlacement().extents.width, 30.0, 1e-12);
        ASSERT_NEAR(graphic(kImage).getImagePlacement().extents.height, 20.0, 1e-12);
    }

    pw_test::RecordingContextObserver observer;
};

TEST_F(TransformSelectionCommands, NudgesMoveByTheGridOverTheZoomStepWithTheModifiers)
{
    constexpr uint64_t shift = 0x20000, option = 0x80000, capsLock = 0x10000;
    // One key press for each of the two commands, with the expected moves in mm. They are separate
    // because the modifiers act on the graphic only: shift at 100 % gives 5 for the graphic and
    // still 0.5 for the image.
    struct Case {
        double zoom;
        uint64_t flags;
        int direction;
        PWPosition graphics;
        PWPosition image;
    };
    // A 5 mm grid: at 100 % a key press moves a tenth of it.
    const std::vector<Case> cases = {
        {100, 0, kNudgeRight, {0.5, 0}, {0.5, 0}},
        {100, shift, kNudgeRight, {5, 0}, {0.5, 0}},
        {100, shift | option, kNudgeRight, {0.1, 0}, {0.5, 0}},
        {100, option | capsLock, kNudgeLeft, {-0.5, 0}, {-0.5, 0}},
        {100, 0, kNudgeUp, {0, 0.5}, {0, 0.5}},
        {100, 0, kNudgeDown, {0, -0.5}, {0, -0.5}},
        {20, 0, kNudgeDown, {0, -5}, {0, -5}},
        {40, shift, kNudgeLeft, {-10, 0}, {-1, 0}},
        {800, 0, kNudgeUp, {0, 0.1}, {0, 0.1}},
        {3000, 0, kNudgeRight, {0.025, 0}, {0.025, 0}},
    };
    freeImage();
    // Entries left by freeImage, kept apart so that the count after the loop covers the nudges
    // alone.
    const std::size_t settings = document->getUndoCount();
    select({kRectangle, kImage});
    // The plain steps are the 5 mm grid over a number that grows with the zoom: 5 / 1 at 20 %, 5 /
    // 5 at 40 %, 5 / 10 at 100 %, 5 / 50 at 800 % and 5 / 200 at 3000 %. Shift makes the graphic's
    // step ten times as large, 1 to 10 at 40 %; shift with option makes it a fifth, 0.5 to 0.1 at
    // 100 %.
    for (const Case& c : cases) {
        context.zoom = c.zoom;
        context.modifierFlags = c.flags;
        // Nothing is undone between cases, so the moves add up and each case measures from where
        // the one before it stopped.
        const PWPosition rectangle = graphic(kRectangle).getLocation().position;
        const PWPosition image = graphic(kImage).getImageLocation().position;
        ASSERT_NE(send(std::make_unique<SelectionCMD_NudgeGraphics>(c.direction)), nullptr) << c.zoom;
        const PWPosition moved = graphic(kRectangle).getLocation().position - rectangle;
        EXPECT_NEAR(moved.x, c.graphics.x, 1e-12) << c.zoom << " " << c.flags;
        EXPECT_NEAR(moved.y, c.graphics.y, 1e-12) << c.zoom << " " << c.flags;
        // Read again after the frame has moved. The image location is relative to its frame, so
        // the frame's nudge must not show up in it.
        const PWPosition imageBefore = graphic(kImage).getImageLocation().position;
        EXPECT_EQ(imageBefore, image) << "the frame carries its image";
        ASSERT_NE(send(std::make_unique<SelectionCMD_NudgeImage>(c.direction)), nullptr);
        const PWPosition imageMoved = graphic(kImage).getImageLocation().position - imageBefore;
        EXPECT_NEAR(imageMoved.x, c.image.x, 1e-12) << c.zoom << " " << c.flags;
        EXPECT_NEAR(imageMoved.y, c.image.y, 1e-12) << c.zoom << " " << c.flags;
    }
    EXPECT_EQ(SelectionCMD_NudgeGraphics(kNudgeUp).getName(), "SelectionCMD_NudgeGraphics");
    EXPECT_EQ(SelectionCMD_NudgeImage(kNudgeUp).getName(), "SelectionCMD_NudgeImage");

    // Every nudge is one entry; undoing them all gives back the file.
    context.zoom = 100;
    context.modifierFlags = 0;
    const std::size_t entries = document->getUndoCount();
    // Ten cases with two sends each make 20 entries on top of the settings.
    EXPECT_EQ(entries, settings + 2 * cases.size());
    // Goes on past the nudges and takes back the settings from freeImage as well, so start below
    // is the file before them, not the state in which the loop began.
    while (document->getUndoCount() != 0)
        ASSERT_NE(document->undo(), nullptr);
    const std::string start = written();
    ASSERT_NE(send(std::make_unique<SelectionCMD_NudgeGraphics>(kNudgeLeft)), nullptr);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == start);

    // Without a context there is no step and nothing to send.
    manager.currentPC = nullptr;
    // With no context to give zoom and modifiers the offset is a zero position, and both commands
    // report themselves invalid. This stands last because the context is not put back.
    EXPECT_EQ(SelectionCMD_NudgeGraphics::nudgeOffset(kNudgeRight), PWPosition());
    EXPECT_FALSE(SelectionCMD_NudgeGraphics(kNudgeRight).isValid());
    EXPECT_FALSE(SelectionCMD_NudgeImage(kNudgeRight).isValid());
}

TEST_F(TransformSelectionCommands, ImageHandleDragsMoveTheDraggedSidesAndUndoAsOneEntry)
{
    // The image starts at 30 x 20 in every case. delta is the drag in page coordinates; shift is
    // the move of the image location in the graphic's own frame, as the turned cases show.
    struct Case {
        const char* what;
        bool aboutPosition;
        bool locked;
        double graphicAngle;
        int handle;
        PWPosition delta;
        PWExtents size;
        PWPosition shift;
    };
    // With this turn a page drag of (0, 10) is (10, 0) in the graphic's frame. The max-x handle
    // then widens 30 to 40, while the min-x handle narrows it to 20 and moves the location by 10
    // in x.
    const double quarter = std::numbers::pi / 2.0;
    // An edge handle ignores the other axis, hence the values of 99 that must have no effect.
    // Dragging a min side moves the location so that the opposite side stays: 30 - 35 would be -5,
    // the width is held at 1 and the location moves by 30 - 1 = 29. When locked, x decides: 30 - 6
    // = 24 wide gives 24 * 20 / 30 = 16 high, and the location moves by 20 - 16 = 4 in y.
    const std::vector<Case> cases = {
        {"min-x edge past the max-x side", true, false, 0, kImageHandleMinX, {35, 0}, {1, 20}, {29, 0}},
        {"the same without moving the location", false, false, 0, kImageHandleMinX, {35, 0}, {1, 20}, {0, 0}},
        {"max-x edge outwards", true, false, 0, kImageHandleMaxX, {10, 99}, {40, 20}, {0, 0}},
        {"max-y edge inwards", true, false, 0, kImageHandleMaxY, {99, -5}, {30, 15}, {0, 0}},
        {"min-y edge inwards", true, false, 0, kImageHandleMinY, {0, 5}, {30, 15}, {0, 5}},
        {"min-x min-y corner", true, false, 0, kImageHandleMinXMinY, {6, -4}, {24, 24}, {6, -4}},
        {"max-x min-y corner", true, false, 0, kImageHandleMaxXMinY, {6, 4}, {36, 16}, {0, 4}},
        {"min-x max-y corner", true, false, 0, kImageHandleMinXMaxY, {-6, 4}, {36, 24}, {-6, 0}},
        {"max-x max-y corner", true, false, 0, kImageHandleMaxXMaxY, {3, 2}, {33, 22}, {0, 0}},
        {"an unknown code is the min-x min-y corner", true, false, 0, 3, {6, -4}, {24, 24}, {6, -4}},
        {"locked: the corner sets x and y follows", true, true, 0, kImageHandleMinXMinY, {6, 99}, {24, 16}, {6, 4}},
        {"locked: the max-x max-y corner", true, true, 0, kImageHandleMaxXMaxY, {15, -99}, {45, 30}, {0, 0}},
        {"a turned graphic: the drag in its frame", true, false, quarter, kImageHandleMaxX, {0, 10}, {40, 20}, {0, 0}},
        {"a turned graphic, min-x side", true, false, quarter, kImageHandleMinX, {0, 10}, {20, 20}, {10, 0}},
    };
    for (const Case& c : cases) {
        freeImage(c.locked);
        if (c.graphicAngle != 0.0) {
            ASSERT_NE(send(std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_SetAngle>>(c.graphicAngle)), nullptr);
        }
        // Taken after the settings and the turn, so the checks below see the drag as one entry and
        // nothing of the setup.
        const std::string before = written();
        const std::size_t entries = document->getUndoCount();
        const PWPosition location = graphic(kImage).getImageLocation().position;
        DE_IF& frame = graphic(kImage);
        // The wrapper chosen below takes this command over, so isUndoable has to be asked while
        // inner still holds it. The two forms differ in whether the location moves: the same drag
        // of 35 shifts it by 29 in one and by 0 in the other.
        auto inner = c.aboutPosition ? SelectionCMD_ScaleImageAboutPosition::createDocCMD(frame, c.handle, c.delta)
                                     : SelectionCMD_ScaleImage::createDocCMD(frame, c.handle, c.delta);
        ASSERT_NE(inner, nullptr) << c.what;
        EXPECT_TRUE(inner->isUndoable()) << "resizing an image keeps the history";
        std::unique_ptr<DocCMD_IF> step;
        if (c.aboutPosition)
            step = std::make_unique<SelectionCMD_ScaleImageAboutPosition>(std::move(inner));
        else
            step = std::make_unique<SelectionCMD_ScaleImage>(std::move(inner));
        ASSERT_NE(send(std::move(step)), nullptr) << c.what;
        EXPECT_EQ(document->getUndoCount(), entries + 1) << c.what;
        EXPECT_NEAR(frame.getImagePlacement().extents.width, c.size.width, 1e-9) << c.what;
        EXPECT_NEAR(frame.getImagePlacement().extents.height, c.size.height, 1e-9) << c.what;
        const PWPosition shift = frame.getImageLocation().position - location;
        EXPECT_NEAR(shift.x, c.shift.x, 1e-9) << c.what;
        EXPECT_NEAR(shift.y, c.shift.y, 1e-9) << c.what;
        const std::string after = written();
        ASSERT_NE(document->undo(), nullptr);
        EXPECT_TRUE(written() == before) << c.what;
        ASSERT_NE(document->redo(), nullptr);
        EXPECT_TRUE(written() == after) << c.what;
        // Empties the history, settings and turn included, so the next case does not start from
        // this one's size or angle.
        while (document->getUndoCount() != 0)
            ASSERT_NE(document->undo(), nullptr);
    }

    // A graphic without an image is left alone, both ways.
    select({kRectangle});
    const std::string start = written();
    ASSERT_NE(send(std::make_unique<SelectionCMD_ScaleImage>(
                  SelectionCMD_ScaleImage::createDocCMD(graphic(kRectangle), kImageHandleMaxX, {10, 0}))),
              nullptr);
    EXPECT_TRUE(written() == start);
    // The loop emptied the history, so a successful undo here belongs to the resize: it left an
    // entry although the file text did not change.
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == start);

    // Which form the image tool takes.
    freeImage();
    // The answer follows the fill type: true for the manual placement from freeImage, false once
    // the same graphic is switched to kImageFit.
    EXPECT_TRUE(isImageScaledAboutPosition(graphic(kImage)));
    ASSERT_NE(send(std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_SetImageFillType>>(int(kImageFit))),
              nullptr);
    EXPECT_FALSE(isImageScaledAboutPosition(graphic(kImage)));
}

TEST_F(TransformSelectionCommands, DragStepsTellTheViewOfTheShapeAndKeepTheSelection)
{
    select({kRectangle});
    DE_IF& square = graphic(kRectangle);
    const std::string before = written();
    ModelChanges changes;
    document->attach(&changes);
    // Drops what the setup may have logged, so the comparisons below hold the drag alone.
    // observer.log is not cleared here, which is why its entries are counted by name further down.
    context.selection.calls.clear();
    context.calls.clear();

    auto stream = std::make_unique<GraphicScalerCommandStream>();
    // Steps act on the document as soon as the stream runs them, but they reach its history only
    // when addCommand takes the whole stream.
    stream->executeCommand(std::make_unique<SelectionCMD_BeginScaleGraphicAboutPosition>(
                               SelectionCMD_BeginScaleGraphicAboutPosition::createDocCMD(square)),
                           *document, false);
    EXPECT_EQ(changes.count, 0) << "the begin step records no change";
    // Factors refer to the outline at the begin step, not to the previous step: 40 mm becomes 60
    // and then 80, where multiplying up would give 120. The origin can be read anew for each step
    // because it is the fixed point and stays put.
    for (const double factor : {1.5, 2.0})
        stream->executeCommand(std::make_unique<SelectionCMD_ScaleGraphicAboutPosition>(
                                   SelectionCMD_ScaleGraphicAboutPosition::createDocCMD(
                                       square, square.getBounds().origin, std::make_pair(factor, factor))),
                               *document, false);
    const int afterSteps = changes.count;
    EXPECT_EQ(afterSteps, 2);
    stream->executeCommand(std::make_unique<SelectionCMD_EndScaleGraphicAboutPosition>(
                               SelectionCMD_EndScaleGraphicAboutPosition::createDocCMD(square)),
                           *document, false);
    EXPECT_EQ(changes.count, afterSteps) << "nor does the end step";
    ASSERT_NE(document->addCommand(std::move(stream)), nullptr);
    EXPECT_NEAR(square.getBounds().extents.width, 80.0, 1e-9);
    EXPECT_EQ(std::count(observer.log.begin(), observer.log.end(), "SelectionShapeChanged"), 2);
    EXPECT_TRUE(context.selection.calls.empty()) << "the dragged graphic stays selected";
    // Each of the four factory calls asks the context for a selection reference, and each scale
    // step also sets the page when it runs. No further page call follows, so addCommand does not
    // run the steps a second time.
    EXPECT_EQ(context.calls, (std::vector<std::string>{"makeSelectedGraphicsRef", "makeSelectedGraphicsRef",
                                                       "setCurrentPage 0", "makeSelectedGraphicsRef",
                                                       "setCurrentPage 0", "makeSelectedGraphicsRef"}));

    context.calls.clear();
    // One undo takes back both scale steps, since the stream is a single entry.
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == before);
    // The selection log was empty until this undo, so its first entry shows that the old selection
    // is cleared silently. The notifying call is the reselection, which comes last.
    EXPECT_EQ(context.selection.calls.front(), "clearSelection silent");
    EXPECT_EQ(context.calls.back(), "selectGraphicsAfterCommand 0 notify");

    // Rotating and moving a vertex through their wrappers, undone to the start.
    context.calls.clear();
    // Cleared so that the whole log can be compared below, one entry for the rotation and one for
    // the vertex move. That comparison stands before the undos, which may log more.
    observer.log.clear();
    ASSERT_NE(send(std::make_unique<SelectionCMD_RotateGraphicAboutPosition>(
                  SelectionCMD_RotateGraphicAboutPosition::createDocCMD(square, square.getBounds().centre, 0.5))),
              nullptr);
    EXPECT_NEAR(square.getLocation().orientation.angle, 0.5, 1e-12);
    ASSERT_NE(send(std::make_unique<SelectionCMD_MoveGraphicCtlVertexToPosition>(
                  SelectionCMD_MoveGraphicCtlVertexToPosition::createDocCMD(square, PWPosition(-7, -3), 0, 0))),
              nullptr);
    EXPECT_EQ(observer.log, (std::vector<std::string>{"SelectionShapeChanged", "SelectionShapeChanged"}));
    ASSERT_NE(document->undo(), nullptr);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == before);
    document->detach(&changes);

    // Without a context no factory builds anything, and a wrapper without a command never runs.
    manager.currentPC = nullptr;
    // The factories get their selection reference from the context, as the call log above shows,
    // so without one they return null. A wrapper holding null reports itself invalid.
    EXPECT_EQ(SelectionCMD_BeginScaleGraphicAboutPosition::createDocCMD(square), nullptr);
    EXPECT_EQ(SelectionCMD_RotateGraphicAboutPosition::createDocCMD(square, {}, 1.0), nullptr);
    EXPECT_EQ(SelectionCMD_ScaleImage::createDocCMD(square, kImageHandleMaxX, {1, 1}), nullptr);
    EXPECT_EQ(SelectionCMD_MoveGraphicCtlVertexToPosition::createDocCMD(square, {}, 0, 0), nullptr);
    EXPECT_FALSE(SelectionCMD_ScaleGraphicAboutPosition(nullptr).isValid());
}

} // namespace
} // namespace Q7_NS::test
