/*
 * Drives the new document sheet as a user would, with simulated keys and clicks on its widgets,
 * then reads back the widgets' state and the settings the sheet hands over. Each test builds its
 * sheets on the fixture's in-memory defaults store and passes a unit index that decides how
 * lengths are shown and typed, while the settings come out in millimetres. Typed text counts only
 * once Return or `create()` commits it, so the tests type first, commit next and look at the
 * result last.
 */
#include "ui/shell/NewDocInfoController.h"

#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWStepper.h"

#include "application/memory_defaults_store.h"
#include "application/q7_user_defaults.h"
#include "support/qt_test_application.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace Q7_NS;

// googletest makes a new fixture for each test, so a default changed in one test can't reach the
// next. Within a test, sheets built on `defaults` share the one store.
struct NewDocInfoControllerTest : ::testing::Test {
    test::MemoryDefaultsStore defaults;

    NewDocInfoControllerTest()
    {
        // Qt widgets can't be constructed without a running application object, so this has to
        // come before any sheet.
        pw_test::qtTestApplication();
        registerUserDefaults(defaults, UserDefaultsEnvironment{});
    }

    /// Replaces the field's text as the user types it.
    static void type(PWNumberField& field, const QString& text)
    {
        // Selecting everything first lets a single Backspace clear the field, whatever it held. No
        // Return is sent here, so the caller must commit the text.
        field.lineEdit().selectAll();
        QTest::keyClick(&field.lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(&field.lineEdit(), text);
    }
};

TEST_F(NewDocInfoControllerTest, EachUnitStartsFromItsOwnDefaultsAndHandsOverMillimetres)
{
    struct Case {
        int units;
        double margin;
        double marginMillimetres;
        double gutterMillimetres;
        const char* a4Text;
    };
    // The margins and gutters differ by unit and are not conversions of one length: 0.75 inches is
    // 0.75 * 25.4 = 19.05 mm, 54 points is 54 / 72 * 25.4 = 19.05 mm, but unit 2 starts at 0.8 *
    // 25.4 = 20.32 mm. Units 1 and 2 both show the page size in inches.
    const Case cases[] = {
        {0, 18.0, 18.0, 5.0, "210.00 mm x 297.00 mm"},
        {1, 0.75, 19.05, 6.35, "8.268\" x 11.693\""},
        {2, 0.8, 20.32, 5.08, "8.268\" x 11.693\""},
        {3, 54.0, 19.05, 14.0 * 25.4 / 72.0, "595.3 pt x 841.9 pt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        NewDocInfoController sheet(defaults, c.units);
        EXPECT_DOUBLE_EQ(sheet.leftMarginText()->floatValue(), c.margin);
        EXPECT_EQ(sheet.pageSizeText()->text(), c.a4Text);
        const NewDocumentSettings settings = sheet.settings();
        for (double margin : {settings.leftMargin, settings.rightMargin, settings.topMargin, settings.bottomMargin})
            EXPECT_NEAR(margin, c.marginMillimetres, 1e-9);
        EXPECT_NEAR(settings.gutter, c.gutterMillimetres, 1e-9);
        // The tolerance still rules out a page rounded to whole points: 595 pt would give 209.90
        // mm, a tenth of a millimetre short.
        EXPECT_NEAR(settings.pageWidth, 210.0, 0.01);
        EXPECT_NEAR(settings.pageHeight, 297.0, 0.01);
        EXPECT_EQ(settings.pageCount, 1);
        EXPECT_EQ(settings.columns, 1);
        EXPECT_FALSE(settings.facingPages);
        EXPECT_FALSE(settings.createTextContainers);
        EXPECT_TRUE(settings.linkTextContainers);
    }
}

TEST_F(NewDocInfoControllerTest, TheGutterIsOfferedOnlyForTextFramesOfMoreThanOneColumn)
{
    NewDocInfoController sheet(defaults, 1);
    EXPECT_FALSE(sheet.columnsText()->isEnabled());
    EXPECT_FALSE(sheet.gutterText()->isEnabled());
    sheet.createTextContainersControl()->setChecked(true);
    EXPECT_TRUE(sheet.columnsText()->isEnabled());
    EXPECT_TRUE(sheet.linkTextContainersControl()->isEnabled());
    EXPECT_FALSE(sheet.gutterText()->isEnabled()) << "one column has no gutter";

    sheet.columnsText()->stepper().click(PWStepper::Direction::Up);
    EXPECT_EQ(sheet.columnsText()->intValue(), 2);
    EXPECT_TRUE(sheet.gutterText()->isEnabled());
    sheet.columnsText()->stepper().click(PWStepper::Direction::Down);
    EXPECT_EQ(sheet.columnsText()->intValue(), 1);
    EXPECT_FALSE(sheet.gutterText()->isEnabled());
    sheet.columnsText()->stepper().click(PWStepper::Direction::Down);
    EXPECT_EQ(sheet.columnsText()->intValue(), 1) << "never fewer than one column";

    type(*sheet.columnsText(), "3");
    QTest::keyClick(&sheet.columnsText()->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(sheet.gutterText()->isEnabled());
    // Three columns were entered just above, so this shows that the column count alone doesn't
    // enable the gutter; the text frames must be switched on too.
    sheet.createTextContainersControl()->setChecked(false);
    EXPECT_FALSE(sheet.gutterText()->isEnabled());
}

TEST_F(NewDocInfoControllerTest, CreatingKeepsCountsAndLengthsWithinTheirBounds)
{
    struct Case {
        const char* what;
        // A pointer to the accessor rather than to a field, because each case builds its own sheet
        // and the field exists only once that sheet does.
        PWNumberField* (NewDocInfoController::*field)() const;
        QString typed;
    };
    const Case cases[] = {
        {"no pages", &NewDocInfoController::pageCountControl, "0"},
        {"ten thousand pages", &NewDocInfoController::pageCountControl, "10000"},
        {"no columns", &NewDocInfoController::columnsText, "0"},
        {"a thousand columns", &NewDocInfoController::columnsText, "1000"},
        {"a negative gutter", &NewDocInfoController::gutterText, "-4"},
        {"a negative margin", &NewDocInfoController::topMarginText, "-4"},
        {"a margin of a metre", &NewDocInfoController::topMarginText, "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewDocInfoController sheet(defaults, 0);
        // The columns field starts out disabled and would not take the typed keys; ticking the box
        // enables it.
        sheet.createTextContainersControl()->setChecked(true);
        type(*(sheet.*c.field)(), c.typed);
        sheet.create();
        // Out-of-range numbers don't keep the sheet open: it is accepted and the settings must
        // already lie within the bounds. A failure here leaves the whole test, including the
        // remaining cases.
        ASSERT_EQ(sheet.result(), QDialog::Accepted);
        const NewDocumentSettings settings = sheet.settings();
        EXPECT_EQ(checkNewDocumentSettings(settings), "");
        EXPECT_GE(settings.pageCount, 1);
        EXPECT_LE(settings.pageCount, kMaxNewDocumentPages);
        EXPECT_GE(settings.columns, 1);
        EXPECT_GE(settings.gutter, 0.0);
        EXPECT_GE(settings.topMargin, 0.0);
        // The sheet uses unit 0, so the typed 1000 means 1000 mm and has to come back as 500 mm or
        // less.
        EXPECT_LE(settings.topMargin, 500.0);
    }

    NewDocInfoController sheet(defaults, 0);
    // The count starts at 1, so every one of these clicks presses against the lower bound.
    for (int i = 0; i < 3; ++i)
        sheet.pageCountControl()->stepper().click(PWStepper::Direction::Down);
    EXPECT_EQ(sheet.numPages(), 1);
    type(*sheet.pageCountControl(), "9999");
    // Return commits 9999 before the stepper is used, so the Up click tests the upper bound and
    // not a half-edited field.
    QTest::keyClick(&sheet.pageCountControl()->lineEdit(), Qt::Key_Return);
    sheet.pageCountControl()->stepper().click(PWStepper::Direction::Up);
    EXPECT_EQ(sheet.numPages(), 9999);
    type(*sheet.pageCountControl(), "12");
    sheet.create();
    EXPECT_EQ(sheet.settings().pageCount, 12) << "the field being edited is committed by Create";
}

TEST_F(NewDocInfoControllerTest, ATextThatIsNoNumberKeepsTheSheetOpen)
{
    NewDocInfoController sheet(defaults, 0);
    // A dialog that was never shown is not visible, so without this the visibility check below
    // would fail whatever `create()` did.
    sheet.show();
    type(*sheet.leftMarginText(), "");
    sheet.create();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_NE(sheet.result(), QDialog::Accepted);
    // The same sheet is used again, which shows that a refused `create()` leaves it able to accept
    // a corrected value.
    type(*sheet.leftMarginText(), "12");
    sheet.create();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(sheet.leftMarginInMM(), 12.0);
}

TEST_F(NewDocInfoControllerTest, ChoosingAPaperShowsItsSizeTurnedAndResetsTheMargins)
{
    NewDocInfoController sheet(defaults, 3);
    // Any value other than the default of 54 points will do; it makes the reset visible further
    // down.
    sheet.leftMarginText()->setFloatValue(10.0);
    sheet.paperControl()->setCurrentIndex(sheet.paperControl()->findData(int(QPageSize::Letter)));
    sheet.orientationControl()->setCurrentIndex(1);
    EXPECT_EQ(sheet.pageSizeText()->text(), "792.0 pt x 612.0 pt");
    EXPECT_EQ(sheet.pageNameText()->text(), QPageSize::name(QPageSize::Letter));
    EXPECT_DOUBLE_EQ(sheet.leftMarginText()->floatValue(), 54.0);
    const NewDocumentSettings settings = sheet.settings();
    // Letter is 612 by 792 points; turned, its width is 792 / 72 * 25.4 = 279.4 mm and its height
    // 612 / 72 * 25.4 = 215.9 mm.
    EXPECT_NEAR(settings.pageWidth, 279.4, 0.01);
    EXPECT_NEAR(settings.pageHeight, 215.9, 0.01);
    EXPECT_EQ(settings.paperName, QPageSize::name(QPageSize::Letter).toStdString());

    // The sheet is still turned at this point, so a width of 148 mm, the short edge of A5, shows
    // that `false` also sets it upright again.
    sheet.setPaper(QPageSize::A5, false);
    EXPECT_EQ(sheet.paperControl()->currentText(), QPageSize::name(QPageSize::A5));
    EXPECT_NEAR(sheet.settings().pageWidth, 148.0, 0.01);
}

TEST_F(NewDocInfoControllerTest, FacingPagesNameTheMarginsInsideAndOutside)
{
    NewDocInfoController sheet(defaults, 0);
    EXPECT_EQ(sheet.leftMarginLabel()->text(), "Left");
    EXPECT_EQ(sheet.rightMarginLabel()->text(), "Right");
    sheet.facingPagesControl()->setChecked(true);
    EXPECT_EQ(sheet.leftMarginLabel()->text(), "Inside");
    EXPECT_EQ(sheet.rightMarginLabel()->text(), "Outside");
    EXPECT_TRUE(sheet.settings().facingPages);
}

TEST_F(NewDocInfoControllerTest, TheFurtherOptionsOpenAsTheyWereLeft)
{
    // Stored before the sheet is built, so that the sheet finds the option already set when it
    // opens.
    defaults.stored["ShowMoreNewDocOptions"] = true;
    {
        NewDocInfoController sheet(defaults, 0);
        sheet.show();
        EXPECT_TRUE(sheet.isFullSize());
        EXPECT_TRUE(sheet.moreOptionsContainer()->isVisible());
        EXPECT_EQ(sheet.moreOptionsButton()->text(), "Fewer Options");
        sheet.moreOptionsButton()->click();
        EXPECT_FALSE(sheet.moreOptionsContainer()->isVisible());
        EXPECT_EQ(sheet.moreOptionsButton()->text(), "More Options");
    }
    // Read after the first sheet has gone out of scope, so the choice must have outlived it in the
    // store, where the next sheet picks it up.
    EXPECT_FALSE(defaults.stored.at("ShowMoreNewDocOptions").toBool());
    NewDocInfoController next(defaults, 0);
    next.show();
    EXPECT_FALSE(next.isFullSize());
    EXPECT_FALSE(next.moreOptionsContainer()->isVisible());
}

} // namespace
