/*
 * Checks small pieces of the widget layer on live Qt objects: cursors and the service that puts
 * them on a view, a slider, a three-state switch, the current tool's name and string digests. The
 * cursor tests build on one another, from hot spots and kept pictures to the mapping from
 * identifiers, then to the moment a view takes a cursor. That service defers changes other than
 * the closed hand to the event loop, so its tests must let the loop run before they look at the
 * view. Signal spies count what the slider, the switch and the name manager announce.
 */
#include "ui/widgets/CustomCursor.h"

#include "support/qt_test_application.h"
#include "ui/widgets/PWInfoManager.h"
#include "ui/widgets/PWTriStateSwitch.h"
#include "ui/widgets/PlatformMouseManagerImpl.h"
#include "ui/widgets/QCCustomSlider.h"
#include "ui/widgets/StringHashes.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace Q7_NS;

namespace {

// Fetches the application before a test body runs, because Qt needs one before widgets and pixmap
// cursors are made.
class CursorTest : public ::testing::Test {
protected:
    QApplication& application = pw_test::qtTestApplication();
};

/// Two cursors are the same picture (custom cursors) or the same standard shape.
bool sameCursor(const QCursor& a, const QCursor& b)
{
    if (a.shape() != b.shape())
        return false;
    // Copies of one pixmap share a cache key, while two pixmaps loaded separately from the same
    // picture do not. Bitmap cursors therefore match only when they come from the same kept
    // picture.
    return a.shape() != Qt::BitmapCursor || a.pixmap().cacheKey() == b.pixmap().cacheKey();
}

} // namespace

TEST_F(CursorTest, HotSpotsAreFractionsOfTheImageInSinglePrecision)
{
    // 0.35F is really about 0.349999994, so 20 times it in double is 6.99999988. A product rounded
    // to float would give exactly 7.
    const QPointF zoom = CustomCursor::hotSpot(QSizeF(20, 20), 0.35F, 0.35F);
    EXPECT_DOUBLE_EQ(zoom.x(), 6.9999998807907104);
    EXPECT_NE(zoom.x(), 7.0);
    const QPointF arrow = CustomCursor::hotSpot(QSizeF(16, 16), 0.125F, 0.18F);
    EXPECT_DOUBLE_EQ(arrow.x(), 2.0);
    // 0.125 is exact in binary but 0.18 is not, so the expected value, about 2.88, is worked out
    // from the same float.
    EXPECT_DOUBLE_EQ(arrow.y(), 16.0 * static_cast<double>(0.18F));

    // The pixel that holds the hot spot: 6.9999999 is at the edge of pixel 7, not inside 6.
    EXPECT_EQ(CustomCursor::customZoomIn().hotSpot(), QPoint(7, 7));
    EXPECT_EQ(CustomCursor::customArrowHead().hotSpot(), QPoint(2, 2));
    // Half of 21 is 10.5, which lies inside pixel 10; rounding up would give 11.
    EXPECT_EQ(CustomCursor::customResizeCross().hotSpot(), QPoint(10, 10)) << "the centre pixel of 21";
    EXPECT_EQ(CustomCursor::customBoundedFlowIn().hotSpot(), QPoint(0, 12)) << "on the left edge, half way down";
    EXPECT_EQ(CustomCursor::customZoomIn().shape(), Qt::BitmapCursor);
}

TEST_F(CursorTest, EachCursorIsMadeOnceAndKept)
{
    // Compares addresses, not looks: both calls must return a reference to one lasting object.
    EXPECT_EQ(&CustomCursor::customIbeam(), &CustomCursor::customIbeam());
    EXPECT_NE(&CustomCursor::customIbeam(), &CustomCursor::customIbeamPlus());
    EXPECT_EQ(CustomCursor::makeAutoreleasedCursor(QStringLiteral("no-such-cursor"), 0.5F, 0.5F).shape(),
              Qt::ArrowCursor);
}

TEST_F(CursorTest, IdentifiersMapToStandardAndOwnCursors)
{
    struct Case {
        uint16_t id;
        QCursor cursor;
    };
    // The first three rows cover the fallback: an unset identifier and an unknown one such as 9999
    // both give the arrow.
    const Case cases[] = {
        {MCID_UNSET, QCursor(Qt::ArrowCursor)},
        {MCID_ARROW, QCursor(Qt::ArrowCursor)},
        {9999, QCursor(Qt::ArrowCursor)},
        {MCID_CROSSHAIR, CustomCursor::customCrossHair()},
        {MCID_HAND, QCursor(Qt::OpenHandCursor)},
        {MCID_VERT_DRAG, QCursor(Qt::OpenHandCursor)},
        {MCID_POINTING_HAND, QCursor(Qt::PointingHandCursor)},
        {MCID_CROSS_HAND, QCursor(Qt::CrossCursor)},
        {MCID_CLOSED_HAND, QCursor(Qt::ClosedHandCursor)},
        {MCID_TEXT_CURSOR, CustomCursor::customIbeam()},
        {MCID_TEXT_CURSOR_PATH_PLUS, CustomCursor::customIbeamPathPlus()},
        {MCID_GRAPHIC_DRAG, CustomCursor::customResizeCross()},
        {MCID_ZOOMOUT, CustomCursor::customZoomOut()},
        {MCID_BOUNDED_FLOW_IN_CURSOR, CustomCursor::customBoundedFlowIn()},
        {MCID_PATH_FLOW_OUT_CURSOR, CustomCursor::customPathFlowOut()},
        {MCID_NO_ENTRY_CURSOR, CustomCursor::customNoEntry()},
        {MCID_DRAG_COPY_CURSOR, QCursor(Qt::DragCopyCursor)},
        {MCID_ARROW_HEAD_INVERSE, CustomCursor::customArrowHeadInverse()},
        {MCID_RESIZE_ARROW_NO_ENTRY, CustomCursor::customResizeArrowNoEntry()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(sameCursor(PlatformMouseManagerImpl::cursorForId(c.id), c.cursor));
    }
}

TEST_F(CursorTest, TheClosedHandShowsAtOnceEveryOtherCursorAfterTheEvent)
{
    // Declared before the manager, so the view is still there when the manager is destroyed.
    QWidget view;
    PlatformMouseManagerImpl manager;
    manager.setCursorTarget(&view);
    CursorService_IF& service = manager;

    service.setCursor(MCID_CLOSED_HAND);
    EXPECT_EQ(view.cursor().shape(), Qt::ClosedHandCursor) << "before the call returns";

    // Two requests are queued without the loop running, so the view must still show the closed
    // hand and later end on the second.
    service.setCursor(MCID_HAND);
    service.setCursor(MCID_TEXT_CURSOR);
    EXPECT_EQ(view.cursor().shape(), Qt::ClosedHandCursor) << "nothing until the event loop runs";
    // A loaded machine may run the deferred changes late: wait for them, not for a fixed time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sameCursor(view.cursor(), CustomCursor::customIbeam()); }, 5000))
        << "both ran, the later one is left";
    EXPECT_TRUE(sameCursor(manager.currentCursor(), CustomCursor::customIbeam()));

    service.setCursor(9999);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.cursor().shape() == Qt::ArrowCursor; }, 5000));
}

TEST_F(CursorTest, ARequestPendingWhenTheServiceGoesIsDropped)
{
    QWidget view;
    {
        // The inner block destroys the manager while its change is still waiting; the view
        // outlives it and can show whether the change arrived.
        PlatformMouseManagerImpl manager;
        manager.setCursorTarget(&view);
        manager.setCursor(MCID_POINTING_HAND);
    }
    // Five deferral periods give a change that wrongly survived time to show as a pointing hand.
    QTest::qWait(PlatformMouseManagerImpl::kDeferMilliseconds * 5);
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(CursorTest, TheSliderAnnouncesEachReleaseOnceMovedOrNot)
{
    QCCustomSlider slider(Qt::Horizontal);
    slider.resize(200, 24);
    slider.setRange(0, 100);
    QSignalSpy released(&slider, &QCCustomSlider::PWNotificationCustomSliderKnobReleased);
    const QPoint knob = slider.rect().center();
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, knob);
    EXPECT_EQ(released.count(), 0);
    // Released where it was pressed, so the announcement cannot depend on a move.
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, knob);
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released.at(0).at(0).value<QCCustomSlider*>(), &slider);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, knob);
    QTest::mouseMove(&slider, QPoint(180, 12));
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(180, 12));
    EXPECT_EQ(released.count(), 2);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, knob);
    EXPECT_EQ(released.count(), 2) << "no release without its press";
}

TEST_F(CursorTest, AMixedSwitchTurnsOnAndOthersInvert)
{
    PWTriStateSwitch check(QStringLiteral("Shadow"));
    check.setMixed();
    EXPECT_TRUE(check.isMixed());
    QSignalSpy clicked(&check, &QCheckBox::clicked);
    check.click();
    EXPECT_EQ(check.checkState(), Qt::Checked);
    EXPECT_TRUE(clicked.at(0).at(0).toBool());
    check.click();
    EXPECT_EQ(check.checkState(), Qt::Unchecked);
    // Qt's own three-state check box would go from unchecked to mixed here, so this third click is
    // the one that tells the two apart.
    check.click();
    EXPECT_EQ(check.checkState(), Qt::Checked) << "a click never makes it mixed";
}

namespace {

// A tool source whose answer the test sets by hand; an unset name means there is no current tool.
struct ScriptedTools : ToolNameSource_IF {
    std::optional<std::string> name;
    std::optional<std::string> currentToolName() const override { return name; }
};

} // namespace

TEST_F(CursorTest, TheInfoManagerNamesTheCurrentToolFromItsFirstChange)
{
    ScriptedTools tools;
    tools.name = "Pointer Tool";
    PWInfoManager manager(tools);
    QSignalSpy changes(&manager, &PWInfoManager::PWNotificationInfoManagerChange);
    // The source already names a tool, yet the manager reads it only when told of a change.
    EXPECT_EQ(manager.toolName(), QStringLiteral("No Current Tool"));
    // The dash and the accented letter take several bytes each, so a conversion that read byte by
    // byte would garble the name.
    tools.name = "Text Tool \xE2\x80\x94 \xC3\xA9";
    manager.receivePCToolChange();
    EXPECT_EQ(manager.toolName(), QString::fromUtf8("Text Tool \xE2\x80\x94 \xC3\xA9"));
    tools.name.reset();
    manager.receivePCToolChange();
    EXPECT_EQ(manager.toolName(), QStringLiteral("No Current Tool"));
    EXPECT_EQ(changes.count(), 2);
}

TEST(StringHashes, DigestsOfTheUtf8Bytes)
{
    EXPECT_EQ(StringHashes::md5(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(StringHashes::sha1(QStringLiteral("abc")), QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(StringHashes::sha256(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // Digests are written in hexadecimal, four bits a digit: 224 / 4 = 56, 384 / 4 = 96 and 512 /
    // 4 = 128.
    EXPECT_EQ(StringHashes::sha224(QString()).size(), 56);
    EXPECT_EQ(StringHashes::sha384(QString()).size(), 96);
    EXPECT_EQ(StringHashes::sha512(QString()).size(), 128);
    // "abc" has the same bytes in UTF-8 and Latin-1, so it takes an accented letter to tell them
    // apart: C3 A9 against the single byte E9.
    EXPECT_EQ(StringHashes::md5(QString::fromUtf8("\xC3\xA9")), QStringLiteral("66ddcd97cfdeabb2f6fb8a999b4bc76f"))
        << "the UTF-8 bytes, not UTF-16 or Latin-1";
    EXPECT_TRUE(StringHashes::sha224(QString()).startsWith(QStringLiteral("d14a028c2a3a2bc9")));
}
