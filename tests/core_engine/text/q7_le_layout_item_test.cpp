/*
 * Checks the nodes that wrap a drawable leaf for text layout: which interface ids they answer,
 * when they draw and what a clone carries over. The drawing test compares the log of a recording
 * view for a hidden and a visible node, and the clone test fills the fields with values that can
 * be told apart and then moves the original.
 */
#include "core_engine/text/q7_le_layout_item.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/layout/q7_portray_options.h"
#include "support/layout_fakes.h"
#include "support/recording_view.h"

#include <gtest/gtest.h>

#include <memory>

namespace Q7_NS::test {
namespace {

using pw_test::rect;
using pw_test::TargetLeaf;

// The leaf is 2 wide and 3 high whatever its name, so two nodes made here can draw the same thing.
std::unique_ptr<LE_CSItem> csItem(const std::string& name, bool hidden, const CSItemPlacement& placement = {})
{
    return std::make_unique<LE_CSItem>(std::make_unique<TargetLeaf>(name, rect(0, 0, 2, 3)), hidden, placement);
}

TEST(LELayoutItem, ContentNodeAnswersBothIdsWithItselfAndPassesOthersOn)
{
    const std::unique_ptr<LE_CSItem> item = csItem("glyph", false);
    EXPECT_TRUE(item->supports(kLELayoutItemInterface));
    EXPECT_TRUE(item->supports(kLECSItemInterface));
    // The cast has to give back the node itself and not the leaf inside it.
    EXPECT_EQ(interfaceCast<LELayoutItem_IF>(*item, kLELayoutItemInterface), item.get());
    EXPECT_EQ(interfaceCast<LE_CSItem_IF>(*item, kLECSItemInterface), item.get());
    EXPECT_FALSE(item->supports(kLEGraphicInterface));

    // The plain node lacks the content interface: supports() says no and getInterface() returns
    // null, so callers have to check before using the result.
    const LELayoutItem plain(std::make_unique<TargetLeaf>("hyphen", rect(0, 0, 1, 1)), false);
    EXPECT_TRUE(plain.supports(kLELayoutItemInterface));
    EXPECT_FALSE(plain.supports(kLECSItemInterface));
    EXPECT_EQ(plain.getInterface(kLECSItemInterface), nullptr);
    EXPECT_EQ(plain.getDebugName(), "LELayoutItem[LELayoutItemStub[hyphen]]");
    EXPECT_EQ(item->getDebugName(), "LE_CSItem[LELayoutItemStub[glyph]]");
}

TEST(LELayoutItem, HiddenNodeDrawsOnlyWhenInvisiblesAreShownButKeepsItsGeometry)
{
    pw_test::RecordingView view;
    const std::unique_ptr<LE_CSItem> hidden = csItem("space mark", true);
    const std::unique_ptr<LE_CSItem> visible = csItem("glyph", false);

    hidden->portray(view, PWLocation(), PortrayContext{}, false);
    EXPECT_TRUE(view.log().empty());
    // Hiding suppresses the drawing only; the node still takes up room.
    EXPECT_TRUE(hidden->getBounds().valid);

    visible->portray(view, PWLocation(), PortrayContext{}, false);
    // A copy, because the view is cleared before the hidden node is drawn into it.
    const std::vector<std::string> visibleLog = view.log();
    ASSERT_FALSE(visibleLog.empty());

    view.clear();
    PortrayContext showInvisibles;
    showInvisibles.options = kShowInvisibleFlowItems;
    hidden->portray(view, PWLocation(), showInvisibles, false);
    EXPECT_EQ(view.log(), visibleLog);

    double tolerance = 0.1;
    // The point lies inside the 2 by 3 leaf, and no option to show invisibles is passed: a hidden
    // node can still be hit.
    EXPECT_TRUE(hidden->hit(view, PWPosition(1, 1), tolerance, nullptr, true));
}

TEST(LELayoutItem, CloneCopiesEveryFieldAndTheWrappedNode)
{
    ContentStream stream;
    stream.appendItem(std::make_unique<CodePointCSItem>('7', 0, 0));
    // Ascent, descent and shift differ from one another, as do expansion index and length, so a
    // clone that swapped two of them would fail below.
    const CSItemPlacement placement{stream.begin(), 1.5, 0.5, 0.25, 1, 2};
    const std::unique_ptr<LE_CSItem> item = csItem("digit", true, placement);
    item->setBaselineDistance(12.5);
    item->setLocation(PWLocation(PWPosition(12.5, 0), PWOrientation(0)));

    const std::unique_ptr<LE_IF> copy = item->clone();
    const auto* copied = interfaceCast<LE_CSItem_IF>(*copy, kLECSItemInterface);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, item.get());
    // The clone refers to the same place in the stream; the content item itself is not duplicated.
    EXPECT_TRUE(copied->contentPosition() == stream.begin());
    EXPECT_EQ(copied->ascent(), 1.5);
    EXPECT_EQ(copied->descent(), 0.5);
    EXPECT_EQ(copied->baselineShift(), 0.25);
    EXPECT_EQ(copied->expansionIndex(), 1);
    EXPECT_EQ(copied->expansionLength(), 2);
    EXPECT_EQ(copied->baselineDistance(), 12.5);
    EXPECT_TRUE(static_cast<const LE_CSItem&>(*copy).isHidden());
    EXPECT_EQ(copy->getLocation().position.x, 12.5);

    // Moving the original afterwards shows that the two nodes do not share their location.
    item->setLocation(PWLocation(PWPosition(3, 0), PWOrientation(0)));
    EXPECT_EQ(copy->getLocation().position.x, 12.5);
}

} // namespace
} // namespace Q7_NS::test
