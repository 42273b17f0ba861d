#pragma once

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/text/q7_le_baseline_if.h"

#include <cstddef>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Q7_NS {

class Flow;
class LEFlowContainerCursor;
class LEGraphic_IF;
struct LineMetrics;

/// The node that receives the lines of a flow in one region of a page (a column of a text
/// frame, or the length of a text path): it makes baselines at depths, keeps the accepted
/// ones, draws and hit-tests them, maps points to text positions, carries selection marks and,
/// as a flow's last container, the flow's overflow state.
class LEFlowContainer_IF : public LE_IF {
public:
    virtual bool isSingleLine() const = 0;
    virtual LEBaseline_IF* singleBaseline() = 0;
    /// A new baseline at the depth (the caller owns it), or null when the line does not fit.
    /// Within a layout pass each depth must lie below the last one asked for: one that does
    /// not (a line advance of zero or less) is moved a minimum advance below it and written
    /// back, so that a pass always fills the container and ends.
    virtual std::unique_ptr<LEBaseline_IF> createBaselineAt(double& depth, const double& topAscent,
                                                            const double& bottomDescent,
                                                            const LineMetrics& metrics) = 0;
    /// Starts a layout pass: the next depth asked for is not compared with earlier ones.
    virtual void beginLayoutPass() = 0;
    virtual void appendBaseline(std::unique_ptr<LEBaseline_IF> baseline, const LineMetrics& metrics) = 0;
    virtual void insertBaselines(std::size_t index, std::vector<std::unique_ptr<LEBaseline_IF>> baselines) = 0;
    virtual void clearBaselines() = 0;
    virtual bool removeBaselines(const LEFlowContainerCursor& from, const LEFlowContainerCursor& to) = 0;
    /// Removes the lines with indices [first, end), empty lines included (a cursor stands only
    /// on lines with items). The default goes through removeBaselines and so cannot reach an
    /// empty line before the container's first line with items: containers whose lines can
    /// stay empty override it.
    virtual bool removeBaselineRange(std::size_t first, std::size_t end);
    virtual std::size_t baselineCount() const = 0;
    virtual long indexOfBaseline(const LEBaseline_IF* baseline) const = 0;
    /// Throws Q7RangeError past the count.
    virtual LEBaseline_IF& baselineAt(std::size_t index) const = 0;
    virtual std::pair<const LEFlowContainer_IF*, std::size_t> firstPosition() const = 0;
    virtual LEFlowContainerCursor cursorAtStart(int mode) const = 0;
    virtual LEFlowContainerCursor cursorForPoint(const PWPosition& point, int mode) const = 0;
    virtual bool hasMappedItems(int mode) const = 0;
    /// The flow's end position when there is no item.
    virtual ContentPosition firstContentPosition(int mode) const = 0;
    virtual ContentPosition lastContentPosition(int mode) const = 0;
    virtual void setOverflowMarker(bool marker) = 0;
    virtual bool hasOverflowMarker() const = 0;
    virtual ContentPosition overflowPosition() const = 0;
    virtual void setOverflowPosition(const ContentPosition& position) = 0;
    virtual Flow* flow() = 0;
    virtual const Flow* flow() const = 0;
    virtual long flowIndex() const = 0;
    virtual LE_IF* layoutContainerNode() = 0;
    /// A cursor at its end counts as none: from the container's start, or to its end.
    virtual void setSelection(const LEFlowContainerCursor& from, const LEFlowContainerCursor& to, int kind) = 0;
    virtual void clearSelection() = 0;
    virtual void resetWrapRegion() = 0;
    /// Returns whether the container's text now wraps around any of the graphics.
    virtual bool applyRunarounds(const std::set<LEGraphic_IF*>& graphics) = 0;
};

/// The overflow state of a text frame read from its columns: a frame without columns has no
/// marker and stops at the flow's end (the end position of no flow for a frame in none).
bool frameOverflowMarker(const std::vector<LEFlowContainer_IF*>& columns);
ContentPosition frameOverflowPosition(const std::vector<LEFlowContainer_IF*>& columns, Flow* flow);

} // namespace Q7_NS
