/*
 * Builds the margin lines of a page and the bleed lines of a spread as guide children, and draws
 * them when the view's options ask for margins and bleed. Both classes follow the same cycle:
 * subscribe to the document, build the guides, then discard and rebuild them all on a change
 * notice. The guides exist whether or not they are drawn, since the option is tested in portray()
 * alone. The document and page manager are held as plain pointers and must outlive these nodes.
 */
#include "core_engine/portrayal/q7_margin_portrayers.h"

#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_page_settings.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/portrayal/q7_guide.h"
#include "core_engine/render/q7_render_styles.h"
#include "core_engine/styles/q7_colour.h"

#include <memory>

namespace Q7_NS {

namespace {

constexpr int kBlueStock = 23;
constexpr int kMagentaStock = 25;
constexpr int kRedStock = 21;
constexpr double kMarginAlpha = 0.3;
constexpr double kBleedAlpha = 0.35;

/// A one-point device hairline, solid, without antialiasing: page furniture stays crisp.
HandleType<StrokeRenderStyle> furnitureStroke(int stockColour, double alpha)
{
    StrokeAttributes stroke;
    stroke.hairline = true;
    stroke.width = 25.4 / 72.0;
    stroke.alpha = alpha;
    stroke.dash.phase = 0.0;
    stroke.dash.entries = {DashEntry{0.0, 0.0}};
    stroke.cap = kButtCap;
    stroke.join = kMiterJoin;
    stroke.miterLimit = 10.0;
    return RenderStylePools::instance()->pooled(
        StrokeRenderStyle(stroke, ColourManagerBody::instance().getStockColour(stockColour), /*antialias=*/false, 0));
}

// The parent takes ownership of the new guide. Margin guides pass the page's origin on the axis
// across the line, y for horizontal and x for vertical; bleed guides pass 0.
void appendGuide(LE_IF& parent, const PWPosition& from, const PWPosition& to, int kind,
                 const HandleType<StrokeRenderStyle>& style, double offset)
{
    parent.appendChild(std::make_unique<LEGuide>(PWLineSegDef(from, to), kind, style, offset));
}

} // namespace

LEMarginPortrayer::LEMarginPortrayer(Document& document, const PWLocation& pageLocation, int64_t pageNumber)
    : m_document(&document), m_pageLocation(pageLocation), m_pageNumber(pageNumber)
{
    subscribe(&document);
    // Although rebuild() is virtual, a call from the constructor runs this class's version, even
    // when a derived object is being built.
    rebuild();
}

LEMarginPortrayer::~LEMarginPortrayer()
{
    // Unsubscribing comes first, so that no margin notice can trigger rebuild() while the children
    // are being torn down.
    unsubscribeAll();
    deleteAllChildren();
}

std::unique_ptr<LE_IF> LEMarginPortrayer::clone() const
{
    throw Q7NotImplementedError("LEMarginPortrayer", "clone()", "not supported");
}

void LEMarginPortrayer::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                                bool cull)
{
    if (context.options & kShowMarginsAndBleed)
        LEHostImpl::portray(view, parentLocation, context, cull);
}

void LEMarginPortrayer::rebuild()
{
    // Old guides go first; otherwise every margin change would add another set on top of the last.
    deleteAllChildren();
    const HandleType<StrokeRenderStyle> topBottom = furnitureStroke(kBlueStock, kMarginAlpha);
    const HandleType<StrokeRenderStyle> outside = furnitureStroke(kBlueStock, kMarginAlpha);
    const HandleType<StrokeRenderStyle> inside = furnitureStroke(kMagentaStock, kMarginAlpha);
    const double w = m_document->getPageSize().width;
    const double h = m_document->getPageSize().height;
    const MarginManager& margins = m_document->getMargins();
    const double xo = m_pageLocation.position.x;
    const double yo = m_pageLocation.position.y;

    // The y axis points up from the page's bottom edge, so the top margin is subtracted from the
    // height: a page 297 high with a top margin of 20 has its line at 277.
    appendGuide(*this, PWPosition(0.0, h - margins.top), PWPosition(w, h - margins.top), LEGuide::kHorizontal,
                topBottom, yo);
    appendGuide(*this, PWPosition(0.0, margins.bottom), PWPosition(w, margins.bottom), LEGuide::kHorizontal,
                topBottom, yo);
    auto side = [&](double x, const HandleType<StrokeRenderStyle>& style) {
        appendGuide(*this, PWPosition(x, 0.0), PWPosition(x, h), LEGuide::kVertical, style, xo);
    };
    // With facing pages the left margin is the inside one, next to the spine.
    if (!m_document->getBodyPages().isFacingPages()) {
        side(margins.left, outside);
        side(w - margins.right, outside);
    } else if (m_pageNumber % 2 == 0) {
        // With width 210, left 20 and right 15, an even page gets its inside line at 20 and its
        // outside line at 195.
        side(margins.left, inside);
        side(w - margins.right, outside);
    } else {
        // Odd pages mirror this: the same margins put the inside line at 210 - 20 = 190 and the
        // outside line at 15.
        side(w - margins.left, inside);
        side(margins.right, outside);
    }
}

LEBleedPortrayer::LEBleedPortrayer(Document& document, PageManager& pageManager, std::size_t spreadIndex)
    : m_document(&document), m_pageManager(&pageManager), m_spreadIndex(spreadIndex)
{
    subscribe(&document);
    rebuild();
}

LEBleedPortrayer::~LEBleedPortrayer()
{
    unsubscribeAll();
    deleteAllChildren();
}

std::unique_ptr<LE_IF> LEBleedPortrayer::clone() const
{
    throw Q7NotImplementedError("LEBleedPortrayer", "clone()", "not supported");
}

void LEBleedPortrayer::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                               bool cull)
{
    if (context.options & kShowMarginsAndBleed)
        LEHostImpl::portray(view, parentLocation, context, cull);
}

void LEBleedPortrayer::rebuild()
{
    deleteAllChildren();
    const BleedInfo& bleed = m_document->getBleed();
    // The old guides are already gone here, so switching the bleed off leaves the node empty.
    if (!bleed.use)
        return;
    const Spread& spread = m_pageManager->getSpread(m_spreadIndex);
    const PWBounds sb = spread.getBounds();
    if (!sb.valid)
        return;
    const double W = sb.extents.width;
    const double H = sb.extents.height;
    const HandleType<StrokeRenderStyle> style = furnitureStroke(kRedStock, kBleedAlpha);
    const double L = bleed.left;
    const double R = bleed.right;
    const double T = bleed.top;
    const double B = bleed.bottom;
    const double pw = m_document->getPageSize().width;
    const bool facing = m_document->getBodyPages().isFacingPages();
    // A single page closing the document has its spine on the right, which matters only with
    // facing pages.
    const bool lastSingle =
        m_spreadIndex + 1 == m_pageManager->getSpreadCount() && spread.getPageCount() == 1;

    // These limits hold without facing pages and for the first spread: left bleed on the left,
    // right bleed on the right.
    double xl = -L;
    double xr = W + R;
    bool inner = false;
    // On later facing spreads the left bleed is the inside one and the right bleed the outside
    // one. With left 3, right 5 and pages 210 wide, a closing single page spans -5 to 213, and a
    // two-page spread spans -5 to 425 with inner lines at 207 and 213, either side of the spine at
    // 210.
    if (facing && m_spreadIndex != 0) {
        if (lastSingle) {
            xl = -R;
            xr = W + L;
        } else {
            xl = -R;
            xr = W + R;
            inner = spread.getPageCount() == 2;
        }
    }
    auto horizontal = [&](double y) {
        appendGuide(*this, PWPosition(xl, y), PWPosition(xr, y), LEGuide::kHorizontal, style, 0.0);
    };
    // Verticals run through the bottom and top bleed, so their ends meet those of the horizontals
    // at the corners.
    auto vertical = [&](double x) {
        appendGuide(*this, PWPosition(x, -B), PWPosition(x, H + T), LEGuide::kVertical, style, 0.0);
    };
    horizontal(H + T);
    horizontal(-B);
    if (!facing) {
        vertical(xr);
        vertical(xl);
        return;
    }
    vertical(xl);
    if (inner)
        vertical(pw - L);
    vertical(xr);
    if (inner)
        vertical(pw + L);
}

} // namespace Q7_NS
