// Every text of the inspector's palettes fits its control, in the light and the dark
// appearance: labels, buttons and pop-ups are at least as wide as their text asks, number
// fields hold a three-digit value and their placeholder whole, and the banners' titles stand
// out from the banners behind them.

#include "support/text_fit.h"

#include "ui/palettes/PaletteController.h"
#include "ui/palettes/PaletteManager.h"
#include "ui/palettes/PaletteView.h"
#include "ui/palettes/QCInspectorController.h"
#include "ui/widgets/GreyGradientBanner.h"
#include "ui/widgets/PW_UIColourManager.h"
#include "support/qt_test_application.h"

#include <QImage>
#include <QStackedLayout>
#include <QTest>

#include <gtest/gtest.h>

using namespace Q7_NS;

namespace {

/// The palette a control belongs to, for the report.
QString paletteOf(const QWidget& widget)
{
    for (const QWidget* up = &widget; up != nullptr; up = up->parentWidget()) {
        if (const auto* pane = qobject_cast<const PaletteView*>(up))
            return pane->title();
    }
    return QStringLiteral("panel");
}

/// Restores the light appearance however the test ends.
struct AppearanceGuard {
    ~AppearanceGuard() { PW_UIColourManager::applyAppearance(PW_UIColourManager::Appearance::Light); }
};

} // namespace

TEST(TextFit, EveryPalettesTextFitsItsControlInBothAppearances)
{
    pw_test::qtTestApplication();
    const AppearanceGuard guard;
    QCInspectorController panel;
    panel.openAll();
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    pw_test::fillNumberFieldsWithSamples(panel);
    for (const auto appearance : {PW_UIColourManager::Appearance::Light, PW_UIColourManager::Appearance::Dark}) {
        PW_UIColourManager::applyAppearance(appearance);
        QCoreApplication::processEvents();
        const std::vector<QString> cut = pw_test::cutTexts(panel, paletteOf);
        QString report;
        for (const QString& line : cut)
            report += line + '\n';
        EXPECT_TRUE(cut.empty()) << (appearance == PW_UIColourManager::Appearance::Dark ? "dark" : "light")
                                 << " appearance, cut texts:\n"
                                 << report.toStdString();
    }
}

TEST(TextFit, BannerTitlesStandOutFromTheBannersOpenOrClosed)
{
    pw_test::qtTestApplication();
    const AppearanceGuard guard;
    QCInspectorController panel;
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    for (const auto appearance : {PW_UIColourManager::Appearance::Light, PW_UIColourManager::Appearance::Dark}) {
        PW_UIColourManager::applyAppearance(appearance);
        for (const bool open : {false, true}) {
            open ? panel.openAll() : panel.closeAll();
            QCoreApplication::processEvents();
            for (const auto& controller : panel.paletteManager().paletteControllers()) {
                GreyGradientBanner& banner = controller->paletteView().controlBanner();
                FlexibleButtonCell& cell = banner.cell();
                const QColor text = (open ? cell.selectedCompositor() : cell.normalCompositor()).textFill().textColour();
                // The banner's far end carries no title: its colour is the banner's own.
                const QImage drawn = banner.grab().toImage();
                const QColor behind = drawn.pixelColor(drawn.width() - 3, drawn.height() / 2);
                EXPECT_GE(pw_test::contrastRatio(text, behind), 4.5)
                    << (appearance == PW_UIColourManager::Appearance::Dark ? "dark " : "light ")
                    << (open ? "open " : "closed ") << controller->paletteView().title().toStdString() << ": text "
                    << text.name().toStdString() << " on " << behind.name().toStdString();
            }
        }
    }
}

TEST(TextFit, NoTwoControlsOfAPaletteLieOverEachOther)
{
    // A grid squeezed below what its rows ask lays a wide field over the slider beside it, and
    // the field's unit disappears under the slider's groove.
    pw_test::qtTestApplication();
    QCInspectorController panel;
    panel.openAll();
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QCoreApplication::processEvents();
    QString report;
    for (const QWidget* parent : panel.findChildren<QWidget*>()) {
        // A launcher laid over its pop-up on purpose shares a stack with it.
        if (const auto* stack = qobject_cast<const QStackedLayout*>(parent->layout());
            stack != nullptr && stack->stackingMode() == QStackedLayout::StackAll)
            continue;
        std::vector<const QWidget*> controls;
        for (const QObject* child : parent->children()) {
            const auto* widget = qobject_cast<const QWidget*>(child);
            if (widget != nullptr && !widget->isWindow() && widget->isVisible() && !widget->geometry().isEmpty())
                controls.push_back(widget);
        }
        for (std::size_t i = 0; i < controls.size(); ++i)
            for (std::size_t j = i + 1; j < controls.size(); ++j)
                if (controls[i]->geometry().intersects(controls[j]->geometry()))
                    report += QStringLiteral("%1: %2 over %3 by %4 px\n")
                                  .arg(paletteOf(*controls[i]),
                                       controls[i]->objectName().isEmpty() ? controls[i]->metaObject()->className()
                                                                           : controls[i]->objectName(),
                                       controls[j]->objectName().isEmpty() ? controls[j]->metaObject()->className()
                                                                           : controls[j]->objectName())
                                  .arg(controls[i]->geometry().intersected(controls[j]->geometry()).width());
    }
    EXPECT_TRUE(report.isEmpty()) << report.toStdString();
}
