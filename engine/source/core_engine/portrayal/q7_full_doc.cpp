/*
 * Builds, draws and hit-tests the node tree of a whole document. LEFullDoc stacks one canvas per
 * spread downwards; each canvas paints its pasteboard and holds the spread's contents and bleed,
 * and the contents hold paper, pages, master items, workspace, grid, margins and spine. Drawing
 * passes down the tree with composed locations, while hit testing maps the point into each child's
 * frame. LEFullDoc keeps a sorted list of vertical spans, matched by index to its children, and
 * halves it to find the few canvases concerned; without a usable list it goes through all
 * children.
 */
#include "core_engine/portrayal/q7_full_doc.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/layout/q7_outline_path.h"
#include "core_engine/layout/q7_styled_geometry.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/portrayal/q7_grid_portrayer.h"
#include "core_engine/portrayal/q7_margin_portrayers.h"
#include "core_engine/portrayal/q7_spread_portrayers.h"
#include "core_engine/render/q7_clip_scope.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/render/q7_render_styles.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace Q7_NS {

namespace {

/// The gap between stacked spread canvases, as a fraction of a canvas's height.
constexpr double kSpreadSpacing = 0.01;
constexpr int kWhiteStock = 0;
constexpr int kBlackStock = 1;
constexpr int kMidGreyStock = 11;
constexpr int kDarkGreyStock = 19;

const ColourVal& stock(int id) { return ColourManagerBody::instance().getStockColour(id); }

// Empty until CanvasColours::set is called. The value is one for the whole process, not one per
// document.
std::optional<ColourVal>& bodyColour()
{
    static std::optional<ColourVal> colour;
    return colour;
}

std::optional<ColourVal>& masterColour()
{
    static std::optional<ColourVal> colour;
    return colour;
}

FillAttributes flatFill()
{
    FillAttributes fill;
    fill.kind = kFlatFill;
    fill.primaryAlpha = 1.0;
    fill.secondaryAlpha = 1.0;
    fill.gradientAngle = 0.0;
    return fill;
}

PWRegionDef rectangleRegion(const PWBounds& bounds)
{
    PWRegionDef region{PWPathDef(bounds)};
    region.update();
    return region;
}

// Being noreturn, it lets the clone() overrides below consist of this call without a return
// statement.
[[noreturn]] void cannotClone(const char* className)
{
    throw Q7NotImplementedError(className, "clone()", "not supported");
}

// The location, given in the parent's frame, is set first because the child is moved away by the
// append.
void appendAt(LE_IF& parent, std::unique_ptr<LE_IF> child, const PWLocation& location)
{
    child->setLocation(location);
    parent.appendChild(std::move(child));
}

} // namespace

// Canvases read these colours each time they draw, so a change shows at the next drawing without
// rebuilding the tree.
void CanvasColours::set(const ColourVal& body, const ColourVal& master)
{
    bodyColour() = body;
    masterColour() = master;
}

// Before the first set, a stock grey stands in for each colour.
ColourVal CanvasColours::body() { return bodyColour() ? *bodyColour() : stock(kMidGreyStock); }
ColourVal CanvasColours::master() { return masterColour() ? *masterColour() : stock(kDarkGreyStock); }

// ---------------------------------------------------------------------------------------------

std::pair<std::size_t, std::size_t> stackedSpansInView(const std::vector<StackedSpan>& spans, double left,
                                                       double right, const PWView_IF& view,
                                                       const PWLocation& placement)
{
    // The front and back are read next, so an empty list must leave here.
    if (spans.empty())
        return {0, 0};
    const double top = spans.front().top;
    const double bottom = spans.back().bottom;
    // A band across the whole width is shown whenever a span inside it is, so the bands from a
    // span's bottom up to the top are hidden for the spans above the view only, and those from
    // a span's top down to the bottom for the spans below it.
    const auto shows = [&](double from, double to) {
        return view.isVisible(PWBounds(PWPosition(left, from), PWPosition(right, to)), placement);
    };
    // Finds the first span whose band up to the top is visible. With spans (bottom, top) of (-100,
    // 0), (-201, -101) and (-302, -202) and a view showing y from -150 to -120, the band -100 to 0
    // is hidden and -201 to 0 is shown, so the result is index 1.
    std::size_t low = 0;
    std::size_t high = spans.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (shows(spans[middle].bottom, top))
            high = middle;
        else
            low = middle + 1;
    }
    // The second search starts at the first shown span and finds where the bands down to the
    // bottom stop being visible. In the same example -302 to -101 is shown and -302 to -202 is
    // hidden, which gives the half-open range {1, 2}. When no band is visible, both ends equal the
    // list's size and the range is empty.
    const std::size_t first = low;
    high = spans.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (shows(bottom, spans[middle].top))
            low = middle + 1;
        else
            high = middle;
    }
    return {first, low};
}

bool stacksBelow(const std::vector<StackedSpan>& spans, const StackedSpan& span)
{
    // Written so that a NaN anywhere fails: such a span cannot be searched by halving.
    if (!(span.bottom <= span.top))
        return false;
    // Neighbours may touch or overlap, as long as neither edge rises. After (-100, 0), the span
    // (-201, -101) is accepted and (-50, 0) is refused because its bottom is higher.
    return spans.empty() || (span.bottom <= spans.back().bottom && span.top <= spans.back().top);
}

// Returns a half-open index range. It relies on the order that stacksBelow enforces and on finite
// y and reach.
std::pair<std::size_t, std::size_t> stackedSpansAround(const std::vector<StackedSpan>& spans, double y,
                                                       double reach)
{
    // Bottoms and tops both fall down the list: the spans whose bottom lies above y + reach
    // come first, and those whose top lies below y - reach come last.
    const auto from = std::partition_point(spans.begin(), spans.end(),
                                           [&](const StackedSpan& span) { return span.bottom > y + reach; });
    // Starting from the first result keeps the range from running backwards. With spans (-100, 0),
    // (-201, -101) and (-302, -202), y = -100.5 and reach 2 give {0, 2}: a point in the gap
    // reaches both neighbours.
    const auto to =
        std::partition_point(from, spans.end(), [&](const StackedSpan& span) { return span.top >= y - reach; });
    return {static_cast<std::size_t>(from - spans.begin()), static_cast<std::size_t>(to - spans.begin())};
}

// Builds the canvases once, from the spreads present now; both the cached bounds and the spans
// describe that moment.
LEFullDoc::LEFullDoc(Document& document, PageManager& pageManager)
    : m_document(&document), m_pageManager(&pageManager)
{
    setLocation(PWLocation());
    deleteAllChildren();
    double y = 0.0;
    for (std::size_t i = 0; i < m_pageManager->getSpreadCount(); ++i) {
        auto canvas = std::make_unique<LESpreadCanvas>(document, pageManager, i);
        // The height is read here because the next line moves the canvas away.
        const double h = canvas->getBounds().extents.height;
        appendAt(*this, std::move(canvas), PWLocation(PWPosition(0.0, y), PWOrientation(0.0)));
        // The stack runs towards negative y: canvases 400 high are placed at 0, -404 and -808.
        y -= h * (1.0 + kSpreadSpacing);
    }
    m_styledBounds = subtreeStyledBounds();
    m_bounds = subtreeBounds();
    // The spans use styled bounds carried into this node's frame, since the view and the point are
    // tested against them there.
    for (const LE_IF* child : childList()) {
        const PWBounds bounds = child ? transformBounds(child->getStyledBounds(), child->getLocation()) : PWBounds();
        const StackedSpan span{bounds.origin.y, bounds.origin.y + bounds.extents.height};
        // One null child, invalid bounds or span out of order discards the whole list. A partial
        // list would no longer match the children by index, so drawing and hit testing then go
        // through every child.
        if (!bounds.valid || !stacksBelow(m_spans, span)) {
            m_spans.clear();
            break;
        }
        m_spans.push_back(span);
    }
}

LEFullDoc::~LEFullDoc() { deleteAllChildren(); }

std::unique_ptr<LE_IF> LEFullDoc::clone() const { cannotClone("LEFullDoc"); }

void LEFullDoc::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                        bool cull)
{
    const PWLocation composed = composeLocation(parentLocation, getLocation());
    const LEChildList& children = childList();
    // Without culling, everything has to be drawn. The size check guards the pairing of spans and
    // children by index in case the child list has changed since construction.
    if (!cull || m_spans.empty() || m_spans.size() != children.size()) {
        layout_detail::portrayChildren(children, view, composed, context, cull);
        return;
    }
    // A canvas out of view draws nothing: only those near it are asked.
    const double left = m_styledBounds.origin.x;
    const auto [first, end] =
        stackedSpansInView(m_spans, left, left + m_styledBounds.extents.width, view, composed);
    // Each canvas in the range still makes its own visibility test, so a range that is slightly
    // too wide costs time but does no harm.
    for (std::size_t index = first; index < end; ++index)
        if (LE_IF* child = children[index])
            child->portray(view, composed, context, cull);
}

bool LEFullDoc::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor, bool)
{
    if (!isPositionInBounds(layout_detail::widenBounds(getRenderBounds(view), tolerance), point))
        return false;
    const LEChildList& children = childList();
    // A NaN or infinite value would spoil the comparisons that the halving depends on, so such
    // input takes the plain path.
    if (m_spans.empty() || m_spans.size() != children.size() || !std::isfinite(point.y) || !std::isfinite(tolerance))
        return layout_detail::hitChildren(children, view, point, tolerance, visitor);
    // A canvas is hit only within its pasteboard (widened by the tolerance) and tells the
    // visitor nothing otherwise, so the canvases far from the point are left out: a click in a
    // long book tests a few canvases instead of all. The spans were summed in this frame and
    // the canvases test in their own, so the reach allows for rounding, and the canvases in
    // reach still decide for themselves, in order.
    const double magnitude = std::fabs(point.y) + std::fabs(m_spans.front().top) + std::fabs(m_spans.back().bottom);
    // A negative tolerance counts as 0 here. For y = -4000 in a stack from 0 down to -8000 the
    // magnitude is 12000 and the allowance about 0.000012.
    const double reach = std::max(tolerance, 0.0) + 1e-9 * (magnitude + 1.0);
    const auto [first, end] = stackedSpansAround(m_spans, point.y, reach);
    bool anyHit = false;
    for (std::size_t index = first; index < end; ++index) {
        LE_IF* child = children[index];
        // The loop does not stop at the first hit, so the visitor also hears of later canvases in
        // reach. The document node itself is not reported.
        if (child && child->hit(view, mapIntoFrame(point, child->getLocation()), tolerance, visitor, false))
            anyHit = true;
    }
    return anyHit;
}

// ---------------------------------------------------------------------------------------------

LESpreadCanvas::LESpreadCanvas(Document& document, PageManager& pageManager, std::size_t spreadIndex)
    : m_document(&document), m_pageManager(&pageManager), m_spreadIndex(spreadIndex)
{
    deleteAllChildren();
    const PWExtents extents = pageManager.getPasteboardExtents();
    // The pasteboard size is copied here and not refreshed later.
    m_canvasBounds = PWBounds(extents.width, extents.height);
    Spread& spread = pageManager.getSpread(spreadIndex);

    auto contents = std::make_unique<LESpreadContents>(m_canvasBounds, document, pageManager, spreadIndex);
    const PWBounds sb = spread.getBounds();
    const double cw = extents.width;
    const double ch = extents.height;
    // Moves the spread's centre onto the canvas's centre: a canvas 1000 wide and a spread centred
    // at 210 give x = 290.
    double x = cw / 2.0 - sb.centre.x;
    const double y = ch / 2.0 - sb.centre.y;
    // With facing pages the spine lies on the canvas's vertical centre line: the lone first
    // page starts there and a lone last page ends there.
    if (pageManager.isFacingPages()) {
        // Spread 0 is tested first, so a document with a single spread is treated as the opening
        // one. On a canvas 1000 wide, spread 0 is placed at 500; a lone last page 210 wide is
        // placed at 290 and, if its bounds start at 0, ends at 500.
        if (spreadIndex == 0)
            x = cw / 2.0;
        else if (spreadIndex + 1 == pageManager.getSpreadCount() && spread.getPageCount() == 1)
            x = cw / 2.0 - sb.extents.width;
    }
    const PWLocation placement(PWPosition(x, y), PWOrientation(0.0));
    // A plain pointer taken before the move; the child list owns the contents, so it is good only
    // while that child stays in the list.
    m_contents = contents.get();
    appendAt(*this, std::move(contents), placement);
    // The bleed gets the same placement as the contents, so both work in the spread's frame.
    appendAt(*this, std::make_unique<LEBleedPortrayer>(document, pageManager, spreadIndex), placement);
    m_styledBounds = m_canvasBounds;
}

LESpreadCanvas::~LESpreadCanvas() { deleteAllChildren(); }

std::unique_ptr<LE_IF> LESpreadCanvas::clone() const { cannotClone("LESpreadCanvas"); }

void LESpreadCanvas::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                             bool cull)
{
    const PWLocation composed = composeLocation(parentLocation, getLocation());
    if (cull && !view.isVisible(getRenderBounds(view), composed))
        return;
    // The transform comes before the clip and the fill, because the region is given in the
    // canvas's own frame.
    view.setTransform(composed);
    const PWRegionDef region = rectangleRegion(m_canvasBounds);
    // The clip lasts to the end of the function, so the background and the children are both drawn
    // within it.
    const ViewClipScope clip(view, region, false);
    // A non-zero master number means a master is being shown instead of the body; it picks the
    // colour at each drawing.
    const ColourVal background = m_pageManager->getMaster() != 0 ? CanvasColours::master() : CanvasColours::body();
    view.setAntialias(true);
    view.setDrawMode(kNormalDrawMode);
    const HandleType<FillRenderStyle> fill =
        RenderStylePools::instance()->pooled(FillRenderStyle(flatFill(), background, /*antialias=*/true, background, 0));
    view.portray(region, fill, true);
    layout_detail::portrayChildren(childList(), view, composed, context, cull);
}

bool LESpreadCanvas::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                         bool suppressVisit)
{
    if (!isPositionInBounds(layout_detail::widenBounds(getStyledBounds(), tolerance), point))
        return false;
    // The children's result is ignored: a point on the pasteboard hits the canvas even when
    // nothing on it is hit. The children are visited first and the canvas last.
    layout_detail::hitChildren(childList(), view, point, tolerance, visitor);
    if (visitor && !suppressVisit)
        visitor->visit(*this);
    return true;
}

// Any other id gives null without asking a base class. The cast selects the LESpreadCanvas_IF
// part, so the result points at that interface.
const ObjectInterface_IF* LESpreadCanvas::getInterface(int id) const
{
    return id == kLESpreadCanvasInterface ? static_cast<const LESpreadCanvas_IF*>(this) : nullptr;
}

ObjectInterface_IF* LESpreadCanvas::getInterface(int id)
{
    return id == kLESpreadCanvasInterface ? static_cast<LESpreadCanvas_IF*>(this) : nullptr;
}

// ---------------------------------------------------------------------------------------------

LESpreadContents::LESpreadContents(const PWBounds& canvasBounds, Document& document, PageManager& pageManager,
                                   std::size_t spreadIndex)
    : m_canvasBounds(canvasBounds), m_document(&document), m_pageManager(&pageManager), m_spreadIndex(spreadIndex)
{
    deleteAllChildren();
    Spread& spread = pageManager.getSpread(spreadIndex);
    const PWBounds sb = spread.getBounds();
    RenderStylePools& pools = *RenderStylePools::instance();
    const PWLocation zero;

    const HandleType<FillRenderStyle> paper =
        pools.pooled(FillRenderStyle(flatFill(), stock(kWhiteStock), /*antialias=*/false, stock(kBlackStock), 0));
    // A spread without valid bounds gets no paper, but the other children are still added.
    if (sb.valid) {
        if (std::unique_ptr<LE_IF> node = makeGuideNode(sharedRectanglePath(sb), 0, pools.fillIndex.indexOf(paper.get())))
            appendAt(*this, std::move(node), zero);
    }

    for (std::size_t i = 0; i < spread.getPageCount(); ++i) {
        Page& page = spread.pageAt(i);
        appendAt(*this, std::make_unique<LEPageHolder>(document, spreadIndex, page),
                 PWLocation(page.position, PWOrientation(0.0)));
    }
    // The master spread belonging to this body spread is added just while the body is shown; when
    // a master is itself on show, it has no master beneath it.
    if (pageManager.getMaster() == 0) {
        const int64_t master = document.getMasterSpreadIdxForBodySpreadIdx(static_cast<int64_t>(spreadIndex));
        appendAt(*this, std::make_unique<LEMasterSpreadPortrayer>(document, master), zero);
    }
    appendAt(*this, std::make_unique<WorkspacePortrayer>(spread.getWorkspace(), m_canvasBounds), zero);
    // Invalid bounds give the grid default extents instead of sizes taken from an unusable
    // rectangle.
    appendAt(*this, std::make_unique<LEGridPortrayer>(document.getGrid(), sb.valid ? sb.extents : PWExtents()), zero);
    // A second pass over the pages, so the margins come after the master, workspace and grid in
    // the child list. The page holders came before them.
    for (std::size_t i = 0; i < spread.getPageCount(); ++i) {
        Page& page = spread.pageAt(i);
        const PWLocation pageLocation(page.position, PWOrientation(0.0));
        appendAt(*this, std::make_unique<LEMarginPortrayer>(document, pageLocation, page.pageNumber), pageLocation);
    }
    // A spine is drawn just between two pages; a lone page has none.
    if (spread.getPageCount() == 2) {
        StrokeAttributes stroke;
        stroke.hairline = true;
        // About 0.353, which is one point expressed in millimetres.
        stroke.width = 25.4 / 72.0;
        stroke.alpha = 0.5;
        stroke.dash.phase = 0.0;
        stroke.dash.entries = {DashEntry{0.0, 0.0}};
        stroke.cap = kButtCap;
        stroke.join = kMiterJoin;
        stroke.miterLimit = 10.0;
        const HandleType<StrokeRenderStyle> spineStyle =
            pools.pooled(StrokeRenderStyle(stroke, stock(kBlackStock), /*antialias=*/false, 0));
        // Runs down the middle of the spread: bounds from (0, 0), 420 wide and 297 high, give a
        // line from (210, 297) to (210, 0). This is the page boundary when both pages are equally
        // wide.
        const PWLineSegDef spine(PWPosition(sb.centre.x, sb.origin.y + sb.extents.height),
                                 PWPosition(sb.centre.x, sb.origin.y));
        if (std::unique_ptr<LE_IF> node =
                makeGuideNode(std::make_shared<const PWPathDef>(buildOutlinePath(spine)),
                              pools.strokeIndex.indexOf(spineStyle.get()), 0))
            appendAt(*this, std::move(node), zero);
    }
}

LESpreadContents::~LESpreadContents() { deleteAllChildren(); }

std::unique_ptr<LE_IF> LESpreadContents::clone() const { cannotClone("LESpreadContents"); }

void LESpreadContents::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                               bool cull)
{
    // The cache belongs to the document and is shared by all its spreads, so it is filled before
    // the children draw; otherwise it would still describe the spread drawn before. There is no
    // visibility test here, as the canvas has made its own.
    MasterBodyCacheManager& cache = m_document->getMasterBodyCache();
    cache.value = m_pageManager->getMaster();
    cache.bodySpreadIndex = static_cast<int64_t>(m_spreadIndex);
    cache.spread = &m_pageManager->getSpread(m_spreadIndex);
    layout_detail::portrayChildren(childList(), view, composeLocation(parentLocation, getLocation()), context, cull);
}

// Read from the page manager at each call, so it follows changes to the spread, and the stored
// index must still be valid.
PWBounds LESpreadContents::getBounds() const { return m_pageManager->getSpread(m_spreadIndex).getBounds(); }

// Makes no bounds test, so items on the pasteboard outside the pages can still be hit, and does
// not report itself to the visitor.
bool LESpreadContents::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor, bool)
{
    return layout_detail::hitChildren(childList(), view, point, tolerance, visitor);
}

// ---------------------------------------------------------------------------------------------

LEPageHolder::LEPageHolder(Document& document, std::size_t spreadIndex, Page& page)
    : m_document(&document), m_spreadIndex(spreadIndex), m_page(&page),
      m_region(sharedRectanglePath(PWBounds(page.size.width, page.size.height)))
{
}

std::unique_ptr<LE_IF> LEPageHolder::clone() const { cannotClone("LEPageHolder"); }

bool LEPageHolder::hit(PWView_IF&, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                       bool suppressVisit)
{
    // The point is in the page's frame, where the page's position has already been taken off. The
    // hit covers the page rectangle widened by the tolerance and does not look at what lies on the
    // page.
    if (!isPositionInBounds(layout_detail::widenBounds(getBounds(), tolerance), point))
        return false;
    if (visitor && !suppressVisit)
        visitor->visit(*this);
    return true;
}

// Answers the page interface's id alone and gives null for others; the non-const form below must
// stay in step with it.
const ObjectInterface_IF* LEPageHolder::getInterface(int id) const
{
    return id == kLEPageInterface ? static_cast<const LEPage_IF*>(this) : nullptr;
}

ObjectInterface_IF* LEPageHolder::getInterface(int id)
{
    return id == kLEPageInterface ? static_cast<LEPage_IF*>(this) : nullptr;
}

} // namespace Q7_NS
