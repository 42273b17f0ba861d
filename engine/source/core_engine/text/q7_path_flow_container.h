#pragma once

#include "core_engine/layout/q7_le_host.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_flow_cursor.h"

#include <memory>
#include <string>

namespace Q7_NS {

class DEGraphic;
class PathLayoutContainer;

/// The flow container of text along a graphic's outline: one line, on a path baseline that
/// runs from the path container's start distance to its end distance before the path's end.
class LEPathFlowContainer : public LEHostImpl<LENullImpl, LEFlowContainer_IF, CompositeLeafImpl> {
public:
    /// owner: the text-on-path node that holds the container (not owned, may be null).
    LEPathFlowContainer(DEGraphic& graphic, LE_IF* owner);
    ~LEPathFlowContainer() override;
    LEPathFlowContainer& operator=(const LEPathFlowContainer&) = delete;

    /// The same graphic, flow and owner, without a line or an overflow marker.
    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEPathFlowContainer[D: LEHostImpl]"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getBounds() const override;
    PWBounds getStyledBounds() const override { return getBounds(); }
    PWBounds getRenderBounds(PWView_IF& view) const override;
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;

    bool isSingleLine() const override { return true; }
    LEBaseline_IF* singleBaseline() override { return m_baseline.get(); }
    /// A new baseline along the path whatever the depth, never null; it has no segment when
    /// the distances leave no length. The container being single-line is what moves the
    /// baseline manager on after its one line.
    std::unique_ptr<LEBaseline_IF> createBaselineAt(double& depth, const double& topAscent,
                                                    const double& bottomDescent, const LineMetrics& metrics) override;
    void beginLayoutPass() override {}
    /// Replaces the held line.
    void appendBaseline(std::unique_ptr<LEBaseline_IF> baseline, const LineMetrics& metrics) override;
    /// Holds the first of the baselines; the index is not used.
    void insertBaselines(std::size_t index, std::vector<std::unique_ptr<LEBaseline_IF>> baselines) override;
    void clearBaselines() override;
    /// Clears the line, whatever the cursors.
    bool removeBaselines(const LEFlowContainerCursor& from, const LEFlowContainerCursor& to) override;
    std::size_t baselineCount() const override { return m_baseline ? 1 : 0; }
    long indexOfBaseline(const LEBaseline_IF* baseline) const override;
    /// The held line whatever the index; Q7RangeError without one.
    LEBaseline_IF& baselineAt(std::size_t index) const override;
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
    void resetWrapRegion() override {}
    /// Text along a path does not wrap.
    bool applyRunarounds(const std::set<LEGraphic_IF*>&) override { return false; }

    DEGraphic* graphic() const { return m_graphic; }

protected:
    LEPathFlowContainer(const LEPathFlowContainer& other);

private:
    ContentPosition flowEnd() const;
    void redrawBaseline();

    DEGraphic* m_graphic;
    Flow* m_flow = nullptr;
    bool m_overflowMarker = false;
    ContentPosition m_overflowPosition;
    std::unique_ptr<LEBaseline_IF> m_baseline;
    LE_IF* m_owner;
};

} // namespace Q7_NS
