#pragma once

#include "core_engine/layout/q7_layout_document_if.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/layout/q7_object_id_if.h"

#include <map>
#include <memory>
#include <string>

namespace Q7_NS {

/// From any layout node of a spread, the spread and its runaround tracker (interface id 40).
class WorkspaceLookup_IF : public ObjectInterface_IF {
public:
    ~WorkspaceLookup_IF() override = default;

    virtual const Spread* getSpread() const = 0;
    virtual Spread* getSpread() = 0;
    virtual const RunaroundTracker* getRunaroundTracker() const = 0;
    virtual RunaroundTracker* getRunaroundTracker() = 0;
};

/// The layout root of one spread: the layers' layout roots hang under it. It collects the
/// areas that changed since the screen was last repaired, per changed node, in spread
/// coordinates, and answers WorkspaceLookup_IF. Bounds and hits are asked of the layers and the
/// screen nodes instead: its bounds operations and hit throw Q7NotImplementedError.
class LEWorkspaceRoot : public LEHostImpl<LENullImpl, LE_IF, CompositeNodeImpl>, public WorkspaceLookup_IF {
    using Base = LEHostImpl<LENullImpl, LE_IF, CompositeNodeImpl>;

public:
    /// Changed node (not owned, never dereferenced) to the changed area in spread coordinates.
    using ChangeBounds = std::map<const LE_IF*, PWBounds>;

    /// Neither pointer is owned; both may be null.
    LEWorkspaceRoot(Spread* spread, RunaroundTracker* tracker);
    ~LEWorkspaceRoot() override;

    std::string getDebugName() const override;
    /// Deep copies of the children, the same location, spread and tracker, and a copy of the
    /// change map (whose keys still name the source's nodes).
    std::unique_ptr<LE_IF> clone() const override;

    PWBounds getBounds() const override;
    PWBounds getStyledBounds() const override;
    PWBounds getRenderBounds(PWView_IF& view) const override;
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;

    /// Records the area (or the node's styled bounds) mapped to spread coordinates, united
    /// with what is already recorded for the node.
    void recordChange(const LE_IF* node, const PWBounds* area) override;

    bool supports(int id) const override;
    const ObjectInterface_IF* getInterface(int id) const override;
    ObjectInterface_IF* getInterface(int id) override;

    const Spread* getSpread() const override { return m_spread; }
    Spread* getSpread() override { return m_spread; }
    const RunaroundTracker* getRunaroundTracker() const override { return m_tracker; }
    RunaroundTracker* getRunaroundTracker() override { return m_tracker; }

    const ChangeBounds& getChangeBounds() const { return m_changeBounds; }
    /// Called after a view has drawn the changes.
    void clearChangeBounds() { m_changeBounds.clear(); }

protected:
    LEWorkspaceRoot(const LEWorkspaceRoot& other);

private:
    Spread* m_spread;
    RunaroundTracker* m_tracker;
    ChangeBounds m_changeBounds;
};

/// The layout twin of a bare document root: a group whose location is its element's.
class LERoot : public LEHostImpl<LENullImpl, LE_IF, CompositeNodeImpl> {
    using Base = LEHostImpl<LENullImpl, LE_IF, CompositeNodeImpl>;

public:
    /// The element is not owned and must outlive the node.
    explicit LERoot(LETwinElement_IF& element);
    ~LERoot() override;

    std::string getDebugName() const override;
    /// Deep copies of the children; the same element (shared, not copied).
    std::unique_ptr<LE_IF> clone() const override;

    bool hasDE() const override { return true; }
    const DE_IF* getDE() const override;
    DE_IF* getDE() override;
    const LE_IF* getDEOwner() const override { return this; }
    LE_IF* getDEOwner() override { return this; }

    void setLocation(const PWLocation& location) override;
    PWLocation getLocation() const override;

protected:
    LERoot(const LERoot& other);

private:
    LETwinElement_IF* m_element;
};

} // namespace Q7_NS
