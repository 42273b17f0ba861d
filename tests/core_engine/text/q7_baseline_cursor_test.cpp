/*
 * Checks the two cursors that step along a laid-out line of text. Both stop at content items and
 * pass over plain layout items; the direct-mapped one also passes over the second and later items
 * of an expansion, where the all-mapped one stops. Stepping, comparing and searching by distance
 * work on these stops, plus an end position after the last. The cursors refer to a baseline and
 * nodes owned by the line, so the line has to outlive them.
 */
#include "core_engine/text/q7_baseline_cursor.h"

#include "core_engine/text/q7_le_layout_item.h"
#include "support/layout_fakes.h"

#include <gtest/gtest.h>

namespace Q7_NS::test {
namespace {

using pw_test::rect;
using pw_test::TargetLeaf;

/// A line of laid-out items: each child is a content item (with its expansion index and
/// length) or a plain layout item, placed at its distance along the line.
class Line {
public:
    Line()
        : m_baseline(std::make_unique<pw_test::BoxGroup>(pw_test::BoxImpl(rect(0, 0, 100, 5))))
    {
    }

    // index and length give the node's place in an expansion: 0 of 1 for an item on its own, 0 and
    // 1 of 2 for a pair.
    LE_IF* addContent(const std::string& name, double distance, int64_t index = 0, int64_t length = 1)
    {
        CSItemPlacement placement;
        placement.expansionIndex = index;
        placement.expansionLength = length;
        auto node = std::make_unique<LE_CSItem>(std::make_unique<TargetLeaf>(name, rect(0, 0, 1, 1)), false, placement);
        return add(std::move(node), distance);
    }

    LE_IF* addPlain(const std::string& name, double distance)
    {
        return add(std::make_unique<LELayoutItem>(std::make_unique<TargetLeaf>(name, rect(0, 0, 1, 1)), false),
                   distance);
    }

    const LE_IF& baseline() const { return *m_baseline; }

private:
    template <class Node>
    LE_IF* add(std::unique_ptr<Node> node, double distance)
    {
        // Distance and x position get the same value, so currentDistance and currentLocation can
        // be checked against one number.
        node->setBaselineDistance(distance);
        node->setLocation(PWLocation(PWPosition(distance, 0), PWOrientation(0)));
        // The baseline takes ownership, so the pointer is fetched before the move; it stays valid
        // as long as the line lives.
        Node* raw = node.get();
        m_baseline->appendChild(std::move(node));
        return raw;
    }

    std::unique_ptr<pw_test::BoxGroup> m_baseline;
};

std::vector<std::string> visited(PW_LEBaselineCursor_IF& cursor)
{
    std::vector<std::string> names;
    for (cursor.moveToFirst(); !cursor.isAtEnd(); cursor.next())
        names.push_back(cursor.currentNode()->getDebugName());
    return names;
}

TEST(BaselineCursor, DirectMappedSkipsFurtherGlyphsOfAnExpansionAndBothSkipPlainItems)
{
    Line line;
    line.addPlain("hyphen", 0);
    line.addContent("a", 1);
    line.addContent("1", 2, 0, 2);
    line.addContent("2", 3, 1, 2);
    line.addPlain("tab", 4);
    line.addContent("b", 5);

    PW_LEDirectMappedBaselineCursor direct(line.baseline());
    PW_LEAllMappedBaselineCursor all(line.baseline());
    const auto name = [](const char* n) { return "LE_CSItem[LELayoutItemStub[" + std::string(n) + "]]"; };
    // The item named 2 has expansion index 1, so only the all-mapped cursor lists it.
    EXPECT_EQ(visited(direct), (std::vector<std::string>{name("a"), name("1"), name("b")}));
    EXPECT_EQ(visited(all), (std::vector<std::string>{name("a"), name("1"), name("2"), name("b")}));
    EXPECT_EQ(direct.mode(), 1);
    EXPECT_EQ(all.mode(), 2);

    // prev on the first mapped item stays there, though a plain item lies before it.
    all.moveToFirst();
    all.prev();
    EXPECT_TRUE(all.isAtFirst());
    EXPECT_EQ(all.currentCSItem()->baselineDistance(), 1.0);

    // From the end, one step back reaches b at 5; the next passes the tab at 4 and reaches the
    // item at 3.
    all.moveToEnd();
    all.prev();
    EXPECT_EQ(all.currentDistance(), 5.0);
    all.prev();
    EXPECT_EQ(all.currentDistance(), 3.0);
    EXPECT_EQ(all.currentLocation().position.x, 3.0);
}

TEST(BaselineCursor, LineOfPlainItemsIsAtItsEndAtOnce)
{
    Line line;
    line.addPlain("hyphen", 0);
    PW_LEDirectMappedBaselineCursor direct(line.baseline());
    PW_LEAllMappedBaselineCursor all(line.baseline());
    for (PW_LEBaselineCursor_IF* cursor : {static_cast<PW_LEBaselineCursor_IF*>(&direct),
                                           static_cast<PW_LEBaselineCursor_IF*>(&all)}) {
        // With nothing to stop at, first and end are the same position and both questions answer
        // true. The current item is then null, so a caller must test isAtEnd before using it.
        EXPECT_TRUE(cursor->isAtEnd());
        cursor->moveToFirst();
        EXPECT_TRUE(cursor->isAtEnd());
        EXPECT_TRUE(cursor->isAtFirst());
        EXPECT_EQ(cursor->currentCSItem(), nullptr);
        EXPECT_EQ(cursor->currentLocation().position.x, 0.0);
        cursor->moveToDistance(3.0);
        EXPECT_TRUE(cursor->isAtEnd());
    }
}

TEST(BaselineCursor, MoveToDistanceTakesTheNearestItemStartAndTheEarlierOnATie)
{
    Line line;
    line.addContent("a", 0);
    line.addContent("b", 2);
    line.addContent("c", 4);
    PW_LEAllMappedBaselineCursor cursor(line.baseline());
    cursor.setTrailing(true);
    struct Case {
        double goal;
        double expected;
    };
    // Items start at 0, 2 and 4, so the borders lie at 1 and 3. A goal of exactly 1.0 or 3.0 takes
    // the earlier item, while 1.1 already takes the one at 2. Goals of -1 and 9 take the outermost
    // items; even far past the last start the cursor does not go to its end position.
    for (const Case& c : {Case{-1, 0}, Case{0.9, 0}, Case{1.0, 0}, Case{1.1, 2}, Case{3.0, 2}, Case{3.5, 4}, Case{9, 4}}) {
        SCOPED_TRACE(c.goal);
        cursor.moveToDistance(c.goal);
        ASSERT_FALSE(cursor.isAtEnd());
        EXPECT_EQ(cursor.currentDistance(), c.expected);
    }
    // Searching by distance leaves the trailing flag as it was set.
    EXPECT_TRUE(cursor.isTrailing());
}

TEST(BaselineCursor, EqualsAndIsBeforeCompareNodesAndDistances)
{
    Line line;
    line.addContent("a", 0);
    line.addContent("b", 2);
    PW_LEDirectMappedBaselineCursor first(line.baseline());
    PW_LEAllMappedBaselineCursor second(line.baseline());
    // Both cursors start on the first stop, and equality looks at the position, not at the kind of
    // cursor.
    EXPECT_TRUE(first.equals(second));
    EXPECT_FALSE(first.isBefore(second));
    second.next();
    EXPECT_FALSE(first.equals(second));
    EXPECT_TRUE(first.isBefore(second));
    EXPECT_FALSE(second.isBefore(first));

    // The end counts as after the items, and two cursors at the end are equal, with neither before
    // the other.
    second.moveToEnd();
    EXPECT_TRUE(first.isBefore(second));
    EXPECT_FALSE(second.isBefore(first));
    first.moveToEnd();
    EXPECT_TRUE(first.equals(second));
    EXPECT_FALSE(first.isBefore(second));

    const std::unique_ptr<PW_LEBaselineCursor_IF> copy = first.clone();
    // The copy keeps the kind and the baseline but has its own position.
    copy->moveToFirst();
    EXPECT_TRUE(first.isAtEnd());
    EXPECT_EQ(copy->mode(), 1);
    EXPECT_EQ(&copy->getBaseline(), &line.baseline());
}

} // namespace
} // namespace Q7_NS::test
