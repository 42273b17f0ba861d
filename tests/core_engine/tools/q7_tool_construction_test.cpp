// Every tool of the construction table starts inactive in state 0 under its standard name, is
// registered at engine start exactly once, and ignores the mouse until a context activates it.

#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/tools/q7_tool_base.h"
#include "core_engine/tools/q7_tool_construction.h"
#include "support/hand_timer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

// Counts cursor changes in an int owned by the test, because the mouse manager takes ownership of
// this object and the test still needs the number afterwards. That int must outlive the object, so
// the test resets the implementation to null before the int goes out of scope.
class Cursors : public MouseManagerImpl_IF {
public:
    explicit Cursors(int& count) : m_count(count) {}
    void setCursor(uint16_t) override { ++m_count; }

private:
    int& m_count;
};

TEST(ToolConstruction, EveryTableToolStartsInactiveUnderItsStandardName)
{
    std::size_t count = 0;
    const ToolConstruction* rows = toolConstructions(count);
    ASSERT_GT(count, 0u);
    int cursorsSet = 0;
    // Tools that blink or wait for a held press make their timers as they are made.
    PlatformTimerSeam::Scoped timers{[](TimerMode, Timer_IF* owner, double) -> std::unique_ptr<Timer_IF> {
        return std::make_unique<pw_test::HandTimer>(owner);
    }};
    MouseManager::instance().setImpl(std::make_unique<Cursors>(cursorsSet));
    std::set<long> ids;
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].toolId);
        EXPECT_TRUE(ids.insert(rows[i].toolId).second) << "one row per identifier";
        std::unique_ptr<Tool_IF> tool = rows[i].make();
        ASSERT_NE(tool, nullptr);
        // The name lookup must be non-null before the next line compares it with a std::string,
        // since comparing with a null character pointer is undefined.
        ASSERT_NE(standardToolName(rows[i].toolId), nullptr);
        EXPECT_EQ(std::string(tool->toolName()), standardToolName(rows[i].toolId));
        auto* base = dynamic_cast<ToolBase*>(tool.get());
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->context(), nullptr);
        // A whole press, move and release is sent while context() is null. The cursor count
        // checked after the loop covers every row, so a single cursor change by one tool fails the
        // test.
        tool->mouseDown(PWPosition(10, 10), 0, 1);
        tool->mouseMoved(PWPosition(20, 20), 0, 0);
        tool->mouseUp(PWPosition(20, 20), 0, 1);
        tool->viewMoved();
        tool->zoomChanged();
        EXPECT_EQ(tool->mouseActionText(), "");
        EXPECT_TRUE(tool->keyActionList().empty());
    }
    EXPECT_EQ(cursorsSet, 0) << "without a context no event reaches a state machine";
    MouseManager::instance().setImpl(nullptr);
}

TEST(ToolConstruction, StartUpRegisteredTheTableOnceAndAgainAddsNothing)
{
    std::size_t count = 0;
    const ToolConstruction* rows = toolConstructions(count);
    // Nothing in this test has called registerTools yet, so entries found here do not come from
    // the call below.
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_TRUE(toolFactories().contains(rows[i].toolId)) << rows[i].toolId;
    // The registry is shared with other tests, so the refused keys are compared with a snapshot
    // instead of being assumed empty.
    const std::vector<long> refusedBefore = toolFactories().refusedKeys();
    EXPECT_EQ(registerTools(toolFactories()), 0u);
    EXPECT_EQ(toolFactories().refusedKeys(), refusedBefore) << "a second start refuses nothing";

    // The return value is the number of tools added: 0 for the filled registry above, the full row
    // count for an empty one.
    ToolRegistry fresh;
    EXPECT_EQ(registerTools(fresh), count);
    EXPECT_EQ(fresh.size(), count);
}

TEST(ToolConstruction, StartUpRegistersTheSelectionAndTextToolsOnceUnderTheirNames)
{
    PlatformTimerSeam::Scoped timers{[](TimerMode, Timer_IF* owner, double) -> std::unique_ptr<Timer_IF> {
        return std::make_unique<pw_test::HandTimer>(owner);
    }};
    // The second call repeats the first on purpose. The empty list of refused keys at the end
    // shows that a repeat does not count as a refusal.
    registerTools(toolFactories());
    registerTools(toolFactories());
    for (const long id : {kPointerToolId, kRotateToolId, kReshapeToolId, kTextToolId, kTextOnPathToolId, kTextBoxToolId}) {
        const ToolFactory* factory = toolFactories().find(id);
        ASSERT_NE(factory, nullptr) << id;
        // The factory's tool is a temporary that lives until the comparison is done, so the name
        // must not be kept beyond this statement.
        EXPECT_STREQ((*factory)()->toolName(), standardToolName(id)) << id;
    }
    EXPECT_TRUE(toolFactories().refusedKeys().empty());
}

} // namespace
} // namespace Q7_NS::test
