/*
 * Builds a contour in stages: commitSegment moves the live segment into the pending slot and the
 * earlier pending one into the contour, while removeLastSegment pulls the contour's last curve
 * back out.
 */
#include "core_engine/tools/q7_contour_builder.h"

namespace Q7_NS {

void ContourBuilder::clear()
{
    m_started = false;
    m_contour.clearCurves();
    m_contour.update();
    m_pending.reset();
    m_current.reset();
}

void ContourBuilder::begin(const PWPosition& position)
{
    clear();
    m_start = position;
    m_started = true;
}

void ContourBuilder::setCurrentSegment(std::unique_ptr<PWCurve_IF> segment)
{
    m_current = std::move(segment);
}

void ContourBuilder::commitSegment()
{
    if (!m_started || !m_current)
        return;
    if (m_pending) {
        m_contour.appendCurve(*m_pending, /*join=*/false);
        m_contour.update();
        m_pending.reset();
    }
    // The move leaves m_current null, so a second commit before the next setCurrentSegment does
    // nothing.
    m_pending = std::move(m_current);
}

void ContourBuilder::removeLastSegment()
{
    if (!m_current)
        return;
    if (!m_pending) {
        clear();
        return;
    }
    m_current.reset();
    m_pending.reset();
    PWCurveList& curves = m_contour.curves();
    if (!curves.empty()) {
        // The clone has to come before the erase, which drops the curve from the contour.
        m_pending = curves.back().clone();
        m_contour.eraseCurve(std::prev(curves.end()));
        m_contour.update();
    }
}

PWContourDef ContourBuilder::getContour() const
{
    PWContourDef contour(m_contour);
    if (m_pending)
        contour.appendCurve(*m_pending, /*join=*/false);
    if (m_current)
        contour.appendCurve(*m_current, /*join=*/false);
    contour.update();
    return contour;
}

} // namespace Q7_NS
