/*
 * Copying, writing and growing the plain element at the root of a layer, where cloning and
 * persisting take its children along.
 */
#include "core_engine/document/q7_de_null_node.h"

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_layout_roots.h"

namespace Q7_NS {

DENullNode::DENullNode(const DENullNode& other)
    : DENodeBase(other), LayerElementRoot_IF(), m_location(other.m_location), m_style(other.m_style),
      m_runaround(other.m_runaround), m_imagePlacement(other.m_imagePlacement), m_hyperlink(other.m_hyperlink)
{
    cloneChildrenFrom(other);
}

std::unique_ptr<DE_IF> DENullNode::clone() const
{
    return std::make_unique<DENullNode>(*this);
}

std::unique_ptr<LE_IF> DENullNode::createLE()
{
    return std::make_unique<LERoot>(*this);
}

void DENullNode::persist(Archiver_IF& archiver) const
{
    PlainAttributes attributes;
    addLocationAttributes(attributes, m_location);
    ArchiverElement element("DENullNode", attributes, archiver);
    writeChildren(archiver);
}

void DENullNode::appendElement(std::unique_ptr<LETwinElement_IF> element)
{
    DE_IF* child = element ? element->asDE() : nullptr;
    // A null element and one whose asDE() gives null meet the same throw, while element still owns
    // the object and frees it.
    if (!child)
        throw Q7ProgramError("DENullNode", "appendElement()", "null element");
    // Ownership moves from element to a new pointer of the child's type; without the release both
    // would delete the same object.
    element.release();
    appendChild(std::unique_ptr<DE_IF>(child));
}

} // namespace Q7_NS
