#pragma once

#include "core_engine/foundation/q7_seam.h"

#include <memory>

namespace Q7_NS {

class DEGraphic;
class DEGrouper;
class LE_IF;

/// Makes the layout nodes of graphic and group elements. The drawing nodes implement it and
/// the engine's start-up installs it; while none is installed, a plain layout root that takes the element's
/// location (with the members' nodes as children, for a group) stands in.
class ElementLayoutFactory_IF {
public:
    virtual ~ElementLayoutFactory_IF() = default;

    /// The node of a graphic, owned by the caller.
    virtual std::unique_ptr<LE_IF> createGraphicNode(DEGraphic& graphic) = 0;
    /// The node of a group, owned by the caller; with buildChildren, its children are the
    /// nodes of the members, in member order.
    virtual std::unique_ptr<LE_IF> createGroupNode(DEGrouper& group, bool buildChildren) = 0;
};

using ElementLayoutFactorySeam = Seam<std::shared_ptr<ElementLayoutFactory_IF>>;

/// The installed factory (the stand-in when none is).
ElementLayoutFactory_IF& elementLayoutFactory();

} // namespace Q7_NS
