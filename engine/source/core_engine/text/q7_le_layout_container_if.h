#pragma once

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/layout/q7_object_id_if.h"

#include <list>
#include <set>

namespace Q7_NS {

class DEGraphic;
class Flow;
class LayoutContainer_IF;
class LEFlowContainer_IF;
class LEGraphic_IF;

/// The layout node of a graphic's text frame or text path: it owns the flow containers that
/// receive the flow's lines there and answers for the frame or path as a whole.
class LELayoutContainer_IF : public LE_IF, public ObjectInterface_IF {
public:
    /// Appends the own flow containers, in reading order, to the flow's list of active flow
    /// containers; entries already there are not looked for.
    virtual void registerFlowContainers() = 0;
    virtual LayoutContainer_IF& layoutContainer() = 0;
    virtual const LayoutContainer_IF& layoutContainer() const = 0;
    virtual void collectFlowContainers(std::list<LEFlowContainer_IF*>& containers) = 0;
    virtual bool isLinked() const = 0;
    /// Null when the container is in no flow.
    virtual Flow* flow() = 0;
    virtual const Flow* flow() const = 0;
    virtual bool hasMappedItems(int mode) const = 0;
    /// The flow's end position when nothing is shown.
    virtual ContentPosition firstContentPosition(int mode) const = 0;
    virtual ContentPosition lastContentPosition(int mode) const = 0;
    virtual ContentPosition shownStartPosition(int mode) const = 0;
    virtual ContentPosition shownEndPosition(int mode) const = 0;
    virtual bool hasOverflowMarker() const = 0;
    virtual ContentPosition overflowPosition() const = 0;
    virtual void resetWrapRegions() = 0;
    /// Returns whether any flow container now wraps around one of the graphics.
    virtual bool applyRunarounds(const std::set<LEGraphic_IF*>& graphics) = 0;
    virtual DEGraphic* graphic() const = 0;
    /// Forgets the flow's record of this node as the layout node of its container, when it is
    /// this node; the graphic's node calls it before deleting a node whose element lives on.
    virtual void withdrawFromFlow() = 0;
};

/// The node of a text frame (interface id 25).
class LEBoundedLayoutContainer_IF : public LELayoutContainer_IF {};

/// The node of a text path (interface id 26).
class LEPathLayoutContainer_IF : public LELayoutContainer_IF {};

/// The frame or path node that a layout node is, or null.
LELayoutContainer_IF* layoutContainerNodeOf(LE_IF& node);

/// Appends the flow containers of a frame's or path's layout node to the flow's list of
/// active flow containers: what TextLayout_IF::appendFlowContainers does with a layout node.
/// A node of another flow, or not a frame or path node, adds nothing.
void appendLayoutNodeFlowContainers(LE_IF& layoutNode, Flow& flow);

/// Takes the containers out of the flow's list of active flow containers, so that the list
/// never names a container that is gone.
void withdrawFlowContainers(Flow& flow, const std::list<LEFlowContainer_IF*>& containers);

/// The flow's end position, or a default position without a flow.
ContentPosition flowEndOf(Flow* flow);

/// shownStartPosition and shownEndPosition of a frame or path node, from its other answers.
ContentPosition shownStartOf(const LELayoutContainer_IF& node, int mode);
ContentPosition shownEndOf(const LELayoutContainer_IF& node, int mode);

} // namespace Q7_NS
