#include "ui/shell/WindowOrder.h"

#include "support/qt_test_application.h"

#include <QDialog>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Q7_NS;

namespace {

/// Makes the window the active one, as a click on it does.
void activate(QWidget& window)
{
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

/// A window shown; one that is not to be activated is only made (the offscreen platform
/// activates every window it shows).
std::unique_ptr<QWidget> shownWindow(bool activated = true)
{
    auto window = std::make_unique<QWidget>();
    window->resize(200, 100);
    if (!activated) {
        window->winId();
        return window;
    }
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

} // namespace

TEST(WindowOrder, WindowsStandFrontToBackAsTheyWereLastActivatedADialogBringingForwardItsWindow)
{
    pw_test::qtTestApplication();
    const WindowOrder order;
    const WindowOrder second;
    auto a = shownWindow();
    auto b = shownWindow();
    auto c = shownWindow();
    auto neverActive = shownWindow(/*activated=*/false);
    auto alsoNeverActive = shownWindow(/*activated=*/false);
    for (QWidget* each : {a.get(), b.get(), c.get()})
        activate(*each);
    const auto frontToBack = [&] {
        return WindowOrder::frontToBack(
            QList<QWidget*>{neverActive.get(), a.get(), alsoNeverActive.get(), b.get(), c.get()});
    };
    EXPECT_EQ(frontToBack(), (QList<QWidget*>{c.get(), b.get(), a.get(), neverActive.get(), alsoNeverActive.get()}))
        << "the windows never activated come last, in the order given";

    // A dialog over a: a stands right behind it, in front of the others.
    QDialog dialog(a.get());
    dialog.show();
    activate(dialog);
    EXPECT_EQ(frontToBack(), (QList<QWidget*>{a.get(), c.get(), b.get(), neverActive.get(), alsoNeverActive.get()}));
    dialog.hide();

    // A window gone leaves the others in their order.
    c.reset();
    EXPECT_EQ(WindowOrder::place(*a), 0u);
    EXPECT_EQ(WindowOrder::place(*b), 1u);
    EXPECT_EQ(WindowOrder::place(*neverActive), std::numeric_limits<std::size_t>::max());
}
