// The colour choosers' custom colours kept in the program's settings file: a swatch added in the
// colour panel is written there, and comes back into the choosers at the next start.

#include "ui/widgets/CustomColours.h"

#include "../wait_until.h"
#include "support/qt_test_application.h"
#include "ui/shell/SettingsUserDefaults.h"
#include "ui/widgets/PWColourPanel.h"

#include "application/q7_user_defaults.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Q7_NS;

namespace {

/// The chooser's "Add to Custom Colors" button, found by its own text.
QPushButton* addButton(QColorDialog& chooser)
{
    const QString text = QColorDialog::tr("&Add to Custom Colors");
    for (QPushButton* button : chooser.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

/// A program that starts afresh: its choosers hold no custom colours but Qt's white ones.
void forgetCustomColours()
{
    for (int slot = 0; slot < QColorDialog::customCount(); ++slot)
        QColorDialog::setCustomColor(slot, Qt::white);
}

/// The program's settings read from the file at `path`, installed while the object lives.
struct InstalledSettings {
    explicit InstalledSettings(const QString& path) : settings(std::make_shared<SettingsUserDefaults>(path)) {}
    std::shared_ptr<SettingsUserDefaults> settings;
    UserDefaultsSeam::Scoped installed{{settings, std::string("1.0")}};
};

} // namespace

TEST(CustomColours, AColourAddedInThePanelComesBackAtTheNextStart)
{
    pw_test::qtTestApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("pagewick.ini"));
    const QColor first(12, 120, 200);
    const QColor second(250, 10, 90);
    forgetCustomColours();
    {
        InstalledSettings run(path);
        CustomColours::follow();
        PWColourPanel& panel = PWColourPanel::sharedInstance();
        QColorDialog& chooser = panel.chooser();
        panel.orderFront();
        QPushButton* add = addButton(chooser);
        ASSERT_NE(add, nullptr);
        for (const QColor& colour : {first, second}) {
            chooser.setCurrentColor(colour);
            QTest::mouseClick(add, Qt::LeftButton);
        }
        PW_WAIT_UNTIL(run.settings->objectForKey(CustomColours::kKey).toArray().size() ==
                          static_cast<std::size_t>(QColorDialog::customCount()) &&
                      QColorDialog::customColor(1) == second,
                      2000);
        run.settings->waitUntilWritten();
        panel.orderOut();
    }

    forgetCustomColours();
    InstalledSettings next(path);
    CustomColours::follow();
    EXPECT_EQ(QColorDialog::customColor(0), first);
    EXPECT_EQ(QColorDialog::customColor(1), second);
    EXPECT_EQ(QColorDialog::customColor(2), QColor(Qt::white)) << "a swatch never added stays empty";
}

TEST(CustomColours, ADamagedEntryLeavesItsSwatchAndTheOthersComeBack)
{
    pw_test::qtTestApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    InstalledSettings run(folder.filePath(QStringLiteral("pagewick.ini")));
    forgetCustomColours();
    run.settings->setObject(CustomColours::kKey,
                            PropertyValue(PropertyValue::Array{PropertyValue(std::string("not a colour")),
                                                               PropertyValue(int64_t{7}),
                                                               PropertyValue(std::string("NSCalibratedRGBColorSpace 0 0 1 1"))}));
    CustomColours::restore(*run.settings);
    EXPECT_EQ(QColorDialog::customColor(0), QColor(Qt::white));
    EXPECT_EQ(QColorDialog::customColor(1), QColor(Qt::white));
    EXPECT_EQ(QColorDialog::customColor(2), QColor(Qt::blue));

    // Kept again, the list is whole: every swatch, in its order.
    CustomColours::keep(*run.settings);
    const PropertyValue kept = run.settings->objectForKey(CustomColours::kKey);
    ASSERT_EQ(kept.toArray().size(), static_cast<std::size_t>(QColorDialog::customCount()));
    EXPECT_EQ(kept.toArray()[2].toString(), "NSCalibratedRGBColorSpace 0 0 1 1");
}
