#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_path.h"

#include <memory>
#include <vector>

namespace Q7_NS {

/// The handle of one editable outline position: knows which points move together when the
/// handle is dragged. Controls point into an outline they do not own, so they must be
/// rebuilt whenever that outline's curves are added or removed.
class PWVertexGroupControl_IF {
public:
    virtual ~PWVertexGroupControl_IF() = default;

    virtual std::unique_ptr<PWVertexGroupControl_IF> clone() const = 0;
    /// Called before a move; no control needs it.
    virtual void prepareMove() = 0;
    /// The group with that index; an index beyond the groups gives the control's last kind
    /// of group rather than failing.
    virtual const PWVertexGroup& getGroup(unsigned index) const = 0;
    virtual const PWVertexGroup& getPrimaryGroup() const = 0;
    virtual unsigned groupCount() const = 0;
    /// Moves the group to the position and the other groups as the control requires.
    virtual void moveGroup(unsigned index, const PWPosition& position) = 0;

protected:
    PWVertexGroupControl_IF() = default;
    PWVertexGroupControl_IF(const PWVertexGroupControl_IF&) = default;
    PWVertexGroupControl_IF& operator=(const PWVertexGroupControl_IF&) = default;
};

/// Writes the position into every point of the group.
void setGroupPosition(const PWVertexGroup& group, const PWPosition& position);

/// A vertex with no Bezier handle to drag along.
class PWSingleVertexGroupControl : public PWVertexGroupControl_IF {
public:
    explicit PWSingleVertexGroupControl(const PWVertexGroup& vertex) : m_vertex(vertex) {}

    std::unique_ptr<PWVertexGroupControl_IF> clone() const override;
    void prepareMove() override {}
    const PWVertexGroup& getGroup(unsigned /*index*/) const override { return m_vertex; }
    const PWVertexGroup& getPrimaryGroup() const override { return m_vertex; }
    unsigned groupCount() const override { return 1; }
    void moveGroup(unsigned index, const PWPosition& position) override;

private:
    PWVertexGroup m_vertex;
};

/// A vertex with one Bezier handle (between a straight edge and a Bezier, or at an open
/// end): moving the vertex drags the handle by the same offset.
class PWMasterSlaveVertexGroupControl : public PWVertexGroupControl_IF {
public:
    PWMasterSlaveVertexGroupControl(const PWVertexGroup& master, const PWVertexGroup& slave)
        : m_master(master), m_slave(slave) {}

    std::unique_ptr<PWVertexGroupControl_IF> clone() const override;
    void prepareMove() override {}
    const PWVertexGroup& getGroup(unsigned index) const override { return index == 0 ? m_master : m_slave; }
    const PWVertexGroup& getPrimaryGroup() const override { return m_master; }
    unsigned groupCount() const override { return 2; }
    void moveGroup(unsigned index, const PWPosition& position) override;

private:
    PWVertexGroup m_master;
    PWVertexGroup m_slave;
};

/// Leaves the opposite handle where it is: a corner between two Bezier curves.
struct PWNullSmoother {
    static void moveHandle(const PWVertexGroup& moved, const PWVertexGroup& opposite, const PWVertexGroup& vertex,
                           const PWPosition& position);
};

/// Keeps the two handles of a smooth vertex in line through it, each keeping its own length.
struct PWAsymmetricTangentialSmoother {
    static void moveHandle(const PWVertexGroup& moved, const PWVertexGroup& opposite, const PWVertexGroup& vertex,
                           const PWPosition& position);
};

/// A vertex between two Bezier curves with its two handles; the smoother decides how the
/// opposite handle follows a dragged one.
template <typename Smoother>
class PWThreeVertexGroupControl : public PWVertexGroupControl_IF {
public:
    PWThreeVertexGroupControl(const PWVertexGroup& vertex, const PWVertexGroup& previous, const PWVertexGroup& next)
        : m_vertex(vertex), m_previous(previous), m_next(next) {}

    std::unique_ptr<PWVertexGroupControl_IF> clone() const override
    {
        return std::make_unique<PWThreeVertexGroupControl>(*this);
    }
    void prepareMove() override {}
    const PWVertexGroup& getGroup(unsigned index) const override
    {
        if (index == 0)
            return m_vertex;
        return index == 1 ? m_previous : m_next;
    }
    const PWVertexGroup& getPrimaryGroup() const override { return m_vertex; }
    unsigned groupCount() const override { return 3; }
    void moveGroup(unsigned index, const PWPosition& position) override;

private:
    PWVertexGroup m_vertex;
    PWVertexGroup m_previous;
    PWVertexGroup m_next;
};

/// Owns one control (possibly none) and forwards to it; copying clones the control.
class PWVertexGroupControl_IFWrapper : public PWVertexGroupControl_IF {
public:
    PWVertexGroupControl_IFWrapper() = default;
    /// Takes ownership.
    explicit PWVertexGroupControl_IFWrapper(std::unique_ptr<PWVertexGroupControl_IF> control)
        : m_control(std::move(control)) {}
    PWVertexGroupControl_IFWrapper(const PWVertexGroupControl_IFWrapper& other);
    PWVertexGroupControl_IFWrapper(PWVertexGroupControl_IFWrapper&& other) noexcept = default;
    PWVertexGroupControl_IFWrapper& operator=(const PWVertexGroupControl_IFWrapper& other);
    PWVertexGroupControl_IFWrapper& operator=(PWVertexGroupControl_IFWrapper&& other) noexcept = default;
    ~PWVertexGroupControl_IFWrapper() override = default;

    /// Null for an empty wrapper.
    PWVertexGroupControl_IF* get() const { return m_control.get(); }

    /// A clone of the held control, not a wrapper.
    std::unique_ptr<PWVertexGroupControl_IF> clone() const override;
    void prepareMove() override { held().prepareMove(); }
    const PWVertexGroup& getGroup(unsigned index) const override { return held().getGroup(index); }
    const PWVertexGroup& getPrimaryGroup() const override { return held().getPrimaryGroup(); }
    unsigned groupCount() const override { return held().groupCount(); }
    void moveGroup(unsigned index, const PWPosition& position) override { held().moveGroup(index, position); }

private:
    /// Throws Q7ProgramError when the wrapper is empty.
    PWVertexGroupControl_IF& held() const;

    std::unique_ptr<PWVertexGroupControl_IF> m_control;
};

using PWVertexGroupControls = std::vector<PWVertexGroupControl_IFWrapper>;

class GenericShape;

/// Rebuilds the shape's controls from the contours of its outline: one control per vertex
/// group on the outline, in contour and group order. The controls point into the outline's
/// curves.
void buildVertexGroupControls(GenericShape& shape);

} // namespace Q7_NS
