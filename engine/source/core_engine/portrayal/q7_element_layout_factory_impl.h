#pragma once

#include "core_engine/document/q7_element_layout_factory.h"

namespace Q7_NS {

/// Makes the real drawing nodes of the document's elements: LEGraphic for a graphic,
/// LEGrouper for a group.
class PortrayalElementLayoutFactory final : public ElementLayoutFactory_IF {
public:
    std::unique_ptr<LE_IF> createGraphicNode(DEGraphic& graphic) override;
    std::unique_ptr<LE_IF> createGroupNode(DEGrouper& group, bool buildChildren) override;
};

} // namespace Q7_NS
