/*
 * Checks the screen service in two states of one process: before a QGuiApplication exists, when
 * the measurement must be zero, and afterwards, when it must match Qt's primary screen and a
 * geometry change must reach the registered callback once.
 */
#include "integration/canvas/q7_qt_screen_resolution.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace Q7_NS;

namespace {

// The callback is registered as a bare function address with no context argument, so its count has
// to live outside the test.
int gNotices = 0;
void countNotice(unsigned flags)
{
    if (flags & kDisplaySetModeFlag)
        ++gNotices;
}

} // namespace

TEST(QtScreenResolution, ReportsNothingWithoutAnApplicationAndQtsPrimaryScreenWithOne)
{
    QtScreenResolutionService service;
    const ScreenMeasurement none = service.measureMainScreen();
    EXPECT_EQ(none.widthInPoints, 0);
    EXPECT_EQ(none.physicalWidthMillimetres, 0);

    int argc = 1;
    char name[] = "integration_tests";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv); // offscreen platform in the test environment
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const ScreenMeasurement measured = service.measureMainScreen();
    EXPECT_EQ(measured.widthInPoints, screen->geometry().width());
    EXPECT_EQ(measured.physicalWidthMillimetres, screen->physicalSize().width());
    EXPECT_EQ(measured.logicalDotsPerInch, screen->logicalDotsPerInchX());

    service.registerReconfigurationCallback(&countNotice);
    emit QGuiApplication::primaryScreen()->geometryChanged(QRect(0, 0, 10, 10));
    EXPECT_EQ(gNotices, 1);
}
