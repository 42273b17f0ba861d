/*
 * Types into a number field key by key and checks what it accepts, shows and commits, then checks
 * the formatter that turns numbers into text and back. The formatter supplies limits, digits and
 * suffix; the field applies them twice, to each key while typing and to the whole text on Return.
 * Most tests share a fixture with a millimetre field, while the last one builds its own window,
 * because it has to destroy the field in the middle of an edit.
 */
#include "ui/widgets/PWNumberField.h"

#include "support/qt_test_application.h"
#include "ui/widgets/UnitTables.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace Q7_NS;

namespace {

// Gives each test a fresh field in millimetres from 0 to 100. The C locale fixes the decimal
// point, so the expected texts do not depend on the machine's settings.
class NumberFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PWNumberFormatter formatter;
        formatter.setLocale(QLocale::c());
        setupUnitNumberFormatter(formatter, kUnitsMillimetres, 100.0F, 0.0F);
        field.setFormatter(formatter);
        field.resize(160, 24);
    }

    // Empties the text first, so that what an earlier case left behind cannot mix with the new
    // keys. The keys go to the inner line edit one at a time, so each is accepted or refused by
    // itself.
    void typeIntoEmptyField(const QString& keys)
    {
        field.setStringValue(QString());
        QTest::keyClicks(&field.lineEdit(), keys);
    }

    // Stands before the field because members are built in order of declaration, and a widget
    // needs an existing QApplication.
    QApplication& application = pw_test::qtTestApplication();
    PWNumberField field;
};

// Image equality also looks at the pixel format, so both sides are brought to the same one and
// only the picture decides.
bool sameImage(const QImage& a, const QImage& b)
{
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST_F(NumberFieldTest, AMixedFieldIsEmptyAndDrawsItsPlaceholder)
{
    field.setFloatValue(12.5);
    EXPECT_EQ(field.stringValue(), QStringLiteral("12.50 mm"));
    field.setStringValue(QString());
    EXPECT_TRUE(field.isEmpty());
    EXPECT_EQ(field.placeholder(), QStringLiteral("<mult>"));
    EXPECT_DOUBLE_EQ(field.floatValue(), 12.5) << "the value for stepping is kept";

    // The placeholder is what the empty field shows: without it the field draws differently.
    const QImage withPlaceholder = field.grab().toImage();
    field.setPlaceholder(QString());
    const QImage blank = field.grab().toImage();
    EXPECT_FALSE(sameImage(withPlaceholder, blank));
    field.setPlaceholder(QStringLiteral("<multiple>"));
    EXPECT_FALSE(sameImage(field.grab().toImage(), withPlaceholder));
}

TEST_F(NumberFieldTest, RefusesKeysThatTakeTheTextBeyondItsBounds)
{
    // Each key is judged by the text it would produce. In "1000" the fourth digit would make 1000,
    // above 100, so "100" stays. In "100.5" the point passes, since "100." is still 100, and only
    // the 5 is refused.
    struct Case {
        const char* name;
        const char* keys;
        const char* text;
    };
    const Case cases[] = {
        {"a fourth digit passes the maximum", "1000", "100"},
        {"a fraction above the maximum", "100.5", "100."},
        {"letters", "4x2", "42"},
        {"a minus below a minimum of 0", "-3", "3"},
        {"a fraction inside", "99.75", "99.75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        typeIntoEmptyField(QString::fromLatin1(c.keys));
        EXPECT_EQ(field.stringValue(), QString::fromLatin1(c.text));
    }
}

TEST_F(NumberFieldTest, ReturnCommitsTheNumberInTheFieldsFormat)
{
    QSignalSpy committed(&field, &PWNumberField::valueCommitted);
    typeIntoEmptyField(QStringLiteral("7.256"));
    QTest::keyClick(&field.lineEdit(), Qt::Key_Return);
    ASSERT_EQ(committed.count(), 1);
    // Only the text is rounded to two digits: the signal and the stored value keep the 7.256 that
    // was typed, while the field shows 7.26.
    EXPECT_NEAR(committed.at(0).at(0).toDouble(), 7.256, 1e-9);
    EXPECT_EQ(field.stringValue(), QStringLiteral("7.26 mm"));
    EXPECT_NEAR(field.floatValue(), 7.256, 1e-9);
}

TEST_F(NumberFieldTest, ATextBelowAPositiveMinimumIsRaisedToItOnReturn)
{
    PWNumberFormatter formatter = field.formatter();
    // A text below the minimum cannot be refused key by key, or no number starting with 5 could be
    // entered here. The lower limit therefore takes effect only on Return.
    formatter.setMinimum(10.0);
    field.setFormatter(formatter);
    QSignalSpy committed(&field, &PWNumberField::valueCommitted);
    typeIntoEmptyField(QStringLiteral("5"));
    EXPECT_EQ(field.stringValue(), QStringLiteral("5")) << "on its way to 50";
    QTest::keyClick(&field.lineEdit(), Qt::Key_Return);
    ASSERT_EQ(committed.count(), 1);
    EXPECT_DOUBLE_EQ(committed.at(0).at(0).toDouble(), 10.0);
}

TEST_F(NumberFieldTest, ABoundTheFractionDigitsCannotHoldIsReachedOnReturn)
{
    // 1 mm is 0.0394 in and 2.835 pt: written with the unit's digits it lies below itself.
    const struct {
        const char* name;
        int units;
        float maximum, minimum;
        const char* keys;
        const char* shown;
        double committed;
    } cases[] = {
        {"below the least inch", kUnitsInches, 500.0F, 1.0F, "0.01", "0.039 in", 1.0 / 25.4},
        {"below the least point", kUnitsPoints, 500.0F, 1.0F, "1", "2.8 pt", 72.0 / 25.4},
        {"the least point as shown", kUnitsPoints, 500.0F, 1.0F, "2.8", "2.8 pt", 72.0 / 25.4},
        {"the largest inch as shown", kUnitsInches, 50.0F, 0.0F, "1.969", "1.969 in", 50.0 / 25.4},
    };
    // The minimum of 1 mm is 72 / 25.4 = 2.8346 pt, shown with one digit as 2.8, which is below
    // the limit. Return must then commit 2.8346, not 2.8. At the upper end 50 mm is 1.9685 in but
    // is shown as 1.969, above the limit, and again the exact bound is committed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PWNumberFormatter formatter;
        formatter.setLocale(QLocale::c());
        setupUnitNumberFormatter(formatter, static_cast<unsigned>(c.units), c.maximum, c.minimum);
        field.setFormatter(formatter);
        // A new spy for each case, so the count of one below means this case's commit alone.
        QSignalSpy committed(&field, &PWNumberField::valueCommitted);
        typeIntoEmptyField(QString::fromLatin1(c.keys));
        QTest::keyClick(&field.lineEdit(), Qt::Key_Return);
        ASSERT_EQ(committed.count(), 1);
        EXPECT_NEAR(committed.at(0).at(0).toDouble(), c.committed, 1e-6);
        EXPECT_EQ(field.stringValue().toStdString(), c.shown);
    }
}

TEST_F(NumberFieldTest, AnEmptyFieldCommitsNothing)
{
    QSignalSpy committed(&field, &PWNumberField::valueCommitted);
    // No keys are sent here; the call just empties the field.
    typeIntoEmptyField(QString());
    QTest::keyClick(&field.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(committed.count(), 0);
    EXPECT_TRUE(field.isEmpty());
}

TEST(NumberFormatter, ReadsTheUsersDecimalSignAndLenientlyThePoint)
{
    PWNumberFormatter formatter;
    formatter.setLocale(QLocale(QLocale::German, QLocale::Germany));
    formatter.setPositiveSuffix(QStringLiteral(" mm"));
    formatter.setMinimumFractionDigits(2);
    formatter.setMaximumFractionDigits(2);
    EXPECT_EQ(formatter.stringFromNumber(1234.5), QStringLiteral("1234,50 mm")) << "no group separator";
    EXPECT_EQ(formatter.numberFromString(QStringLiteral("1,5 mm")), 1.5);
    EXPECT_FALSE(formatter.numberFromString(QStringLiteral("1,5"))) << "strict: the suffix is part of the format";
    // From here on the suffix may be missing, and a point is read as a decimal sign beside the
    // German comma.
    formatter.setLenient(true);
    EXPECT_EQ(formatter.numberFromString(QStringLiteral("1,5")), 1.5);
    EXPECT_EQ(formatter.numberFromString(QStringLiteral("1.5")), 1.5);
    // Common number parsers take this word as a valid floating-point value; the formatter must
    // return no number for it, even when lenient.
    EXPECT_FALSE(formatter.numberFromString(QStringLiteral("inf")));
}

TEST(NumberFormatter, OptionalFractionDigitsAndMinusZero)
{
    PWNumberFormatter formatter;
    formatter.setLocale(QLocale::c());
    formatter.setMinimumFractionDigits(0);
    formatter.setMaximumFractionDigits(2);
    formatter.setNegativeSuffix(QStringLiteral(" below"));
    EXPECT_EQ(formatter.stringFromNumber(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(formatter.stringFromNumber(3.0), QStringLiteral("3"));
    // Rounded to two digits this is zero, so both the minus sign and the negative suffix have to
    // go; the next line shows them on a real negative number.
    EXPECT_EQ(formatter.stringFromNumber(-0.001), QStringLiteral("0"));
    EXPECT_EQ(formatter.stringFromNumber(-1.0), QStringLiteral("-1 below"));
}

// A palette destroyed while its field holds the keyboard and a half-typed number (the window
// closed mid-edit): taking the focus away as the widget goes must not finish the edit through
// the half-destroyed field, so nothing is committed and nothing reads the freed formatter.
TEST(NumberFieldLifetime, AFieldDestroyedWhileBeingTypedInCommitsNothing)
{
    pw_test::qtTestApplication();
    QWidget window;
    auto* field = new PWNumberField(&window);
    PWNumberFormatter formatter;
    formatter.setLocale(QLocale::c());
    setupUnitNumberFormatter(formatter, kUnitsMillimetres, 100.0F, 0.0F);
    field->setFormatter(formatter);
    window.show();
    window.activateWindow();
    // Keyboard focus is given only within an active window, so the focus check below would fail
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->lineEdit().setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &field->lineEdit());
    field->setStringValue(QString());
    QTest::keyClicks(&field->lineEdit(), QStringLiteral("42"));
    int commits = 0;
    // Connected after the typing, so the counter sees just what the destruction causes. The
    // counter lives on the stack and outlasts the field.
    QObject::connect(field, &PWNumberField::valueCommitted, [&commits](double) { ++commits; });
    // Deleting a child widget also takes it off its parent's list, so the window will not delete
    // it a second time.
    delete field;
    EXPECT_EQ(commits, 0);
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}
