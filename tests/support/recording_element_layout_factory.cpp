/*
 * Answers requests for graphic and group nodes with plain LERoot nodes and notes each request in
 * call order.
 */
#include "support/recording_element_layout_factory.h"

#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_grouper.h"
#include "core_engine/layout/q7_layout_roots.h"

#include <memory>

namespace Q7_NS::test {

RecordingElementLayoutFactory::RecordingElementLayoutFactory() = default;
RecordingElementLayoutFactory::~RecordingElementLayoutFactory() = default;

std::unique_ptr<LE_IF> RecordingElementLayoutFactory::createGraphicNode(DEGraphic& graphic)
{
    calls.push_back("graphic");
    return std::make_unique<LERoot>(graphic);
}

std::unique_ptr<LE_IF> RecordingElementLayoutFactory::createGroupNode(DEGrouper& group, bool buildChildren)
{
    // Recorded before the members are built, so the group's entry precedes any that building them
    // adds.
    calls.push_back(buildChildren ? "group children" : "group");
    auto node = std::make_unique<LERoot>(group);
    // Children are appended in the order of getMembers(); without the flag the node stays
    // childless.
    if (buildChildren)
        for (DE_IF* member : group.getMembers())
            node->appendChild(member->createLE());
    return node;
}

} // namespace Q7_NS::test
