/*
 * Decides which outline points move together when a vertex or Bezier handle is dragged, and
 * carries out the move. A rebuild asks every contour for its point groups, looks at the neighbours
 * of each vertex group and picks a control for one, two or three groups. Groups hold pointers to
 * points, so a move writes straight into the outline. Index 0 is the vertex; in the three-group
 * control 1 is the handle before it and any higher index the one after. The controls must be
 * rebuilt when the outline's curves change, because their pointers would no longer match.
 */
#include "core_engine/shapes/q7_vertex_group_controls.h"

#include "core_engine/shapes/q7_shape.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"

#include <cmath>
#include <iterator>
#include <list>

namespace Q7_NS {

// The group is const but its points are pointers, so the outline itself changes. All points of the
// group end up on one position, and an empty group is left as it is.
void setGroupPosition(const PWVertexGroup& group, const PWPosition& position)
{
    for (PWPosition* point : group.points)
        *point = position;
}

namespace {

// The first point stands for the whole group. An empty group gives a default position, so callers
// that must tell the two apart test points.empty() themselves.
PWPosition firstPointOf(const PWVertexGroup& group)
{
    return group.points.empty() ? PWPosition() : *group.points.front();
}

/// Moves the vertex and drags each handle by the same offset.
void moveVertexWithHandles(const PWVertexGroup& vertex, std::initializer_list<const PWVertexGroup*> handles,
                           const PWPosition& position)
{
    // The offset has to be taken before the vertex is overwritten. Moving a vertex from (1, 1) to
    // (4, 3) gives (3, 2), so a handle at (2, 1) goes to (5, 3). Empty handle groups are skipped.
    const PWPosition offset = position - firstPointOf(vertex);
    for (const PWVertexGroup* handle : handles) {
        if (!handle->points.empty())
            setGroupPosition(*handle, *handle->points.front() + offset);
    }
    setGroupPosition(vertex, position);
}

} // namespace

std::unique_ptr<PWVertexGroupControl_IF> PWSingleVertexGroupControl::clone() const
{
    // The copied group still points at the same outline points, so the clone edits the same
    // outline and is bound by the same lifetime.
    return std::make_unique<PWSingleVertexGroupControl>(*this);
}

void PWSingleVertexGroupControl::moveGroup(unsigned /*index*/, const PWPosition& position)
{
    setGroupPosition(m_vertex, position);
}

std::unique_ptr<PWVertexGroupControl_IF> PWMasterSlaveVertexGroupControl::clone() const
{
    return std::make_unique<PWMasterSlaveVertexGroupControl>(*this);
}

void PWMasterSlaveVertexGroupControl::moveGroup(unsigned index, const PWPosition& position)
{
    // Dragging the handle leaves the vertex alone. Only index 0 moves both.
    if (index != 0) {
        setGroupPosition(m_slave, position);
        return;
    }
    // The slave keeps its offset from the master, added to the new position (the three-group
    // control adds the move to each handle instead; the two differ in the last bit).
    if (!m_slave.points.empty())
        setGroupPosition(m_slave, position + (*m_slave.points.front() - firstPointOf(m_master)));
    // The master is written last because the line above reads its old position. In the other order
    // the offset would cancel out and the slave would stay put.
    setGroupPosition(m_master, position);
}

void PWNullSmoother::moveHandle(const PWVertexGroup& moved, const PWVertexGroup& /*opposite*/,
                                const PWVertexGroup& /*vertex*/, const PWPosition& position)
{
    setGroupPosition(moved, position);
}

void PWAsymmetricTangentialSmoother::moveHandle(const PWVertexGroup& moved, const PWVertexGroup& opposite,
                                                const PWVertexGroup& vertex, const PWPosition& position)
{
    const PWPosition v = firstPointOf(vertex);
    const PWPosition o = firstPointOf(opposite);
    PWPosition direction = v - position;
    if (std::fabs(direction.x) < kPWTolerance && std::fabs(direction.y) < kPWTolerance) {
        // A handle on its vertex has no direction to turn the other handle to; keep it a
        // hair off the vertex so the curve keeps a tangent.
        q7Log("PWAsymmetricTangentialSmoother::Tried to set the start to the mid, line %d", __LINE__);
        setGroupPosition(moved, v + PWPosition(-9.999999974752427e-07, -9.999999974752427e-07));
        return;
    }
    // The opposite handle goes to the far side of the vertex at its old distance. With the vertex
    // at (0, 0), a handle dragged to (3, 4) gives the direction (-0.6, -0.8), and an opposite
    // handle 10 away lands on (-6, -8). In the early return above it is not touched.
    direction.normalise();
    setGroupPosition(moved, position);
    if (!opposite.points.empty())
        setGroupPosition(opposite, v + direction * (o - v).length());
}

template <typename Smoother>
void PWThreeVertexGroupControl<Smoother>::moveGroup(unsigned index, const PWPosition& position)
{
    if (index == 0) {
        moveVertexWithHandles(m_vertex, {&m_previous, &m_next}, position);
        return;
    }
    // The dragged handle is passed first and the other one as its opposite, so a smoother need not
    // know which side it is working on.
    if (index == 1)
        Smoother::moveHandle(m_previous, m_next, m_vertex, position);
    else
        Smoother::moveHandle(m_next, m_previous, m_vertex, position);
}

// The member template is defined in this source file, so other files can link only against the
// smoothers instantiated here. A new smoother needs its own line.
template class PWThreeVertexGroupControl<PWNullSmoother>;
template class PWThreeVertexGroupControl<PWAsymmetricTangentialSmoother>;

// Each copy gets its own control, and copying an empty wrapper gives an empty one. clone()
// differs: it goes through held() and throws when empty.
PWVertexGroupControl_IFWrapper::PWVertexGroupControl_IFWrapper(const PWVertexGroupControl_IFWrapper& other)
    : m_control(other.m_control ? other.m_control->clone() : nullptr)
{
}

PWVertexGroupControl_IFWrapper& PWVertexGroupControl_IFWrapper::operator=(const PWVertexGroupControl_IFWrapper& other)
{
    // The new clone is made before the old control is released, so if cloning throws, this wrapper
    // keeps what it had.
    if (this != &other)
        m_control = other.m_control ? other.m_control->clone() : nullptr;
    return *this;
}

std::unique_ptr<PWVertexGroupControl_IF> PWVertexGroupControl_IFWrapper::clone() const
{
    return held().clone();
}

PWVertexGroupControl_IF& PWVertexGroupControl_IFWrapper::held() const
{
    if (!m_control)
        throw Q7ProgramError("PWVertexGroupControl_IFWrapper", "held", "empty wrapper");
    return *m_control;
}

namespace {

using GroupList = std::list<PWVertexGroup>;

/// The handles already lie in line through the vertex. The raw atan2 values are compared,
/// so directions on either side of ±π count as different.
bool handlesInLine(const PWVertexGroup& vertex, const PWVertexGroup& previous, const PWVertexGroup& next)
{
    const PWPosition v = firstPointOf(vertex);
    const PWPosition p = firstPointOf(previous);
    const PWPosition q = firstPointOf(next);
    // Compares the direction from the previous handle to the vertex with that from the vertex to
    // the next handle; the lengths play no part. Handles at (0, 0) and (3, 0) around a vertex at
    // (1, 0) both give 0 and are in line. Handles on the same side differ by π and are not. A
    // handle lying on its vertex counts as direction 0.
    const double a1 = std::atan2(v.y - p.y, v.x - p.x);
    const double a2 = std::atan2(q.y - v.y, q.x - v.x);
    return std::fabs(a2 - a1) < 1e-6;
}

std::unique_ptr<PWVertexGroupControl_IF> singleOrMasterSlave(const PWVertexGroup& vertex,
                                                             const PWVertexGroup& neighbour)
{
    // A neighbour that is itself a vertex means a straight edge on that side, so there is no
    // handle to drag.
    if (neighbour.isVertex)
        return std::make_unique<PWSingleVertexGroupControl>(vertex);
    return std::make_unique<PWMasterSlaveVertexGroupControl>(vertex, neighbour);
}

std::unique_ptr<PWVertexGroupControl_IF> controlForJoint(const PWVertexGroup& vertex, const PWVertexGroup& previous,
                                                         const PWVertexGroup& next)
{
    if (previous.isVertex)
        return singleOrMasterSlave(vertex, next);
    if (next.isVertex)
        return std::make_unique<PWMasterSlaveVertexGroupControl>(vertex, previous);
    // Smoothness is judged once, at build time. A corner whose handles are later dragged into line
    // still moves them independently until the controls are rebuilt.
    if (handlesInLine(vertex, previous, next))
        return std::make_unique<PWThreeVertexGroupControl<PWAsymmetricTangentialSmoother>>(vertex, previous, next);
    return std::make_unique<PWThreeVertexGroupControl<PWNullSmoother>>(vertex, previous, next);
}

void appendContourControls(PWContour_IF& contour, PWVertexGroupControls& controls)
{
    GroupList groups;
    contour.getControllers(groups);
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        if (!it->isVertex)
            continue;
        const bool isFirst = it == groups.begin();
        const bool isLast = std::next(it) == groups.end();
        // The neighbours wrap round the list, so the first vertex of a closed contour finds its
        // handle at the back. Open ends are kept from using the wrapped neighbour by
        // hasBothNeighbours below.
        const PWVertexGroup& previous = isFirst ? groups.back() : *std::prev(it);
        const PWVertexGroup& next = isLast ? groups.front() : *std::next(it);
        std::unique_ptr<PWVertexGroupControl_IF> control;
        // An open end looks only inwards: the first group at its next, the last at its previous.
        // The controls store copies of the groups, so they outlive this local list.
        if (it->hasBothNeighbours)
            control = controlForJoint(*it, previous, next);
        else if (isFirst)
            control = singleOrMasterSlave(*it, next);
        else if (isLast)
            control = singleOrMasterSlave(*it, previous);
        else
            control = std::make_unique<PWSingleVertexGroupControl>(*it);
        controls.emplace_back(std::move(control));
    }
}

} // namespace

void buildVertexGroupControls(GenericShape& shape)
{
    // The old controls are dropped first. Those of all contours then go into one flat list, so an
    // index runs on from one contour to the next. The loop takes each contour by reference so that
    // the pointers lead into the shape's own outline.
    shape.m_controls.clear();
    for (PWContour_IFWrapper& contour : shape.m_path.contours())
        appendContourControls(contour, shape.m_controls);
}

} // namespace Q7_NS
