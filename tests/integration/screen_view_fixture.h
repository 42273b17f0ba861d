#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "integration/canvas/q7_cairo_screen_view.h"
#include "render_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace pw_test {

/// A screen view drawing through its buffer into a 200 x 100 pixel window at four pixels to
/// the millimetre: world (x, y) is pixel (4x, 100 - 4y).
class ScreenViewFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;

    void SetUp() override;
    void TearDown() override;

    /// One drawing pass of the node at the location, the buffer copied to the window.
    void draw(Q7_NS::LE_IF& node, const Q7_NS::PWLocation& at = Q7_NS::PWLocation(),
              const Q7_NS::PortrayContext& context = Q7_NS::PortrayContext());

    // The screen goes back to the suite's once the view is gone.
    Q7_NS::ScreenResolutionSeam::Scoped m_screen{nullptr};
    ImageWindowHost host{kWidth, kHeight};
    std::unique_ptr<Q7_NS::CairoScreenView> view;
};

} // namespace pw_test
