#pragma once

#include "core_engine/document/q7_de_node.h"

#include <list>
#include <memory>

namespace Q7_NS {

/// A group of elements moved, scaled, styled and selected as one. Members live in a list of
/// their own (owned), placed relative to the group's location; the group keeps the union of
/// their bounds and their outlines side by side, answers queries from its first member and
/// applies changes to all. Writes "DEGrouper".
class DEGrouper : public DENodeBase, public Group_IF {
public:
    DEGrouper() = default;
    /// Members cloned; location, bounds, outline and URL copied; a default runaround.
    DEGrouper(const DEGrouper& other);
    /// Deletes every member.
    ~DEGrouper() override;

    std::unique_ptr<DE_IF> clone() const override;
    std::string getClassName() const override { return "DEGrouper"; }

    bool supports(int id) const override { return id == kGroupInterface; }
    const ObjectInterface_IF* getInterface(int id) const override;
    ObjectInterface_IF* getInterface(int id) override;

    void setLocation(const PWLocation& location) override { m_location = location; }
    PWLocation getLocation() const override { return m_location; }
    std::unique_ptr<LE_IF> createLE() override;
    bool isGroup() const override { return true; }
    Runaround& getRunaround() override { return m_runaround; }
    const Runaround& getRunaround() const override { return m_runaround; }
    PWGraphicHyperlink& getHyperlink() override { return m_hyperlink; }
    const PWGraphicHyperlink& getHyperlink() const override { return m_hyperlink; }

    /// Group_IF::clearMembers.
    [[nodiscard]] DetachedElements detachAllChildren() override { return clearMembers(); }

    /// A null member is ignored.
    void addMember(std::unique_ptr<DE_IF> member) override;
    void updateGroup() override;
    const std::list<DE_IF*>& getMembers() const override { return m_members; }
    [[nodiscard]] DetachedElements clearMembers() override;

    void joinedHierarchy() override;
    void leavingHierarchy() override;
    void shapeChanged() override;
    void styleChanged() override;
    void boundedLCSettingsChanged() override { notify(&DEObserver_IF::receiveBoundedLCSettingsChanged); }
    void pathLCSettingsChanged() override { notify(&DEObserver_IF::receivePathLCSettingsChanged); }
    void boundedLCChanged() override { notify(&DEObserver_IF::receiveBoundedLCChanged); }
    void pathLCChanged() override { notify(&DEObserver_IF::receivePathLCChanged); }
    void locationChanged() override;
    void globalLocationChanged() override;
    void runaroundChanged() override { notify(&DEObserver_IF::receiveRunaroundChanged); }
    void hyperlinkChanged() override { notify(&DEObserver_IF::receiveHyperlinkChanged); }

    /// Moves every member by the offset; bounds and outline wait for update.
    void translate(const PWPosition& offset) override;
    /// Scales every element below the group in the group's frame.
    void scale(const std::pair<double, double>& factors) override;
    void flip(bool) override {}
    void rotate(double) override {}
    void scaleByFactor(double) override {}
    void prepareChange() override {}
    bool isAspectFixed() const override { return false; }
    bool isAspectLocked() const override { return false; }
    void lockAspect() override {}
    void unlockAspect() override {}
    double getAspectRatio() const override { return 1.0; }
    /// Updates every member, then the bounds and the outline.
    void update() override;
    PWBounds getBounds() const override { return m_bounds; }
    const PWPathDef* getPath() const override { return &m_outline; }
    PWPathDef* getEditablePath() override { return nullptr; }
    bool hasEditablePath() const override { return false; }
    bool hasEditableControls() const override { return false; }
    std::size_t getControlCount() const override { return 0; }
    void copyControls(PWVertexGroupControls&) const override {}
    const PWVertexGroupControl_IF* getControl(std::size_t) const override { return nullptr; }
    PWVertexGroupControl_IF* getControl(std::size_t) override { return nullptr; }
    void saveGeometry() override;
    void discardSavedGeometry() override;
    bool hasSavedGeometry() const override;
    const PWPathDef* getSavedPath() const override;
    void restoreGeometry() override;
    bool isShape() const override { return true; }
    bool isStraightLine() const override { return false; }
    double getLineAngle() const override { return 0.0; }

    PWShape_IF* getShape() override { return nullptr; }
    void setShape(std::unique_ptr<PWShape_IF>) override {}
    BoundedLayoutContainer* getBoundedLayoutContainer() override { return nullptr; }
    const BoundedLayoutContainer* getBoundedLayoutContainer() const override { return nullptr; }
    PathLayoutContainer* getPathLayoutContainer() override { return nullptr; }
    const PathLayoutContainer* getPathLayoutContainer() const override { return nullptr; }
    /// The first member's; a group without members answers with the default style.
    GraphicStyle& getGraphicStyle() override;
    void setGraphicStyle(const GraphicStyle& style) override;
    bool hasImage() const override;
    RenderImage_IF* getImage() override;
    const RenderImage_IF* getImage() const override;
    /// Every member gets its own copy; the given image is then deleted.
    void setImage(std::unique_ptr<RenderImage_IF> image) override;
    const ImagePlacement& getImagePlacement() const override;
    void setImageUserDPI(unsigned widthDPI, unsigned heightDPI) override;
    const PWPathDef* getOutline() const override { return &m_outline; }

    /// "DEGrouper" with "x", "y" and "angle": every member's element, then "GraphicLink" when
    /// there is a URL.
    void persist(Archiver_IF& archiver) const override;

    // Document reader hooks.
    void readAttributes(const AttributeList& attributes);
    /// The end of "DEGrouper": the group is refreshed from its members. False, with a logged
    /// warning, for a group without members, which the reader drops.
    bool completeLoad();

protected:
    const PWAttribute_IF& attributeSource() const override;
    void applyAttribute(const std::function<void(PWAttribute_IF&)>& change) override;

private:
    DE_IF* firstMember() const { return m_members.empty() ? nullptr : m_members.front(); }
    void forEachMember(void (DE_IF::*operation)());
    void rebuildBoundsFromMembers();
    void rebuildOutline();

    PWLocation m_location;
    std::list<DE_IF*> m_members;
    PWBounds m_bounds;
    PWPathDef m_outline;
    Runaround m_runaround;
    PWGraphicHyperlink m_hyperlink;
};

/// The location of a child at `child` inside a frame at `frame`, in the frame's parent:
/// angle A + a, position P + R(A)·p (rotation skipped below 1e-6).
PWLocation composeElementLocation(const PWLocation& frame, const PWLocation& child);

} // namespace Q7_NS
