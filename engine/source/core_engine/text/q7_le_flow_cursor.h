#pragma once

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/text/q7_baseline_cursor.h"

#include <cstddef>
#include <memory>

namespace Q7_NS {

class Flow;
class LE_CSItem_IF;
class LE_IF;
class LEBaseline_IF;
class LEFlowContainer_IF;

/// A position among the laid-out items of one flow container: a baseline index and a cursor
/// on that baseline, stepping over baselines with no item of the mode. The end is the index
/// equal to the baseline count. Copies are deep; valid while the layout is unchanged.
class LEFlowContainerCursor {
public:
    /// At the container's first item of the mode (begin, current and end coincide without one).
    LEFlowContainerCursor(const LEFlowContainer_IF& container, int mode);
    /// At the item of the baseline cursor; throws Q7ProgramError when the container does not
    /// hold its baseline.
    LEFlowContainerCursor(const LEFlowContainer_IF& container, const PW_LEBaselineCursor_IF& cursor);
    LEFlowContainerCursor(const LEFlowContainerCursor& other);
    LEFlowContainerCursor& operator=(const LEFlowContainerCursor& other);
    LEFlowContainerCursor(LEFlowContainerCursor&&) noexcept = default;
    LEFlowContainerCursor& operator=(LEFlowContainerCursor&&) noexcept = default;
    ~LEFlowContainerCursor();

    bool operator==(const LEFlowContainerCursor& other) const;
    bool operator<(const LEFlowContainerCursor& other) const;

    void next();
    void prev();
    void moveToEnd();
    void moveToLineStart();
    bool moveToNextLine(double goalDistance);
    bool moveToPrevLine(double goalDistance);
    void moveToDistance(double goalDistance);

    bool isAtEnd() const;
    bool isAtBegin() const;
    const LEFlowContainer_IF& container() const { return *m_container; }
    std::size_t baselineIndex() const { return m_current.index; }
    int mode() const { return m_mode; }
    /// Null at the end.
    const PW_LEBaselineCursor_IF* baselineCursor() const { return m_current.cursor.get(); }
    /// Null at the end.
    LEBaseline_IF* currentBaseline() const;
    const LE_CSItem_IF* currentCSItem() const;
    const LE_IF* currentNode() const;
    /// The distance along the line of the current item; 0 at the end.
    double currentDistance() const;

private:
    struct Position {
        std::size_t index = 0;
        std::unique_ptr<PW_LEBaselineCursor_IF> cursor;

        Position() = default;
        Position(const Position& other);
        Position& operator=(const Position& other);
        Position(Position&&) noexcept = default;
        Position& operator=(Position&&) noexcept = default;
    };

    bool samePosition(const Position& a, const Position& b) const;
    /// The first baseline from `index` on (or back from it) with an item of the mode.
    bool findForward(std::size_t index, Position& position) const;
    bool findBackward(std::size_t index, Position& position, bool onLastItem) const;

    const LEFlowContainer_IF* m_container;
    Position m_begin;
    Position m_end;
    Position m_current;
    int m_mode;
};

/// A position in the laid-out text of a whole flow: a flow container (by its index in the
/// flow's list of active containers) and a cursor in it. Vertical moves keep the distance
/// along the line where they started until another kind of move.
class LEFlowCursor {
public:
    /// The flow must not be null.
    LEFlowCursor(Flow* flow, int mode);
    /// At the container cursor's item; throws Q7ProgramError when its container is not one of
    /// the flow's. A cursor at its container's end lands on the nearest item before it (or,
    /// failing that, after it).
    LEFlowCursor(Flow* flow, const LEFlowContainerCursor& cursor);
    LEFlowCursor(const LEFlowCursor& other);
    LEFlowCursor& operator=(const LEFlowCursor& other);
    ~LEFlowCursor();

    bool operator==(const LEFlowCursor& other) const;
    bool operator<(const LEFlowCursor& other) const;

    void next();
    /// Throws Q7NotImplementedError when no earlier container has an item to step back to.
    void prev();
    void moveToLineStart();
    bool moveToNextLine();
    bool moveToPrevLine();
    /// Past the last laid-out item (in overmatter).
    void moveToEnd() { toEnd(); }

    bool isAtEnd() const { return !m_current; }
    bool isAtBegin() const;
    bool hasGoal() const { return m_goalSet; }
    double goalDistance() const { return m_goalDistance; }
    /// Line moves from here aim for the distance, as if they had started at it.
    void setGoalDistance(double distance)
    {
        m_goalSet = true;
        m_goalDistance = distance;
    }

    const LE_CSItem_IF* currentCSItem() const;
    const LE_IF* currentNode() const;
    LEBaseline_IF* currentBaseline() const;
    const LEFlowContainerCursor* containerCursor() const { return m_current.get(); }
    /// Only asked when not at the end.
    const ContentPosition& currentContentPosition() const;
    bool findContentPosition(const ContentPosition& position);
    bool findContentPositionBackwards(const ContentPosition& position);

private:
    std::size_t containerCount() const;
    LEFlowContainer_IF& containerAt(std::size_t index) const;
    /// The first container from `index` on with mapped items, or the count.
    std::size_t nextWithItems(std::size_t index) const;
    /// A cursor on the last item of the container.
    std::unique_ptr<LEFlowContainerCursor> lastItemOf(std::size_t index) const;
    void toBegin();
    void toEnd();

    Flow* m_flow;
    std::size_t m_beginIndex = 0;
    std::unique_ptr<LEFlowContainerCursor> m_begin;
    std::size_t m_currentIndex = 0;
    std::unique_ptr<LEFlowContainerCursor> m_current;
    bool m_goalSet = false;
    double m_goalDistance = 0.0;
    int m_mode;
};

} // namespace Q7_NS
