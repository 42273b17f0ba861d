/*
 * Shows a model of three thumbnails in an image browser and checks clicks, selection frames, menu
 * commands and background, then how the thumbnail panel hands on typing. Clicks are aimed by
 * asking the browser for a row's rectangle, so it has to be laid out and shown first. The frame
 * geometry is checked twice, as plain numbers from the cell's static functions and as pixels
 * grabbed from the viewport.
 */
#include "ui/widgets/QCImageBrowserView.h"

#include "support/qt_test_application.h"
#include "ui/widgets/PWCustomThumbsPanel.h"
#include "ui/widgets/PW_UIColourManager.h"
#include "ui/widgets/QCImageBrowserCell.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

using namespace Q7_NS;

namespace {

QImage solidImage(const QColor& colour)
{
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

/// Three spread thumbnails of 200 by 100, the second still loading (no image yet).
class ImageBrowserTest : public ::testing::Test {
protected:
    // The second row gets no decoration, which is how the model says that its image is still
    // loading. The model takes ownership of the items.
    void SetUp() override
    {
        for (int row = 0; row < 3; ++row) {
            auto* item = new QStandardItem(QStringLiteral("Spread %1").arg(row + 1));
            if (row != 1)
                item->setData(solidImage(Qt::white), Qt::DecorationRole);
            model.appendRow(item);
        }
    }

    // Brings a browser to the state the click and pixel tests need: image size and model set, a
    // fixed size, and exposed on screen. Browsers prepared this way lay out their rows alike.
    void prepare(QCImageBrowserView& browser)
    {
        browser.setDisplayImageSize(QSizeF(200, 100));
        browser.setModel(&model);
        browser.resize(800, 400);
        browser.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    }

    // The rectangle is in viewport coordinates, so clicks based on it must go to the viewport and
    // not to the browser itself.
    QRect frameOf(QCImageBrowserView& browser, int row) { return browser.visualRect(model.index(row, 0)); }

    QApplication& application = pw_test::qtTestApplication();
    // Belongs to the fixture, so it outlives the browsers that the tests create as locals.
    QStandardItemModel model;
};

} // namespace

TEST_F(ImageBrowserTest, AClickRightOfTheMiddleHitsTheRightHalf)
{
    QCImageBrowserView browser;
    prepare(browser);
    const QRect frame = frameOf(browser, 0);
    // With an odd width the middle would fall between two pixels, and the boundary check below
    // would lose its meaning.
    ASSERT_EQ(frame.width() % 2, 0);
    const int middle = frame.x() + frame.width() / 2;
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(middle + 1, frame.center().y()));
    EXPECT_TRUE(browser.mouseDownDidHitRightCellSide());
    EXPECT_EQ(browser.selectionSource(), QCImageBrowserView::kSourceMouse);
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(middle, frame.center().y()));
    EXPECT_FALSE(browser.mouseDownDidHitRightCellSide()) << "exactly on the middle is the left half";
}

TEST_F(ImageBrowserTest, AClickOnTheSelectedThumbnailIsReportedAgainOnlyByThePlainBrowser)
{
    QCImageBrowserView browser;
    prepare(browser);
    QSignalSpy changes(&browser, &QCImageBrowserView::imageBrowserSelectionDidChange);
    const QPoint inFirst = frameOf(browser, 0).center();
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, Qt::NoModifier, inFirst);
    EXPECT_EQ(changes.count(), 1);
    // 40 pixels right of the centre is still inside the same 200 wide image, so the selection
    // itself does not change, yet a second report is expected.
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, Qt::NoModifier, inFirst + QPoint(40, 0));
    EXPECT_EQ(changes.count(), 2) << "the other half of the same spread";

    QCThumbsImageBrowserView thumbs;
    prepare(thumbs);
    QSignalSpy thumbChanges(&thumbs, &QCImageBrowserView::imageBrowserSelectionDidChange);
    // The point was taken from the other browser; it fits here because both have the same size,
    // model and image size.
    QTest::mouseClick(thumbs.viewport(), Qt::LeftButton, Qt::NoModifier, inFirst);
    QTest::mouseClick(thumbs.viewport(), Qt::LeftButton, Qt::NoModifier, inFirst + QPoint(40, 0));
    EXPECT_EQ(thumbChanges.count(), 1);
    EXPECT_EQ(thumbs.focusPolicy(), Qt::NoFocus);
}

TEST_F(ImageBrowserTest, SelectionFramesCoverTheHalfTheModeNames)
{
    const QRectF image(50, 30, 200, 100);
    // The right half starts at x 150 and is 100 wide. The frame goes 4 beyond it on each side, so
    // it starts at 146 = 50 + 96 and is 108 wide; vertically 30 - 4 = 26, with a height of 108.
    const QRectF right = QCImageBrowserCell::selectionHighlightRect(image, QCImageBrowserView::kSelectRightHalf);
    EXPECT_EQ(right, QRectF(50 + 96, 26, 108, 108));
    EXPECT_EQ(QCImageBrowserCell::selectionHighlightRect(image, QCImageBrowserView::kSelectLeftHalf),
              QRectF(46, 26, 108, 108));
    EXPECT_EQ(QCImageBrowserCell::selectionHighlightRect(image, QCImageBrowserView::kSelectWhole),
              QRectF(46, 26, 208, 108));
    // Centred across the container in whole units, on its lower edge.
    EXPECT_EQ(QCImageBrowserCell::imageFrame(QRectF(10, 10, 225, 150), QSizeF(200, 100)), QRectF(23, 60, 200, 100));
}

TEST_F(ImageBrowserTest, OnlyALoadedSelectedThumbnailShowsItsFrame)
{
    QCImageBrowserView browser;
    prepare(browser);
    browser.setSelectionFrameMode(QCImageBrowserView::kSelectRightHalf);
    // Returns the colours beside the right and left edges of a row's image. The points lie 2
    // outside the image, within the 4 wide margin of the frame, so the picture itself cannot
    // affect them.
    auto frameColourAt = [&](int row) {
        const QRectF image = QCImageBrowserCell::imageFrame(
            QCImageBrowserCell::imageContainerFrame(frameOf(browser, row)), browser.displayImageSize());
        const QImage shot = browser.viewport()->grab().toImage();
        // The middle of the frame's right side, and of the left half's outer edge.
        return std::pair(shot.pixelColor(QPointF(image.right() + 2.0, image.center().y()).toPoint()),
                         shot.pixelColor(QPointF(image.left() - 2.0, image.center().y()).toPoint()));
    };
    // The pale blue frame over the grey background: clearly bluer than it is red.
    auto looksHighlighted = [](const QColor& c) { return c.blue() > 200 && c.blue() - c.red() > 40; };

    browser.selectionModel()->select(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    auto [rightSide, leftSide] = frameColourAt(0);
    EXPECT_TRUE(looksHighlighted(rightSide));
    EXPECT_FALSE(looksHighlighted(leftSide)) << "mode 2 frames the right half only";

    // ClearAndSelect drops the first row, so this checks a row that is selected but has no image.
    browser.selectionModel()->select(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
    auto [loadingRight, loadingLeft] = frameColourAt(1);
    EXPECT_FALSE(looksHighlighted(loadingRight)) << "still loading: no frame";
    (void)loadingLeft;
}

TEST_F(ImageBrowserTest, ClipboardCommandsAreOffWhileABrowserHasTheKeyboard)
{
    QCImageBrowserView browser;
    // The browser is neither shown nor given a model here, so the answers must come from the tag.
    for (int tag : {43, 44, 60, 70})
        EXPECT_FALSE(browser.validateMenuItem(tag)) << tag;
    for (int tag : {41, 42, 45, 216})
        EXPECT_TRUE(browser.validateMenuItem(tag)) << tag;
}

TEST_F(ImageBrowserTest, TheBackgroundFollowsTheAppearance)
{
    QCImageBrowserView browser;
    prepare(browser);
    EXPECT_EQ(browser.viewport()->palette().color(QPalette::Base), PW_UIColourManager::thumbnailsViewBackgroundColour());
    PW_UIColourManager::applyAppearance(PW_UIColourManager::Appearance::Dark);
    // Lets events still waiting after the switch reach the browser before its palette is read.
    QCoreApplication::processEvents();
    const QColor dark = PW_UIColourManager::thumbnailsViewBackgroundColour();
    EXPECT_EQ(browser.viewport()->palette().color(QPalette::Base), dark);
    const QImage shot = browser.viewport()->grab().toImage();
    // Checks what is really painted, as the palette alone would not show it; rgb() leaves the
    // alpha out of the comparison.
    EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() - 3).rgb(), dark.rgb());
    // The appearance is application-wide and this fixture has no teardown to restore it, so later
    // tests depend on this line.
    PW_UIColourManager::applyAppearance(PW_UIColourManager::Appearance::Light);
}

TEST_F(ImageBrowserTest, TheThumbsPanelPassesTypingToTheDocumentButNotEscape)
{
    // Declared before the panel, which is given a pointer to it, so the panel is destroyed first.
    QWidget document;
    auto* layout = new QVBoxLayout(&document);
    auto* editor = new QLineEdit(&document);
    layout->addWidget(editor);
    document.show();
    // Makes the editor the document's focus widget, the place where typed text should arrive.
    editor->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&document));

    PWCustomThumbsPanel panel;
    panel.setMainWindow(&document);
    // The keys are sent to the panel, not the editor, so text can appear in the editor only if the
    // panel passes it on.
    QTest::keyClicks(&panel, QStringLiteral("ab"));
    QTest::keyClick(&panel, Qt::Key_Escape);
    EXPECT_EQ(editor->text(), QStringLiteral("ab"));
    panel.setMainWindow(nullptr);
    QTest::keyClicks(&panel, QStringLiteral("c"));
    EXPECT_EQ(editor->text(), QStringLiteral("ab")) << "dropped without a document window";
}
