/*
 * Stores a line's segments in one tagged word, which turns into a heap list once a segment is
 * owned or a second one arrives. Both append paths go through makeList() for that switch, and the
 * destructor undoes it. The remaining helpers check indexes, clamp segment ranges and map points
 * into a node's frame.
 */
#include "core_engine/text/q7_le_baseline_if.h"

#include "core_engine/foundation/q7_exception.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace Q7_NS {

namespace {

constexpr double kTolerance = 1e-6;

} // namespace

LEBaselineSegments::~LEBaselineSegments()
{
    if (several())
        delete &list();
}

LEBaselineSegment_IF* LEBaselineSegments::at(std::size_t index) const
{
    // Needed because operator[] ignores the index while the word holds a single segment.
    if (index >= size())
        throw std::out_of_range("baseline segment " + std::to_string(index) + " of " + std::to_string(size()));
    return (*this)[index];
}

LEBaselineSegments::List& LEBaselineSegments::makeList()
{
    if (several())
        return list();
    auto made = std::make_unique<List>();
    if (m_word != 0)
        made->all.push_back(reinterpret_cast<LEBaselineSegment_IF*>(m_word));
    // Released only after the push above, so a throw there frees the list and leaves m_word
    // unchanged.
    List* const kept = made.release();
    m_word = reinterpret_cast<std::uintptr_t>(kept) | 1u;
    return *kept;
}

void LEBaselineSegments::push_back(std::unique_ptr<LEBaselineSegment_IF> segment)
{
    List& segments = makeList();
    // Reserving first means the last push_back cannot throw and leave a dangling pointer in `all`.
    segments.owned.reserve(segments.owned.size() + 1);
    segments.all.push_back(segment.get());
    segments.owned.push_back(std::move(segment));
}

void LEBaselineSegments::pushLent(LEBaselineSegment_IF& segment)
{
    // An odd address would read as a tagged list, so it goes into a real one.
    if (m_word == 0 && (reinterpret_cast<std::uintptr_t>(&segment) & 1u) == 0) {
        m_word = reinterpret_cast<std::uintptr_t>(&segment);
        return;
    }
    makeList().all.push_back(&segment);
}

LEBaselineSegment_IF& segmentAt(const LEBaselineSegments& segments, std::size_t index)
{
    if (index >= segments.size())
        throw Q7RangeError("ArraySequence", "checkRange()",
                           "index out of range: " + std::to_string(index) +
                               ", current size: " + std::to_string(segments.size()));
    return *segments[index];
}

namespace text_detail {

bool clampSegmentRange(double& start, double& end, double length)
{
    if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(length))
        return false;
    // With length 100, -5e-7 becomes 0 and 100.0000005 becomes 100, while -0.001 stays and fails
    // below.
    if (start < 0.0 && start > -kTolerance)
        start = 0.0;
    if (end > length && end < length + kTolerance)
        end = length;
    return start >= 0.0 && end <= length && end > start;
}

PWPosition mapIntoNode(const LE_IF& node, const PWPosition& point)
{
    PWLocation absolute;
    leLocationToGlobal(node, absolute);
    return mapIntoFrame(point, absolute);
}

} // namespace text_detail

} // namespace Q7_NS
