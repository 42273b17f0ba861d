#include "ui/widgets/PWColourPanel.h"

#include "ui/widgets/PWColourWell.h"

#include "../wait_until.h"
#include "support/qt_test_application.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Q7_NS;

namespace {

/// The chooser's field of hues and saturations, where a drag runs through many colours.
QWidget* colourField(QColorDialog& chooser)
{
    for (QWidget* part : chooser.findChildren<QWidget*>())
        if (qstrcmp(part->metaObject()->className(), "QColorPicker") == 0)
            return part;
    return nullptr;
}

/// The chooser's basic swatches: the first of its two wells of colours, above the custom ones.
QWidget* basicSwatches(QColorDialog& chooser)
{
    for (QWidget* part : chooser.findChildren<QWidget*>())
        if (part->inherits("QWellArray"))
            return part;
    return nullptr;
}

/// Presses in the field, drags through `steps` colours and lets go, as a hand would.
void dragThroughColours(QWidget& field, int steps)
{
    const QPoint from(field.width() / 5, field.height() / 5);
    QTest::mousePress(&field, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= steps; ++step)
        QTest::mouseMove(&field, from + QPoint(step * field.width() / (2 * steps), step * field.height() / (3 * steps)));
    QTest::mouseRelease(&field, Qt::LeftButton, Qt::NoModifier,
                        from + QPoint(field.width() / 2, field.height() / 3));
}

/// Two wells in a window, the shared panel shown, and a dialog that must not be asked while
/// the panel shows.
class ColourPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PWColourWell::setColourPicker([this](const QColor&, QWidget*, const QString&) {
            ++m_dialogs;
            return QColor(1, 2, 3);
        });
        m_host = std::make_unique<QWidget>();
        m_host->resize(200, 60);
        m_first = new PWColourWell(m_host.get());
        m_second = new PWColourWell(m_host.get());
        m_second->move(60, 0);
        for (PWColourWell* well : {m_first, m_second})
            well->resize(well->sizeHint());
        m_first->setColour(QColor(10, 20, 30));
        m_second->setColour(QColor(200, 210, 220));
        m_host->show();
        m_panel.orderFront();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_panel.window()));
    }
    void TearDown() override
    {
        m_panel.orderOut();
        m_host.reset();
        PWColourWell::setColourPicker({});
    }

    QApplication& m_application = pw_test::qtTestApplication();
    PWColourPanel& m_panel = PWColourPanel::sharedInstance();
    std::unique_ptr<QWidget> m_host;
    PWColourWell* m_first = nullptr;
    PWColourWell* m_second = nullptr;
    int m_dialogs = 0;
};

} // namespace

TEST_F(ColourPanelTest, ADragInThePanelIsOneChoiceForTheWellClickedLast)
{
    QColorDialog& chooser = m_panel.chooser();
    QWidget* field = colourField(chooser);
    ASSERT_NE(field, nullptr);
    QSignalSpy firstChose(m_first, &PWColourWell::colourChosen);
    QSignalSpy secondChose(m_second, &PWColourWell::colourChosen);
    QSignalSpy changes(&chooser, &QColorDialog::currentColorChanged);

    QTest::mouseClick(m_first, Qt::LeftButton);
    EXPECT_EQ(m_dialogs, 0) << "the panel shows: no dialog";
    EXPECT_EQ(m_panel.activeWell(), m_first);
    EXPECT_TRUE(m_first->isActiveInPanel());
    EXPECT_EQ(chooser.currentColor(), QColor(10, 20, 30)) << "the panel starts from the well's colour";
    EXPECT_EQ(firstChose.count(), 0) << "showing the well's colour chooses nothing";

    changes.clear();
    dragThroughColours(*field, 8);
    ASSERT_GE(changes.count(), 3) << "the drag ran through several colours";
    EXPECT_EQ(m_first->colour(), chooser.currentColor()) << "the well follows the drag";
    PW_WAIT_EQ(firstChose.count(), 1, 2000);
    EXPECT_EQ(firstChose.takeFirst().at(0).value<QColor>(), chooser.currentColor());

    // Another well clicked takes the panel; the first keeps its colour and hears no more.
    const QColor firstColour = m_first->colour();
    QTest::mouseClick(m_second, Qt::LeftButton);
    EXPECT_EQ(m_panel.activeWell(), m_second);
    EXPECT_FALSE(m_first->isActiveInPanel());
    EXPECT_EQ(chooser.currentColor(), QColor(200, 210, 220));
    dragThroughColours(*field, 5);
    PW_WAIT_EQ(secondChose.count(), 1, 2000);
    EXPECT_EQ(m_second->colour(), chooser.currentColor());
    EXPECT_EQ(firstChose.count(), 0);
    EXPECT_EQ(m_first->colour(), firstColour);
    EXPECT_EQ(m_dialogs, 0);
}

TEST_F(ColourPanelTest, ChangesWithoutTheMouseSettleIntoOneChoiceAndHidingThePanelEndsIt)
{
    QColorDialog& chooser = m_panel.chooser();
    QSignalSpy chose(m_first, &PWColourWell::colourChosen);
    m_first->pick();
    // Typed into the chooser's fields or turned with the wheel: changes in quick succession.
    for (const QColor colour : {QColor(50, 0, 0), QColor(60, 0, 0), QColor(70, 0, 0)})
        chooser.setCurrentColor(colour);
    EXPECT_EQ(chose.count(), 0) << "nothing is chosen while the changes come";
    EXPECT_EQ(m_first->colour(), QColor(70, 0, 0));
    PW_WAIT_EQ(chose.count(), 1, PWColourPanel::kSettleMilliseconds * 10);
    EXPECT_EQ(chose.takeFirst().at(0).value<QColor>(), QColor(70, 0, 0));

    // Typed into the colour's name field and confirmed with Return: chosen at once.
    QLineEdit* name = nullptr;
    for (QLineEdit* field : chooser.findChildren<QLineEdit*>())
        if (field->text().startsWith(QLatin1Char('#')))
            name = field;
    ASSERT_NE(name, nullptr);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("#336699"));
    QTest::keyClick(name, Qt::Key_Return);
    PW_WAIT_EQ(chose.count(), 1, PWColourPanel::kSettleMilliseconds / 2);
    EXPECT_EQ(chose.takeFirst().at(0).value<QColor>(), QColor(0x33, 0x66, 0x99));
    EXPECT_TRUE(m_panel.isVisible()) << "Return does not close the panel";

    // A colour still settling when the panel is put away goes to its well first.
    chooser.setCurrentColor(QColor(0, 90, 0));
    m_panel.orderOut();
    EXPECT_EQ(chose.count(), 1);
    EXPECT_EQ(m_panel.activeWell(), nullptr);
    EXPECT_FALSE(m_first->isActiveInPanel());
    // With the panel hidden, a click asks the dialog again, and the panel's changes reach no well.
    chooser.setCurrentColor(QColor(0, 0, 90));
    m_second->pick();
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_EQ(m_second->colour(), QColor(1, 2, 3));
    EXPECT_EQ(m_first->colour(), QColor(0, 90, 0));
}

TEST_F(ColourPanelTest, AWellSwitchedOffOrGoneTakesNothing)
{
    QColorDialog& chooser = m_panel.chooser();
    QSignalSpy chose(m_first, &PWColourWell::colourChosen);
    m_first->pick();
    m_first->setEnabled(false);
    chooser.setCurrentColor(QColor(5, 5, 5));
    m_panel.settle();
    EXPECT_EQ(chose.count(), 0);
    EXPECT_EQ(m_first->colour(), QColor(10, 20, 30));
    // Switched on again (the next selection), it takes what is picked then.
    m_first->setEnabled(true);
    chooser.setCurrentColor(QColor(6, 6, 6));
    m_panel.settle();
    EXPECT_EQ(chose.count(), 1);

    m_second->pick();
    chooser.setCurrentColor(QColor(7, 7, 7));
    delete m_second;
    m_second = nullptr;
    EXPECT_EQ(m_panel.activeWell(), nullptr);
    m_panel.settle();
    chooser.setCurrentColor(QColor(8, 8, 8));
    m_panel.settle();
    EXPECT_EQ(m_first->colour(), QColor(6, 6, 6));
}

TEST_F(ColourPanelTest, ThePanelTakesAnyFrameAndStacksTheChooserInANarrowColumn)
{
    QWidget& window = m_panel.window();
    const QSize chooser = m_panel.chooser().sizeHint();
    const QSize small(std::min(240, chooser.width() / 2), std::min(200, chooser.height() / 2));
    window.resize(small);
    window.move(30, 40);
    PW_WAIT_EQ(window.size(), small, 2000);
    EXPECT_EQ(window.pos(), QPoint(30, 40));
    // In a column as narrow as the inspector's, as tall as the window arrangements make it on a
    // screen 1,000 pixels high (0.4 of it, less a title bar), the basic swatches come first,
    // whole and in view without a scroll, above the colour field; in a wide panel the two
    // halves stand side by side.
    QWidget* field = colourField(m_panel.chooser());
    ASSERT_NE(field, nullptr);
    QWidget* swatches = basicSwatches(m_panel.chooser());
    ASSERT_NE(swatches, nullptr);
    const auto placeOf = [&window](QWidget* part) { return QRect(part->mapTo(&window, QPoint()), part->size()); };
    QWidget* screenPick = nullptr;
    for (QPushButton* button : m_panel.chooser().findChildren<QPushButton*>())
        if (button->text().contains(QStringLiteral("Screen")))
            screenPick = button;
    ASSERT_NE(screenPick, nullptr);
    window.resize(300, 370);
    PW_WAIT_EQ(window.width(), 300, 2000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(QRect(0, 0, 300, 370).contains(placeOf(swatches)))
        << "the basic swatches lie at " << placeOf(swatches).x() << "," << placeOf(swatches).y() << " "
        << placeOf(swatches).width() << "x" << placeOf(swatches).height();
    EXPECT_LT(placeOf(swatches).bottom(), placeOf(field).top());
    EXPECT_LE(placeOf(field).right(), 300) << "the whole field's width is in view";
    EXPECT_GE(placeOf(field).left(), 0);
    window.resize(chooser.width() + 60, chooser.height() + 20);
    PW_WAIT_EQ(window.width(), chooser.width() + 60, 2000);
    QCoreApplication::processEvents();
    EXPECT_GT(placeOf(field).left(), placeOf(screenPick).right());
    // Escape in the chooser puts the panel away; shown again it still holds the chooser.
    QTest::keyClick(&m_panel.chooser(), Qt::Key_Escape);
    EXPECT_FALSE(m_panel.isVisible());
    m_panel.orderFront();
    EXPECT_TRUE(m_panel.isVisible());
    EXPECT_TRUE(m_panel.chooser().isVisible());
}

