#pragma once

#include "core_engine/document/q7_graphic.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/document/q7_runaround.h"
#include "core_engine/foundation/q7_subject_observer.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_composite_base_if.h"
#include "core_engine/layout/q7_layout_document_if.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/shapes/q7_shape.h"

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS {

class BoundedLayoutContainer;
class DE_IF;
class PathLayoutContainer;
class RenderImage_IF;

/// The interface id under which a group answers its Group_IF.
inline constexpr int kGroupInterface = 14;

/// Elements taken out of a parent, in their former order, owned by whoever holds the list.
using DetachedElements = std::vector<std::unique_ptr<DE_IF>>;

/// Told of the changes of the document elements it watches (their layout nodes and on-canvas
/// controllers). Each notification passes the element that sends it.
class DEObserver_IF : public ObserverBase_IF<DE_IF> {
public:
    ~DEObserver_IF() override = default;

    virtual void receiveJoinedHierarchy(DE_IF* element) = 0;
    virtual void receiveLeavingHierarchy(DE_IF* element) = 0;
    virtual void receiveShapeChanged(DE_IF* element) = 0;
    virtual void receiveStyleChanged(DE_IF* element) = 0;
    virtual void receiveBoundedLCSettingsChanged(DE_IF* element) = 0;
    virtual void receivePathLCSettingsChanged(DE_IF* element) = 0;
    virtual void receiveBoundedLCChanged(DE_IF* element) = 0;
    virtual void receivePathLCChanged(DE_IF* element) = 0;
    virtual void receiveLocationChanged(DE_IF* element) = 0;
    virtual void receiveGlobalLocationChanged(DE_IF* element) = 0;
    virtual void receiveRunaroundChanged(DE_IF* element) = 0;
    virtual void receiveHyperlinkChanged(DE_IF* element) = 0;
};

/// An element observer with an empty body for every notification, so that a concrete
/// observer overrides only what it needs.
class DEObserverImpl : public ObserverBaseImpl<DEObserver_IF> {
public:
    void receiveJoinedHierarchy(DE_IF*) override {}
    void receiveLeavingHierarchy(DE_IF*) override {}
    void receiveShapeChanged(DE_IF*) override {}
    void receiveStyleChanged(DE_IF*) override {}
    void receiveBoundedLCSettingsChanged(DE_IF*) override {}
    void receivePathLCSettingsChanged(DE_IF*) override {}
    void receiveBoundedLCChanged(DE_IF*) override {}
    void receivePathLCChanged(DE_IF*) override {}
    void receiveLocationChanged(DE_IF*) override {}
    void receiveGlobalLocationChanged(DE_IF*) override {}
    void receiveRunaroundChanged(DE_IF*) override {}
    void receiveHyperlinkChanged(DE_IF*) override {}
};

/// A node of the document-element tree: a graphic, a group or a layer root. It is a tree node
/// (owning its children, which come in and go out as owning pointers), a graphic (the shape,
/// graphic and attribute operations of PWGraphic_IF under the same names), an object that
/// answers interface queries and a subject whose observers are told of its changes.
///
/// Elements never notify by themselves: the code that changes an element calls the matching
/// notification afterwards. A location is in the parent's frame. The shape and graphic
/// operations are declared here rather than inherited from PWGraphic_IF because the tree's
/// clone and the shape's clone hand back different owners.
class DE_IF : public CompositeBase_IF<DE_IF>,
              public LETwinElement_IF,
              public PWAttribute_IF,
              public ObjectID_IF,
              public SubjectBase_IF<DEObserver_IF> {
public:
    ~DE_IF() override = default;

    DE_IF* asDE() override { return this; }
    const DE_IF* asDE() const override { return this; }

    /// Adds the child at the end of the list (the front of the stacking order) and sets its
    /// parent to this node, which owns it from then on.
    virtual void appendChild(std::unique_ptr<DE_IF> child) = 0;
    /// Inserts the child before the iterator's current position (the iterator then rests on
    /// it) and sets its parent; this node owns it from then on.
    virtual void insertChild(IterRWI_IF<DE_IF*>& position, std::unique_ptr<DE_IF> child) = 0;
    /// Removes every entry of the child and clears its parent; returns the child's owner, or
    /// null (touching nothing) when it was not a child.
    virtual std::unique_ptr<DE_IF> detachChild(DE_IF* child) = 0;
    /// Empties the list and hands the children back in order; their parent pointers are left
    /// as they were and nobody is told. Dropping the result deletes them.
    [[nodiscard]] virtual DetachedElements detachAllChildren() = 0;
    /// detachChild, then deletes the child when it was there; returns whether it was.
    virtual bool deleteChild(DE_IF* child) = 0;
    virtual void deleteAllChildren() = 0;

    virtual bool isGroup() const = 0;
    virtual Runaround& getRunaround() = 0;
    virtual const Runaround& getRunaround() const = 0;
    virtual PWGraphicHyperlink& getHyperlink() = 0;
    virtual const PWGraphicHyperlink& getHyperlink() const = 0;

    // Notifications, in the order of DEObserver_IF.
    void joinedHierarchy() override = 0;
    virtual void leavingHierarchy() = 0;
    virtual void shapeChanged() = 0;
    virtual void styleChanged() = 0;
    virtual void boundedLCSettingsChanged() = 0;
    virtual void pathLCSettingsChanged() = 0;
    virtual void boundedLCChanged() = 0;
    virtual void pathLCChanged() = 0;
    virtual void locationChanged() = 0;
    virtual void globalLocationChanged() = 0;
    virtual void runaroundChanged() = 0;
    virtual void hyperlinkChanged() = 0;

    // The shape operations of PWShape_IF.
    virtual void translate(const PWPosition& offset) = 0;
    virtual void scale(const std::pair<double, double>& factors) = 0;
    virtual void flip(bool vertical) = 0;
    virtual void rotate(double angle) = 0;
    virtual void scaleByFactor(double factor) = 0;
    virtual void prepareChange() = 0;
    virtual bool isAspectFixed() const = 0;
    virtual bool isAspectLocked() const = 0;
    virtual void lockAspect() = 0;
    virtual void unlockAspect() = 0;
    virtual double getAspectRatio() const = 0;
    virtual void update() = 0;
    virtual PWBounds getBounds() const = 0;
    /// Null for an element without geometry.
    virtual const PWPathDef* getPath() const = 0;
    virtual PWPathDef* getEditablePath() = 0;
    virtual bool hasEditablePath() const = 0;
    virtual bool hasEditableControls() const = 0;
    virtual std::size_t getControlCount() const = 0;
    virtual void copyControls(PWVertexGroupControls& controls) const = 0;
    virtual const PWVertexGroupControl_IF* getControl(std::size_t index) const = 0;
    virtual PWVertexGroupControl_IF* getControl(std::size_t index) = 0;
    virtual void saveGeometry() = 0;
    virtual void discardSavedGeometry() = 0;
    virtual bool hasSavedGeometry() const = 0;
    /// Null without saved geometry.
    virtual const PWPathDef* getSavedPath() const = 0;
    virtual void restoreGeometry() = 0;
    virtual bool isShape() const = 0;
    virtual bool isStraightLine() const = 0;
    virtual double getLineAngle() const = 0;

    // The graphic operations of PWGraphic_IF; containers and shape are null where there are none.
    virtual PWShape_IF* getShape() = 0;
    virtual void setShape(std::unique_ptr<PWShape_IF> shape) = 0;
    virtual BoundedLayoutContainer* getBoundedLayoutContainer() = 0;
    virtual const BoundedLayoutContainer* getBoundedLayoutContainer() const = 0;
    virtual PathLayoutContainer* getPathLayoutContainer() = 0;
    virtual const PathLayoutContainer* getPathLayoutContainer() const = 0;
    virtual GraphicStyle& getGraphicStyle() = 0;
    virtual void setGraphicStyle(const GraphicStyle& style) = 0;
    virtual bool hasImage() const = 0;
    virtual RenderImage_IF* getImage() = 0;
    virtual const RenderImage_IF* getImage() const = 0;
    virtual void setImage(std::unique_ptr<RenderImage_IF> image) = 0;
    virtual const ImagePlacement& getImagePlacement() const = 0;
    virtual void setImageUserDPI(unsigned widthDPI, unsigned heightDPI) = 0;
    virtual const PWPathDef* getOutline() const = 0;

    /// The element as the layout tree and the archiver see it (Persist_IF is reached only
    /// through the twin interface).
    const Persist_IF& asPersist() const { return static_cast<const LETwinElement_IF&>(*this); }
};

/// The group side of a group element (interface id 14): members are kept in a list of their
/// own, placed relative to the group.
class Group_IF : public ObjectInterface_IF {
public:
    ~Group_IF() override = default;

    /// Appends the member (owned from now on) and makes the group its parent; nothing is
    /// recomputed until updateGroup.
    virtual void addMember(std::unique_ptr<DE_IF> member) = 0;
    /// Moves the group to the members' bounds and makes their locations relative to it.
    virtual void updateGroup() = 0;
    /// The members in order. They are changed through their pointers; the list itself only
    /// through addMember and clearMembers, so that the group keeps owning what it lists.
    virtual const std::list<DE_IF*>& getMembers() const = 0;
    /// Hands every member back in order, their parent pointers left as they were; the group
    /// returns to the origin. Dropping the result deletes them.
    [[nodiscard]] virtual DetachedElements clearMembers() = 0;
};

/// The group interface of an element, or null when it is not a group.
Group_IF* asGroup(DE_IF& element);
const Group_IF* asGroup(const DE_IF& element);

/// Maps a location given in the element's own frame to spread coordinates: the element's
/// location is applied (rotation, skipped below 1e-6, then translation; angles add), then each
/// ancestor's in turn. The result is written back into `location`.
void deLocationToGlobal(const DE_IF* element, PWLocation& location);

} // namespace Q7_NS
