/*
 * Measures the primary screen through Qt and passes Qt's screen signals on to a callback. Both
 * methods need a live QGuiApplication, so a callback takes effect only when it is registered after
 * the application object exists.
 */
#include "integration/canvas/q7_qt_screen_resolution.h"

#include <QGuiApplication>
#include <QScreen>

namespace Q7_NS {

ScreenMeasurement QtScreenResolutionService::measureMainScreen()
{
    ScreenMeasurement measurement;
    // A plain QCoreApplication fails this cast too, since it has no screens to ask; the caller
    // then gets the measurement as constructed.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return measurement;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return measurement;
    measurement.widthInPoints = screen->geometry().width();
    measurement.physicalWidthMillimetres = screen->physicalSize().width();
    measurement.logicalDotsPerInch = screen->logicalDotsPerInchX();
    return measurement;
}

void QtScreenResolutionService::registerReconfigurationCallback(DisplayReconfigurationCallback callback)
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application || !callback)
        return;
    // The callback is captured by copy because the connections outlive this call.
    auto notify = [callback] { callback(kDisplaySetModeFlag); };
    auto watch = [application, notify](QScreen* screen) {
        if (!screen)
            return;
        QObject::connect(screen, &QScreen::geometryChanged, application, notify);
        QObject::connect(screen, &QScreen::physicalSizeChanged, application, notify);
        QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, application, notify);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    // A screen added later gets the same three connections as those present now.
    QObject::connect(application, &QGuiApplication::screenAdded, application, watch);
    QObject::connect(application, &QGuiApplication::primaryScreenChanged, application, notify);
}

} // namespace Q7_NS
