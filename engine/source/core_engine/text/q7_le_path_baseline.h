#pragma once

#include "core_engine/text/q7_le_straight_baseline.h"

namespace Q7_NS {

/// The baseline of text along a path: its distances are arc lengths, and every item is
/// turned by the path's tangent at its centre. Keeps its own copy of the path, so that a
/// path recomputed by its owner never leaves it pointing at freed geometry.
class LEPathBaseline final : public LEBaselineBase {
public:
    LEPathBaseline(const PWPath_IF& path, const CSParaStyle* lineContext);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEPathBaseline[D: LEHostImpl]"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getStyledBounds() const override;
    PWPathDef getOutline() const override { return m_path; }

    bool addSegment(const double& start, const double& end) override;
    bool hasGeometry() const override { return m_path.hasLength(); }
    PWLocation locationAt(double distance) const override { return m_path.locationAtDistance(distance); }
    const CSParaStyle* getLineContext() const override { return m_lineContext; }
    double depth() const override { return 0.0; }
    /// The paragraph font's own ascent and descent, not the line metrics' extremes.
    double ascent() const override;
    double descent() const override;
    void clearLine() override;
    const PWPath_IF& getPath() const override { return m_path; }
    std::unique_ptr<PW_LEBaselineCursor_IF> cursorAt(const PWPosition& point, int mode) const override;
    /// One region per selected item, turned by the tangent at its centre; only a baseline
    /// with exactly one segment gets any.
    void setSelection(const LE_IF* first, const LE_IF* last, int kind) override;
    void clearSelection() override;
    bool isStraight() const override { return false; }

private:
    PWPathDef m_path;
    const CSParaStyle* m_lineContext;
    PWBounds m_selectionBounds;
};

/// A free stretch of a path baseline, between two arc lengths.
class LEPathBaselineSegment final : public LEBaselineSegment_IF {
public:
    LEPathBaselineSegment(LEPathBaseline& owner, double start, double end);

    double length() const override { return m_endDist - m_startDist; }
    double startOffset() const override { return m_startDist; }
    PWPosition startPoint() const override { return PWPosition(); }
    PWPosition endPoint() const override { return PWPosition(); }
    void portrayGuide(StyledView_IF&) const override {}
    void addItemNode(std::unique_ptr<LE_IF> item, const double& offset, const double& advanceX) override;
    void addDecorationLine(const DecorationRun&) override {}

private:
    LEPathBaseline* m_owner;
    double m_startDist;
    double m_endDist;
};

} // namespace Q7_NS
