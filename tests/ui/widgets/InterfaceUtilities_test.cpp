/*
 * Checks free helper functions that turn sizes, addresses, paper dimensions, URLs, palettes and
 * fonts into a text or a verdict, and the popover that shows a message beside a view. Most of the
 * pure functions are tested with tables or pairs of inputs on both sides of a limit, and need no
 * window. The font reports run against fake fonts, and their return code and message are checked
 * together. Only the system facts and the popover ask for the Qt application first.
 */
#include "ui/widgets/InterfaceUtilities.h"

#include "support/fake_colours.h"
#include "support/fake_fonts.h"
#include "support/qt_test_application.h"
#include "ui/widgets/PWAlertPopoverViewController.h"
#include "ui/widgets/QCPopover.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QTest>

using namespace Q7_NS;

// A size moves to the next unit only above the limit, so 1000 is still bytes and 1001 is 1 KB.
// Whole KB are cut, not rounded: 999999 gives 999 KB. MB are rounded to one decimal, so 999999999
// gives 1000.0 MB. Exactly a million or a thousand million keeps the smaller unit's name but
// already has the larger one's decimals. TB is the last unit, and its number simply grows.
TEST(FileSizeString, CountsInPowersOfAThousand)
{
    struct Case {
        uint64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 bytes"},
        {1000, "1000 bytes"},
        {1001, "1 KB"},
        {999999, "999 KB"},
        {1000000, "1000.0 KB"},
        {1500000, "1.5 MB"},
        {999999999, "1000.0 MB"},
        {1000000000, "1000.00 MB"},
        {1230000000, "1.23 GB"},
        {5000000000000000ULL, "5000.00 TB"},
        {UINT64_MAX, "18446744.07 TB"},
    };
    for (const Case& c : cases) {
        // Names the table row in a failure message, as the expectation is shared by all rows.
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(fileSizeString(c.bytes), QString::fromLatin1(c.text));
    }
}

// The whole text has to be an address: a leading or trailing extra word refuses it, as does a last
// label of one letter. A bracketed numeric host is accepted in place of a name.
TEST(EmailTest, AcceptsRealAddressesAndRefusesMalformedOnes)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"ada@example.com", true},
        {"ada@example.de", true},
        // Regression: long top-level domains and "+" tags were refused.
        {"ada@example.museum", true},
        {"ada@studio.photography", true},
        {"ada+invoices@example.com", true},
        {"first.last_x-y@mail.example.org", true},
        {"ada@[192.168.1.20]", true},
        {"ada@example.c", false},
        {"ada@example", false},
        {"ada example@example.com", false},
        {"@example.com", false},
        {"ada@example.com trailing", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isEmailAddress(QString::fromLatin1(c.text)), c.accepted);
    }
    // One string serves both sides of the limit: all 64 letters are refused, and the first 63 are
    // accepted.
    const QString sixtyFourLetters(64, QLatin1Char('a'));
    EXPECT_FALSE(isEmailAddress(QStringLiteral("ada@example.") + sixtyFourLetters)) << "labels stop at 63";
    EXPECT_TRUE(isEmailAddress(QStringLiteral("ada@example.") + sixtyFourLetters.left(63)));
}

// Only the grouping is checked, not hexadecimal digits, so the letters z to v pass. The refused
// identifiers have a last group of 11, and a first hyphen one place late, which keeps the total
// length but makes groups of nine and three.
TEST(IdentifierTest, GroupsOfEightFourFourFourTwelveLettersOrDigits)
{
    EXPECT_TRUE(isUUIDString(QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301")));
    EXPECT_TRUE(isUUIDString(QStringLiteral("zzzzzzzz-yyyy-xxxx-wwww-vvvvvvvvvvvv")));
    EXPECT_FALSE(isUUIDString(QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C330")));
    EXPECT_FALSE(isUUIDString(QStringLiteral("3F2504E04-F89-11D3-9A0C-0305E82C3301")));
    EXPECT_FALSE(isUUIDString(QStringLiteral("A4 Letter")));
}

// Sizes are in millimetres, and both sides have to match one paper in either orientation; a match
// on one side alone gives an empty name. For the size typed in points, 792 / 72 is 11 inches, or
// 279.4 mm, and 612 / 72 is 8.5 inches, or 215.9 mm.
TEST(StandardPaperName, APaperTurnedOnItsSideKeepsItsName)
{
    struct Case {
        const char* name;
        double width;
        double height;
        const char* paper;
    };
    const Case cases[] = {
        {"A4", 210.0, 297.0, "A4"},
        {"A4 landscape", 297.0, 210.0, "A4"},
        {"Letter", 215.9, 279.4, "Letter / ANSI A"},
        {"Letter landscape", 279.4, 215.9, "Letter / ANSI A"},
        {"Legal landscape", 355.6, 215.9, "Legal"},
        {"A5 landscape", 210.0, 148.0, "A5"},
        {"A3 landscape", 420.0, 297.0, "A3"},
        // Within the paper's tolerance of a fraction of a millimetre, as a page typed in inches is.
        {"Letter landscape typed in points", 792.0 * 25.4 / 72.0, 612.0 * 25.4 / 72.0, "Letter / ANSI A"},
        {"a square", 200.0, 200.0, ""},
        {"A4's width, a custom height", 210.0, 250.0, ""},
        {"a long banner", 1000.0, 100.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(standardPaperName(c.width, c.height), QString::fromLatin1(c.paper));
    }
}

// The web and file tests are case-sensitive about the scheme, so a capitalised one is refused even
// though URL schemes are normally case-insensitive. The general validity test also takes schemes
// outside those two, but refuses a space in the host and an empty string.
TEST(URLTests, SchemesCompareExactly)
{
    EXPECT_TRUE(isWebURLString(QStringLiteral("https://example.com/a?b=c")));
    EXPECT_TRUE(isWebURLString(QStringLiteral("http://example.com")));
    EXPECT_FALSE(isWebURLString(QStringLiteral("HTTP://example.com")));
    EXPECT_FALSE(isWebURLString(QStringLiteral("file:///tmp/x")));
    EXPECT_TRUE(isFileURLString(QStringLiteral("file:///tmp/x.pdf")));
    EXPECT_FALSE(isFileURLString(QStringLiteral("FILE:///tmp/x.pdf")));
    EXPECT_TRUE(isValidURLString(QStringLiteral("mailto:ada@example.com")));
    EXPECT_FALSE(isValidURLString(QStringLiteral("http://exa mple.com")));
    EXPECT_FALSE(isValidURLString(QString()));
}

TEST(SystemFacts, VersionArchitectureAndScale)
{
    pw_test::qtTestApplication();
    unsigned major = 0;
    // Zero is a legitimate minor version, so an unlikely starting value shows whether the call
    // wrote anything.
    unsigned minor = 99;
    // Each output pointer may be null, which lets a caller ask for just the part it needs.
    getOSVersion(&major, nullptr, nullptr);
    getOSVersion(nullptr, &minor, nullptr);
    EXPECT_GT(major, 0U);
    EXPECT_NE(minor, 99U);
    const unsigned architecture = getSystemArchitecture();
    EXPECT_TRUE(architecture == 0 || architecture == 2 || architecture == 10);
    EXPECT_GE(maxScreenBackingScaleFactor(), 1.0F);
}

// The palette is passed in, so the verdict here does not depend on the desktop's current colours.
TEST(SystemFacts, DarkAppearanceIsLightTextOnADarkWindow)
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    EXPECT_TRUE(isDarkAppearance(dark));
    QPalette light;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    light.setColor(QPalette::WindowText, QColor(20, 20, 20));
    EXPECT_FALSE(isDarkAppearance(light));
}

namespace {

// Describes a fake font. With hasBold, "WithBold" gets the variant "WithBold-Bold"; otherwise the
// bold variant keeps its default, which the reports treat as lacking the face.
test::FakeFontTraits fontTraits(const char* name, const char* displayName, bool hasBold)
{
    test::FakeFontTraits traits;
    traits.name = name;
    traits.displayName = displayName;
    if (hasBold)
        traits.boldVariant = std::string(name) + "-Bold";
    return traits;
}

} // namespace

// The result is 2 when no font lacks the face, 1 when some do and 0 when all do. An empty list
// counts as 2, and a result of 2 leaves the caller's message as it was.
TEST(UnavailableFaces, ReportsTheFontsThatLackTheFaceByTheirOwnNames)
{
    test::FakeColourManager::install();
    const test::FakeFont withBold(fontTraits("WithBold", "With Bold", true));
    // Regression: display names went through a byte format and "%" in a name was read as one.
    const test::FakeFont percent(fontTraits("Percent", "Grotesk 100% \xC3\x9Cml\xC3\xA4ut \xE6\x98\x8E", false));
    // Printf-like sequences in the name have to reach the message literally.
    const test::FakeFont other(fontTraits("Other", "Other %s %@ Face", false));

    QString message = QStringLiteral("untouched");
    EXPECT_EQ(reportUnavailableBoldFonts({}, true, message), 2);
    EXPECT_EQ(reportUnavailableBoldFonts({&withBold}, true, message), 2);
    EXPECT_EQ(message, QStringLiteral("untouched"));

    EXPECT_EQ(reportUnavailableBoldFonts({&withBold, &percent}, true, message), 1);
    EXPECT_EQ(message, QString::fromUtf8("\xE2\x80\x98Grotesk 100% \xC3\x9Cml\xC3\xA4ut \xE6\x98\x8E\xE2\x80\x99 is not "
                                         "available in bold"));

    EXPECT_EQ(reportUnavailableBoldFonts({&percent, &other}, true, message), 0);
    const QStringList lines = message.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    // Looks for the line anywhere in the message, so the order of the fonts is not fixed by this
    // test.
    EXPECT_TRUE(lines.contains(QString::fromUtf8("\xE2\x80\x98Other %s %@ Face\xE2\x80\x99 is not available in bold")));

    EXPECT_EQ(reportUnavailableItalicFonts({&percent}, true, message), 0);
    EXPECT_TRUE(message.endsWith(QStringLiteral("is not available in italic")));
    // The flag false asks for the face to be taken away, which this font satisfies without a bold
    // variant.
    EXPECT_EQ(reportUnavailableBoldFonts({&percent}, false, message), 2) << "an upright font is already non-bold";
}

TEST(AlertPopover, ShowsTheMessageBesideTheViewAndTellsOnceWhenClosed)
{
    pw_test::qtTestApplication();
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int closes = 0;
    // The message holds markup and a percent sign to show that it is displayed as written. The
    // guarded pointer becomes null when the popover is destroyed, which is checked further down.
    QPointer<QCPopover> popover = showAlertPopover(QStringLiteral("<b>Serif</b> & 100%"), &window, PopoverEdge::Bottom,
                                                   [&closes] { ++closes; });
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    auto* content = qobject_cast<PWAlertPopoverViewController*>(popover->contentWidget());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->userMsg(), QStringLiteral("<b>Serif</b> & 100%"));
    const QLabel* label = content->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // Compared in screen coordinates, since the popover is placed against the window's lower edge
    // from outside it.
    EXPECT_GE(popover->geometry().top(), window.mapToGlobal(QPoint(0, window.height())).y());

    popover->close();
    // No event loop runs here, so the deletion that closing has queued must be delivered by hand
    // before the pointer can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popover.isNull()) << "deletes itself";
    // Counted after the destruction, so a second call made while the popover is being deleted
    // would show up too.
    EXPECT_EQ(closes, 1);
}
