#pragma once

#include "core_engine/document/q7_element_layout_factory.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/portrayal/q7_element_layout_factory_impl.h"
#include "core_engine/render/q7_render_styles.h"
#include "core_engine/render/q7_styled_view_if.h"
#include "support/fake_colours.h"
#include "support/layout_fakes.h"
#include "support/recording_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pw_test {

/// A geometry policy that draws nothing but notes the view's alpha each time it is drawn, so
/// that a test sees what reaches the canvas from inside a chain of decorators.
struct AlphaProbeImpl {
    static const char* name() { return "AlphaProbeImpl"; }
    Q7_NS::PWBounds getBounds() const { return box; }
    Q7_NS::PWBounds getStyledBounds() const { return box; }
    Q7_NS::PWBounds getRenderBounds(Q7_NS::PWView_IF&) const { return box; }
    void draw(Q7_NS::StyledView_IF& view) const { seen->push_back(view.getAlpha()); }

    Q7_NS::PWBounds box;
    std::vector<double>* seen = nullptr;
};

using AlphaProbe = Q7_NS::LEHost<AlphaProbeImpl, Q7_NS::LE_IF, Q7_NS::CompositeLeafImpl>;

/// Colours, styles and a recording view for the portrayal tests.
class PortrayalTest : public ::testing::Test {
protected:
    void SetUp() override { Q7_NS::test::FakeColourManager::install(); }

    static const Q7_NS::ColourVal& black() { return Q7_NS::ColourManagerBody::instance().getStockColour(1); }
    static Q7_NS::HandleType<Q7_NS::StrokeRenderStyle> stroke(double width, int join = 0, int cap = 0,
                                                               bool hairline = false)
    {
        Q7_NS::StrokeAttributes attributes;
        attributes.width = width;
        attributes.join = join;
        attributes.cap = cap;
        attributes.hairline = hairline;
        return Q7_NS::RenderStylePools::instance()->pooled(Q7_NS::StrokeRenderStyle(attributes, black(), true, 0));
    }
    static Q7_NS::HandleType<Q7_NS::FillRenderStyle> fill()
    {
        return Q7_NS::RenderStylePools::instance()->pooled(
            Q7_NS::FillRenderStyle(Q7_NS::FillAttributes(), black(), true, black(), 0));
    }
    int count(const std::string& line) const
    {
        return static_cast<int>(std::count(view.log().begin(), view.log().end(), line));
    }

    RecordingView view;
};

/// Portrayal tests in which elements make their own drawing nodes: the portrayal's node
/// factory is installed for the test and the previous one restored after it.
class ElementNodesTest : public PortrayalTest {
private:
    Q7_NS::ElementLayoutFactorySeam::Scoped m_nodes{std::make_shared<Q7_NS::PortrayalElementLayoutFactory>()};
};

inline void expectBounds(const Q7_NS::PWBounds& bounds, double x, double y, double w, double h, double tol = 1e-6)
{
    ASSERT_TRUE(bounds.valid);
    EXPECT_NEAR(bounds.origin.x, x, tol);
    EXPECT_NEAR(bounds.origin.y, y, tol);
    EXPECT_NEAR(bounds.extents.width, w, tol);
    EXPECT_NEAR(bounds.extents.height, h, tol);
}

} // namespace pw_test
