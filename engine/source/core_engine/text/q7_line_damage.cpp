#include "core_engine/text/q7_line_damage.h"

#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_straight_baseline.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace Q7_NS {

namespace {

/// The batch open on this thread; layout passes run on one thread at a time.
thread_local LineDamageBatch* t_open = nullptr;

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
    // Every line of a moved story is described on its way out and in: one allocation each.
    m_geometry.reserve(10 + 2 * straight->segments().size());
    m_geometry = {location.position.x,  location.position.y,  location.orientation.angle,
                  geometry.startPoint().x, geometry.startPoint().y, geometry.endPoint().x,
                  geometry.endPoint().y,   straight->depth(),  straight->ascent(),
                  straight->descent()};
    m_items.reserve(static_cast<std::size_t>(straight->getChildCount()));
    for (const auto& segment : straight->segments()) {
        m_geometry.push_back(segment->startOffset());
        m_geometry.push_back(segment->length());
    }
    // Kept glyphs are described as their nodes would be, without making them (a line keeps
    // glyphs only while it has no other children).
    if (straight->keptGlyphCount() != 0) {
        straight->forEachKeptGlyph([&](const LEBaselineBase::KeptGlyph& glyph) {
            m_items.push_back(Item{LayoutItemDrawing{&GlyphRunStyle::at(glyph.run), static_cast<int32_t>(glyph.glyph)},
                                   straight->locationAt(glyph.along)});
        });
        m_described = true;
        return;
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

std::size_t LineDrawing::hashWith(const void* target) const
{
    // Only what drawsLike compares with == may feed the hash; -0.0 equals 0.0.
    std::size_t hash = std::hash<const void*>{}(target);
    const auto mix = [&hash](std::size_t value) { hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2); };
    for (const double value : m_geometry)
        mix(std::hash<double>{}(value == 0.0 ? 0.0 : value));
    mix(m_items.size());
    return hash;
}

bool LineDrawing::drawsLike(const LineDrawing& other) const
{
    return m_described && other.m_described && m_bounds == other.m_bounds &&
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
    if (m_recordingAll) {
        target.recordLineDamage(area);
        return;
    }
    describeEntered();
    m_left.push_back(Held{&target, area, LineDrawing(line)});
    recordAllOnceTooMany();
}

void LineDamageBatch::lineEntered(LineDamageTarget_IF& target, const LEBaseline_IF& line, const PWBounds& area)
{
    if (m_recordingAll) {
        target.recordLineDamage(area);
        return;
    }
    m_entered.push_back(Held{&target, area, LineDrawing(), &line});
    recordAllOnceTooMany();
}

void LineDamageBatch::describeEntered()
{
    for (; m_undescribed < m_entered.size(); ++m_undescribed) {
        Held& held = m_entered[m_undescribed];
        held.drawing = LineDrawing(*held.line);
        held.line = nullptr;
    }
}

void LineDamageBatch::recordAllOnceTooMany()
{
    if (m_left.size() + m_entered.size() <= kMaxHeldLines)
        return;
    recordAll();
}

void LineDamageBatch::expectLeaving(std::size_t lines)
{
    if (!m_recordingAll && m_left.size() + m_entered.size() + lines > kMaxHeldLines)
        recordAll();
}

void LineDamageBatch::recordAll()
{
    m_recordingAll = true;
    for (const std::vector<Held>* held : {&m_left, &m_entered})
        for (const Held& line : *held)
            line.target->recordLineDamage(line.area);
    m_left.clear();
    m_entered.clear();
    m_undescribed = 0;
}

void LineDamageBatch::forget(const LineDamageTarget_IF& target)
{
    const auto of = [&target](const Held& held) { return held.target == &target; };
    // The lines still to describe keep their place after those described.
    const auto undescribed = std::count_if(m_entered.begin(), m_entered.begin() + static_cast<long>(m_undescribed), of);
    m_undescribed -= static_cast<std::size_t>(undescribed);
    std::erase_if(m_left, of);
    std::erase_if(m_entered, of);
}

void LineDamageBatch::recordHeld()
{
    if (!m_left.empty())
        describeEntered();
    std::vector<Held> left = std::move(m_left);
    std::vector<Held> entered = std::move(m_entered);
    std::vector<bool> matched(left.size(), false);
    // A paste that moves every later line of a book holds tens of thousands of lines with
    // no twin; the index keeps the search for a twin to the lines that could be one.
    std::unordered_multimap<std::size_t, std::size_t> candidates;
    candidates.reserve(left.size());
    for (std::size_t i = 0; i < left.size(); ++i)
        if (left[i].drawing.described())
            candidates.emplace(left[i].drawing.hashWith(left[i].target), i);
    // Lines keep their order, so a line's twin is usually at or just after the last match;
    // of several twins, the first from there on (wrapping round) is taken.
    std::size_t from = 0;
    for (const Held& line : entered) {
        std::size_t best = left.size();
        std::size_t bestDistance = left.size();
        if (line.drawing.described()) {
            const auto [first, last] = candidates.equal_range(line.drawing.hashWith(line.target));
            for (auto it = first; it != last; ++it) {
                const std::size_t i = it->second;
                const std::size_t distance = (i + left.size() - from % left.size()) % left.size();
                if (distance < bestDistance && !matched[i] && left[i].target == line.target &&
                    left[i].drawing.drawsLike(line.drawing)) {
                    best = i;
                    bestDistance = distance;
                }
            }
        }
        if (best < left.size()) {
            matched[best] = true;
            from = best + 1;
        } else {
            line.target->recordLineDamage(line.area);
        }
    }
    for (std::size_t i = 0; i < left.size(); ++i)
        if (!matched[i])
            left[i].target->recordLineDamage(left[i].area);
}

} // namespace Q7_NS
