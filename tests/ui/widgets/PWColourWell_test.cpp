/*
 * Clicks a colour well whose dialog is replaced by a scripted answer, and checks when it announces
 * a colour and which colour it shows afterwards. The picker is a static hook on the well's class:
 * a shared struct carries the answer in, and the initial colour and the number of calls out. The
 * hook must be set before the first click and emptied at the end.
 */
#include "ui/widgets/PWColourWell.h"

#include "support/qt_test_application.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using namespace Q7_NS;

namespace {

/// Stands for the user at the colour dialog: answers the colour set, remembers what it was shown.
struct ScriptedPicker {
    QColor answer;
    QColor shown;
    int asked = 0;
};

} // namespace

TEST(PWColourWell, AnnouncesEveryColourTheUserPicksAndNothingElse)
{
    pw_test::qtTestApplication();
    auto user = std::make_shared<ScriptedPicker>();
    PWColourWell::setColourPicker([user](const QColor& initial, QWidget*, const QString&) {
        ++user->asked;
        user->shown = initial;
        return user->answer;
    });
    PWColourWell well;
    well.resize(well.sizeHint());
    well.setColour(QColor(10, 20, 30));
    QSignalSpy chosen(&well, &PWColourWell::colourChosen);

    struct Case {
        const char* what;
        QColor answer;
        bool enabled;
        int announced;
    } const cases[] = {
        {"a new colour", QColor(200, 0, 0), true, 1},
        {"the colour already shown (graphics of several colours show the first)", QColor(200, 0, 0), true, 1},
        {"cancelled", QColor(), true, 0},
        {"disabled well: no dialog at all", QColor(0, 0, 200), false, 0},
    };
    for (const Case& c : cases) {
        chosen.clear();
        // Well and counter carry over between cases: the second starts at the (200, 0, 0) the
        // first left, so results are compared with values taken here.
        const QColor before = well.colour();
        const int asked = user->asked;
        user->answer = c.answer;
        well.setEnabled(c.enabled);
        QTest::mouseClick(&well, Qt::LeftButton);
        EXPECT_EQ(chosen.count(), c.announced) << c.what;
        EXPECT_EQ(user->asked - asked, c.enabled ? 1 : 0) << c.what;
        if (c.enabled) {
            EXPECT_EQ(user->shown, before) << c.what << ": the dialog starts from the well's colour";
        }
        EXPECT_EQ(well.colour(), c.announced ? c.answer : before) << c.what;
    }
    // Loading a palette shows a colour without announcing it.
    chosen.clear();
    well.setEnabled(true);
    well.setColour(Qt::blue);
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(well.colour(), QColor(Qt::blue));
    // The hook belongs to the class, not to this well, so the script would otherwise stay in place
    // for later tests.
    PWColourWell::setColourPicker({});
}
