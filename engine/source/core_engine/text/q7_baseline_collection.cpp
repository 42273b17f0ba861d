/*
 * Keeps the lines of a column in order, owns them, and answers for the whole set when it is drawn,
 * measured or hit-tested, by passing the request on to the lines and joining their results. Lines
 * get the collection as their parent on entry. A change that removes lines or shifts the ones
 * already present advances the layout epoch in Flow; an append does not, since no existing line
 * changes its index.
 */
#include "core_engine/text/q7_baseline_collection.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_geometry_utilities.h"

#include <algorithm>
#include <string>

namespace Q7_NS {

// No room is reserved: a column of a book holds a few dozen lines, a frame's often none.
LEBaseLineCollection::LEBaseLineCollection() = default;

LEBaseLineCollection::~LEBaseLineCollection()
{
    // The baselines would otherwise report their redraw to a collection being destroyed.
    for (auto& baseline : m_baselines)
        baseline->setParent(nullptr);
    if (!m_baselines.empty())
        Flow::advanceLayoutEpoch();
}

std::unique_ptr<LE_IF> LEBaseLineCollection::clone() const
{
    throw Q7NotImplementedError("LEBaseLineCollection", "clone()", "not implemented");
}

void LEBaseLineCollection::portray(StyledView_IF& view, const PWLocation& parentLocation,
                                   const PortrayContext& context, bool cull)
{
    const PWLocation location = composeLocation(parentLocation, getLocation());
    for (auto& baseline : m_baselines)
        baseline->portray(view, location, context, cull);
}

PWBounds LEBaseLineCollection::getBounds() const
{
    PWBounds bounds;
    for (const auto& baseline : m_baselines)
        bounds.unite(baseline->getBounds());
    return bounds;
}

PWBounds LEBaseLineCollection::getRenderBounds(PWView_IF& view) const
{
    PWBounds bounds;
    for (const auto& baseline : m_baselines)
        bounds.unite(baseline->getRenderBounds(view));
    return bounds;
}

bool LEBaseLineCollection::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                               bool suppressVisit)
{
    // The box is widened by the tolerance, so that a point just outside the lines still reaches
    // them. The tolerance is handed on by reference, so a change made by one line holds for the
    // lines after it.
    if (!isPositionInBounds(layout_detail::widenBounds(getRenderBounds(view), tolerance), point))
        return false;
    bool anyHit = false;
    // The call stands before the "or" on purpose: the other way round, the lines after the first
    // hit would no longer be tested or visited.
    for (auto& baseline : m_baselines)
        anyHit = baseline->hit(view, point, tolerance, visitor, suppressVisit) || anyHit;
    if (anyHit && visitor && !suppressVisit)
        visitor->visit(*this);
    return anyHit;
}

bool LEBaseLineCollection::appendBaseline(std::unique_ptr<LEBaseline_IF> baseline)
{
    baseline->setParent(this);
    m_baselines.push_back(std::move(baseline));
    return true;
}

void LEBaseLineCollection::insertBaselines(std::size_t index, std::vector<std::unique_ptr<LEBaseline_IF>> baselines)
{
    index = std::min(index, m_baselines.size());
    // The lines from the index on are renumbered.
    const bool renumbers = index < m_baselines.size() && !baselines.empty();
    for (auto& baseline : baselines)
        baseline->setParent(this);
    m_baselines.insert(m_baselines.begin() + static_cast<long>(index), std::make_move_iterator(baselines.begin()),
                       std::make_move_iterator(baselines.end()));
    // The flag was worked out before the insert. Afterwards the size has grown, and even a plain
    // append at index 4 of 4 lines would look like an insert in the middle.
    if (renumbers)
        Flow::advanceLayoutEpoch();
}

bool LEBaseLineCollection::removeBaselines(std::size_t first, std::size_t end)
{
    first = std::min(first, m_baselines.size());
    end = std::min(end, m_baselines.size());
    // With five lines, [2, 9) becomes [2, 5) and three lines are destroyed, so pointers to them
    // must not be used afterwards. An empty or reversed range leaves the lines and the epoch
    // alone, yet the result is still true.
    if (first < end) {
        m_baselines.erase(m_baselines.begin() + static_cast<long>(first), m_baselines.begin() + static_cast<long>(end));
        Flow::advanceLayoutEpoch();
    }
    return true;
}

void LEBaseLineCollection::clear()
{
    if (m_baselines.empty())
        return;
    m_baselines.clear();
    Flow::advanceLayoutEpoch();
}

LEBaseline_IF& LEBaseLineCollection::at(std::size_t index) const
{
    if (index >= m_baselines.size())
        throw Q7RangeError("ArraySequence", "checkRange()",
                           "index out of range: " + std::to_string(index) +
                               ", current size: " + std::to_string(m_baselines.size()));
    return *m_baselines[index];
}

// Compares addresses, not content, in a linear search; -1 says that the line is not in this
// collection.
long LEBaseLineCollection::indexOf(const LEBaseline_IF* baseline) const
{
    for (std::size_t i = 0; i < m_baselines.size(); ++i)
        if (m_baselines[i].get() == baseline)
            return static_cast<long>(i);
    return -1;
}

} // namespace Q7_NS
