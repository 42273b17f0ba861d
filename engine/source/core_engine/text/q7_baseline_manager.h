#pragma once

#include "core_engine/document/q7_paragraph_iterator.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_line_alignment.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace Q7_NS {

class Flow;
class LEFlowContainer_IF;
class LEFlowCursor;

/// Hands out the baselines of one layout pass, one line after the other, across a flow's
/// chain of flow containers, and adds each accepted line to its container at once. The
/// container position only moves forward; neither containers nor baselines are owned.
class BaselineManager {
public:
    /// Starts at the container with index `containerIndex` in the flow's list of active flow
    /// containers, after `current` (a line of that container, or null for its top).
    BaselineManager(Flow& flow, LEBaseline_IF* current, const LineMetrics& previous, std::size_t containerIndex);
    /// A full pass: the first container, no line yet, the default metrics before it.
    explicit BaselineManager(Flow& flow);
    virtual ~BaselineManager();
    BaselineManager(const BaselineManager&) = delete;
    BaselineManager& operator=(const BaselineManager&) = delete;

    /// The baseline of the next line (the caller owns it until acceptLine), or null when no
    /// container is left that can take it.
    std::unique_ptr<LEBaseline_IF> nextBaseline(const ParagraphRange& paragraph, const LineMetrics& metrics,
                                                bool firstLine);
    /// Called once per line after its segments are filled, also for a line that stayed
    /// empty; false stops the pass.
    virtual bool acceptLine(std::unique_ptr<LEBaseline_IF> baseline, const LineMetrics& metrics);

    /// The container of the current line (or the next one asked); null once the chain is used up.
    LEFlowContainer_IF* currentContainer() const;
    LEBaseline_IF* currentBaseline() const { return m_current; }
    const LineMetrics& previousMetrics() const { return m_previous; }
    std::size_t containerIndex() const { return m_index; }
    /// The lines accepted so far.
    std::size_t linesAccepted() const { return m_accepted; }

protected:
    const std::vector<LEFlowContainer_IF*>& containers() const { return m_containers; }
    void makeCurrent(LEBaseline_IF* baseline, const LineMetrics& metrics);

private:
    /// Moves on to the next container and forgets the current line.
    void moveToNextContainer();
    /// The first baseline at a container's top from the current container on.
    std::unique_ptr<LEBaseline_IF> baselineAtTop(const LineMetrics& metrics);
    void enterContainer();

    // A copy: the flow's list is refilled only by a layout reset, never during a pass, and the
    // pass must not follow a list that changes under it.
    std::vector<LEFlowContainer_IF*> m_containers;
    std::size_t m_index;
    LEBaseline_IF* m_current;
    LineMetrics m_previous;
    std::size_t m_accepted = 0;
};

/// The baseline manager of an incremental pass: it keeps the new lines aside, compares each
/// with the old layout through the old-layout cursor, and stops the pass at the first new line
/// that starts with the same content item at the same depth in the same container as an old
/// one. The kept lines go into their containers with commitBaselines.
class RepairBaselineManager final : public BaselineManager {
public:
    /// `oldLayout` stands at the first position whose old layout is still valid (or at its
    /// end); it is moved forward only, and must outlive the manager.
    RepairBaselineManager(Flow& flow, LEBaseline_IF* current, const LineMetrics& previous,
                          std::size_t containerIndex, LEFlowCursor& oldLayout);
    ~RepairBaselineManager() override;

    bool acceptLine(std::unique_ptr<LEBaseline_IF> baseline, const LineMetrics& metrics) override;
    /// Inserts the kept lines into their containers: the first container's after the line the
    /// pass started from, every later container's at its top.
    void commitBaselines();

    /// The old line at which the pass stopped, and its container; null unless acceptLine
    /// refused a line.
    LEBaseline_IF* unchangedLine() const { return m_unchangedLine; }
    LEFlowContainer_IF* unchangedContainer() const { return m_unchangedContainer; }

    /// Depths compared in whole hundredths of a millimetre, truncated.
    static unsigned long depthKey(double depth);

private:
    void keepBaseline(std::unique_ptr<LEBaseline_IF> baseline);
    /// Moves the old-layout cursor to the line of the new one in the current container; null
    /// when that container has no old line at the new line's depth.
    LEBaseline_IF* matchingOldLine(const LEBaseline_IF& line);
    void advanceOldLayout();

    LEFlowCursor& m_oldLayout;
    std::vector<std::pair<LEFlowContainer_IF*, std::vector<std::unique_ptr<LEBaseline_IF>>>> m_kept;
    bool m_started = false;
    std::size_t m_firstIndex = 0;
    LEBaseline_IF* m_unchangedLine = nullptr;
    LEFlowContainer_IF* m_unchangedContainer = nullptr;
};

/// Whether two lines start with the same content item: both have a first node, both first
/// nodes are content nodes, and both stand for the same content position.
bool startsWithSameContent(const LEBaseline_IF& a, const LEBaseline_IF& b);

} // namespace Q7_NS
