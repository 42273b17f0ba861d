#pragma once

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_persist.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_path.h"

#include <cstdint>
#include <memory>

namespace Q7_NS {

class Flow;
class FlowManager;

/// Told when a layout container's flow changes: the element that holds the graphic.
class FlowChangeNotification_IF {
public:
    virtual ~FlowChangeNotification_IF() = default;
    /// kind: the value the container was given with the listener (1 frame, 2 path).
    virtual void flowChanged(int kind) = 0;
};

/// What a "BoundedLC" or "PathLC" element names of its flow: its id and the container's place
/// in the chain, -1 each when the element names none.
struct FlowLink {
    long flowId = -1;
    long indexInFlow = -1;
};

/// A region of a graphic that a flow's text is poured into, and its link in that flow's
/// chain. While it has a flow, exactly one entry of the flow's chain names it.
class LayoutContainer_IF {
public:
    enum ContainerType : int { kBoundedContainer = 0, kPathContainer = 1 };
    /// Whether moveToFlow deletes the flow it leaves empty.
    enum class EmptiedFlow { Keep, Delete };

    virtual ~LayoutContainer_IF() = default;

    /// A copy in no flow, with no outline and no listener.
    virtual std::unique_ptr<LayoutContainer_IF> clone() const = 0;
    virtual int containerType() const = 0;
    virtual bool hasFlow() const = 0;
    virtual Flow* flow() = 0;
    virtual const Flow* flow() const = 0;
    /// -1 without a flow.
    virtual long indexInFlow() const = 0;
    virtual bool hasPrevious() const = 0;
    virtual bool hasNext() const = 0;
    /// Null at the end of the chain.
    virtual LayoutContainer_IF* next() const = 0;
    /// Null at the start of the chain.
    virtual LayoutContainer_IF* previous() const = 0;
    virtual bool isBefore(const LayoutContainer_IF& other) const = 0;
    virtual bool sharesFlowWith(const LayoutContainer_IF& other) const = 0;
    virtual void setFlowManager(FlowManager* flowManager) = 0;
    virtual FlowManager* flowManager() = 0;
    virtual const FlowManager* flowManager() const = 0;

    /// Leaves the current flow and starts a new one in flowManager.
    virtual void startNewFlow(FlowManager& flowManager) = 0;
    virtual void appendToFlow(Flow& flow, FlowManager& flowManager) = 0;
    /// index may equal the chain length; beyond it throws Q7RangeError.
    virtual void insertIntoFlow(Flow& flow, FlowManager& flowManager, long index) = 0;
    /// For a container known to be in no flow: no preparation, no leaving.
    virtual void insertIntoFlowWithoutDetach(Flow& flow, FlowManager& flowManager, long index) = 0;
    /// Claims the empty chain entry at index of the flow with that id in the own flow manager;
    /// nothing when there is no such flow. An entry another container holds is not taken: the
    /// container is then logged and left without a flow.
    virtual void attachToFlowById(long flowId, long index) = 0;
    /// As attachToFlowById, with the flow given.
    virtual void placeInFlowAt(Flow& flow, FlowManager& flowManager, long index) = 0;
    /// Moves the own chain entry, with its layout node, to the end of target's chain. Throws
    /// Q7ProgramError without a flow.
    virtual void moveToFlow(Flow& target, EmptiedFlow emptied) = 0;
    /// Leaves the flow and deletes it when its chain is then empty.
    virtual void removeFromFlow() = 0;
    /// Leaves the flow; the flow stays, even with an empty chain.
    virtual void leaveFlow() = 0;
    virtual void notifyFlowChange() = 0;
    /// listener is not owned (null: none).
    virtual void setFlowChangeListener(FlowChangeNotification_IF* listener, int kind) = 0;
    virtual void updateGeometry() = 0;
    /// outline is not owned and must outlive the container's use of it (null: none).
    virtual void setOutline(const PWPath_IF* outline) = 0;
    virtual const PWPath_IF* outline() const = 0;
};

/// A text frame: the inside of a graphic's outline, in columns, kept an inset from it.
class BoundedLayoutContainer_IF : public LayoutContainer_IF {
public:
    /// 0 is stored as 1. Returns whether the columns have a positive width.
    virtual bool setNoColumns(uint64_t columns) = 0;
    virtual uint64_t noColumns() const = 0;
    virtual bool columnsValid() const = 0;
    /// Keeps the column width by changing the gutter.
    virtual void setColumnWidth(double width) = 0;
    virtual double columnWidth() const = 0;
    virtual double columnHeight() const = 0;
    virtual void setInset(double inset) = 0;
    virtual double inset() const = 0;
    /// Returns whether the columns have a positive width.
    virtual bool setGutter(double gutter) = 0;
    virtual double gutter() const = 0;
    /// The outline shrunk by the inset, kept while the container is in a flow.
    virtual const PWPathDef& insetPath() const = 0;
};

/// Text along a graphic's outline, between a start and an end distance.
class PathLayoutContainer_IF : public LayoutContainer_IF {
public:
    virtual bool pathValid() const = 0;
    virtual double usableLength() const = 0;
    virtual void setStartDist(double distance) = 0;
    virtual double startDist() const = 0;
    virtual void setEndDist(double distance) = 0;
    virtual double endDist() const = 0;
};

/// What both containers share: the flow links and the chain operations.
template <class I>
class LayoutContainerBase : public I, public Persist_IF {
public:
    ~LayoutContainerBase() override;

    bool hasFlow() const override { return m_flow != nullptr; }
    Flow* flow() override { return m_flow; }
    const Flow* flow() const override { return m_flow; }
    long indexInFlow() const override;
    bool hasPrevious() const override;
    bool hasNext() const override;
    LayoutContainer_IF* next() const override;
    LayoutContainer_IF* previous() const override;
    bool isBefore(const LayoutContainer_IF& other) const override;
    bool sharesFlowWith(const LayoutContainer_IF& other) const override;
    void setFlowManager(FlowManager* flowManager) override { m_flowManager = flowManager; }
    FlowManager* flowManager() override { return m_flowManager; }
    const FlowManager* flowManager() const override { return m_flowManager; }

    void startNewFlow(FlowManager& flowManager) override;
    void appendToFlow(Flow& flow, FlowManager& flowManager) override;
    void insertIntoFlow(Flow& flow, FlowManager& flowManager, long index) override;
    void insertIntoFlowWithoutDetach(Flow& flow, FlowManager& flowManager, long index) override;
    void attachToFlowById(long flowId, long index) override;
    void placeInFlowAt(Flow& flow, FlowManager& flowManager, long index) override;
    void moveToFlow(Flow& target, LayoutContainer_IF::EmptiedFlow emptied) override;
    void removeFromFlow() override;
    void leaveFlow() override;
    void notifyFlowChange() override;
    void setFlowChangeListener(FlowChangeNotification_IF* listener, int kind) override;
    const PWPath_IF* outline() const override { return m_outline; }

    /// Readies the container to join a flow from none (a frame builds its inset path).
    virtual void prepareForFlow() {}

protected:
    LayoutContainerBase() = default;
    /// Copies the flow manager and the listener kind; no flow, outline or listener.
    LayoutContainerBase(const LayoutContainerBase& other);
    LayoutContainerBase& operator=(const LayoutContainerBase&) = delete;

    /// Leaves the current flow before joining target: the flow is deleted when left empty,
    /// unless it is target itself.
    void detachBefore(const Flow* target);
    void insertEntry(Flow& flow, long index);
    /// Takes the empty entry at index of flow, or logs and stays without a flow.
    void claimEntry(Flow& flow, long index, const char* method);
    /// Whether the container already is the entry at index of flow.
    bool holdsEntry(const Flow& flow, long index) const;
    /// Deletes flow through the flow manager when its chain is empty and the manager holds it.
    void deleteIfEmpty(Flow& flow);
    void writeFlowLink(PlainAttributes& attributes) const;
    static FlowLink readFlowLink(const AttributeList& attributes);

    FlowManager* m_flowManager = nullptr;
    const PWPath_IF* m_outline = nullptr;
    Flow* m_flow = nullptr;
    FlowChangeNotification_IF* m_listener = nullptr;
    int m_listenerKind = 0;
};

extern template class LayoutContainerBase<BoundedLayoutContainer_IF>;
extern template class LayoutContainerBase<PathLayoutContainer_IF>;

/// The text frame of a graphic ("BoundedLC").
class BoundedLayoutContainer : public LayoutContainerBase<BoundedLayoutContainer_IF> {
public:
    BoundedLayoutContainer() = default;
    BoundedLayoutContainer(const BoundedLayoutContainer& other);
    ~BoundedLayoutContainer() override = default;

    std::unique_ptr<LayoutContainer_IF> clone() const override;
    int containerType() const override { return kBoundedContainer; }
    void updateGeometry() override;
    void setOutline(const PWPath_IF* outline) override;

    bool setNoColumns(uint64_t columns) override;
    uint64_t noColumns() const override { return m_noColumns; }
    bool columnsValid() const override { return m_columnsValid; }
    void setColumnWidth(double width) override;
    double columnWidth() const override { return m_columnWidth; }
    double columnHeight() const override { return m_columnHeight; }
    void setInset(double inset) override;
    double inset() const override { return m_inset; }
    bool setGutter(double gutter) override;
    double gutter() const override { return m_gutter; }
    const PWPathDef& insetPath() const override { return m_insetPath; }
    void prepareForFlow() override;

    /// "BoundedLC": "inset", "no_columns", "gutter", and the flow link while in a flow.
    void persist(Archiver_IF& archiver) const override;
    /// Reads the geometry; values that are not finite, negative or out of bounds give a usable
    /// frame. Returns the flow link the element names.
    FlowLink readAttributes(const AttributeList& attributes);

    /// The most columns a file may ask for.
    static constexpr uint64_t kMaxColumns = 1000;

private:
    void updateColumns();
    void rebuildInsetPath(bool evenWithoutFlow);

    PWBounds m_bounds;
    double m_inset = 0.0;
    uint64_t m_noColumns = 1;
    double m_columnWidth = 0.0;
    double m_columnHeight = 0.0;
    double m_gutter = 0.0;
    bool m_columnsValid = false;
    PWPathDef m_insetPath;
};

/// The text path of a graphic ("PathLC").
class PathLayoutContainer : public LayoutContainerBase<PathLayoutContainer_IF> {
public:
    PathLayoutContainer() = default;
    PathLayoutContainer(const PathLayoutContainer& other) = default;
    ~PathLayoutContainer() override = default;

    std::unique_ptr<LayoutContainer_IF> clone() const override;
    int containerType() const override { return kPathContainer; }
    void updateGeometry() override;
    void setOutline(const PWPath_IF* outline) override;

    bool pathValid() const override { return m_pathValid; }
    double usableLength() const override;
    void setStartDist(double distance) override;
    double startDist() const override { return m_startDist; }
    void setEndDist(double distance) override;
    double endDist() const override { return m_endDist; }

    /// "PathLC": "start_dist", "end_dist", and the flow link while in a flow.
    void persist(Archiver_IF& archiver) const override;
    /// Reads the distances (a value that is not finite or is negative reads as 0). Returns the
    /// flow link the element names.
    FlowLink readAttributes(const AttributeList& attributes);

private:
    void updateValidity();

    double m_startDist = 0.0;
    double m_endDist = 0.0;
    double m_pathLength = 0.0;
    bool m_pathValid = false;
};

} // namespace Q7_NS
