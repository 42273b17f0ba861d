#include "integration/canvas/q7_cairo_glyph_run.h"

#include <algorithm>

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

} // namespace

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
        cairo_show_glyphs(cr, m_glyphs.data(), static_cast<int>(m_glyphs.size()));
    }
    m_glyphs.clear();
    return cr;
}

void CairoGlyphRun::discard()
{
    m_glyphs.clear();
}

} // namespace Q7_NS
