#pragma once

#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_path_operations.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/text/q7_baseline_collection.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_flow_cursor.h"
#include "core_engine/text/q7_line_damage.h"
#include "core_engine/text/q7_x_interval_set.h"

#include <memory>
#include <optional>
#include <vector>

namespace Q7_NS {

class PWGraphic_IF;
class LEStraightBaseline;

/// The smallest step between two lines of a layout pass (mm).
inline constexpr double kMinimumLineAdvance = 0.1;
/// The deepest a column sets a line (mm). A frame's outline lies within kLargestCoordinate of
/// its origin, so no column made from one is deeper; a column that is (a shape stretched past
/// it) ends there rather than take kilometres of lines, most of them empty where a thin shape
/// leaves no room for a word.
inline constexpr double kDeepestLine = 2.0 * kLargestCoordinate;

/// One column of a text frame as a flow container: it takes straight lines across its text
/// area until the area's height is used, setting each line on the stretches that the
/// runarounds wrapping the column leave free.
class LEColumnFlowContainer : public LEHostImpl<LENullImpl, LEFlowContainer_IF, CompositeLeafImpl>,
                              public LineDamageTarget_IF {
public:
    /// The column of the graphic's text frame at the rectangle (in the frame's coordinates).
    LEColumnFlowContainer(PWGraphic_IF& graphic, const PWBounds& columnBounds, LE_IF* owner);
    /// The column of a frame whose text region (outline less inset) and flow are given.
    LEColumnFlowContainer(PWGraphic_IF* graphic, Flow* flow, const PWPath_IF& textRegion,
                          const PWBounds& columnBounds, LE_IF* owner);
    ~LEColumnFlowContainer() override;

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEColumnFlowContainer"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getBounds() const override { return m_textArea.bounds(); }
    PWBounds getStyledBounds() const override { return m_textArea.bounds(); }
    PWBounds getRenderBounds(PWView_IF& view) const override;
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;
    PWPathDef getOutline() const override { return PWPathDef(m_textArea.path()); }

    bool isSingleLine() const override { return false; }
    LEBaseline_IF* singleBaseline() override { return nullptr; }
    std::unique_ptr<LEBaseline_IF> createBaselineAt(double& depth, const double& topAscent,
                                                    const double& bottomDescent, const LineMetrics& metrics) override;
    void beginLayoutPass() override { m_lastDepth.reset(); }
    void appendBaseline(std::unique_ptr<LEBaseline_IF> baseline, const LineMetrics& metrics) override;
    void insertBaselines(std::size_t index, std::vector<std::unique_ptr<LEBaseline_IF>> baselines) override;
    void clearBaselines() override;
    bool removeBaselines(const LEFlowContainerCursor& from, const LEFlowContainerCursor& to) override;
    bool removeBaselineRange(std::size_t first, std::size_t end) override;
    std::size_t baselineCount() const override { return m_baselines->count(); }
    long indexOfBaseline(const LEBaseline_IF* baseline) const override { return m_baselines->indexOf(baseline); }
    LEBaseline_IF& baselineAt(std::size_t index) const override { return m_baselines->at(index); }
    std::pair<const LEFlowContainer_IF*, std::size_t> firstPosition() const override { return {this, 0}; }
    LEFlowContainerCursor cursorAtStart(int mode) const override;
    LEFlowContainerCursor cursorForPoint(const PWPosition& point, int mode) const override;
    bool hasMappedItems(int mode) const override { return !cursorAtStart(mode).isAtEnd(); }
    ContentPosition firstContentPosition(int mode) const override;
    ContentPosition lastContentPosition(int mode) const override;
    void setOverflowMarker(bool marker) override { m_overflowMarker = marker; }
    bool hasOverflowMarker() const override { return m_overflowMarker; }
    ContentPosition overflowPosition() const override { return m_overflowPosition; }
    void setOverflowPosition(const ContentPosition& position) override { m_overflowPosition = position; }
    Flow* flow() override { return m_flow; }
    const Flow* flow() const override { return m_flow; }
    long flowIndex() const override;
    LE_IF* layoutContainerNode() override { return m_owner; }
    void setSelection(const LEFlowContainerCursor& from, const LEFlowContainerCursor& to, int kind) override;
    void clearSelection() override;
    void resetWrapRegion() override;
    bool applyRunarounds(const std::set<LEGraphic_IF*>& graphics) override;

    PWGraphic_IF* graphic() const { return m_graphic; }
    const PWRegion_IF& textArea() const { return m_textArea; }
    /// The text area less the runarounds': the text area itself while none reaches it.
    const PWRegion_IF& wrapRegion() const { return m_wrapped ? m_wrapRegion : m_textArea; }
    bool isWrapped() const { return m_wrapped; }
    const PWLineSegDef& depthAxis() const { return m_depthAxis; }
    const LEBaseLineCollection& baselines() const { return *m_baselines; }
    bool selectionActive() const { return m_selActive; }

    /// The free stretches of the line at height y for a line box from y - descent to
    /// y + ascent, appended to the baseline as segments in increasing x.
    void appendFreeSegments(LEStraightBaseline& baseline, double y, double ascent, double descent);

protected:
    LEColumnFlowContainer(const LEColumnFlowContainer& other);
    ContentPosition flowEnd() const;

private:
    /// Fills the top, bottom and cut intervals from the band's intersection with the region.
    void classifyBand(const PWPath_IF& band, double top, double bottom);
    /// Files a horizontal edge of the band's intersection at edgeY as classifyBand does.
    void classifyHorizontal(double edgeY, const XInterval& range, double top, double bottom);
    /// classifyBand for an intersection that is a row of rectangles as high as the band.
    void classifyPieces(const BandPieces& pieces, double top, double bottom);
    /// Appends the free stretches that the intervals leave as segments of the line at y.
    void appendFreePieces(LEStraightBaseline& baseline, double y);
    /// The line's area recorded as changed, or held by the open damage batch.
    void lineLeaving(LEBaseline_IF& baseline);
    void lineEntered(LEBaseline_IF& baseline);
    void recordLineDamage(const PWBounds& area) override;
    void selectWhole(std::size_t first, std::size_t end, int kind);
    void clearRange(std::size_t first, std::size_t end);

    XIntervalSet m_top;
    XIntervalSet m_bottom;
    XIntervalSet m_cuts;
    XIntervalSet m_free;
    PWGraphic_IF* m_graphic;
    PWBounds m_columnBounds;
    PWLineSegDef m_depthAxis;
    PWRegionDef m_textArea;
    /// Empty while the column is not wrapped: a book's columns would each hold their text
    /// area twice.
    PWRegionDef m_wrapRegion;
    /// Answers for wrapRegion() the bands no runaround reaches.
    BandIntersector m_wrapBands;
    HorizontalCrossings m_wrapCrossings;
    BandPieces m_pieces;
    std::vector<double> m_crossings;
    Flow* m_flow;
    bool m_overflowMarker = false;
    ContentPosition m_overflowPosition;
    std::unique_ptr<LEBaseLineCollection> m_baselines;
    LE_IF* m_owner;
    std::size_t m_selStartIndex = 0;
    std::size_t m_selEndIndex = 0;
    bool m_selActive = false;
    bool m_wrapped = false;
    std::optional<double> m_lastDepth;
};

/// The column of a frame that shows no text: it never takes a line, draws or hits nothing
/// and maps every point to its start.
class LENullColumnFlowContainer final : public LEColumnFlowContainer {
public:
    using LEColumnFlowContainer::LEColumnFlowContainer;

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LENullColumnFlowContainer"; }
    void portray(StyledView_IF&, const PWLocation&, const PortrayContext&, bool) override {}
    PWBounds getBounds() const override { return PWBounds(); }
    PWBounds getStyledBounds() const override { return PWBounds(); }
    PWBounds getRenderBounds(PWView_IF&) const override { return PWBounds(); }
    bool hit(PWView_IF&, const PWPosition&, double&, LEVisitor_IF*, bool) override { return false; }
    PWPathDef getOutline() const override { return PWPathDef(); }
    std::unique_ptr<LEBaseline_IF> createBaselineAt(double&, const double&, const double&,
                                                    const LineMetrics&) override
    {
        return nullptr;
    }
    LEFlowContainerCursor cursorForPoint(const PWPosition&, int mode) const override { return cursorAtStart(mode); }
    bool hasMappedItems(int) const override { return false; }
    void setSelection(const LEFlowContainerCursor&, const LEFlowContainerCursor&, int) override {}
    void clearSelection() override {}
};

} // namespace Q7_NS
