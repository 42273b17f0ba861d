/*
 * Places, blinks and draws the text caret over a document view. setCursor() turns a flow position
 * into model geometry (location, end points, height, bounds), which portray() later draws without
 * looking at the text again. Three flags decide whether the caret appears: m_visible for a usable
 * position, m_resting, and m_blinkOn for the phase of a blinking caret. The timer flips that phase
 * and asks for a redraw of the tool overlay. A moved selection reaches the caret only through
 * update() or setCursor().
 */
#include "core_engine/tools/q7_visible_caret.h"

#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_le_layout_item.h"

#include <cmath>
#include <memory>

namespace Q7_NS {

namespace {

// Angles below 1e-6 return the point untouched, so upright text keeps its exact coordinates.
PWPosition turned(const PWPosition& p, double angle)
{
    return std::fabs(angle) < 1e-6 ? p : p.rotated(angle);
}

/// Millimetres of the bar's width when no caret image is registered: the image's own width.
constexpr double kLineWidth = 2.0 * 25.4 / 72.0 / 2.0;

} // namespace

// m_blinkOn starts false, so a blinking caret is not drawn until update(), a wake from rest or a
// timer firing switches it on.
VisibleCaret::VisibleCaret(DocPresentationContext& context, bool blinking)
    : m_context(&context)
    , m_timer(std::make_unique<Timer>(TimerMode::Repeating, nullptr, kBlinkSeconds))
    , m_blinking(blinking)
{
    if (selectionIsCaret())
        setCursor(*context.selection().getTextCursor());
    if (blinking)
        m_timer = std::make_unique<Timer>(TimerMode::Repeating, this, kBlinkSeconds);
    m_image = applicationImage(kCaretImage);
}

// The timer's target is chosen from the parameter, not from m_blinking, because m_timer is
// declared earlier and so is initialised first.
VisibleCaret::VisibleCaret(DocPresentationContext& context, bool blinking, const FlowCursor& cursor)
    : m_context(&context)
    , m_timer(std::make_unique<Timer>(TimerMode::Repeating, blinking ? this : nullptr, kBlinkSeconds))
    , m_blinking(blinking)
{
    setCursor(cursor);
    m_image = applicationImage(kCaretImage);
}

VisibleCaret::~VisibleCaret()
{
    // The timer holds a plain pointer to this caret, so it must not fire once destruction has
    // begun.
    if (m_timer)
        m_timer->stop();
}

// Callers dereference getTextCursor() only after this has answered true; no text selection counts
// as no caret.
bool VisibleCaret::selectionIsCaret() const
{
    const TextSelection* selection = m_context->selection().getTextSelection();
    return selection && !selection->isRange();
}

void VisibleCaret::setCursor(const FlowCursor& cursor)
{
    // Cleared first so that each early return leaves the caret hidden. The geometry of the
    // previous position stays in the members then, and is meaningful only while m_visible is true.
    m_visible = false;
    if (cursor.atEnd() || cursor.isInOvermatter())
        return;
    const LE_IF* item = cursor.getLayoutItem();
    if (item == nullptr)
        return;
    m_visible = true;

    // The item's place in its spread, then the spread's place in the main view.
    int64_t spreadIndex = -1;
    Spread* spread = cursor.getSpread();
    if (PageManager* pages = m_context->getPageManager()) {
        for (std::size_t i = 0; spread && i < pages->getSpreadCount(); ++i)
            if (&pages->getSpread(i) == spread)
                spreadIndex = static_cast<int64_t>(i);
    }
    PWLocation spreadLocation;
    // Without a spread node the location keeps its default value, and the item's own location is
    // used as it is.
    if (LE_IF* spreadNode = m_context->mainModel().getSpreadNode(spreadIndex))
        leLocationToGlobal(*spreadNode, spreadLocation);
    PWLocation itemLocation;
    leLocationToGlobal(*item, itemLocation);
    const double spreadAngle = spreadLocation.orientation.angle;
    // The item's offset is turned by the spread's angle before the spread's position is added, and
    // the two angles add up: an item at 30 in a spread at 90 stands at 120.
    m_location = PWLocation(spreadLocation.position + turned(itemLocation.position, spreadAngle),
                            PWOrientation(itemLocation.orientation.angle + spreadAngle));

    double ascent = 0.0;
    double descent = 0.0;
    double baseline = 0.0;
    // An item without this interface leaves all three values at 0, which shrinks the line to a
    // point at the item's position.
    if (const auto* glyph = interfaceCast<const LE_CSItem_IF>(*item, kLECSItemInterface)) {
        ascent = glyph->ascent();
        descent = glyph->descent();
        baseline = glyph->baselineShift();
    }
    // With ascent 3, descent 1 and baseline shift 0.5 the height is 4 and the bottom -0.5, so the
    // top lies at 3.5, the same baseline + ascent used for m_lineEnd.
    m_height = static_cast<float>(ascent + descent);
    m_bottom = static_cast<float>(baseline - descent);
    const double angle = m_location.orientation.angle;
    m_lineStart = m_location.position + turned(PWPosition(0.0, m_bottom), angle);
    m_lineEnd = m_location.position + turned(PWPosition(0.0, baseline + ascent), angle);
    const PWBounds line(m_lineStart, m_lineEnd);
    const PWPosition far = line.origin + PWPosition(line.extents.width, line.extents.height);
    m_bounds = PWBounds(line.origin - PWPosition(1.0, 1.0), far + PWPosition(1.0, 1.0));
}

void VisibleCaret::update()
{
    if (selectionIsCaret()) {
        setCursor(*m_context->selection().getTextCursor());
        if (m_visible)
            m_context->scrollToShow(m_bounds);
        // Starting the on phase anew at each update keeps the caret showing while the selection
        // moves. A resting caret is left alone, or its stopped timer would run again.
        if (m_blinking && !m_resting) {
            m_blinkOn = true;
            m_timer->restart();
        }
        return;
    }
    m_visible = false;
    if (m_blinking) {
        m_blinkOn = false;
        m_timer->stop();
    }
}

void VisibleCaret::setResting(bool resting)
{
    if (resting == m_resting)
        return;
    m_resting = resting;
    if (m_blinking) {
        // Waking a caret with no usable position leaves the timer stopped; update() starts it
        // again at the next caret selection.
        m_blinkOn = !resting && m_visible;
        if (m_blinkOn)
            m_timer->restart();
        else
            m_timer->stop();
    }
    m_context->requestRedraw(RA_ToolOverlay);
    m_context->performRedraw();
}

// The scale must be above 0. At 0.1 the factor is 1 + log10(10) = 2, giving 0.2 of the image width
// instead of 0.1; from 1 upwards the width simply follows the scale.
double VisibleCaret::drawnWidth(double scale, double imageWidth)
{
    const double factor = scale <= 1.0 ? 1.0 + std::log10(1.0 / scale) : 1.0;
    return scale * factor * imageWidth;
}

void VisibleCaret::portray()
{
    if (!m_visible || m_resting || (m_blinking && !m_blinkOn))
        return;
    BoundedView& view = m_context->getBoundedView();
    view.setTransform(PWLocation());
    const bool hasImage = m_image != nullptr && m_image->isValid();
    view.setDrawMode(kNormalDrawMode);
    const bool antialias = view.getAntialias();
    // Keeps the edges of so thin a bar sharp; the view's former setting comes back at the end.
    view.setAntialias(false);
    const double scale = view.getScale().x;
    const double angle = m_location.orientation.angle;
    if (hasImage) {
        const double width = drawnWidth(scale, m_image->getExtents().width);
        // Shifting by half the width centres the image on the text position, as a stroke is
        // centred on its line in the other branch.
        view.setTransform(PWLocation(m_location.position + turned(PWPosition(-width / 2.0, m_bottom), angle),
                                    m_location.orientation));
        view.portray(*m_image, 0, PWExtents(width, m_height), 1.0, false, false, false);
        view.setTransform(PWLocation());
    } else {
        // Without the image the caret must still show: a solid bar of the image's width.
        StrokeAttributes stroke = view.getStrokeAttributes();
        // The view's stroke is shared with other drawing, so its attributes and colour are put
        // back after the bar.
        const StrokeAttributes saved = stroke;
        const ColourVal colour = view.getStrokeColour();
        stroke.width = drawnWidth(scale, kLineWidth);
        stroke.dash = DashPattern();
        stroke.cap = 0;
        view.setStrokeAttributes(stroke);
        view.setStrokeColour(ColourManagerBody::instance().makeRGBColour(0.0, 0.0, 0.0));
        view.portray(PWLineSegDef(m_lineStart, m_lineEnd), 1);
        view.setStrokeAttributes(saved);
        view.setStrokeColour(colour);
    }
    view.setAntialias(antialias);
}

// Each firing flips one phase, so a full on and off cycle takes two firings.
void VisibleCaret::timerFired(Timer&)
{
    m_blinkOn = !m_blinkOn;
    m_context->requestRedraw(RA_ToolOverlay);
    m_context->performRedraw();
}

} // namespace Q7_NS
