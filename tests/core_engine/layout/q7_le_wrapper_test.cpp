/*
 * Checks that LE_IFWrapper, a node that owns another node, passes calls on to it: children,
 * location, bounds, name, hit tests and interface queries are answered by the wrapped node. The
 * wrapper keeps its own identity in a parent's child list, yet a clone or a reported hit yields
 * the wrapped kind of node. Ownership goes in through the constructor and ends with one deletion.
 */
#include "core_engine/layout/q7_le_wrapper.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_layout_roots.h"
#include "core_engine/layout/q7_le_host.h"
#include "support/layout_fakes.h"
#include "support/recording_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace Q7_NS;
using pw_test::at;
using pw_test::rect;

namespace {

TEST(LEWrapper, AnswersExactlyAsTheWrappedGroup)
{
    auto group = std::make_unique<LEGroupHost>();
    group->setLocation(at(5, 6));
    group->appendChild(pw_test::boxLeaf(rect(0, 0, 10, 10), at(1, 1)));
    // Ownership moves into the wrapper below, so this raw pointer is kept to compare the wrapped
    // node with the wrapper afterwards.
    LE_IF* inner = group.get();
    LEGroupHost parent;
    auto* wrapper = new LE_IFWrapper(std::move(group));

    parent.appendChild(std::unique_ptr<LE_IF>(wrapper));

    EXPECT_TRUE(parent.hasChild(wrapper));
    EXPECT_FALSE(parent.hasChild(inner));
    // The parent lists the wrapper as its child, but the wrapped node has to know the same parent,
    // so setting the parent must reach both.
    EXPECT_EQ(inner->getParent(), &parent);
    EXPECT_EQ(wrapper->getParent(), &parent);
    EXPECT_EQ(wrapper->getDebugName(), "LEHost[LENullImpl]");
    EXPECT_EQ(wrapper->getChildCount(), 1u);
    EXPECT_EQ(wrapper->getFirstChild(), inner->getFirstChild());
    EXPECT_EQ(wrapper->getLocation().position, PWPosition(5, 6));
    // Bounds are in the node's own frame: the leaf's offset (1, 1) counts, the group's location
    // (5, 6) does not. The parent then adds that location, giving (6, 7).
    EXPECT_EQ(wrapper->getBounds().origin, PWPosition(1, 1));
    // The parent places the wrapper by the wrapped node's location.
    EXPECT_EQ(parent.getBounds().origin, PWPosition(6, 7));
}

TEST(LEWrapper, CloneIsACopyOfTheWrappedNodeOnly)
{
    LE_IFWrapper wrapper(std::make_unique<LEGroupHost>());
    std::unique_ptr<LE_IF> copy = wrapper.clone();
    // Wrapping is not carried over, so code that casts a clone back to LE_IFWrapper gets null.
    EXPECT_EQ(dynamic_cast<LE_IFWrapper*>(copy.get()), nullptr);
    EXPECT_NE(dynamic_cast<LEGroupHost*>(copy.get()), nullptr);
}

TEST(LEWrapper, DeletesItsNodeExactlyOnce)
{
    std::vector<std::string> log;
    {
        // The inner scope destroys the parent, and with it the wrapper and group, before the log
        // is read.
        LEGroupHost parent;
        parent.appendChild(std::make_unique<LE_IFWrapper>(std::make_unique<pw_test::LoggedGroup>("wrapped", log)));
    }
    EXPECT_EQ(log, std::vector<std::string>({"delete wrapped"}));

    log.clear();
    {
        // A wrapper of a wrapper: the chain still ends in one deletion.
        LE_IFWrapper outer(
            std::make_unique<LE_IFWrapper>(std::make_unique<pw_test::LoggedGroup>("innermost", log)));
    }
    EXPECT_EQ(log, std::vector<std::string>({"delete innermost"}));
}

TEST(LEWrapper, InterfaceQueriesReachTheWrappedNode)
{
    // The two ints just provide distinct addresses to build pointers from; the test compares the
    // pointer that comes back and uses no real Spread.
    int spread = 0;
    int tracker = 0;
    LE_IFWrapper wrapper(std::make_unique<LEWorkspaceRoot>(pw_test::token<Spread>(&spread),
                                                           pw_test::token<RunaroundTracker>(&tracker)));

    EXPECT_TRUE(wrapper.supports(kWorkspaceLookupInterface));
    auto* lookup = interfaceCast<WorkspaceLookup_IF>(wrapper, kWorkspaceLookupInterface);
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->getSpread(), pw_test::token<Spread>(&spread));
}

TEST(LEWrapper, HitReportsTheWrappedNodeNotTheWrapper)
{
    LE_IFWrapper wrapper(std::make_unique<pw_test::TargetLeaf>("graphic", rect(0, 0, 10, 10)));
    pw_test::RecordingView view;
    pw_test::HitRecorder recorder;
    double tolerance = 0.0;

    EXPECT_TRUE(wrapper.hit(view, PWPosition(5, 5), tolerance, &recorder, false));
    ASSERT_EQ(recorder.visited.size(), 1u);
    // The address check is needed because the wrapper forwards getDebugName, so the name alone
    // could not tell the two nodes apart.
    EXPECT_NE(recorder.visited[0], &wrapper);
    EXPECT_EQ(recorder.visited[0]->getDebugName(), "graphic");
}

TEST(LEWrapper, ChildrenGoToTheWrappedNodeWhichMayRefuseThem)
{
    LE_IFWrapper aroundGroup(std::make_unique<LEGroupHost>());
    aroundGroup.appendChild(std::make_unique<LELeafHost>());
    EXPECT_EQ(aroundGroup.getChildCount(), 1u);

    LE_IFWrapper aroundLeaf(std::make_unique<LELeafHost>());
    LELeafHost child;
    // Whether children are allowed is decided by the wrapped node: a group takes them, a leaf
    // throws.
    EXPECT_THROW(aroundLeaf.appendChild(std::make_unique<LELeafHost>()), Q7ProgramError);
}

TEST(LEWrapper, MissingWrappedNodeIsAProgramErrorNotACrash)
{
    // A null node is accepted at construction and reported on first use. The empty wrapper must
    // also survive its own destruction when the test ends.
    LE_IFWrapper empty(nullptr);
    EXPECT_THROW(empty.getBounds(), Q7ProgramError);
    EXPECT_THROW(empty.getDebugName(), Q7ProgramError);
}

} // namespace
