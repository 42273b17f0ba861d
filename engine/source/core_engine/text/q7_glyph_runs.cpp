/*
 * Draws, places and hit-tests characters that show one glyph, keeping what they share in pooled
 * run styles found again by number. A run style is pooled first, then told the glyph's ink box,
 * and a node is made after that, since drawing, bounds and hits look the box up without checking
 * that it is there. A node's location comes either from its parent line, at a distance along it,
 * or from a placement of its own; followBaseline and placeApart switch the union that holds the
 * two. PlainGlyph carries a node's values without the node, and make and makeOnLine turn them back
 * into one.
 */
#include "core_engine/text/q7_glyph_runs.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/layout/q7_styled_geometry.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/render/q7_styled_view_if.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/text/q7_le_baseline_if.h"

#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace Q7_NS {

namespace {

constexpr double kRenderBoxGrowth = 0.08;
constexpr int kInkBoxStockColour = 23;

} // namespace

// A glyph at no size, or at a size that is not a number, would leave a canvas unable to
// draw anything more (a singular text matrix); it has nothing to show anyway.
bool drawableGlyphSize(const PWExtents& size)
{
    return std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0.0 && size.height > 0.0;
}

// Leaves the view's stroke, draw mode and antialiasing changed, which is why portrayRunGlyph calls
// it last, after the glyph itself is drawn.
void outlineGlyphInkBox(StyledView_IF& view, const PWBounds& ink)
{
    StrokeAttributes stroke;
    stroke.hairline = true;
    stroke.width = 0.0;
    stroke.alpha = 1.0;
    stroke.dash.entries = {DashEntry{0.0, 0.0}};
    view.setAntialias(true);
    view.setDrawMode(kNormalDrawMode);
    view.setStrokeAttributes(stroke);
    view.setStrokeColour(ColourManagerBody::instance().getStockColour(kInkBoxStockColour));
    view.portray(static_cast<const PWPolyLine_IF&>(PWPolyLineDef(ink)), 0);
}

PWBounds glyphRenderBox(const PWBounds& inkBounds)
{
    if (!inkBounds.valid)
        return inkBounds;
    PWBounds box = inkBounds;
    // Ink 10 wide starting at x = 0 becomes a box from -0.8 with width 11.6, so 0.8 is gained on
    // both sides and the copied centre still holds.
    box.origin -= PWPosition(kRenderBoxGrowth * inkBounds.extents.width, kRenderBoxGrowth * inkBounds.extents.height);
    box.extents = PWExtents(inkBounds.extents.width * (1.0 + 2.0 * kRenderBoxGrowth),
                            inkBounds.extents.height * (1.0 + 2.0 * kRenderBoxGrowth));
    box.updateKind();
    return box;
}

// ---------------------------------------------------------------------------------------------

namespace {

/// The pooled run styles by number, in pages that never move once made, so that a number
/// stays good while more styles are pooled.
constexpr std::size_t kRunTablePage = 256;
using RunTablePage = std::array<const GlyphRunStyle*, kRunTablePage>;
// The 2^19 numbers at 256 a page give 2048 page slots, each null until pooled() hands out a number
// that falls in it.
std::array<std::unique_ptr<RunTablePage>, (std::size_t{1} << GlyphRunStyle::kIndexBits) / kRunTablePage>& runTable()
{
    static std::array<std::unique_ptr<RunTablePage>, (std::size_t{1} << GlyphRunStyle::kIndexBits) / kRunTablePage>
        table;
    return table;
}

} // namespace

const GlyphRunStyle& GlyphRunStyle::pooled(HandleType<GlyphRenderStyle> render, double ascent, double descent,
                                           double baselineShift, bool hidden)
{
    using Key = std::tuple<const GlyphRenderStyle*, double, double, double, bool>;
    // Entries are not removed, so references and numbers given out stay good. The key orders
    // doubles by value: 0.0 and -0.0 are one key, and whichever came first serves both.
    static std::map<Key, std::unique_ptr<GlyphRunStyle>> pool;
    static uint32_t numbered = 0;
    // A new key gets an empty pointer here, and that is how a first request is told from a
    // repeated one.
    std::unique_ptr<GlyphRunStyle>& entry = pool[Key(render.get(), ascent, descent, baselineShift, hidden)];
    if (!entry) {
        entry = std::make_unique<GlyphRunStyle>(render, ascent, descent, baselineShift, hidden);
        // Past the last number a style is still pooled; its glyphs keep their content nodes.
        if (numbered < kNoIndex) {
            // Number 300, for example, lies in page 1 at slot 44.
            auto& page = runTable()[numbered / kRunTablePage];
            if (!page)
                page = std::make_unique<RunTablePage>();
            (*page)[numbered % kRunTablePage] = entry.get();
            entry->m_index = numbered++;
        }
    }
    return *entry;
}

// The number is not checked: kNoIndex would lead to page 2048, one past the last, and a number not
// yet given out to an empty slot or page.
const GlyphRunStyle& GlyphRunStyle::at(uint32_t index)
{
    return *(*runTable()[index / kRunTablePage])[index % kRunTablePage];
}

GlyphRunStyle::GlyphRunStyle(HandleType<GlyphRenderStyle> render, double ascent, double descent,
                             double baselineShift, bool hidden)
    : render(render), ascent(ascent), descent(descent), baselineShift(baselineShift), hidden(hidden)
{
}

bool GlyphRunStyle::noteFirstInk(int32_t glyph, const PWBounds& ink) const
{
    if (glyph < 0 || glyph >= kMaxGlyph)
        return false;
    const std::size_t page = static_cast<std::size_t>(glyph) / kPageSize;
    // Growing the vector moves the page pointers but not the pages, so a reference inkBox() gave
    // stays valid. Glyph 600 needs page 2 (slot 88); pages 0 and 1 stay null until a glyph of
    // theirs is met.
    if (page >= m_pages.size())
        m_pages.resize(page + 1);
    if (!m_pages[page])
        m_pages[page] = std::make_unique<Page>();
    InkBox& box = (*m_pages[page])[static_cast<std::size_t>(glyph) % kPageSize];
    // The last value marks the box as known, so that even ink that is not valid counts as noted
    // and is compared the next time.
    const InkBox given{ink.origin.x, ink.origin.y, ink.extents.width, ink.extents.height,
                       static_cast<int8_t>(ink.kind), ink.valid, true};
    if (!box.known) {
        box = given;
        return true;
    }
    return sameInk(box, ink);
}

PWBounds GlyphRunStyle::ink(int32_t glyph) const
{
    // The glyph must have been noted in this style before; its page may not exist otherwise.
    const InkBox& box = (*m_pages[static_cast<std::size_t>(glyph) / kPageSize])[static_cast<std::size_t>(glyph) % kPageSize];
    PWBounds bounds;
    bounds.valid = box.valid;
    bounds.kind = box.kind;
    bounds.origin = PWPosition(box.x, box.y);
    bounds.extents = PWExtents(box.width, box.height);
    // The centre is not among the noted numbers, so it is worked out again: x = 2 with width 6
    // gives 5.
    bounds.centre = PWPosition(box.x + 0.5 * box.width, box.y + 0.5 * box.height);
    return bounds;
}

// ---------------------------------------------------------------------------------------------

bool LEGlyphCSItem::fits(const GlyphRunStyle& run, int64_t expansionIndex, int64_t expansionLength)
{
    constexpr int64_t kMaxExpansion = (int64_t{1} << kExpansionBits) - 1;
    // Twelve bits hold up to 4095. A style without a number has kNoIndex, 2^19, which the 19 bits
    // of m_run would cut to 0, the number of another style.
    return run.index() != GlyphRunStyle::kNoIndex && expansionIndex >= 0 && expansionLength >= 0 &&
           expansionIndex <= kMaxExpansion && expansionLength <= kMaxExpansion;
}

LEGlyphCSItem::LEGlyphCSItem(const GlyphRunStyle& run, int32_t glyph, const ContentPosition& position,
                             uint16_t expansionIndex, uint16_t expansionLength)
    : m_position(position), m_placement(nullptr), m_glyph(static_cast<uint32_t>(glyph)), m_followsBaseline(0),
      m_expansionIndex(expansionIndex), m_expansionLength(expansionLength), m_run(run.index())
{
}

LEGlyphCSItem::~LEGlyphCSItem()
{
    // While the node follows a line the union holds a distance, whose bits must not be freed as a
    // pointer.
    if (!m_followsBaseline)
        delete m_placement;
}

std::unique_ptr<LE_IF> LEGlyphCSItem::clone() const
{
    // The copy has no parent yet: it keeps the location as its own.
    auto copy = std::make_unique<LEGlyphCSItem>(runStyle(), glyph(), m_position, static_cast<uint16_t>(m_expansionIndex),
                                                static_cast<uint16_t>(m_expansionLength));
    const PWLocation location = getLocation();
    const double distance = baselineDistance();
    // A node 12.5 along a line gives a copy that keeps the line's location there and the distance
    // 12.5 but follows nothing. At the identity and distance 0 the copy needs no placement
    // allocated.
    if (distance != 0.0 || !isIdentity(location))
        copy->placement() = Placement{location, distance};
    return copy;
}

const ObjectInterface_IF* LEGlyphCSItem::getInterface(int id) const
{
    return supports(id) ? static_cast<const LE_CSItem_IF*>(this) : nullptr;
}

ObjectInterface_IF* LEGlyphCSItem::getInterface(int id)
{
    return supports(id) ? static_cast<LE_CSItem_IF*>(this) : nullptr;
}

void portrayRunGlyph(StyledView_IF& view, const GlyphRunStyle& run, int32_t glyph, const PWLocation& composed,
                     const PortrayContext& context, bool cull)
{
    if (run.hidden && (context.options & kShowInvisibleFlowItems) == 0)
        return;
    const PWBounds ink = run.ink(glyph);
    // Visibility is tested with the grown box rather than the bare ink, so a glyph whose ink lies
    // just outside the view is still drawn.
    if (cull && !view.isVisible(glyphRenderBox(ink), composed))
        return;
    view.setTransform(composed);
    view.resetGlyphStyle();
    const HandleType<GlyphRenderStyle>& style = run.render;
    // A run without a style or font, or with a size that cannot be drawn, skips the glyph but can
    // still have its ink box outlined below.
    if (style && style->font && drawableGlyphSize(style->textAttributes.size)) {
        GlyphRecord record;
        record.glyph = static_cast<Glyph>(glyph);
        record.bounds = ink;
        // Culling is off here because the test above has already been made, or the caller asked
        // for none.
        view.portray(record, style, /*cull=*/false);
    }
    if ((context.options & kOutlineGlyphInkBoxes) && ink.valid)
        outlineGlyphInkBox(view, ink);
}

void LEGlyphCSItem::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                            bool cull)
{
    const GlyphRunStyle& run = runStyle();
    // Tested before portrayRunGlyph tests it again, to spare a hidden mark the work of finding and
    // composing its location.
    if (run.hidden && (context.options & kShowInvisibleFlowItems) == 0)
        return;
    portrayRunGlyph(view, run, glyph(), composeLocation(parentLocation, getLocation()), context, cull);
}

// The distance is the caller's to give, since the union may hold a placement instead; the location
// in such a placement is not carried over.
PlainGlyph LEGlyphCSItem::plainGlyph(double along) const
{
    PlainGlyph plain;
    plain.position = m_position;
    plain.along = along;
    plain.glyph = m_glyph;
    plain.expansionIndex = m_expansionIndex;
    plain.expansionLength = m_expansionLength;
    plain.run = m_run;
    return plain;
}

std::unique_ptr<LEGlyphCSItem> LEGlyphCSItem::make(const PlainGlyph& plain)
{
    return std::make_unique<LEGlyphCSItem>(GlyphRunStyle::at(static_cast<uint32_t>(plain.run)),
                                           static_cast<int32_t>(plain.glyph), plain.position,
                                           static_cast<uint16_t>(plain.expansionIndex),
                                           static_cast<uint16_t>(plain.expansionLength));
}

LEGlyphCSItem* LEGlyphCSItem::makeOnLine(const PlainGlyph& plain, LE_IF& line)
{
    LEGlyphCSItem* node = make(plain).release();
    // The base's setParent and the two direct writes take the place of followBaseline, which would
    // invalidate the line's bounds. Overwriting the union loses nothing, as a node fresh from
    // make() has a null placement.
    node->CompositeLeafImpl<LE_CSItem_IF>::setParent(&line);
    node->m_along = plain.along;
    node->m_followsBaseline = 1;
    return node;
}

bool LEGlyphCSItem::hit(PWView_IF&, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                        bool suppressVisit)
{
    // The node's location is not applied here, so the point must already be in the glyph's own
    // coordinates.
    if (!isPositionInBounds(widenedBounds(glyphRenderBox(runStyle().ink(glyph())), tolerance), point))
        return false;
    if (visitor && !suppressVisit)
        visitor->visit(*this);
    return true;
}

bool LEGlyphCSItem::isIdentity(const PWLocation& location)
{
    // Negative zero equals 0.0, so the sign bits alone reveal it; without them setLocation would
    // drop such a value on a node not yet placed.
    return location.position.x == 0.0 && location.position.y == 0.0 && location.orientation.angle == 0.0 &&
           !std::signbit(location.position.x) && !std::signbit(location.position.y) &&
           !std::signbit(location.orientation.angle);
}

LEGlyphCSItem::Placement& LEGlyphCSItem::placement()
{
    // The union must stop holding a distance before it is read as a pointer. placeApart may still
    // leave it null, for a node at the identity, and the placement is then made below.
    if (m_followsBaseline)
        placeApart();
    if (!m_placement)
        m_placement = new Placement;
    return *m_placement;
}

void LEGlyphCSItem::placeApart()
{
    if (!m_followsBaseline)
        return;
    // Both values are read before the flag is cleared and the union written: getLocation asks the
    // line only while the flag is set, and m_placement overwrites m_along.
    const PWLocation location = getLocation();
    const double distance = m_along;
    m_followsBaseline = 0;
    m_placement = nullptr;
    if (distance != 0.0 || !isIdentity(location))
        m_placement = new Placement{location, distance};
}

PWLocation LEGlyphCSItem::getLocation() const
{
    // The cast is unchecked: a following node's parent must be a baseline. The parent cannot be
    // null here, because setParent ends the following before it changes the parent.
    if (m_followsBaseline)
        return static_cast<const LEBaseline_IF*>(getParent())->locationAt(m_along);
    return m_placement ? m_placement->location : PWLocation();
}

void LEGlyphCSItem::setLocation(const PWLocation& location)
{
    // Any location set on a following node takes it off its line, even the one the line gives. An
    // unplaced node set to the identity allocates nothing.
    if (m_followsBaseline || m_placement || !isIdentity(location))
        placement().location = location;
    if (LE_IF* parent = getParent())
        parent->invalidateBounds();
}

double LEGlyphCSItem::baselineDistance() const
{
    if (m_followsBaseline)
        return m_along;
    return m_placement ? m_placement->baselineDistance : 0.0;
}

void LEGlyphCSItem::setBaselineDistance(const double& distance)
{
    // Moving along a line it follows would move the glyph too: the node keeps its place.
    if (m_followsBaseline || m_placement || distance != 0.0)
        placement().baselineDistance = distance;
}

void LEGlyphCSItem::followBaseline(double distance)
{
    // Without a line the node would have nothing to take its place from.
    if (!getParent())
        throw Q7ProgramError("LEGlyphCSItem", "followBaseline", "no parent baseline");
    // An owned placement has to be freed before the distance is written over its pointer; a node
    // already following has none to free.
    if (!m_followsBaseline)
        delete m_placement;
    m_along = distance;
    m_followsBaseline = 1;
    if (LE_IF* parent = getParent())
        parent->invalidateBounds();
}

void LEGlyphCSItem::setParent(LE_IF* parent)
{
    // This comes before the parent changes, as placeApart still needs the old line to say where
    // the node lies. Setting the same parent again leaves the node following.
    if (parent != getParent())
        placeApart();
    CompositeLeafImpl<LE_CSItem_IF>::setParent(parent);
}

void LEGlyphCSItem::recordChange(const LE_IF* node, const PWBounds* area)
{
    // A change is handed up the tree with its node and area as given; without a parent it goes
    // nowhere.
    if (LE_IF* parent = getParent())
        parent->recordChange(node, area);
}

} // namespace Q7_NS
