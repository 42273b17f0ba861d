#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_composite_base_if.h"
#include "core_engine/layout/q7_object_id_if.h"

#include <memory>

namespace Q7_NS {

class DE_IF;
class LE_IF;
class PWView_IF;
class StyledView_IF;
struct PortrayContext;

/// Told about the nodes that a hit test finds; the pickers implement it.
class LEVisitor_IF {
public:
    virtual void visit(LE_IF& node) = 0;
    virtual ~LEVisitor_IF() = default;
};

/// A node of the layout tree, the drawable and hit-testable twin of the document-element tree.
///
/// Every node has a location in its parent's frame; its geometry, bounds and the points it is
/// asked to hit are in its own frame. A child at (p, a) maps a point q of its frame to
/// R(a)·q + p in the parent's frame; rotations below 1e-6 radians are translations only.
/// Lengths are millimetres, angles radians counter-clockwise. Operations a node does not
/// support throw Q7NotImplementedError naming the class, the operation and "not supported".
class LE_IF : public CompositeBase_IF<LE_IF>, public ObjectID_IF {
public:
    ~LE_IF() override = default;

    /// Adds the child at the end of the list (the front of the stacking order), takes it over
    /// and sets its parent to this node. A child the node refuses (a null child, a leaf's call,
    /// no room) is deleted with the exception on its way.
    virtual void appendChild(std::unique_ptr<LE_IF> child) = 0;
    /// Inserts the child before the iterator's current position (the iterator then rests on
    /// it), takes it over and sets its parent. A refused child goes with the exception, as with
    /// appendChild.
    virtual void insertChild(IterRWI_IF<LE_IF*>& position, std::unique_ptr<LE_IF> child) = 0;
    /// Removes every entry of the child and clears its parent; the child is not deleted and
    /// belongs to the caller. Returns whether it was a child.
    virtual bool detachChild(LE_IF* child) = 0;
    /// Empties the list without deleting or re-parenting the children.
    virtual void detachAllChildren() = 0;
    /// detachChild, then deletes the child when it was there; returns detachChild's answer.
    virtual bool deleteChild(LE_IF* child) = 0;
    virtual void deleteAllChildren() = 0;

    /// Refresh hooks; nodes without cached state do nothing.
    virtual void update() = 0;
    virtual void finishUpdate() = 0;

    /// Draws the node and its subtree: composes its location with parentLocation, draws itself
    /// in that frame, then has each child portray itself in child order. With cull, a subtree
    /// whose render bounds are not visible is skipped whole.
    virtual void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                         bool cull) = 0;

    /// Bounds in the node's own frame enclosing its geometry and its children's bounds, each
    /// placed by the child's location; invalid for a subtree that draws nothing.
    virtual PWBounds getBounds() const = 0;
    /// As getBounds, including what styling adds (stroke width, shadow, decorations).
    virtual PWBounds getStyledBounds() const = 0;
    /// As drawn in the view, for nodes whose drawn size depends on the zoom.
    virtual PWBounds getRenderBounds(PWView_IF& view) const = 0;

    /// Whether the point (in this node's frame) hits the node or its subtree within the
    /// tolerance. A node that is a hit target reports itself to the visitor (when one is given
    /// and suppressVisit is false) after its descendants.
    virtual bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                     bool suppressVisit) = 0;

    /// Whether this node is the layout twin of a document element.
    virtual bool hasDE() const = 0;
    /// The element of the nearest twin, this node or an ancestor; null at the top.
    virtual const DE_IF* getDE() const = 0;
    virtual DE_IF* getDE() = 0;
    /// The nearest twin, this node or an ancestor; null at the top.
    virtual const LE_IF* getDEOwner() const = 0;
    virtual LE_IF* getDEOwner() = 0;
    virtual bool isGroup() const = 0;
    virtual bool isInGroup() const = 0;
    /// The outermost group holding this node (itself when it is a top-level group), or null.
    virtual const LE_IF* getOutermostGroup() const = 0;
    virtual LE_IF* getOutermostGroup() = 0;

    /// The location in the parent's frame.
    virtual void setLocation(const PWLocation& location) = 0;
    virtual PWLocation getLocation() const = 0;

    /// Reports that `node` changed, within `area` (node's own frame; null: its styled bounds).
    /// Passed up unchanged; a workspace root at the top records it.
    virtual void recordChange(const LE_IF* node, const PWBounds* area) = 0;
    /// The node's own outline; empty unless it has one.
    virtual PWPathDef getOutline() const = 0;

    /// Drops the bounds that this node and its ancestors keep cached for their subtrees. Tree
    /// operations, setLocation and recordChange call it; a node whose geometry changes in any
    /// other way must call it too (recordChange, which reports the change, does).
    virtual void invalidateBounds() = 0;
};

/// The parent placement composed with a child location: position P + R(A)·p, angle A + a.
PWLocation composeLocation(const PWLocation& parent, const PWLocation& child);
/// A point of the parent's frame mapped into the frame of a child at `child`: the position
/// subtracted, then rotated by minus the angle.
PWPosition mapIntoFrame(const PWPosition& point, const PWLocation& child);

/// Maps a location given in the node's own frame into the frame of its topmost ancestor,
/// applying the node's location and then each ancestor's in turn.
void leLocationToGlobal(const LE_IF& node, PWLocation& location);

} // namespace Q7_NS
