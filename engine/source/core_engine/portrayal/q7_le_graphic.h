#pragma once

#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_le_graphic_if.h"
#include "core_engine/layout/q7_le_host.h"

#include <cstddef>
#include <memory>
#include <set>
#include <string>

namespace Q7_NS {

class LELayoutContainer_IF;
class PW_LEGraphicHyperlink;
class DEGraphic;
class RunaroundTracker;

/// The layout twin of a graphic element. It draws nothing itself: its children, at fixed
/// positions, are the decoration chain (0), the text-frame container (1), the text-on-path
/// container (2) and, while text wraps around the graphic, the runaround outline (3); a frame
/// or path in no flow has a light leaf in its slot, made again when it joins one. It
/// observes its element and rebuilds only the child that a notification concerns, and keeps
/// the graphic's entries in its spread's runaround tracker in step.
class LEGraphic : public LEHostImpl<LENullImpl, LE_IF, CompositeNodeImpl>,
                  public LEGraphic_IF,
                  public DEObserverImpl {
public:
    static constexpr std::size_t kAppearanceSlot = 0;
    static constexpr std::size_t kTextFrameSlot = 1;
    static constexpr std::size_t kTextPathSlot = 2;
    static constexpr std::size_t kRunaroundSlot = 3;

    /// Attaches to the element, copies its location and builds the first three children.
    explicit LEGraphic(DEGraphic& element);
    ~LEGraphic() override;

    /// The clone's children are clones of this node's; it is attached to nothing, so it hears
    /// no notifications, and it is in no tracker until its element joins again.
    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEGraphic"; }
    /// The badge first (it lies beneath), then the node and its children.
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    /// The children's, with the badge's band.
    PWBounds getStyledBounds() const override;
    PWBounds getRenderBounds(PWView_IF& view) const override;

    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;
    bool hasDE() const override { return true; }
    const DE_IF* getDE() const override;
    DE_IF* getDE() override;
    const LE_IF* getDEOwner() const override { return this; }
    LE_IF* getDEOwner() override { return this; }
    /// Moves the element; the node follows when the element reports the move.
    void setLocation(const PWLocation& location) override;
    PWPathDef getOutline() const override;

    bool supports(int id) const override { return id == kLEGraphicInterface; }
    const ObjectInterface_IF* getInterface(int id) const override;
    ObjectInterface_IF* getInterface(int id) override;

    // LEGraphic_IF
    bool hasRunaround() const override;
    bool isInFlow() const override;
    Flow* getFrameFlow() override;
    const Runaround* getRunaround() const override;
    void applyWrapChange() override;
    bool updateWrapRegions() override;
    bool wrapChanged() const override { return m_wrapped; }
    void collectAffectedFlows(std::set<Flow*>& flows) override;

    // DEObserver_IF
    void receiveJoinedHierarchy(DE_IF* element) override;
    void receiveLeavingHierarchy(DE_IF* element) override;
    void receiveShapeChanged(DE_IF* element) override;
    void receiveStyleChanged(DE_IF* element) override;
    void receiveBoundedLCSettingsChanged(DE_IF* element) override;
    void receivePathLCSettingsChanged(DE_IF* element) override;
    void receiveBoundedLCChanged(DE_IF* element) override;
    void receivePathLCChanged(DE_IF* element) override;
    void receiveLocationChanged(DE_IF* element) override;
    void receiveHyperlinkChanged(DE_IF* element) override;

    /// The hyperlink badge, or null when the element has no URL.
    PW_LEGraphicHyperlink* badge() const { return m_badge.get(); }
    void receiveRunaroundChanged(DE_IF* element) override;

    RunaroundTracker* tracker() const { return m_tracker; }
    /// The child at a slot, or null.
    LE_IF* childAt(std::size_t position);
    /// The text-frame and text-on-path nodes, or null (no outline at the last build).
    LELayoutContainer_IF* textFrameNode();
    LELayoutContainer_IF* textPathNode();

private:
    /// Replaces the badge: a new one when the element has a URL.
    void rebuildBadge();

    LEGraphic(const LEGraphic& other);

    void buildChildren();
    /// Deletes the child at the position (when there is one) and puts the new one (if any) there.
    void replaceChildAt(std::size_t position, std::unique_ptr<LE_IF> child);
    void rebuildAppearance();
    void rebuildTextFrame();
    void rebuildTextPath();
    void rebuildRunaround();
    void markChanged();
    void markFlowContainersChanged();
    /// Tells the flow that the text node at the slot is going away.
    void withdrawTextNode(std::size_t slot);
    void withdrawTextNodes();
    bool hasOutline() const;

    DEGraphic* m_element;
    std::unique_ptr<PW_LEGraphicHyperlink> m_badge;
    RunaroundTracker* m_tracker = nullptr;
    bool m_runaroundCounted = false;
    bool m_flowCounted = false;
    bool m_wrapped = false;
};

} // namespace Q7_NS
