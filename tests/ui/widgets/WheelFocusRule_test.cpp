// The wheel over the controls of a panel that scrolls, turned as the window system turns it:
// a control without the keyboard is passed over (the panel scrolls, the value stays, the control
// does not take the keyboard); one with the keyboard takes the turn and the panel stays.

#include "ui/widgets/WheelFocusRule.h"

#include "support/qt_test_application.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWStepper.h"
#include "ui/widgets/QCCustomSlider.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Q7_NS;

namespace {

/// A panel as the inspector is one: a field at the top that has the keyboard, and under it a
/// scroll area much shorter than what it holds, with the control in view until the second notch.
class ScrollingPanel {
public:
    explicit ScrollingPanel(const std::function<QWidget*(QWidget& parent)>& makeControl)
    {
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        layout->addWidget(field);
        scroller = new QScrollArea(&window);
        scroller->setFixedSize(220, 240);
        auto* content = new QWidget;
        content->resize(200, 1200);
        control = makeControl(*content);
        control->setGeometry(20, 150, 160, 26);
        scroller->setWidget(content);
        layout->addWidget(scroller);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus();
    }

    /// Turns the wheel by notches towards the user over the middle of the control, delivered
    /// to the window as the window system delivers it.
    void turnWheelOverControl(int notches) { turnWheel(*control, -120 * notches); }

    /// Turns the wheel by `delta` eighths of a degree (120 a notch, positive away from the user)
    /// over the middle of a widget of the window.
    void turnWheel(const QWidget& over, int delta)
    {
        const QPoint at = over.mapTo(&window, over.rect().center());
        QWheelEvent turn(QPointF(at), QPointF(window.mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&turn);
        // Spontaneous, as the window system's are: Qt gives the keyboard by the wheel and hands
        // a turn on to what holds the widget only for those, which sendEvent would not make.
        qApp->notify(window.windowHandle(), &turn);
    }

    int scrolled() const { return scroller->verticalScrollBar()->value(); }

    QWidget window;
    QLineEdit* field = nullptr;
    QScrollArea* scroller = nullptr;
    QWidget* control = nullptr;
};

/// A number field with step arrows whose owner takes each step, as a palette does.
PWNumberField* makeSteppedField(QWidget& parent)
{
    auto* field = new PWNumberField(&parent);
    field->setHasStepper(true);
    field->setFloatValue(12.0);
    QObject::connect(field, &PWNumberField::stepRequested, field, [field] {
        field->setFloatValue(field->floatValue() + field->stepper().floatValue());
        field->stepper().setValue(0.0);
    });
    return field;
}

struct Case {
    const char* name;
    std::function<QWidget*(QWidget& parent)> make;
    /// The value the control shows; the stepper's stays whatever the wheel.
    std::function<double(QWidget& control)> value;
    /// Whether the control changes its value with the wheel when it has the keyboard.
    bool takesTheWheel;
};

const Case kCases[] = {
    {"pop-up",
     [](QWidget& parent) {
         auto* box = new QComboBox(&parent);
         box->addItems({"solid", "dotted", "dashed"});
         return box;
     },
     [](QWidget& control) { return static_cast<double>(static_cast<QComboBox&>(control).currentIndex()); }, true},
    {"spin box",
     [](QWidget& parent) {
         auto* box = new QSpinBox(&parent);
         box->setRange(0, 100);
         box->setValue(50);
         return box;
     },
     [](QWidget& control) { return static_cast<double>(static_cast<QSpinBox&>(control).value()); }, true},
    {"spin box of decimals",
     [](QWidget& parent) {
         auto* box = new QDoubleSpinBox(&parent);
         box->setRange(0.0, 10.0);
         box->setValue(5.0);
         return box;
     },
     [](QWidget& control) { return static_cast<QDoubleSpinBox&>(control).value(); }, true},
    {"slider",
     [](QWidget& parent) {
         auto* slider = new QCCustomSlider(Qt::Horizontal, &parent);
         slider->setRange(0, 100);
         slider->setValue(50);
         return slider;
     },
     [](QWidget& control) { return static_cast<double>(static_cast<QSlider&>(control).value()); }, true},
    {"number field", makeSteppedField,
     [](QWidget& control) { return static_cast<PWNumberField&>(control).floatValue(); }, true},
    {"stepper",
     [](QWidget& parent) { return new PWStepper(&parent); },
     [](QWidget& control) { return static_cast<PWStepper&>(control).floatValue(); }, false},
};

} // namespace

TEST(WheelFocusRule, AControlWithoutTheKeyboardIsPassedOverAndThePanelScrolls)
{
    pw_test::qtTestApplication();
    WheelFocusRule::install();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ScrollingPanel panel(c.make);
        ASSERT_TRUE(panel.field->hasFocus());
        const double before = c.value(*panel.control);
        panel.turnWheelOverControl(1);
        EXPECT_EQ(c.value(*panel.control), before) << "the wheel changed a control it passed over";
        EXPECT_GT(panel.scrolled(), 0) << "the panel did not scroll";
        EXPECT_TRUE(panel.field->hasFocus()) << "the wheel took the keyboard";
        // On down the panel, past the control: it is not in the way of the scroll either.
        const int first = panel.scrolled();
        panel.turnWheelOverControl(1);
        EXPECT_GT(panel.scrolled(), first);
        EXPECT_EQ(c.value(*panel.control), before);
    }
}

TEST(WheelFocusRule, AControlWithTheKeyboardTakesTheWheelAndThePanelStays)
{
    pw_test::qtTestApplication();
    WheelFocusRule::install();
    for (const Case& c : kCases) {
        if (!c.takesTheWheel)
            continue;
        SCOPED_TRACE(c.name);
        ScrollingPanel panel(c.make);
        panel.control->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(panel.control->hasFocus()) << "a click still gives the control the keyboard";
        const double before = c.value(*panel.control);
        panel.turnWheelOverControl(1);
        EXPECT_NE(c.value(*panel.control), before) << "the control with the keyboard refused the wheel";
        EXPECT_EQ(panel.scrolled(), 0);
    }
}

TEST(WheelFocusRule, ANumberFieldWithTheKeyboardStepsOncePerNotchAndOneWithoutArrowsLetsThePanelScroll)
{
    pw_test::qtTestApplication();
    WheelFocusRule::install();
    ScrollingPanel panel([](QWidget& parent) { return makeSteppedField(parent); });
    auto& field = static_cast<PWNumberField&>(*panel.control);
    field.setFocus(Qt::MouseFocusReason);
    panel.turnWheelOverControl(-2);
    EXPECT_EQ(field.floatValue(), 14.0) << "two notches away from the user: two steps up";
    panel.turnWheelOverControl(3);
    EXPECT_EQ(field.floatValue(), 11.0);
    EXPECT_EQ(panel.scrolled(), 0);
    // Over the arrows themselves the field takes the turn as well.
    panel.turnWheel(field.stepper(), 120);
    EXPECT_EQ(field.floatValue(), 12.0);

    // A fine wheel turns by parts of a notch: a step once they make a whole one.
    panel.turnWheel(field, 60);
    EXPECT_EQ(field.floatValue(), 12.0);
    panel.turnWheel(field, 60);
    EXPECT_EQ(field.floatValue(), 13.0);
    EXPECT_EQ(panel.scrolled(), 0);

    // Without arrows the field has no step to take: the panel scrolls as it would without it.
    field.setHasStepper(false);
    panel.turnWheelOverControl(1);
    EXPECT_EQ(field.floatValue(), 13.0);
    EXPECT_GT(panel.scrolled(), 0);
    EXPECT_TRUE(field.hasFocus());
}

TEST(WheelFocusRule, ScrollBarsAndOtherWidgetsAreNotControls)
{
    pw_test::qtTestApplication();
    QWidget holder;
    QScrollBar bar(&holder);
    QLineEdit text(&holder);
    QComboBox box(&holder);
    EXPECT_FALSE(WheelFocusRule::governs(bar)) << "a scroll bar is there for the wheel";
    EXPECT_FALSE(WheelFocusRule::governs(text));
    EXPECT_FALSE(WheelFocusRule::governs(holder));
    EXPECT_TRUE(WheelFocusRule::governs(box));
}
