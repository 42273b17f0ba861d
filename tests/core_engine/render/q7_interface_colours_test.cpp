/*
 * Looks up interface colours by role, first with no desktop colours present and then with a fake
 * desktop that supplies a single role. The fake is not passed to the lookup but works by existing,
 * so the fixed colours have to be checked before it is constructed.
 */
#include "core_engine/render/q7_interface_colours.h"
#include "support/fake_interaction.h"

#include <gtest/gtest.h>

namespace Q7_NS::test {
namespace {

TEST(InterfaceColours, RolesFallBackToTheirFixedColoursUntilTheDesktopGivesItsOwn)
{
    struct Case {
        InterfaceColourRole role;
        InterfaceColour fixed;
    };
    const Case cases[] = {
        {InterfaceColourRole::kDocumentViewBackground, {0.35, 0.35, 0.35, 1.0}},
        {InterfaceColourRole::kThumbnailsViewBackground, {0.35, 0.35, 0.35, 1.0}},
        {InterfaceColourRole::kRulerViewBackground, {0.4, 0.4, 0.4, 1.0}},
        {InterfaceColourRole::kBodyCanvas, {0.55, 0.55, 0.55, 1.0}},
        {InterfaceColourRole::kMasterCanvas, {0.4, 0.5, 0.6, 1.0}},
        {InterfaceColourRole::kRulerBackground, {0.9, 0.9, 0.9, 1.0}},
        {InterfaceColourRole::kRulerTick, {0.25, 0.25, 0.25, 1.0}},
        {InterfaceColourRole::kRulerPrimaryLabel, {0.0, 0.0, 0.0, 1.0}},
        {InterfaceColourRole::kRulerSecondaryLabel, {170.0 / 255.0, 52.0 / 255.0, 1.0 / 255.0, 1.0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(interfaceColour(c.role), c.fixed) << static_cast<int>(c.role);

    // From here to the end of the test the lookup can see the fake's colours.
    pw_test::FakeInterfaceColours desktop;
    const InterfaceColour dark{0.1, 0.1, 0.12, 1.0};
    desktop.colours[InterfaceColourRole::kRulerBackground] = dark;
    EXPECT_EQ(interfaceColour(InterfaceColourRole::kRulerBackground), dark);
    // Index 6 is the kRulerTick row, so reordering the table breaks this line. A role missing from
    // the desktop's map keeps its fixed colour even while another role is overridden.
    EXPECT_EQ(interfaceColour(InterfaceColourRole::kRulerTick), cases[6].fixed);
}

} // namespace
} // namespace Q7_NS::test
