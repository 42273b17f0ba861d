#pragma once

#include "core_engine/layout/q7_le_host.h"
#include "core_engine/text/q7_le_layout_container_if.h"

#include <list>
#include <memory>
#include <string>

namespace Q7_NS {

class LEPathFlowContainer;
class PathLayoutContainer;

/// The layout node of text along a graphic's outline: while the path container is in a flow
/// it holds that line's path flow container as its only child and registers it with the flow.
class LEPathLC : public LEHostImpl<LENullImpl, LEPathLayoutContainer_IF, CompositeNodeImpl> {
public:
    /// Whether the node joins the path's flow: a node that does not holds no container and
    /// registers nothing (the stand-in a cloned graphic node gets).
    enum class FlowRegistration { Register, Skip };

    explicit LEPathLC(DEGraphic& graphic, FlowRegistration registration = FlowRegistration::Register);
    /// The node a graphic's path gets: this class while the path is in a flow it registers
    /// with, else an LEFlowlessPathLC, which costs a graphic without text far less.
    static std::unique_ptr<LE_IF> makeFor(DEGraphic& graphic, FlowRegistration registration = FlowRegistration::Register);
    ~LEPathLC() override;
    LEPathLC(const LEPathLC&) = delete;
    LEPathLC& operator=(const LEPathLC&) = delete;

    /// Throws Q7NotImplementedError: laid-out text is not copied.
    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEPathLC"; }
    /// Draws the line at the node's place; the text along a path is not clipped.
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;

    bool supports(int id) const override { return id == kLEPathLayoutContainerInterface; }
    const ObjectInterface_IF* getInterface(int id) const override;
    ObjectInterface_IF* getInterface(int id) override;

    void registerFlowContainers() override;
    LayoutContainer_IF& layoutContainer() override;
    const LayoutContainer_IF& layoutContainer() const override;
    /// Appends the path container (null for a node in no flow); earlier entries stay.
    void collectFlowContainers(std::list<LEFlowContainer_IF*>& containers) override;
    bool isLinked() const override;
    Flow* flow() override;
    const Flow* flow() const override;
    bool hasMappedItems(int mode) const override;
    ContentPosition firstContentPosition(int mode) const override;
    ContentPosition lastContentPosition(int mode) const override;
    ContentPosition shownStartPosition(int mode) const override { return shownStartOf(*this, mode); }
    ContentPosition shownEndPosition(int mode) const override { return shownEndOf(*this, mode); }
    bool hasOverflowMarker() const override;
    /// The flow's end for a node without a container.
    ContentPosition overflowPosition() const override;
    void resetWrapRegions() override {}
    bool applyRunarounds(const std::set<LEGraphic_IF*>&) override { return false; }
    DEGraphic* graphic() const override { return m_graphic; }
    void withdrawFromFlow() override;

    /// Null while the path is in no flow.
    LEPathFlowContainer* pathContainer() const { return m_pathContainer; }

private:
    PathLayoutContainer& pathLC() const;

    DEGraphic* m_graphic;
    LEPathFlowContainer* m_pathContainer = nullptr;
};

/// The node of a path in no flow when it was made: a leaf without a path container, which
/// answers as an LEPathLC without one does (the path's node is made again when it joins a flow).
class LEFlowlessPathLC : public LEHostImpl<LENullImpl, LEPathLayoutContainer_IF, CompositeLeafImpl> {
public:
    explicit LEFlowlessPathLC(DEGraphic& graphic) : m_graphic(&graphic) {}
    LEFlowlessPathLC(const LEFlowlessPathLC&) = delete;
    LEFlowlessPathLC& operator=(const LEFlowlessPathLC&) = delete;

    /// Throws Q7NotImplementedError, as LEPathLC does.
    std::unique_ptr<LE_IF> clone() const override;
    /// The path's node, whichever class stands for it.
    std::string getDebugName() const override { return "LEPathLC"; }
    /// Ends the shadow as LEPathLC does, so that a view draws the same either way.
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    /// On the outline: a click there finds the path (to link it or to put text on it).
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;

    bool supports(int id) const override { return id == kLEPathLayoutContainerInterface; }
    const ObjectInterface_IF* getInterface(int id) const override;
    ObjectInterface_IF* getInterface(int id) override;

    void registerFlowContainers() override {}
    LayoutContainer_IF& layoutContainer() override;
    const LayoutContainer_IF& layoutContainer() const override;
    /// Appends a null entry, as LEPathLC without a container does; earlier entries stay.
    void collectFlowContainers(std::list<LEFlowContainer_IF*>& containers) override { containers.push_back(nullptr); }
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
    PathLayoutContainer& pathLC() const;

    DEGraphic* m_graphic;
};

} // namespace Q7_NS
