/*
 * Supplies the document side with drawing nodes: each call builds a new node from the given
 * element and passes its ownership to the caller, with no state kept here.
 */
#include "core_engine/portrayal/q7_element_layout_factory_impl.h"

#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_grouper.h"
#include "core_engine/portrayal/q7_le_graphic.h"
#include "core_engine/portrayal/q7_le_grouper.h"

namespace Q7_NS {

std::unique_ptr<LE_IF> PortrayalElementLayoutFactory::createGraphicNode(DEGraphic& graphic)
{
    return std::make_unique<LEGraphic>(graphic);
}

std::unique_ptr<LE_IF> PortrayalElementLayoutFactory::createGroupNode(DEGrouper& group, bool buildChildren)
{
    return std::make_unique<LEGrouper>(group, buildChildren);
}

} // namespace Q7_NS
