#pragma once

#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_le_graphic_if.h"
#include "core_engine/layout/q7_le_host.h"

#include <memory>
#include <set>
#include <string>

namespace Q7_NS {

class PW_LEGraphicHyperlink;
class DEGrouper;

/// The layout twin of a group element: its children are the nodes of the group's members in
/// member order, placed in the group's frame. Pickers and tools see it as one graphic
/// (interface 20); wrap bookkeeping goes through its member graphics.
class LEGrouper : public LEHostImpl<LENullImpl, LE_IF, CompositeNodeImpl>,
                  public LEGraphic_IF,
                  public DEObserverImpl {
public:
    /// With buildChildren the members' nodes are made now; without, the caller moves them in.
    LEGrouper(DEGrouper& element, bool buildChildren);
    ~LEGrouper() override;

    /// Clones the children; attached to nothing.
    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEGrouper"; }
    /// The badge first (it lies beneath), then the node and its children.
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    /// The children's, with the badge's band.
    PWBounds getStyledBounds() const override;
    PWBounds getRenderBounds(PWView_IF& view) const override;
    /// Reports the group changed.
    void update() override;
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;
    bool hasDE() const override { return true; }
    const DE_IF* getDE() const override;
    DE_IF* getDE() override;
    const LE_IF* getDEOwner() const override { return this; }
    LE_IF* getDEOwner() override { return this; }
    bool isGroup() const override { return true; }
    /// Moves the element; the node follows when the element reports the move.
    void setLocation(const PWLocation& location) override;
    PWPathDef getOutline() const override;

    bool supports(int id) const override { return id == kLEGraphicInterface; }
    const ObjectInterface_IF* getInterface(int id) const override;
    ObjectInterface_IF* getInterface(int id) override;

    // LEGraphic_IF: a group has no runaround or frame of its own.
    bool hasRunaround() const override { return false; }
    bool isInFlow() const override { return false; }
    Flow* getFrameFlow() override { return nullptr; }
    const Runaround* getRunaround() const override { return nullptr; }
    void applyWrapChange() override {}
    bool updateWrapRegions() override { return false; }
    bool wrapChanged() const override { return false; }
    /// What the member graphics affect, nested groups included.
    void collectAffectedFlows(std::set<Flow*>& flows) override;

    // DEObserver_IF
    void receiveJoinedHierarchy(DE_IF* element) override;
    void receiveLeavingHierarchy(DE_IF* element) override;
    void receiveShapeChanged(DE_IF* element) override;
    void receiveStyleChanged(DE_IF* element) override;
    void receiveBoundedLCSettingsChanged(DE_IF* element) override;
    void receiveLocationChanged(DE_IF* element) override;
    void receiveHyperlinkChanged(DE_IF* element) override;

    /// The hyperlink badge, or null when the element has no URL.
    PW_LEGraphicHyperlink* badge() const { return m_badge.get(); }

    /// Replaces every child by a fresh node of each member, in member order.
    void rebuildChildren();

private:
    /// Replaces the badge: a new one when the element has a URL.
    void rebuildBadge();

    LEGrouper(const LEGrouper& other);

    DEGrouper* m_element;
    std::unique_ptr<PW_LEGraphicHyperlink> m_badge;
};

} // namespace Q7_NS
