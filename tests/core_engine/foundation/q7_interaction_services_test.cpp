/*
 * Checks the free functions that ask a replaceable service for mouse buttons, time and alert
 * answers, and the single MouseManager that passes cursors to an installed implementation. The
 * fakes register themselves for the length of their scope, so the nesting of the blocks decides
 * which service answers. Without a service each function has a fallback: no buttons, the system
 * clock, or button 0 with a log line.
 */
#include "core_engine/foundation/q7_interaction_services.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "support/fake_interaction.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

TEST(InteractionServices, MouseButtonsAndTimeComeFromWhatIsRegistered)
{
    EXPECT_EQ(pressedMouseButtons(), 0u) << "no button is down while nothing is registered";
    const double systemNow =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The two clock readings are taken one after the other, so they are compared with a tolerance
    // of 60 seconds rather than for equality.
    EXPECT_NEAR(currentTime(), systemNow, 60.0);
    {
        pw_test::FakeMouseButtons buttons(1);
        pw_test::FakeClock clock(1000.5);
        EXPECT_EQ(pressedMouseButtons(), 1u);
        // The fake is changed after it was registered, so the time must be read from it at each
        // call: 1000.5 + 0.25 gives 1000.75.
        clock.seconds += 0.25;
        EXPECT_DOUBLE_EQ(currentTime(), 1000.75);
        {
            pw_test::FakeMouseButtons inner(3);
            EXPECT_EQ(pressedMouseButtons(), 3u);
        }
        EXPECT_EQ(pressedMouseButtons(), 1u) << "the service registered before is back";
    }
    EXPECT_EQ(pressedMouseButtons(), 0u);
}

TEST(InteractionServices, AlertsAnswerWithTheButtonChosenAndNeverGetLost)
{
    const std::vector<std::string> buttons{"Accept", "Decline"};
    {
        ScopedLogCapture log;
        EXPECT_EQ(runModalAlert("Document Opening Warning", "issues", buttons), 0);
        ASSERT_EQ(log.lines().size(), 1u) << "an alert nobody can answer is logged";
        EXPECT_TRUE(log.contains("Document Opening Warning"));
    }
    // With two buttons only 0 and 1 are valid answers. The script gives 1, which is returned, then
    // 7 and -2, which both turn into 0; the fourth call finds the script empty.
    pw_test::ScriptedModalAlert alert({1, 7, -2});
    EXPECT_EQ(runModalAlert("Version Update Warning", "older", buttons), 1);
    EXPECT_EQ(runModalAlert("Version Update Warning", "older", buttons), 0) << "a button the alert has not";
    EXPECT_EQ(runModalAlert("Version Update Warning", "older", buttons), 0);
    EXPECT_EQ(runModalAlert("Version Update Warning", "older", buttons), 0) << "the script ran out: the default";
    ASSERT_EQ(alert.asked.size(), 4u);
    EXPECT_EQ(alert.asked.front().title, "Version Update Warning");
    EXPECT_EQ(alert.asked.front().buttons, buttons);

    ScopedLogCapture log;
    EXPECT_EQ(runModalAlert("Unable to Insert Text", "no buttons", {}), 0);
    // The scripted alert is still registered here, so an unchanged count of 4 shows that the call
    // returned before asking it.
    EXPECT_EQ(alert.asked.size(), 4u) << "an alert without buttons is not shown";
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(MouseManager, ShowsEveryCursorThroughItsImplementationOnceOneIsInstalled)
{
    MouseManager& manager = MouseManager::instance();
    EXPECT_EQ(&manager, &MouseManager::instance());
    // The manager is shared by the whole process, so the test first clears whatever implementation
    // it may hold.
    manager.setImpl(nullptr);
    manager.setCursor(MCID_HAND);
    EXPECT_EQ(manager.getCursor(), MCID_UNSET) << "nothing happens without an implementation";

    std::vector<uint16_t> first;
    std::vector<uint16_t> second;
    manager.setImpl(std::make_unique<pw_test::RecordingMouseManagerImpl>(first));
    manager.setCursor(MCID_TEXT_CURSOR);
    manager.setCursor(MCID_TEXT_CURSOR);
    EXPECT_EQ(first, (std::vector<uint16_t>{MCID_TEXT_CURSOR, MCID_TEXT_CURSOR})) << "repeats are shown too";
    EXPECT_EQ(manager.getCursor(), MCID_TEXT_CURSOR);

    manager.setImpl(std::make_unique<pw_test::RecordingMouseManagerImpl>(second));
    manager.setCursor(MCID_NO_ENTRY_CURSOR);
    EXPECT_EQ(first.size(), 2u) << "the implementation replaced hears nothing more";
    EXPECT_EQ(second, std::vector<uint16_t>{MCID_NO_ENTRY_CURSOR});
    // The recorder writes into a local vector while the manager lives on, so it must be removed
    // before the test returns.
    manager.setImpl(nullptr);
}

} // namespace
} // namespace Q7_NS::test
