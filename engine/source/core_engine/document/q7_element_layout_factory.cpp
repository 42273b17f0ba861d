/*
 * Picks the factory that makes layout nodes for graphics and groups, falling back to a local one
 * that wraps each element in an LERoot.
 */
#include "core_engine/document/q7_element_layout_factory.h"

#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_grouper.h"
#include "core_engine/layout/q7_layout_roots.h"

#include <memory>

namespace Q7_NS {

namespace {

class PlainElementLayoutFactory final : public ElementLayoutFactory_IF {
public:
    std::unique_ptr<LE_IF> createGraphicNode(DEGraphic& graphic) override
    {
        return std::make_unique<LERoot>(graphic);
    }

    std::unique_ptr<LE_IF> createGroupNode(DEGrouper& group, bool buildChildren) override
    {
        auto node = std::make_unique<LERoot>(group);
        // When buildChildren is false, no member is asked for a node.
        if (buildChildren)
            for (DE_IF* member : group.getMembers())
                node->appendChild(member->createLE());
        return node;
    }
};

PlainElementLayoutFactory& plainFactory()
{
    // Built on first use and stateless, so every caller can share it.
    static PlainElementLayoutFactory factory;
    return factory;
}

} // namespace

ElementLayoutFactory_IF& elementLayoutFactory()
{
    // Looked up on each call; get() takes no ownership, so callers should not keep the reference
    // beyond the installed factory's life.
    ElementLayoutFactory_IF* installed = ElementLayoutFactorySeam::installed().get();
    return installed ? *installed : plainFactory();
}

} // namespace Q7_NS
