/*
 * Follows one drag from start through update to finish, passing each accepted step to the owner,
 * and derives a rectangle from the start and latest points on request.
 */
#include "core_engine/tools/q7_drag_rect.h"

#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/geometry/q7_path.h"

#include <cmath>

namespace Q7_NS {

void DragRect::start(const PWPosition& position)
{
    m_start = m_current = position;
    m_state = kActive;
    if (m_owner != nullptr)
        m_owner->dragStarted(m_start);
}

void DragRect::update(const PWPosition& position)
{
    if (m_state != kActive)
        return;
    m_current = position;
    if (m_owner != nullptr)
        m_owner->dragUpdated(m_current);
}

void DragRect::finish(const PWPosition& position)
{
    if (m_state != kActive)
        return;
    // The state changes before the owner is told, so the owner already sees a finished drag.
    m_state = kFinished;
    if (m_owner != nullptr)
        m_owner->dragRectFinished(position);
}

PWBounds DragRect::getBounds(const PWPath_IF& reference, bool constrain, bool fromCentre) const
{
    if (m_state == kIdle || m_start == m_current)
        return PWBounds();
    const PWBounds spanned(m_start, m_current);
    if (spanned.kind != PWBounds::Area)
        return PWBounds();
    PWPosition d = m_current - m_start;
    if (constrain) {
        const PWExtents e = fitExtentsInto(spanned.extents, reference.bounds().extents);
        // The fitted size points the way the mouse went.
        d.x = static_cast<float>(std::copysign(e.width, d.x < 0.0 ? -1.0 : 1.0));
        d.y = static_cast<float>(std::copysign(e.height, d.y < 0.0 ? -1.0 : 1.0));
    }
    // From (10, 10) to (4, 30), d is (-6, 20): the corners are (4, 30) and (10, 10), or (16, -10)
    // and (4, 30) from the centre.
    if (fromCentre)
        return PWBounds(m_start - d, m_start + d);
    return PWBounds(m_start + d, m_start);
}

} // namespace Q7_NS
