/*
 * Keeps a canvas's drawing state and carries it into the cairo contexts that receive it. A change
 * is made in the state object, then an apply step sets it on each context stateContexts() lists;
 * colours are cached here instead, to be read when drawing. For a borrowed context prepare() comes
 * first: until it has flipped the context, the list is empty and changes are only recorded. Queued
 * glyphs are flushed before activation, mapping or clip changes, and checkStatus() takes a context
 * found in error out of the glyph run and the clip stack.
 */
#include "integration/canvas/q7_cairo_render_context.h"

#include "integration/canvas/q7_cairo_font_faces.h"
#include "integration/colour/q7_platform_colour.h"

#include "core_engine/foundation/q7_log.h"
#include "core_engine/geometry/q7_path.h"

#include <algorithm>
#include <cmath>
#include <list>

namespace Q7_NS {

namespace {

double clampUnit(double value)
{
    // std::clamp would let a NaN through to cairo. Infinity also becomes 0, not 1.
    if (!std::isfinite(value))
        return 0.0;
    return std::clamp(value, 0.0, 1.0);
}

// Colours of other spaces reach cairo's RGB through their own space; colours made
// elsewhere (test fakes) are read by their component count.
void componentsToRGB(const Colour_IF& colour, double rgb[3])
{
    const size_t n = colour.getNumberOfColourComponents();
    if (auto* platform = dynamic_cast<const PlatformColour*>(&colour)) {
        const PlatformColourValue& value = platform->value();
        // The conversion gets a bare pointer without a length, so a value with fewer components
        // than the colour reports is read by count below instead.
        if (value.space && value.components.size() >= n) {
            value.space->toCalibratedRGB(value.components.data(), rgb);
            return;
        }
    }
    // Four or more components are read as CMYK with black last: cyan 0.2 and black 0.5 give red
    // 0.8 * 0.5 = 0.4.
    if (n >= 4) {
        const double k = colour.getComponent(3);
        for (int i = 0; i < 3; ++i)
            rgb[i] = (1.0 - colour.getComponent(static_cast<size_t>(i))) * (1.0 - k);
        return;
    }
    if (n >= 3) {
        for (int i = 0; i < 3; ++i)
            rgb[i] = colour.getComponent(static_cast<size_t>(i));
        return;
    }
    // One or two components count as grey, taken from the first; a colour with none is black.
    const double grey = n >= 1 ? colour.getComponent(0) : 0.0;
    rgb[0] = rgb[1] = rgb[2] = grey;
}

} // namespace

CairoRGBA toCairoRGBA(const ColourVal& colour, double alpha, bool white)
{
    CairoRGBA result;
    result.alpha = clampUnit(alpha);
    // White is settled before the colour is looked at, so it holds for a null colour too. Without
    // it a null colour comes out black with the alpha given.
    if (white) {
        result.red = result.green = result.blue = 1.0;
        return result;
    }
    const Colour_IF* c = colour.get();
    if (!c)
        return result;
    double rgb[3] = {0.0, 0.0, 0.0};
    componentsToRGB(*c, rgb);
    result.red = clampUnit(rgb[0]);
    result.green = clampUnit(rgb[1]);
    result.blue = clampUnit(rgb[2]);
    return result;
}

CairoRenderContext::CairoRenderContext(cairo_t* context, CairoMapping mapping) : m_borrowed(context)
{
    switch (mapping) {
    case CairoMapping::Points: m_state.setMapping<mmToPointMapper>(); break;
    case CairoMapping::ScreenPixels: m_state.setMapping<mmToScreenMapper>(); break;
    }
    // Fills the colour cache from the initial state, so the getters agree with it before any
    // context is ready.
    updateColours();
}

CairoRenderContext::~CairoRenderContext() = default;

void CairoRenderContext::setActive(bool active)
{
    flushGlyphs();
    m_active = active;
    // Deactivating leaves the contexts as they are; only activating sends the state again.
    if (active)
        applyToAll(&CairoRenderContext::applyState);
}

bool CairoRenderContext::prepare()
{
    flushGlyphs();
    m_created = true;
    // The flip must happen once: with height h a second one would take y to h - (h - y) = y and
    // undo the first. Later calls only work out the millimetre extents again. A null context
    // leaves the object created but not ready.
    if (!m_ready && m_borrowed) {
        m_ready = true;
        establishDeviceSpace(m_borrowed, m_deviceExtents.height);
    }
    m_state.extentsInMillimetres = m_state.extentsFromDevice(m_deviceExtents);
    return m_ready;
}

void CairoRenderContext::updateMapping()
{
    flushGlyphs();
    m_state.extentsInMillimetres = m_state.extentsFromDevice(m_deviceExtents);
}

void CairoRenderContext::addExternalLink(const std::string&, const PWBounds&) {}
void CairoRenderContext::addInternalLink(const std::string&, const PWBounds&) {}
void CairoRenderContext::addDestination(const std::string&, const PWPosition&) {}

CairoContextList CairoRenderContext::stateContexts()
{
    if (m_borrowed && m_ready)
        return {m_borrowed};
    return {};
}

void CairoRenderContext::establishDeviceSpace(cairo_t* context, double deviceHeight)
{
    // cairo is y-down; the engine's device units are y-up from the lower-left corner.
    cairo_matrix_t flip;
    // With a height of 800, y = 0 lands on cairo's 800, the bottom edge, and y = 800 on 0.
    cairo_matrix_init(&flip, 1.0, 0.0, 0.0, -1.0, 0.0, std::isfinite(deviceHeight) ? deviceHeight : 0.0);
    safeTransform(context, flip);
    applyState(context);
}

void CairoRenderContext::applyToAll(void (CairoRenderContext::*step)(cairo_t*))
{
    for (cairo_t* context : stateContexts())
        (this->*step)(context);
}

// Sends everything but the clip, which lives only in the context's own saved states.
void CairoRenderContext::applyState(cairo_t* context)
{
    applyBlendMode(context);
    applyStrokeAttributes(context);
    updateColours();
    applyAntialias(context);
    applyFont(context);
    applyTextAttributes(context);
}

void CairoRenderContext::applyBlendMode(cairo_t* context)
{
    cairo_set_operator(context, m_state.usesDifferenceBlending() ? CAIRO_OPERATOR_DIFFERENCE : CAIRO_OPERATOR_OVER);
}

void CairoRenderContext::applyStrokeAttributes(cairo_t* context)
{
    const StrokeAttributes& stroke = m_state.stroke;
    const double scale = m_state.unitsPerMillimetreX;
    // A hairline is half a device unit under either mapping; other widths scale with the
    // horizontal units per millimetre.
    double width = stroke.hairline ? 0.5 : stroke.width * scale;
    if (!std::isfinite(width) || width < 0.0)
        width = 0.0;
    cairo_set_line_width(context, width);

    if (stroke.dash.isSolid()) {
        cairo_set_dash(context, nullptr, 0, 0.0);
    } else {
        std::vector<double> lengths;
        lengths.reserve(2 * stroke.dash.entries.size());
        // Each entry becomes two lengths, on then off: at 3 units per millimetre, 2 on and 1 off
        // become 6 and 3.
        for (const DashEntry& entry : stroke.dash.entries) {
            lengths.push_back(entry.on * scale);
            lengths.push_back(entry.off * scale);
        }
        double phase = stroke.dash.phase * scale;
        cairo_set_dash(context, lengths.data(), static_cast<int>(lengths.size()), std::isfinite(phase) ? phase : 0.0);
    }

    // A cap or join value not listed leaves the context's present one in force.
    switch (stroke.cap) {
    case kButtCap: cairo_set_line_cap(context, CAIRO_LINE_CAP_BUTT); break;
    case kSquareCap: cairo_set_line_cap(context, CAIRO_LINE_CAP_SQUARE); break;
    case kRoundCap: cairo_set_line_cap(context, CAIRO_LINE_CAP_ROUND); break;
    default: break;
    }
    switch (stroke.join) {
    case kMiterJoin: cairo_set_line_join(context, CAIRO_LINE_JOIN_MITER); break;
    case kRoundJoin: cairo_set_line_join(context, CAIRO_LINE_JOIN_ROUND); break;
    case kBevelJoin: cairo_set_line_join(context, CAIRO_LINE_JOIN_BEVEL); break;
    default: break;
    }
    if (std::isfinite(stroke.miterLimit))
        cairo_set_miter_limit(context, stroke.miterLimit);
}

void CairoRenderContext::applyAntialias(cairo_t* context)
{
    cairo_set_antialias(context, m_state.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void CairoRenderContext::applyFont(cairo_t* context)
{
    cairo_set_font_options(context, unhintedFontOptions());
    if (!m_state.font) {
        m_fontFace = nullptr;
        return;
    }
    // A font cairo cannot draw leaves the previous one in effect.
    if (cairo_font_face_t* face = cairoFontFaceFor(*m_state.font))
        m_fontFace = face;
    // Set even when the face is unchanged, since this step also runs on contexts that have just
    // been made ready and do not have it yet.
    if (m_fontFace)
        cairo_set_font_face(context, m_fontFace);
}

void CairoRenderContext::applyTextAttributes(cairo_t* context)
{
    const int mode = m_state.textAttributes.textMode;
    // A mode outside the range is ignored and the last valid one stays.
    if (mode >= kInvisibleText && mode <= kFillAndStrokeText)
        m_textDrawingMode = mode;
    const double size = m_state.textAttributes.size.width * m_state.unitsPerMillimetreX;
    // A size of zero would make the font matrix singular and put the context in error, so the
    // context keeps its old matrix and the flag tells callers. Negative sizes pass, as only the
    // magnitude is tested.
    m_textSizeUsable = std::isfinite(size) && std::fabs(size) > 1e-9;
    if (!m_textSizeUsable)
        return;
    // Glyph space is y-down and the device space y-up: the font matrix turns glyphs upright.
    cairo_matrix_t fontMatrix;
    cairo_matrix_init_scale(&fontMatrix, size, -size);
    cairo_set_font_matrix(context, &fontMatrix);
}

void CairoRenderContext::updateColours()
{
    // Under the difference operator a white source inverts what lies beneath: at full alpha a
    // backdrop of 0.2 becomes 1 - 0.2 = 0.8.
    const bool white = m_state.usesDifferenceBlending();
    const double alpha = m_state.alpha;
    // The two alphas multiply, 0.5 and 0.5 giving 0.25, and the product is clamped afterwards.
    m_strokeRGBA = toCairoRGBA(m_state.strokeColour, m_state.stroke.alpha * alpha, white);
    m_fillRGBA = toCairoRGBA(m_state.fillColour, m_state.fill.primaryAlpha * alpha, white);
}

void CairoRenderContext::addClipPath(cairo_t* context, const PWRegion_IF& region)
{
    // cairo_save does not keep the path, so one under construction is lost here; left in place it
    // would become part of the clip.
    cairo_new_path(context);
    for (const PWContour_IFWrapper& contour : region.path().contours()) {
        std::list<PWPosition> points;
        contour.appendPoints(points);
        bool first = true;
        bool usable = std::all_of(points.begin(), points.end(),
                                  [](const PWPosition& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
        // One point that is not finite drops its whole contour. If no contour remains the path is
        // empty, and clipping to it hides all later drawing until the clip is restored.
        if (!usable)
            continue;
        for (const PWPosition& p : points) {
            const PWPosition d = m_state.toDevice(p);
            if (first)
                cairo_move_to(context, d.x, d.y);
            else
                cairo_line_to(context, d.x, d.y);
            first = false;
        }
        cairo_close_path(context);
    }
    cairo_set_fill_rule(context, m_state.fill.fillRule == kWindingRule ? CAIRO_FILL_RULE_WINDING
                                                                        : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(context);
}

void CairoRenderContext::setClippingRegion(const PWRegion_IF& region)
{
    // Glyphs already queued were drawn before this clip and must not be cut by it.
    flushGlyphs();
    std::vector<cairo_t*> saved;
    for (cairo_t* context : stateContexts()) {
        if (!m_active)
            q7Log("CairoRenderContext Unactivated Canvas in setClippingRegion, line %d", __LINE__);
        cairo_save(context);
        addClipPath(context, region);
        saved.push_back(context);
    }
    // Pushed even when no context was saved, so that each later restore still finds its own entry.
    m_clipStack.push_back(std::move(saved));
}

void CairoRenderContext::restoreClippingRegion()
{
    if (m_clipStack.empty()) {
        // cairo would refuse an unbalanced restore for good; the caller's imbalance is logged.
        q7Log("CairoRenderContext::restoreClippingRegion() without a clipping region, line %d", __LINE__);
        return;
    }
    // Glyphs queued under the clip have to be shown while it is still in force.
    flushGlyphs();
    std::vector<cairo_t*> saved = std::move(m_clipStack.back());
    m_clipStack.pop_back();
    for (cairo_t* context : stateContexts()) {
        if (!m_active)
            q7Log("CairoRenderContext Unactivated Canvas in restoreClippingRegion, line %d", __LINE__);
        // A context that joined or was replaced after the clip was set has no matching cairo_save,
        // and restoring it would put it in error.
        if (std::find(saved.begin(), saved.end(), context) == saved.end())
            continue;
        cairo_restore(context);
        // cairo_restore also brings back the line width, font and operator from the time of the
        // save; m_state may have changed since, so it is sent again.
        applyState(context);
    }
}

void CairoRenderContext::setStrokeAttributes(const StrokeAttributes& attributes)
{
    m_state.stroke = attributes;
    for (cairo_t* context : stateContexts()) {
        if (!m_active)
            q7Log("CairoRenderContext Unactivated Canvas in setStrokeAttributes, line %d", __LINE__);
        applyStrokeAttributes(context);
    }
    // The stroke alpha is part of the cached colour. This runs outside the loop so that it also
    // happens when no context is ready.
    updateColours();
}

bool CairoRenderContext::checkStatus(cairo_t* context, const char* operation)
{
    if (!context)
        return true;
    const cairo_status_t status = cairo_status(context);
    if (status == CAIRO_STATUS_SUCCESS)
        return true;
    ++m_errorCount;
    q7Log("PWCairoCanvas %s left the drawing context in error (%s), line %d", operation,
          cairo_status_to_string(status), __LINE__);
    // Done before the replacement, so that neither the run nor the clip stack keeps a pointer to
    // the old context.
    forgetContext(context);
    replaceBrokenContext(context);
    return false;
}

cairo_t* CairoRenderContext::replaceBrokenContext(cairo_t*)
{
    return nullptr;
}

void CairoRenderContext::flushGlyphs()
{
    // The run is already empty when the status is checked, so an error found here cannot lead to
    // the same glyphs being shown again.
    if (cairo_t* drawn = m_glyphRun.flush())
        checkStatus(drawn, "portray glyph collection");
}

void CairoRenderContext::setBatchesGlyphs(bool batches)
{
    // Glyphs queued under the old setting are shown first, ahead of any that will be drawn by
    // themselves.
    flushGlyphs();
    m_batchesGlyphs = batches;
}

bool CairoRenderContext::ownsContext(cairo_t*) const
{
    return false;
}

void CairoRenderContext::forgetContext(cairo_t* context)
{
    if (m_glyphRun.context() == context)
        m_glyphRun.discard();
    // Only the context is taken out; the entries stay, so the caller's remaining
    // restoreClippingRegion calls still pair up.
    for (std::vector<cairo_t*>& saved : m_clipStack)
        saved.erase(std::remove(saved.begin(), saved.end(), context), saved.end());
}

} // namespace Q7_NS
