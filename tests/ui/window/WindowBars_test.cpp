/*
 * Gives an info bar four hints, two of them for the Fn key, and checks through the bar's groups
 * that only the other two are shown, in order and without a gap.
 */
#include "ui/window/WindowBars.h"

#include "core_engine/presentation/q7_tool_user_action.h"
#include "core_engine/tools/q7_tool_base.h"
#include "support/qt_test_application.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace Q7_NS;

namespace {

/// A tool that lists the hints the test gives it.
class HintingTool : public ToolBase {
public:
    const char* toolName() const override { return "Hinting Tool"; }
    void reset() override {}
    void buildFeedback() override {}
    void buildOverlay(std::vector<PWBounds>&) override {}
    std::string mouseActionText() const override { return {}; }
    std::vector<PWToolUserAction> keyActionList() const override { return actions; }
    void updateState(int, uint64_t) override {}

    std::vector<PWToolUserAction> actions;
};

} // namespace

TEST(ToolInfoBar, LeavesOutTheHintsOfTheFnKeyThatPCKeyboardsLack)
{
    // Qt needs its application object before the first widget is constructed.
    pw_test::qtTestApplication();
    ToolInfoBar bar(nullptr);
    bar.resize(3000, 30);
    // Qt reports a child as visible only once its parent is shown, so without this the isVisible
    // check below would fail for groups 0 and 1.
    bar.show();
    HintingTool tool;
    // One Fn hint sits between two others and one comes last with its flags swapped, so both
    // positions and both flag settings are covered.
    tool.actions = {PWToolUserAction::shiftWithMsg("constrain", false, true),
                    PWToolUserAction::fnWithMsg("ignore snap", false, true),
                    PWToolUserAction::escWithMsg("cancel", false, true),
                    PWToolUserAction::fnWithMsg("ignore snap", true, false)};
    bar.receiveToolInfoChange(tool);
    EXPECT_EQ(bar.message(0)->text(), "constrain");
    EXPECT_EQ(bar.message(1)->text(), "cancel") << "the next hint takes the Fn hint's place";
    // Four hints less two leaves groups 0 and 1 visible; the text check also covers the hidden
    // groups.
    for (int i = 0; i < ToolInfoBar::kGroups; ++i) {
        EXPECT_FALSE(bar.trigger(i)->text().contains("fn", Qt::CaseInsensitive)) << i;
        EXPECT_EQ(bar.group(i)->isVisible(), i < 2) << i;
    }
}
