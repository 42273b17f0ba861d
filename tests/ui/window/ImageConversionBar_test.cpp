// A picture pasted or dropped into a document window while Ghostscript converts it: the window's
// conversion strip shows it, Cancel (or Escape) stops it and takes the placeholder back through
// the undo history, an undo cancels it and a redo starts it again, and a failed conversion is
// told in an alert with its placeholder taken back.
#include "ui/window/DocWindowController.h"
#include "ui/window/ImageConversionBar.h"

#include "core_engine/commands/q7_insertion_selection_commands.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/selection/q7_clipboard_graphic_collection.h"
#include "integration/images/q7_image_conversion.h"
#include "support/commands.h"
#include "support/qt_test_application.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "ui/wait_until.h"

using namespace Q7_NS;

namespace {

// The procedure {} loop runs forever, so this picture's conversion stays Running until something
// cancels it. Tests can then look at the strip in mid-conversion without racing against
// Ghostscript.
const std::string kEndlessEPS = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\n{} loop\n";
const std::string kBoxEPS = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\n0 0 72 36 rectfill showpage\n%%EOF\n";
// An undefined operator raises a PostScript error, which brings the conversion to Failed rather
// than Finished.
const std::string kBrokenEPS = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\nnosuchoperator\n";

// Fixture with one shown document window per test. The window owns the document, and the strip is
// found among its children, so the raw pointers document and bar are valid only until TearDown
// resets the window.
class ImageConversionBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PW_REQUIRE_TOOL("gs");
        pw_test::qtTestApplication();
        // A static switch, not a setting of this window, so TearDown turns it off again. It has to
        // be on before the first paste: waiting for kEndlessEPS to finish would never return.
        ImageConversions::setAsynchronous(true);
        auto made = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
        // The pointer is taken before the move below hands the document to the window.
        document = made.get();
        window = std::make_unique<DocWindowController>(std::move(made), "pictures.pwd");
        window->show();
        // findChild gives null when the window has no such strip; the first test asserts that it
        // is there.
        bar = window->findChild<ImageConversionBar*>();
    }
    void TearDown() override
    {
        // A message box is a top-level widget even when the window is its parent, so the alert a
        // failed conversion leaves open is found here and closed before its parent goes.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget))
                box->close();
        window.reset();
        ImageConversions::setAsynchronous(false);
    }

    /// Pastes the picture of the PostScript as a new graphic, as the window's paste does;
    /// returns its conversion.
    std::shared_ptr<ImageConversion> paste(const std::string& eps)
    {
        std::unique_ptr<RenderImage_IF> image =
            makeVectorImage(ImageConversion::Kind::EPS, std::vector<uint8_t>(eps.begin(), eps.end()));
        // The conversion is fetched before the image moves into the graphic. The shared pointer
        // lets a test read the state after the placeholder has left the document. Casting to a
        // reference throws if the image is not a converting one.
        std::shared_ptr<ImageConversion> conversion = dynamic_cast<ConvertingImage&>(*image).conversion();
        auto graphics = std::make_unique<ClipboardGraphics>();
        graphics->addGraphic(makeImageDE(std::move(image), PWExtents(100, 100)));
        // Run as a document command, the insertion becomes one step of the undo history, which is
        // what the undo counts in the tests measure.
        document->executeCommand(SelectionCMD_AppendGraphicCollection::createDocCMD(
            std::make_unique<ClipboardGraphicCollection>(std::move(graphics)), document, false, 0));
        return conversion;
    }

    // Unlike isVisible(), isHidden() does not depend on whether the parent window is showing.
    bool shown() const { return bar->conversionsShown() > 0 && !bar->isHidden(); }

    Document* document = nullptr;
    std::unique_ptr<DocWindowController> window;
    ImageConversionBar* bar = nullptr;
};

TEST_F(ImageConversionBarTest, UndoCancelsTheConversionRedoStartsItAgainAndCancelTakesThePlaceholderBack)
{
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isHidden());
    const std::size_t before = document->getUndoCount();
    const std::shared_ptr<ImageConversion> conversion = paste(kEndlessEPS);
    EXPECT_TRUE(ImageConversionBar::documentHolds(*document, *conversion));
    EXPECT_TRUE(shown()) << "the placeholder is in at once and the strip says it converts";
    EXPECT_EQ(bar->message()->text(), "Converting the picture…");

    // Undo and redo act on the same conversion object, so one pointer follows it from Running to
    // Cancelled and back to Running.
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(conversion->state(), ImageConversion::State::Cancelled) << "nobody waits for the picture now";
    EXPECT_FALSE(shown());
    ASSERT_NE(document->redo(), nullptr);
    EXPECT_EQ(conversion->state(), ImageConversion::State::Running);
    EXPECT_TRUE(shown());

    QTest::mouseClick(bar->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(conversion->state(), ImageConversion::State::Cancelled);
    EXPECT_FALSE(shown());
    EXPECT_EQ(document->getUndoCount(), before) << "the insertion went back through the history";
    // With 0 steps before, the paste makes 1, the undo 0, the redo 1 and Cancel 0 again, which
    // leaves the insertion as the single step to redo.
    EXPECT_EQ(document->getRedoCount(), 1u);
    EXPECT_FALSE(ImageConversionBar::documentHolds(*document, *conversion));
}

TEST_F(ImageConversionBarTest, CancelTakesBackThePicturesThatAreTheLastStepsAndKeepsTheOthers)
{
    const std::size_t before = document->getUndoCount();
    const std::shared_ptr<ImageConversion> first = paste(kEndlessEPS);
    const std::shared_ptr<ImageConversion> second = paste(kEndlessEPS);
    EXPECT_EQ(bar->conversionsShown(), 2u);
    EXPECT_EQ(bar->message()->text(), "Converting 2 pictures…");
    bar->cancelConversions();
    EXPECT_EQ(first->state(), ImageConversion::State::Cancelled);
    EXPECT_EQ(second->state(), ImageConversion::State::Cancelled);
    EXPECT_EQ(document->getUndoCount(), before) << "both insertions were the last steps";
    EXPECT_FALSE(shown());

    // A picture with another step after it keeps its placeholder (and its bytes) when cancelled.
    const std::shared_ptr<ImageConversion> kept = paste(kEndlessEPS);
    // This insertion lies on top of the one for kept, so undoing that one would mean undoing this
    // finished picture too. Waiting for the finish leaves kept as the only conversion for Escape
    // to cancel.
    const std::shared_ptr<ImageConversion> finished = paste(kBoxEPS);
    PW_WAIT_UNTIL(finished->state() == ImageConversion::State::Finished, 30000);
    const std::size_t steps = document->getUndoCount();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QWidget* focus = QApplication::focusWidget();
    // The key goes to the widget with the focus, as a typed one would, or to the window itself
    // when nothing has it.
    QTest::keyClick(focus != nullptr ? focus : window.get(), Qt::Key_Escape);
    EXPECT_EQ(kept->state(), ImageConversion::State::Cancelled) << "Escape cancels while the strip shows";
    EXPECT_EQ(document->getUndoCount(), steps);
    EXPECT_TRUE(ImageConversionBar::documentHolds(*document, *kept));
    EXPECT_FALSE(shown());
}

TEST_F(ImageConversionBarTest, AFinishedPictureStaysAndAFailedOneIsToldAndTakenBack)
{
    const std::size_t before = document->getUndoCount();
    const std::shared_ptr<ImageConversion> good = paste(kBoxEPS);
    EXPECT_TRUE(shown());
    PW_WAIT_UNTIL(good->state() == ImageConversion::State::Finished, 30000);
    // The strip may hide a little after the state changes, so it gets a wait of its own.
    PW_WAIT_UNTIL(!shown(), 5000);
    EXPECT_EQ(document->getUndoCount(), before + 1);
    EXPECT_TRUE(ImageConversionBar::documentHolds(*document, *good));

    // The count goes from before + 1 to before + 2 with this paste, and the wait ends when the
    // failure has brought it back to before + 1. The good picture's step stays.
    const std::shared_ptr<ImageConversion> broken = paste(kBrokenEPS);
    // The failed picture's insertion is undone once the window hears of the end.
    PW_WAIT_EQ(document->getUndoCount(), before + 1, 30000);
    EXPECT_EQ(broken->state(), ImageConversion::State::Failed);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(ImageConversionBar::documentHolds(*document, *broken));
    QMessageBox* alert = nullptr;
    // The alert may come later than the undo, so it is polled for among the window's children.
    PW_WAIT_UNTIL((alert = window->findChild<QMessageBox*>()) != nullptr, 5000);
    EXPECT_EQ(alert->windowTitle(), "Unable to Use Image");
    EXPECT_TRUE(alert->text().contains("Ghostscript"));
}

} // namespace
