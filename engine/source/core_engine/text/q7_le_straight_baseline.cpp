#include "core_engine/text/q7_le_straight_baseline.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/layout/q7_outline_path.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/text/q7_le_layout_item.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace Q7_NS {

PWBounds LEStrokedLineImpl::getStyledBounds() const
{
    PWBounds bounds = line.bounds();
    if (stroke && bounds.valid)
        bounds = layout_detail::widenBounds(bounds, stroke->strokeAttributes.width / 2.0);
    return bounds;
}

void LEStrokedLineImpl::draw(StyledView_IF& view) const { view.portray(line, stroke, 0); }

namespace {

/// Unites boxes (GlyphRunStyle::ink) moved by (byX, byY) as BoundsNumbers::uniteMoved unites
/// them one after another, step for step, so that the union comes out the same to the last bit.
/// The centre and the kind that uniteMoved sets at every step are set once at the end instead:
/// each is made from the last extents alone, so only their last values count.
class MovedBoxUnion {
public:
    void add(const GlyphRunStyle::InkBox& box, double byX, double byY)
    {
        const double otherX = box.x + byX;
        const double otherY = box.y + byY;
        if (!m_united.valid) {
            m_united = layout_detail::BoundsNumbers{true,
                                                    layout_detail::BoundsNumbers::kindOf(box.width, box.height),
                                                    otherX,
                                                    otherY,
                                                    box.width,
                                                    box.height,
                                                    (box.x + 0.5 * box.width) + byX,
                                                    (box.y + 0.5 * box.height) + byY};
            return;
        }
        const double otherRight = otherX + box.width;
        if (otherRight > m_united.x + m_united.width) {
            m_united.width += otherRight - (m_united.x + m_united.width);
            m_grown = true;
        }
        const double otherTop = otherY + box.height;
        if (otherTop > m_united.y + m_united.height) {
            m_united.height += otherTop - (m_united.y + m_united.height);
            m_grown = true;
        }
        if (m_united.y > otherY) {
            m_united.height += m_united.y - otherY;
            m_united.y = otherY;
            m_grown = true;
        }
        if (m_united.x > otherX) {
            m_united.width += m_united.x - otherX;
            m_united.x = otherX;
            m_grown = true;
        }
    }

    PWBounds bounds() const
    {
        layout_detail::BoundsNumbers united = m_united;
        // Until a box grows the union, the first box's centre stands as it was made.
        if (m_grown) {
            united.centreX = united.x + 0.5 * united.width;
            united.centreY = united.y + 0.5 * united.height;
            united.kind = layout_detail::BoundsNumbers::kindOf(united.width, united.height);
        }
        return united.bounds();
    }

private:
    layout_detail::BoundsNumbers m_united = layout_detail::BoundsNumbers::of(PWBounds());
    bool m_grown = false;
};

} // namespace

// ---- LEBaselineBase ----

// Nothing is reserved: a laid-out book holds tens of thousands of lines, nearly all with one
// segment and no selection.
LEBaselineBase::LEBaselineBase() = default;

LEBaselineBase::~LEBaselineBase()
{
    // The links' parent pointer is this node; the link host must not report to it.
    if (m_links)
        m_links->setParent(nullptr);
}

// ---- the line's children, kept glyphs first ----

void LEBaselineBase::makeGlyphNodes() const
{
    if (m_glyphs.empty())
        return;
    LEChildList& list = ownChildList();
    list.reserve(list.size() + m_glyphs.size());
    auto& self = const_cast<LEBaselineBase&>(*this);
    const std::size_t before = list.size();
    try {
        for (const PlainGlyph& glyph : m_glyphs)
            list.push_back(LEGlyphCSItem::makeOnLine(glyph, self));
    } catch (...) {
        // The glyphs stay kept as values: none of the half-made nodes remains.
        for (std::size_t index = before; index < list.size(); ++index)
            delete list[index];
        list.resize(before);
        throw;
    }
    std::vector<PlainGlyph>().swap(m_glyphs);
}

void LEBaselineBase::addPlainGlyph(const PlainGlyph& glyph)
{
    if (!ownChildList().empty()) {
        std::unique_ptr<LE_IF> node(LEGlyphCSItem::makeOnLine(glyph, *this));
        ChildPolicy::appendChild(std::move(node));
        return;
    }
    m_glyphs.push_back(glyph);
    invalidateBounds();
}

void LEBaselineBase::reserveItems(std::size_t count)
{
    if (ownChildList().empty())
        m_glyphs.reserve(m_glyphs.size() + count);
    else
        reserveMoreChildren(count);
}

void LEBaselineBase::releaseSpareRoom()
{
    shrinkChildList();
    m_glyphs.shrink_to_fit();
}

void LEBaselineBase::appendChild(std::unique_ptr<LE_IF> child)
{
    makeGlyphNodes();
    ChildPolicy::appendChild(std::move(child));
}

void LEBaselineBase::insertChild(IterRWI_IF<LE_IF*>& position, LE_IF* child)
{
    // An iterator over this line was made after its nodes.
    ChildPolicy::insertChild(position, child);
}

// No node of a kept glyph exists that a caller could name: the calls that take one need not
// make them.
bool LEBaselineBase::detachChild(LE_IF* child) { return ChildPolicy::detachChild(child); }
bool LEBaselineBase::deleteChild(LE_IF* child) { return ChildPolicy::deleteChild(child); }
bool LEBaselineBase::hasChild(const LE_IF* child) const { return ChildPolicy::hasChild(child); }

void LEBaselineBase::detachAllChildren()
{
    std::vector<PlainGlyph>().swap(m_glyphs);
    ChildPolicy::detachAllChildren();
}

void LEBaselineBase::deleteAllChildren()
{
    std::vector<PlainGlyph>().swap(m_glyphs);
    ChildPolicy::deleteAllChildren();
}

bool LEBaselineBase::hasChildren() const { return !m_glyphs.empty() || ChildPolicy::hasChildren(); }

std::size_t LEBaselineBase::getChildCount() const { return m_glyphs.size() + ChildPolicy::getChildCount(); }

std::unique_ptr<IterRWI_IF<LE_IF*>> LEBaselineBase::getChildIterator()
{
    makeGlyphNodes();
    return ChildPolicy::getChildIterator();
}

std::unique_ptr<IterRO_IF<LE_IF*>> LEBaselineBase::getChildIteratorRO() const
{
    makeGlyphNodes();
    return ChildPolicy::getChildIteratorRO();
}

const LE_IF* LEBaselineBase::getFirstChild() const
{
    makeGlyphNodes();
    return ChildPolicy::getFirstChild();
}

LE_IF* LEBaselineBase::getFirstChild()
{
    makeGlyphNodes();
    return ChildPolicy::getFirstChild();
}

const LE_IF* LEBaselineBase::getLastChild() const
{
    makeGlyphNodes();
    return ChildPolicy::getLastChild();
}

LE_IF* LEBaselineBase::getLastChild()
{
    makeGlyphNodes();
    return ChildPolicy::getLastChild();
}

const LEChildList& LEBaselineBase::childList() const
{
    makeGlyphNodes();
    return ChildPolicy::childList();
}

PWBounds LEBaselineBase::keptGlyphBounds() const
{
    // As uniteChildBounds over their nodes: the line's own bounds are none, and each glyph's
    // are its ink at the line's location at its distance.
    layout_detail::BoundsNumbers united = layout_detail::BoundsNumbers::of(PWBounds());
    for (const PlainGlyph& glyph : m_glyphs) {
        const PWBounds ink = GlyphRunStyle::at(static_cast<uint32_t>(glyph.run)).ink(static_cast<int32_t>(glyph.glyph));
        if (ink.valid)
            united.unitePlaced(ink, locationAt(glyph.along));
    }
    return united.bounds();
}

void LEBaselineBase::portrayKeptGlyphs(StyledView_IF& view, const PWLocation& location, const PortrayContext& context,
                                       bool cull) const
{
    for (const PlainGlyph& glyph : m_glyphs) {
        const GlyphRunStyle& run = GlyphRunStyle::at(static_cast<uint32_t>(glyph.run));
        if (run.hidden && (context.options & kShowInvisibleFlowItems) == 0)
            continue;
        portrayRunGlyph(view, run, static_cast<int32_t>(glyph.glyph), composeLocation(location, locationAt(glyph.along)),
                        context, cull);
    }
}

const LEGroupHost& LEBaselineBase::noGroup()
{
    static const LEGroupHost empty;
    return empty;
}

std::unique_ptr<PW_LEBaselineCursor_IF> LEBaselineBase::createCursor(int mode) const
{
    if (mode == 2)
        return std::make_unique<PW_LEAllMappedBaselineCursor>(*this);
    return std::make_unique<PW_LEDirectMappedBaselineCursor>(*this);
}

bool LEBaselineBase::hasItems(int mode) const { return !createCursor(mode)->isAtEnd(); }

void LEBaselineBase::clearSelection()
{
    recordChange(this, nullptr);
    m_selFirst = nullptr;
    m_selLast = nullptr;
    m_selectionRegions.clear();
}

void LEBaselineBase::addLinkRuns(std::unique_ptr<LE_IF> linkNode)
{
    if (!linkNode)
        return;
    if (!m_links) {
        m_links = std::make_unique<LEGroupHost>();
        m_links->setParent(this);
    }
    m_links->appendChild(std::move(linkNode));
    invalidateBounds();
}

bool LEBaselineBase::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                         bool suppressVisit)
{
    if (!isPositionInBounds(layout_detail::widenBounds(getRenderBounds(view), tolerance), point))
        return false;
    // A hit names the glyph nodes it finds.
    const bool hitChild = layout_detail::hitChildren(childList(), view, point, tolerance, visitor);
    for (const auto& region : m_selectionRegions)
        region->hit(view, mapIntoFrame(point, region->getLocation()), tolerance, visitor, suppressVisit);
    if (hitChild && visitor && !suppressVisit)
        visitor->visit(*this);
    return hitChild;
}

bool LEBaselineBase::beginSelection(const LE_IF*& first, const LE_IF*& last, bool& lastDefaulted)
{
    if (!hasChildren())
        return false;
    if (!first)
        first = getFirstChild();
    lastDefaulted = last == nullptr;
    if (!last)
        last = getLastChild();
    clearSelection();
    m_selFirst = first;
    m_selLast = last;
    return true;
}

void LEBaselineBase::addRegion(std::unique_ptr<LETextSelectionRegion> region)
{
    region->setParent(this);
    m_selectionRegions.push_back(std::move(region));
}

void LEBaselineBase::portrayRegions(StyledView_IF& view, const PWLocation& location, const PortrayContext& context)
{
    if (!(context.options & kShowTextSelection))
        return;
    for (const auto& region : m_selectionRegions)
        region->portray(view, location, context, /*cull=*/false);
}

namespace {

std::optional<ContentPosition> contentPositionOf(const LE_IF* node)
{
    const auto* item = node ? interfaceCast<LE_CSItem_IF>(*node, kLECSItemInterface) : nullptr;
    return item ? std::optional<ContentPosition>(item->contentPosition()) : std::nullopt;
}

} // namespace

std::optional<ContentPosition> firstContentPosition(const LEBaseline_IF& line)
{
    const auto* base = dynamic_cast<const LEBaselineBase*>(&line);
    if (base && !base->plainGlyphs().empty())
        return base->plainGlyphs().front().position;
    return line.hasChildren() ? contentPositionOf(line.getFirstChild()) : std::nullopt;
}

std::optional<ContentPosition> lastContentPosition(const LEBaseline_IF& line)
{
    const auto* base = dynamic_cast<const LEBaselineBase*>(&line);
    if (base && !base->plainGlyphs().empty())
        return base->plainGlyphs().back().position;
    return line.hasChildren() ? contentPositionOf(line.getLastChild()) : std::nullopt;
}

// ---- LEStraightBaseline ----

LEStraightBaseline::LEStraightBaseline(const PWPosition& start, const PWPosition& end, double depth,
                                       const CSParaStyle* lineContext, double ascent, double descent)
    : m_first(start), m_last(end), m_angle(0.0), m_length(0.0), m_hasDirection(false), m_depth(depth),
      m_lineContext(lineContext),
      m_ascent(ascent), m_descent(descent)
{
    const PWLineSegDef geometry(start, end);
    m_angle = geometry.angle();
    m_length = geometry.length();
    m_hasDirection = geometry.hasDirection();
    m_direction = PWPosition(std::cos(m_angle), std::sin(m_angle));
}

std::unique_ptr<LE_IF> LEStraightBaseline::clone() const
{
    throw Q7NotImplementedError("LEStraightBaseline", "clone()", "not implemented");
}

PWBounds LEBaselineBase::getBounds() const
{
    PWBounds bounds = m_glyphs.empty() ? subtreeBounds() : PWBounds();
    if (!m_glyphs.empty()) {
        LEBoundsCache& cache = boundsCache();
        if (!cache.hasBounds) {
            cache.bounds.set(keptGlyphBounds());
            cache.hasBounds = true;
        }
        bounds = cache.bounds.get();
    }
    if (m_links)
        bounds.unite(m_links->getBounds());
    return bounds;
}

PWBounds LEBaselineBase::getStyledBounds() const
{
    if (m_glyphs.empty())
        return subtreeStyledBounds();
    // A glyph's styled bounds are its ink, as its plain ones are.
    LEBoundsCache& cache = boundsCache();
    if (!cache.hasStyledBounds) {
        cache.styledBounds.set(cache.hasBounds ? cache.bounds.get() : keptGlyphBounds());
        cache.hasStyledBounds = true;
    }
    return cache.styledBounds.get();
}

PWBounds LEStraightBaseline::getStyledBounds() const
{
    PWBounds bounds = LEBaselineBase::getStyledBounds();
    if (m_links)
        bounds.unite(m_links->getStyledBounds());
    if (hasSelection())
        for (const auto& region : m_selectionRegions)
            bounds.unite(transformBounds(region->getStyledBounds(), region->getLocation()));
    return bounds;
}

bool LEStraightBaseline::addSegment(const double& start, const double& end)
{
    double s = start;
    double e = end;
    if (!text_detail::clampSegmentRange(s, e, m_length))
        return false;
    m_segments.push_back(std::make_unique<LEStraightBaselineSegment>(*this, s, e));
    return true;
}

bool LEStraightBaseline::addSegmentFromPiece(const PWLineSegDef& piece)
{
    const PWPosition& direction = m_direction;
    const auto along = [&](const PWPosition& p) {
        const PWPosition v = p - m_first;
        return v.x * direction.x + v.y * direction.y;
    };
    double s = along(piece.firstPoint());
    double e = along(piece.lastPoint());
    if (!text_detail::clampSegmentRange(s, e, m_length))
        return false;
    m_segments.push_back(std::make_unique<LEStraightBaselineSegment>(*this, s, e));
    return true;
}

const PWPath_IF& LEStraightBaseline::getPath() const
{
    if (!m_path)
        m_path = std::make_unique<PWPathDef>(buildOutlinePath(getGeom()));
    return *m_path;
}

PWBounds LEStraightBaseline::keptGlyphBounds() const
{
    // A turned line unites turned boxes: the general way.
    if (!(std::fabs(m_angle) < kPWTolerance))
        return LEBaselineBase::keptGlyphBounds();
    // Each glyph at locationAt(along), its ink moved there, united as unitePlaced does.
    MovedBoxUnion united;
    // A line's glyphs come in runs of one style: its record is looked up once per run.
    const GlyphRunStyle* run = nullptr;
    uint32_t runIndex = 0;
    for (const PlainGlyph& glyph : m_glyphs) {
        if (!run || glyph.run != runIndex) {
            runIndex = static_cast<uint32_t>(glyph.run);
            run = &GlyphRunStyle::at(runIndex);
        }
        const GlyphRunStyle::InkBox& ink = run->inkBox(static_cast<int32_t>(glyph.glyph));
        if (!ink.valid)
            continue;
        double byX = m_last.x;
        double byY = m_last.y;
        if (glyph.along < m_length) {
            byX = m_first.x + m_direction.x * glyph.along;
            byY = m_first.y + m_direction.y * glyph.along;
        }
        united.add(ink, byX, byY);
    }
    return united.bounds();
}

PWLocation LEStraightBaseline::locationAt(double distanceAlong) const
{
    const PWOrientation angle(m_angle);
    if (distanceAlong >= m_length)
        return PWLocation(m_last, angle);
    return PWLocation(m_first + m_direction * distanceAlong, angle);
}

void LEStraightBaseline::clearLine()
{
    deleteAllChildren();
    clearSelection();
    if (m_decorations)
        m_decorations->deleteAllChildren();
}

LEGroupHost& LEStraightBaseline::decorations()
{
    if (!m_decorations)
        m_decorations = std::make_unique<LEGroupHost>();
    return *m_decorations;
}

std::unique_ptr<PW_LEBaselineCursor_IF> LEStraightBaseline::cursorAt(const PWPosition& point, int mode) const
{
    const double x = text_detail::mapIntoNode(*this, point).x;
    std::unique_ptr<PW_LEBaselineCursor_IF> cursor = createCursor(mode);
    cursor->moveToFirst();
    if (cursor->isAtEnd())
        return cursor;
    while (!cursor->isAtEnd() && !(cursor->currentLocation().position.x > x))
        cursor->next();
    if (cursor->isAtFirst())
        return cursor;
    if (cursor->isAtEnd()) {
        cursor->prev();
        const PWBounds bounds = cursor->currentNode()->getBounds();
        const double itemX = cursor->currentLocation().position.x;
        if (x > itemX + (bounds.origin.x + bounds.extents.width) / 2.0)
            cursor->setTrailing(true);
        return cursor;
    }
    const double x1 = cursor->currentLocation().position.x;
    cursor->prev();
    const double x0 = cursor->currentLocation().position.x;
    if (x > (x0 + x1) / 2.0)
        cursor->next();
    return cursor;
}

void LEStraightBaseline::setSelection(const LE_IF* first, const LE_IF* last, int kind)
{
    bool lastDefaulted = false;
    if (!beginSelection(first, last, lastDefaulted))
        return;
    const double y = m_first.y;
    const double bottom = y - m_descent;
    const double top = y + m_ascent;
    const double x0 = first->getLocation().position.x;
    double x1 = last->getLocation().position.x;
    if (lastDefaulted) {
        const PWBounds bounds = last->getBounds();
        x1 += bounds.origin.x + bounds.extents.width;
    }
    if (m_segments.size() == 1) {
        addRegion(std::make_unique<LETextSelectionRegion>(PWBounds(PWPosition(x0, bottom), PWPosition(x1, top)), kind));
    } else {
        for (const auto& segment : m_segments) {
            const double startX = segment->startPoint().x;
            const double endX = segment->endPoint().x;
            if (x1 > startX && endX > x0)
                addRegion(std::make_unique<LETextSelectionRegion>(
                    PWBounds(PWPosition(std::max(x0, startX), bottom), PWPosition(std::min(endX, x1), top)), kind));
        }
    }
    recordChange(this, nullptr);
}

void LEStraightBaseline::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                                 bool cull)
{
    const PWLocation location = composeLocation(parentLocation, getLocation());
    const bool guides = (context.options & kShowBaselineGuides) != 0;
    PWBounds cullBounds;
    if (guides)
        cullBounds = PWBounds(PWPosition(m_first.x, m_first.y - m_descent),
                              PWPosition(m_last.x, m_last.y + m_ascent));
    else
        cullBounds = getRenderBounds(view);
    if (!context.simplifiedDrawing)
        view.endShadow();
    if (cull && !view.isVisible(cullBounds, location))
        return;
    portrayRegions(view, location, context);
    if (m_links)
        m_links->portray(view, location, context, cull);
    if (guides) {
        view.setTransform(location);
        for (const auto& segment : m_segments)
            segment->portrayGuide(view);
    }
    if (m_glyphs.empty())
        layout_detail::portrayChildren(ChildPolicy::childList(), view, location, context, cull);
    else
        portrayKeptGlyphs(view, location, context, cull);
    if (!context.simplifiedDrawing)
        view.endShadow();
    if (m_decorations)
        m_decorations->portray(view, location, context, cull);
}

// ---- LEStraightBaselineSegment ----

LEStraightBaselineSegment::LEStraightBaselineSegment(LEStraightBaseline& owner, double start, double end)
    : m_owner(&owner), m_startDist(start), m_endDist(end)
{
}

void LEStraightBaselineSegment::portrayGuide(StyledView_IF& view) const
{
    const PWLineSegDef geometry(startPoint(), endPoint());
    if (!geometry.hasDirection())
        return;
    view.setAntialias(true);
    view.setDrawMode(kNormalDrawMode);
    StrokeAttributes attributes;
    attributes.hairline = true;
    attributes.width = 0.0;
    attributes.alpha = 1.0;
    attributes.dash.entries = {DashEntry{0.0, 0.0}};
    attributes.cap = kButtCap;
    attributes.join = kMiterJoin;
    attributes.miterLimit = 10.0;
    view.setStrokeAttributes(attributes);
    view.setStrokeColour(ColourManagerBody::instance().getStockColour(21));
    view.portray(geometry, 0);
}

void LEStraightBaselineSegment::addItemNode(std::unique_ptr<LE_IF> item, const double& offset, const double&)
{
    if (!item)
        return;
    const double along = m_startDist + offset;
    auto* layoutItem = interfaceCast<LELayoutItem_IF>(*item, kLELayoutItemInterface);
    if (layoutItem && layoutItem->canFollowBaseline()) {
        m_owner->appendChild(std::move(item));
        layoutItem->followBaseline(along);
        return;
    }
    if (layoutItem)
        layoutItem->setBaselineDistance(along);
    item->setLocation(m_owner->locationAt(along));
    m_owner->appendChild(std::move(item));
}

bool LEStraightBaselineSegment::addPlainGlyph(const PlainGlyph& glyph, const double& offset)
{
    PlainGlyph placed = glyph;
    placed.along = m_startDist + offset;
    m_owner->addPlainGlyph(placed);
    return true;
}

void LEStraightBaselineSegment::addDecorationLine(const DecorationRun& run)
{
    if (run.entries.empty())
        return;
    LEStrokedLineImpl impl;
    impl.line = PWLineSegDef(PWPosition(m_startDist + run.entries.front().start, run.verticalOffset),
                             PWPosition(m_startDist + run.entries.back().end, run.verticalOffset));
    impl.stroke = run.style;
    auto node = std::make_unique<LEDecorationLine>(impl);
    node->setLocation(m_owner->locationAt(0.0));
    m_owner->decorations().appendChild(std::move(node));
}

} // namespace Q7_NS
