#include "core_engine/text/q7_line_damage.h"

#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_straight_baseline.h"

#include <algorithm>

namespace Q7_NS {

namespace {

/// The batch open on this thread; layout passes run on one thread at a time.
thread_local LineDamageBatch* t_open = nullptr;

bool sameBounds(const PWBounds& a, const PWBounds& b)
{
    return a.valid == b.valid && a.kind == b.kind && a.origin == b.origin && a.extents == b.extents;
}

} // namespace

LineDrawing::LineDrawing(const LEBaseline_IF& line) : m_bounds(line.getStyledBounds())
{
    const auto* straight = dynamic_cast<const LEStraightBaseline*>(&line);
    // Selections, link highlights and decorations are drawn from nodes not compared here.
    if (straight == nullptr || straight->hasSelection() || straight->links().getChildCount() != 0 ||
        straight->decorations().getChildCount() != 0)
        return;
    const PWLocation location = straight->getLocation();
    const PWLineSegDef geometry = straight->getGeom();
    m_geometry = {location.position.x,  location.position.y,  location.orientation.angle,
                  geometry.startPoint().x, geometry.startPoint().y, geometry.endPoint().x,
                  geometry.endPoint().y,   straight->depth(),  straight->ascent(),
                  straight->descent()};
    for (const auto& segment : straight->segments()) {
        m_geometry.push_back(segment->startOffset());
        m_geometry.push_back(segment->length());
    }
    const std::unique_ptr<IterRO_IF<LE_IF*>> child = straight->getChildIteratorRO();
    for (child->first(); !child->isAtEnd(); child->next()) {
        const LE_IF* node = child->current();
        const auto* item = interfaceCast<LELayoutItem_IF>(*node, kLELayoutItemInterface);
        const std::optional<LayoutItemDrawing> drawing = item ? item->drawing() : std::nullopt;
        if (!drawing) {
            m_items.clear();
            m_geometry.clear();
            return;
        }
        m_items.push_back(Item{*drawing, node->getLocation()});
    }
    m_described = true;
}

bool LineDrawing::drawsLike(const LineDrawing& other) const
{
    return m_described && other.m_described && sameBounds(m_bounds, other.m_bounds) &&
           m_geometry == other.m_geometry && m_items == other.m_items;
}

LineDamageBatch::LineDamageBatch() : m_outermost(t_open == nullptr)
{
    if (m_outermost)
        t_open = this;
}

LineDamageBatch::~LineDamageBatch()
{
    if (!m_outermost)
        return;
    t_open = nullptr;
    recordHeld();
}

LineDamageBatch* LineDamageBatch::open() { return t_open; }

void LineDamageBatch::lineLeaving(LineDamageTarget_IF& target, const LEBaseline_IF& line, const PWBounds& area)
{
    m_left.push_back(Held{&target, area, LineDrawing(line)});
}

void LineDamageBatch::lineEntered(LineDamageTarget_IF& target, const LEBaseline_IF& line, const PWBounds& area)
{
    m_entered.push_back(Held{&target, area, LineDrawing(line)});
}

void LineDamageBatch::forget(const LineDamageTarget_IF& target)
{
    const auto of = [&target](const Held& held) { return held.target == &target; };
    std::erase_if(m_left, of);
    std::erase_if(m_entered, of);
}

void LineDamageBatch::recordHeld()
{
    std::vector<Held> left = std::move(m_left);
    std::vector<Held> entered = std::move(m_entered);
    std::vector<bool> matched(left.size(), false);
    // Lines keep their order, so a line's twin is usually at or just after the last match.
    std::size_t from = 0;
    for (const Held& line : entered) {
        bool twin = false;
        for (std::size_t n = 0; n < left.size() && !twin; ++n) {
            const std::size_t i = (from + n) % left.size();
            if (!matched[i] && left[i].target == line.target && left[i].drawing.drawsLike(line.drawing)) {
                matched[i] = true;
                from = i + 1;
                twin = true;
            }
        }
        if (!twin)
            line.target->recordLineDamage(line.area);
    }
    for (std::size_t i = 0; i < left.size(); ++i)
        if (!matched[i])
            left[i].target->recordLineDamage(left[i].area);
}

} // namespace Q7_NS
