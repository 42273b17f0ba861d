#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/text/q7_le_layout_item.h"

#include <cstddef>
#include <vector>

namespace Q7_NS {

class LEBaseline_IF;

/// What one laid-out line draws, kept as values so that it outlives the line.
class LineDrawing {
public:
    /// A line not described (yet): it draws like no other.
    LineDrawing() = default;
    explicit LineDrawing(const LEBaseline_IF& line);

    /// Whether both lines are known to draw the same pixels: neither holds a selection, a
    /// link, a decoration or an item that cannot describe itself, and every item matches.
    bool drawsLike(const LineDrawing& other) const;
    /// Whether the line could be described; a line that was not draws like no other.
    bool described() const { return m_described; }
    /// A hash, mixed with the target, equal for lines that draw alike in the same target.
    std::size_t hashWith(const void* target) const;

private:
    struct Item {
        LayoutItemDrawing drawing;
        PWLocation location;
        bool operator==(const Item& other) const
        {
            return drawing == other.drawing && location.position == other.location.position &&
                   location.orientation.angle == other.location.orientation.angle;
        }
    };
    bool m_described = false;
    PWBounds m_bounds;
    /// The line's location, ends, metrics and free stretches, which its guides follow.
    std::vector<double> m_geometry;
    std::vector<Item> m_items;
};

/// Where the damage of a replaced line is recorded: the container holding it.
class LineDamageTarget_IF {
public:
    virtual ~LineDamageTarget_IF() = default;
    /// Records the area (as the line's styled bounds in the container) as needing a repaint.
    virtual void recordLineDamage(const PWBounds& area) = 0;
};

/// Holds back the damage of the lines that leave and enter flow containers while a reflow
/// runs, then records it when the outermost batch closes, except for a line laid out again
/// where it was and drawing the same: a graphic dragged over a column repaints the lines its
/// wrap changed, not the whole frame. Containers must outlive the batch or leave it first.
class LineDamageBatch {
public:
    LineDamageBatch();
    ~LineDamageBatch();
    LineDamageBatch(const LineDamageBatch&) = delete;
    LineDamageBatch& operator=(const LineDamageBatch&) = delete;

    /// The outermost batch open, or null.
    static LineDamageBatch* open();

    void lineLeaving(LineDamageTarget_IF& target, const LEBaseline_IF& line, const PWBounds& area);
    void lineEntered(LineDamageTarget_IF& target, const LEBaseline_IF& line, const PWBounds& area);
    /// Says that this many lines are about to leave at once (a whole flow laid out again):
    /// when they could not all be held, the batch records everything from now on, as it would
    /// once the count passed its limit, without describing lines it would only drop.
    void expectLeaving(std::size_t lines);
    /// Drops what is held for the target: a container going away takes its lines' damage
    /// with it, recorded by the graphic that owned it.
    void forget(const LineDamageTarget_IF& target);

private:
    struct Held {
        LineDamageTarget_IF* target;
        PWBounds area;
        LineDrawing drawing;
        /// An entered line not described yet; null once it is.
        const LEBaseline_IF* line = nullptr;
    };
    /// Describes the entered lines not described yet, while they are all still in their
    /// containers. Only a line that left can be an entered line's twin: until one leaves, the
    /// lines a pass lays out (all of them, where nothing was laid out before) are not
    /// described at all.
    void describeEntered();
    void recordHeld();
    /// Past this many held lines the reflow moves so much text that nearly everything it
    /// touched repaints anyway: what is held is recorded, and later lines are recorded as
    /// they come, without describing them.
    void recordAllOnceTooMany();
    void recordAll();

    static constexpr std::size_t kMaxHeldLines = 1024;
    bool m_outermost;
    bool m_recordingAll = false;
    std::vector<Held> m_left;
    std::vector<Held> m_entered;
    /// The entered lines from here on are not described yet.
    std::size_t m_undescribed = 0;
};

} // namespace Q7_NS
