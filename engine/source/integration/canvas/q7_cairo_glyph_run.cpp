#include "integration/canvas/q7_cairo_glyph_run.h"

#include "integration/canvas/q7_cairo_font_faces.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Q7_NS {

namespace {

bool sameMatrix(const cairo_matrix_t& a, const cairo_matrix_t& b)
{
    return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
}

bool sameStyle(const CairoGlyphRun::Style& a, const CairoGlyphRun::Style& b)
{
    return a.context == b.context && a.face == b.face && sameMatrix(a.fontMatrix, b.fontMatrix) && a.red == b.red
        && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha && a.op == b.op && a.antialias == b.antialias;
}

// The surface drawn on in the end: a group on a PDF page still ends up in the PDF.
bool isVectorTarget(cairo_t* context)
{
    switch (cairo_surface_get_type(cairo_get_target(context))) {
    case CAIRO_SURFACE_TYPE_PDF:
    case CAIRO_SURFACE_TYPE_PS:
    case CAIRO_SURFACE_TYPE_SVG:
        return true;
    default:
        return false;
    }
}

} // namespace

void fillGlyphs(cairo_t* context, const cairo_glyph_t* glyphs, int count)
{
    if (count <= 0)
        return;
    // Each glyph goes to the whole pixel below its position, with the face of the quarter
    // pixels that remain. The glyphs are drawn in device space, so the font matrix takes on
    // the scale the transform gave them.
    cairo_font_face_t* face = cairo_get_font_face(context);
    cairo_matrix_t linear;
    cairo_get_matrix(context, &linear);
    linear.x0 = 0.0;
    linear.y0 = 0.0;
    cairo_matrix_t fontMatrix;
    cairo_get_font_matrix(context, &fontMatrix);
    cairo_matrix_t deviceFontMatrix;
    cairo_matrix_multiply(&deviceFontMatrix, &fontMatrix, &linear);
    if (isVectorTarget(context) || !face || !isUsableMatrix(deviceFontMatrix)) {
        cairo_show_glyphs(context, glyphs, count);
        return;
    }
    // The pixels glyphs snap to are those of the surface drawn into (a group's, inside one),
    // which may have a scale and an offset of its own.
    cairo_surface_t* target = cairo_get_group_target(context);
    double scaleX = 1.0;
    double scaleY = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    // The whole pixel below a position in the surface's pixels, and the quarters beyond it.
    const auto split = [](double pixels, int& phase) {
        double whole = std::floor(pixels);
        phase = static_cast<int>(std::lround((pixels - whole) * kGlyphPhases));
        if (phase == kGlyphPhases) {
            phase = 0;
            whole += 1.0;
        }
        return whole;
    };
    std::array<std::vector<cairo_glyph_t>, kGlyphPhases * kGlyphPhases> byPhase;
    for (int i = 0; i < count; ++i) {
        double x = glyphs[i].x;
        double y = glyphs[i].y;
        cairo_user_to_device(context, &x, &y);
        x = x * scaleX + offsetX;
        y = y * scaleY + offsetY;
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        int phaseX = 0;
        int phaseY = 0;
        const double wholeX = (split(x, phaseX) - offsetX) / scaleX;
        const double wholeY = (split(y, phaseY) - offsetY) / scaleY;
        byPhase[static_cast<std::size_t>(phaseY * kGlyphPhases + phaseX)].push_back(
            cairo_glyph_t{glyphs[i].index, wholeX, wholeY});
    }
    CairoAutoRestore restore(context);
    cairo_identity_matrix(context);
    cairo_set_font_matrix(context, &deviceFontMatrix);
    for (std::size_t p = 0; p < byPhase.size(); ++p) {
        if (byPhase[p].empty())
            continue;
        const int phaseX = static_cast<int>(p) % kGlyphPhases;
        const int phaseY = static_cast<int>(p) / kGlyphPhases;
        cairo_font_face_t* shifted = phaseShiftedFace(face, phaseX, phaseY);
        cairo_set_font_face(context, shifted ? shifted : face);
        cairo_show_glyphs(context, byPhase[p].data(), static_cast<int>(byPhase[p].size()));
    }
}

const cairo_font_options_t* unhintedFontOptions()
{
    // Kept to exit: every context copies them when they are set.
    static cairo_font_options_t* options = [] {
        cairo_font_options_t* made = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(made, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(made, CAIRO_HINT_STYLE_NONE);
        return made;
    }();
    return options;
}

bool CairoGlyphRun::add(const Style& style, const cairo_matrix_t& transform, unsigned long glyph, const InkBox* ink)
{
    cairo_matrix_t linear = transform;
    linear.x0 = 0.0;
    linear.y0 = 0.0;
    if (m_glyphs.empty()) {
        cairo_matrix_t inverse = linear;
        if (!style.context || !isUsableMatrix(linear) || cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS)
            return false;
        m_style = style;
        m_linear = linear;
        m_inverse = inverse;
        m_hasInk = false;
    } else if (!sameStyle(style, m_style) || !sameMatrix(linear, m_linear)) {
        return false;
    }
    const bool inked = ink && ink->right > ink->left && ink->bottom > ink->top;
    if (inked && m_hasInk && ink->left < m_ink.right && ink->right > m_ink.left && ink->top < m_ink.bottom
        && ink->bottom > m_ink.top)
        return false;
    // The glyph's origin in the run's space, where the run's transform puts it back on the
    // device point the glyph's own transform gives; exact when that transform is an upright
    // flip or identity, which plain text always has.
    double x = transform.x0;
    double y = transform.y0;
    cairo_matrix_transform_distance(&m_inverse, &x, &y);
    m_glyphs.push_back(cairo_glyph_t{glyph, x, y});
    if (inked) {
        if (!m_hasInk)
            m_ink = *ink;
        m_ink.left = std::min(m_ink.left, ink->left);
        m_ink.top = std::min(m_ink.top, ink->top);
        m_ink.right = std::max(m_ink.right, ink->right);
        m_ink.bottom = std::max(m_ink.bottom, ink->bottom);
        m_hasInk = true;
    }
    return true;
}

cairo_t* CairoGlyphRun::flush()
{
    if (m_glyphs.empty())
        return nullptr;
    cairo_t* cr = m_style.context;
    {
        CairoAutoRestore restore(cr);
        cairo_set_matrix(cr, &m_linear);
        cairo_set_font_face(cr, m_style.face);
        cairo_set_font_matrix(cr, &m_style.fontMatrix);
        cairo_set_operator(cr, m_style.op);
        cairo_set_antialias(cr, m_style.antialias);
        cairo_set_source_rgba(cr, m_style.red, m_style.green, m_style.blue, m_style.alpha);
        fillGlyphs(cr, m_glyphs.data(), static_cast<int>(m_glyphs.size()));
    }
    m_glyphs.clear();
    return cr;
}

void CairoGlyphRun::discard()
{
    m_glyphs.clear();
}

} // namespace Q7_NS
