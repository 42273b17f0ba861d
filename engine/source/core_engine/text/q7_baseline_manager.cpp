/*
 * Decides where each new line of a layout pass goes and which container receives it. The caller
 * takes a baseline from nextBaseline(), fills it and returns it through acceptLine(), which makes
 * it the line the next depth is measured from. When a container refuses a line, the pass moves on
 * and never returns to it. The repair variant holds its lines back, walks the old layout forward
 * beside the new one and refuses the first line that agrees with an old one; its lines reach the
 * containers only through commitBaselines().
 */
#include "core_engine/text/q7_baseline_manager.h"

#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_flow_cursor.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "core_engine/text/q7_le_straight_baseline.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/styles/q7_cs_para_style.h"

#include <cmath>

namespace Q7_NS {

namespace {

bool startsAtTopOfContainer(const LineMetrics& metrics)
{
    return metrics.paraStyle && metrics.paraStyle->layout.top_of_container;
}

} // namespace

// A line without a first content position matches nothing, so two empty lines do not count as the
// same.
bool startsWithSameContent(const LEBaseline_IF& a, const LEBaseline_IF& b)
{
    const std::optional<ContentPosition> first = firstContentPosition(a);
    const std::optional<ContentPosition> second = firstContentPosition(b);
    return first && second && *first == *second;
}

// ---- BaselineManager ----

BaselineManager::BaselineManager(Flow& flow, LEBaseline_IF* current, const LineMetrics& previous,
                                 std::size_t containerIndex)
    : m_containers(flow.flowContainers())
    , m_index(std::min(containerIndex, m_containers.size()))
    , m_current(current)
    , m_previous(previous)
{
    // The starting container is entered here and later ones in moveToNextContainer(), so that each
    // hears of the pass before it is asked for a baseline.
    enterContainer();
}

BaselineManager::BaselineManager(Flow& flow)
    : BaselineManager(flow, nullptr, defaultLineMetrics(), 0)
{
}

BaselineManager::~BaselineManager() = default;

LEFlowContainer_IF* BaselineManager::currentContainer() const
{
    return m_index < m_containers.size() ? m_containers[m_index] : nullptr;
}

void BaselineManager::enterContainer()
{
    // The depths of a pass are compared within the pass only: what an earlier pass asked
    // for says nothing about the lines of this one.
    if (LEFlowContainer_IF* container = currentContainer())
        container->beginLayoutPass();
}

void BaselineManager::moveToNextContainer()
{
    // Without a current line, the next one is placed at the top of its container and not below a
    // line of the previous one.
    m_current = nullptr;
    if (m_index < m_containers.size())
        ++m_index;
    enterContainer();
}

void BaselineManager::makeCurrent(LEBaseline_IF* baseline, const LineMetrics& metrics)
{
    m_current = baseline;
    m_previous = metrics;
    ++m_accepted;
}

std::unique_ptr<LEBaseline_IF> BaselineManager::nextBaseline(const ParagraphRange&, const LineMetrics& metrics,
                                                             bool firstLine)
{
    LEFlowContainer_IF* container = currentContainer();
    if (!container)
        return nullptr;
    if (!m_current)
        return baselineAtTop(metrics);
    // A single-line container is full once it has a current line. The paragraph's wish to start at
    // the top of a container matters only here, since without a current line the new one goes to
    // the top anyway.
    if (container->isSingleLine() || (firstLine && startsAtTopOfContainer(metrics))) {
        moveToNextContainer();
        return baselineAtTop(metrics);
    }
    // Within a paragraph the step is the line height: a line at depth 12 with line height 5 puts
    // the next at 17. A paragraph's first line uses a leading that also depends on the line before
    // it.
    double depth = m_current->depth() + (firstLine ? paragraphLeading(metrics, m_previous) : metrics.lineHeight);
    if (auto baseline = container->createBaselineAt(depth, metrics.topAscent, metrics.bottomDescent, metrics))
        return baseline;
    moveToNextContainer();
    return baselineAtTop(metrics);
}

// Tries one container after another until one takes the line; null means that the chain is used
// up.
std::unique_ptr<LEBaseline_IF> BaselineManager::baselineAtTop(const LineMetrics& metrics)
{
    for (LEFlowContainer_IF* container = currentContainer(); container; container = currentContainer()) {
        // The first line of a container sits one top ascent below its top.
        double depth = metrics.topAscent;
        if (auto baseline = container->createBaselineAt(depth, metrics.topAscent, metrics.bottomDescent, metrics))
            return baseline;
        moveToNextContainer();
    }
    return nullptr;
}

bool BaselineManager::acceptLine(std::unique_ptr<LEBaseline_IF> baseline, const LineMetrics& metrics)
{
    // The pointer is taken before the move, which leaves the unique_ptr empty.
    LEBaseline_IF* line = baseline.get();
    if (LEFlowContainer_IF* container = currentContainer())
        container->appendBaseline(std::move(baseline), metrics);
    makeCurrent(line, metrics);
    return true;
}

// ---- RepairBaselineManager ----

RepairBaselineManager::RepairBaselineManager(Flow& flow, LEBaseline_IF* current, const LineMetrics& previous,
                                             std::size_t containerIndex, LEFlowCursor& oldLayout)
    : BaselineManager(flow, current, previous, containerIndex)
    , m_oldLayout(oldLayout)
{
}

RepairBaselineManager::~RepairBaselineManager() = default;

unsigned long RepairBaselineManager::depthKey(double depth)
{
    // Both 12.341 and 12.349 give 1234 and so count as the same depth. The negated test below also
    // catches NaN, which must not reach the cast.
    const double scaled = depth * 100.0;
    // Depths are never negative in a container; a value that is not a depth matches nothing real.
    if (!(scaled >= 0.0))
        return 0;
    return static_cast<unsigned long>(scaled);
}

void RepairBaselineManager::advanceOldLayout()
{
    // Going to the end when no line follows lets the loops that test isAtEnd() finish.
    if (!m_oldLayout.moveToNextLine())
        m_oldLayout.moveToEnd();
}

// Expects the old cursor to stand in the current container, which acceptLine() checks first. Old
// lines above the wanted depth are passed for good, while a deeper one stays current for the next
// new line. With old keys 1000, 1500 and 2000, a new line at 1700 gives null and leaves the cursor
// on 2000. A single-line container needs no depth comparison.
LEBaseline_IF* RepairBaselineManager::matchingOldLine(const LEBaseline_IF& line)
{
    const LEFlowContainer_IF* container = currentContainer();
    if (container->isSingleLine())
        return m_oldLayout.currentBaseline();
    const unsigned long wanted = depthKey(line.depth());
    while (!m_oldLayout.isAtEnd()) {
        if (&m_oldLayout.containerCursor()->container() != container)
            return nullptr;
        const unsigned long old = depthKey(m_oldLayout.currentBaseline()->depth());
        if (old == wanted)
            return m_oldLayout.currentBaseline();
        if (old > wanted)
            return nullptr;
        advanceOldLayout();
    }
    return nullptr;
}

bool RepairBaselineManager::acceptLine(std::unique_ptr<LEBaseline_IF> baseline, const LineMetrics& metrics)
{
    LEFlowContainer_IF* container = currentContainer();
    // Must happen on the first call, before makeCurrent() replaces the line the pass started from.
    // If that line has index 3, the new lines go in at 4; if the pass began at a container's top,
    // they go in at 0.
    if (!m_started) {
        m_started = true;
        m_firstIndex = 0;
        if (currentBaseline() && container && !container->isSingleLine()) {
            const long index = container->indexOfBaseline(currentBaseline());
            m_firstIndex = index < 0 ? 0 : static_cast<std::size_t>(index) + 1;
        }
    }
    if (container) {
        // Old lines in containers the pass has already left cannot match any more. If the old
        // cursor is in a later container, there is nothing to compare and the new line is kept.
        const long here = container->flowIndex();
        while (!m_oldLayout.isAtEnd() && m_oldLayout.containerCursor()->container().flowIndex() < here)
            advanceOldLayout();
        if (!m_oldLayout.isAtEnd() && &m_oldLayout.containerCursor()->container() == container) {
            if (LEBaseline_IF* old = matchingOldLine(*baseline)) {
                // On a match the new baseline is dropped, since the old line already stands for
                // it; it is neither kept nor counted as accepted.
                if (startsWithSameContent(*old, *baseline)) {
                    m_unchangedLine = old;
                    m_unchangedContainer = container;
                    return false;
                }
                // Same depth but other content: this old line is done with, and the next new line
                // is compared with what follows.
                advanceOldLayout();
            }
        }
    }
    LEBaseline_IF* line = baseline.get();
    keepBaseline(std::move(baseline));
    makeCurrent(line, metrics);
    return true;
}

void RepairBaselineManager::keepBaseline(std::unique_ptr<LEBaseline_IF> baseline)
{
    LEFlowContainer_IF* container = currentContainer();
    // Looking at the last group is enough, because the container position only moves forward and
    // never comes back to an earlier container.
    if (m_kept.empty() || m_kept.back().first != container)
        m_kept.emplace_back(container, std::vector<std::unique_ptr<LEBaseline_IF>>());
    m_kept.back().second.push_back(std::move(baseline));
}

void RepairBaselineManager::commitBaselines()
{
    bool first = true;
    for (auto& [container, lines] : m_kept) {
        // Only the first group can have lines of its container standing before it; the pass
        // entered the later containers at their top.
        const std::size_t index = first ? m_firstIndex : 0;
        first = false;
        if (container)
            container->insertBaselines(index, std::move(lines));
    }
    m_kept.clear();
}

} // namespace Q7_NS
