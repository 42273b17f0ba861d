#pragma once

#include "core_engine/layout/q7_le_host.h"
#include "core_engine/text/q7_le_layout_container_if.h"

#include <list>
#include <memory>
#include <string>

namespace Q7_NS {

class BoundedLayoutContainer;

/// The layout node of a graphic's text frame: one column flow container per column, which
/// are its only children, registered with the frame's flow in column order; it clips their
/// drawing to the graphic's outline and hands runarounds to them.
class LEBoundedLC : public LEHostImpl<LENullImpl, LEBoundedLayoutContainer_IF, CompositeNodeImpl> {
public:
    /// Whether the node joins the frame's flow: a node that does not builds no columns and
    /// registers nothing, and so shows no text (the stand-in a cloned graphic node gets).
    enum class FlowRegistration { Register, Skip };

    explicit LEBoundedLC(DEGraphic& graphic, FlowRegistration registration = FlowRegistration::Register);
    /// The node a graphic's frame gets: this class while the frame is in a flow it registers
    /// with, else an LEFlowlessBoundedLC, which costs a graphic without text far less.
    static std::unique_ptr<LE_IF> makeFor(DEGraphic& graphic, FlowRegistration registration = FlowRegistration::Register);
    ~LEBoundedLC() override;
    LEBoundedLC(const LEBoundedLC&) = delete;
    LEBoundedLC& operator=(const LEBoundedLC&) = delete;

    /// Throws Q7NotImplementedError: laid-out text is not copied.
    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEBoundedLC"; }
    /// Caches the union of the columns' bounds while the frame is in a flow.
    void update() override;
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    /// The bounds of the graphic's shape, whatever the columns hold.
    PWBounds getBounds() const override;
    PWBounds getStyledBounds() const override { return getBounds(); }
    PWBounds getRenderBounds(PWView_IF&) const override { return getBounds(); }
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;

    bool supports(int id) const override { return id == kLEBoundedLayoutContainerInterface; }
    const ObjectInterface_IF* getInterface(int id) const override;
    ObjectInterface_IF* getInterface(int id) override;

    void registerFlowContainers() override;
    LayoutContainer_IF& layoutContainer() override;
    const LayoutContainer_IF& layoutContainer() const override;
    /// The list becomes the columns, in column order.
    void collectFlowContainers(std::list<LEFlowContainer_IF*>& containers) override;
    bool isLinked() const override;
    Flow* flow() override;
    const Flow* flow() const override;
    bool hasMappedItems(int mode) const override;
    ContentPosition firstContentPosition(int mode) const override;
    ContentPosition lastContentPosition(int mode) const override;
    ContentPosition shownStartPosition(int mode) const override { return shownStartOf(*this, mode); }
    ContentPosition shownEndPosition(int mode) const override { return shownEndOf(*this, mode); }
    /// The last column's; false for a frame without columns.
    bool hasOverflowMarker() const override;
    /// The last column's; the flow's end for a frame without columns.
    ContentPosition overflowPosition() const override;
    void resetWrapRegions() override;
    bool applyRunarounds(const std::set<LEGraphic_IF*>& graphics) override;
    DEGraphic* graphic() const override { return m_graphic; }
    void withdrawFromFlow() override;

    const std::list<LEFlowContainer_IF*>& columns() const { return m_columns; }
    /// Invalid until update fills it.
    PWBounds columnsBox() const { return m_columnsBox.get(); }

private:
    void buildColumns();
    BoundedLayoutContainer& frame() const;

    DEGraphic* m_graphic;
    std::list<LEFlowContainer_IF*> m_columns;
    // As bare numbers: a PWBounds's vtables and padding cost every graphic of a book 32 bytes.
    CompactBounds m_columnsBox;
};

/// The node of a frame in no flow when it was made: a leaf with no columns, which answers as
/// an LEBoundedLC without columns does (the frame's node is made again when it joins a flow).
class LEFlowlessBoundedLC : public LEHostImpl<LENullImpl, LEBoundedLayoutContainer_IF, CompositeLeafImpl> {
public:
    explicit LEFlowlessBoundedLC(DEGraphic& graphic) : m_graphic(&graphic) {}
    LEFlowlessBoundedLC(const LEFlowlessBoundedLC&) = delete;
    LEFlowlessBoundedLC& operator=(const LEFlowlessBoundedLC&) = delete;

    /// Throws Q7NotImplementedError, as LEBoundedLC does.
    std::unique_ptr<LE_IF> clone() const override;
    /// The frame's node, whichever class stands for it.
    std::string getDebugName() const override { return "LEBoundedLC"; }
    /// Clips to the outline as LEBoundedLC does, so that a view draws the same either way.
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getBounds() const override;
    PWBounds getStyledBounds() const override { return getBounds(); }
    PWBounds getRenderBounds(PWView_IF&) const override { return getBounds(); }
    /// Within the outline: a click there starts text in the frame.
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;

    bool supports(int id) const override { return id == kLEBoundedLayoutContainerInterface; }
    const ObjectInterface_IF* getInterface(int id) const override;
    ObjectInterface_IF* getInterface(int id) override;

    void registerFlowContainers() override {}
    LayoutContainer_IF& layoutContainer() override;
    const LayoutContainer_IF& layoutContainer() const override;
    void collectFlowContainers(std::list<LEFlowContainer_IF*>& containers) override { containers.clear(); }
    bool isLinked() const override;
    Flow* flow() override;
    const Flow* flow() const override;
    bool hasMappedItems(int) const override { return false; }
    ContentPosition firstContentPosition(int mode) const override;
    ContentPosition lastContentPosition(int mode) const override;
    ContentPosition shownStartPosition(int mode) const override { return shownStartOf(*this, mode); }
    ContentPosition shownEndPosition(int mode) const override { return shownEndOf(*this, mode); }
    bool hasOverflowMarker() const override { return false; }
    ContentPosition overflowPosition() const override;
    void resetWrapRegions() override {}
    bool applyRunarounds(const std::set<LEGraphic_IF*>&) override { return false; }
    DEGraphic* graphic() const override { return m_graphic; }
    void withdrawFromFlow() override;

private:
    BoundedLayoutContainer& frame() const;

    DEGraphic* m_graphic;
};

} // namespace Q7_NS
