#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_curve.h"

#include <memory>

namespace Q7_NS {

/// Gathers the segments a multi-segment line is drawn from: older segments joined in one
/// contour, the last finished one kept apart so that it can be taken back, and the one that
/// follows the mouse kept apart so that it can be replaced on every move.
class ContourBuilder {
public:
    ContourBuilder() = default;
    ContourBuilder(const ContourBuilder&) = delete;
    ContourBuilder& operator=(const ContourBuilder&) = delete;

    /// Not started, no segments anywhere.
    void clear();
    /// Clears, then starts at the position.
    void begin(const PWPosition& position);
    /// Replaces the segment that follows the mouse (null: none).
    void setCurrentSegment(std::unique_ptr<PWCurve_IF> segment);
    /// The current segment becomes the pending one; the pending one before joins the contour.
    void commitSegment();
    /// Takes back the last finished segment: the pending one goes with the current one and the
    /// contour's last segment becomes pending; with nothing pending, the builder starts over.
    void removeLastSegment();
    /// The contour with the pending and current segments appended.
    PWContourDef getContour() const;

    bool isStarted() const { return m_started; }
    const PWPosition& startPosition() const { return m_start; }
    const PWCurve_IF* pendingSegment() const { return m_pending.get(); }
    /// The pending segment for a following segment that smooths the join into it.
    PWCurve_IF* pendingSegment() { return m_pending.get(); }
    const PWCurve_IF* currentSegment() const { return m_current.get(); }
    /// The committed segments only.
    const PWContourDef& committedContour() const { return m_contour; }

private:
    bool m_started = false;
    PWPosition m_start;
    PWContourDef m_contour;
    std::unique_ptr<PWCurve_IF> m_pending;
    std::unique_ptr<PWCurve_IF> m_current;
};

} // namespace Q7_NS
