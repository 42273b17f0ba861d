#include "integration/canvas/q7_cairo_glyph_run.h"

#include "integration/canvas/q7_cairo_font_faces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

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

/// The scale and offset of the surface drawn into (a group's, inside one): user space carried
/// to its pixels, apart from the context's own transform.
cairo_matrix_t targetDeviceMatrix(cairo_t* context)
{
    cairo_surface_t* target = cairo_get_group_target(context);
    double scaleX = 1.0;
    double scaleY = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    return cairo_matrix_t{scaleX, 0.0, 0.0, scaleY, offsetX, offsetY};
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
    const cairo_matrix_t device = targetDeviceMatrix(context);
    const double scaleX = device.xx;
    const double scaleY = device.yy;
    const double offsetX = device.x0;
    const double offsetY = device.y0;
    // Upright text (no turn or slant) shares its baseline across a line: each line is drawn on
    // the whole pixel row nearest its baseline, as screen text usually is, which keeps its
    // stems crisp and needs a glyph's picture in a quarter of the phases. Turned text keeps
    // its quarter pixels both ways, or its glyphs would step along the slope; so does text a
    // few pixels high (a thumbnail's), where half a pixel is much of a line and its glyphs
    // take little room.
    constexpr double kFewestSnappedPixels = 8.0;
    const bool upright = deviceFontMatrix.xy == 0.0 && deviceFontMatrix.yx == 0.0 &&
                         std::fabs(deviceFontMatrix.yy * scaleY) >= kFewestSnappedPixels;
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
    // The glyphs sorted by phase in one pass, keeping their order within a phase; the
    // buffers stay for the next call.
    constexpr std::size_t kPhases = kGlyphPhases * kGlyphPhases;
    constexpr uint8_t kDropped = 0xff;
    thread_local std::vector<cairo_glyph_t> placed;
    thread_local std::vector<uint8_t> phases;
    thread_local std::vector<cairo_glyph_t> sorted;
    const std::size_t total = static_cast<std::size_t>(count);
    placed.resize(total);
    phases.resize(total);
    std::array<std::size_t, kPhases + 1> starts{};
    for (std::size_t i = 0; i < total; ++i) {
        double x = glyphs[i].x;
        double y = glyphs[i].y;
        cairo_user_to_device(context, &x, &y);
        x = x * scaleX + offsetX;
        y = y * scaleY + offsetY;
        if (!std::isfinite(x) || !std::isfinite(y)) {
            phases[i] = kDropped;
            continue;
        }
        int phaseX = 0;
        int phaseY = 0;
        const double wholeX = (split(x, phaseX) - offsetX) / scaleX;
        const double wholeY = ((upright ? std::round(y) : split(y, phaseY)) - offsetY) / scaleY;
        const auto phase = static_cast<uint8_t>(phaseY * kGlyphPhases + phaseX);
        phases[i] = phase;
        placed[i] = cairo_glyph_t{glyphs[i].index, wholeX, wholeY};
        ++starts[phase + 1u];
    }
    for (std::size_t p = 1; p <= kPhases; ++p)
        starts[p] += starts[p - 1];
    sorted.resize(starts[kPhases]);
    std::array<std::size_t, kPhases> next{};
    std::copy(starts.begin(), starts.end() - 1, next.begin());
    for (std::size_t i = 0; i < total; ++i) {
        if (phases[i] != kDropped)
            sorted[next[phases[i]]++] = placed[i];
    }
    CairoAutoRestore restore(context);
    cairo_identity_matrix(context);
    cairo_set_font_matrix(context, &deviceFontMatrix);
    for (std::size_t p = 0; p < kPhases; ++p) {
        const std::size_t first = starts[p];
        const std::size_t last = starts[p + 1];
        if (first == last)
            continue;
        const int phaseX = static_cast<int>(p) % kGlyphPhases;
        const int phaseY = static_cast<int>(p) / kGlyphPhases;
        cairo_font_face_t* shifted = phaseShiftedFace(face, phaseX, phaseY);
        cairo_set_font_face(context, shifted ? shifted : face);
        cairo_show_glyphs(context, sorted.data() + first, static_cast<int>(last - first));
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

namespace {

// The grid's cells in device units: a glyph of text at an ordinary size covers a few.
constexpr double kCellSize = 8.0;
// A glyph covering more cells than this is kept apart and checked against every glyph.
constexpr double kMostCells = 64.0;
constexpr uint32_t kNoLink = 0xffffffffu;

bool meets(const CairoGlyphRun::InkBox& a, const CairoGlyphRun::InkBox& b)
{
    return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

/// The cells an ink box covers, or none when it is too large for the grid.
struct CellRange {
    int64_t left = 0, top = 0, right = -1, bottom = -1;
};

std::optional<CellRange> cellsOf(const CairoGlyphRun::InkBox& ink)
{
    const double left = std::floor(ink.left / kCellSize);
    const double top = std::floor(ink.top / kCellSize);
    const double right = std::floor(ink.right / kCellSize);
    const double bottom = std::floor(ink.bottom / kCellSize);
    // Far out (or not finite) boxes are kept apart too, so that cell numbers stay small.
    constexpr double kFarthest = 1e9;
    if (!(std::fabs(left) < kFarthest && std::fabs(top) < kFarthest && std::fabs(right) < kFarthest &&
          std::fabs(bottom) < kFarthest) ||
        (right - left + 1.0) * (bottom - top + 1.0) > kMostCells)
        return std::nullopt;
    return CellRange{static_cast<int64_t>(left), static_cast<int64_t>(top), static_cast<int64_t>(right),
                     static_cast<int64_t>(bottom)};
}

uint64_t cellKey(int64_t x, int64_t y)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

} // namespace

CairoGlyphRun::Cell& CairoGlyphRun::cell(uint64_t key)
{
    // Kept at most half full.
    if (2 * (m_cellsUsed + 1) > m_cells.size()) {
        std::vector<Cell> old;
        old.swap(m_cells);
        m_cells.assign(std::max<std::size_t>(64, 2 * old.size()), Cell{});
        m_cellsUsed = 0;
        for (const Cell& kept : old) {
            if (kept.generation == m_generation)
                cell(kept.key).link = kept.link;
        }
    }
    const std::size_t mask = m_cells.size() - 1;
    std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    for (;; at = (at + 1) & mask) {
        Cell& entry = m_cells[at];
        if (entry.generation != m_generation) {
            entry = Cell{key, kNoLink, m_generation};
            ++m_cellsUsed;
            return entry;
        }
        if (entry.key == key)
            return entry;
    }
}

int CairoGlyphRun::layerFor(const InkBox& ink) const
{
    int highest = -1;
    const auto consider = [&](uint32_t glyph) {
        if (m_layers[glyph] > highest && meets(ink, m_inks[glyph]))
            highest = m_layers[glyph];
    };
    for (uint32_t glyph : m_large)
        consider(glyph);
    const std::optional<CellRange> cells = cellsOf(ink);
    if (!cells) {
        for (uint32_t glyph = 0; glyph < m_inks.size(); ++glyph)
            consider(glyph);
        return highest + 1;
    }
    const std::size_t mask = m_cells.empty() ? 0 : m_cells.size() - 1;
    for (int64_t y = cells->top; y <= cells->bottom; ++y) {
        for (int64_t x = cells->left; x <= cells->right; ++x) {
            if (m_cells.empty())
                continue;
            const uint64_t key = cellKey(x, y);
            std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
            for (;; at = (at + 1) & mask) {
                const Cell& entry = m_cells[at];
                if (entry.generation != m_generation)
                    break;
                if (entry.key != key)
                    continue;
                for (uint32_t link = entry.link; link != kNoLink; link = m_links[link].second)
                    consider(m_links[link].first);
                break;
            }
        }
    }
    return highest + 1;
}

void CairoGlyphRun::remember(const InkBox& ink, uint32_t glyph)
{
    const std::optional<CellRange> cells = cellsOf(ink);
    if (!cells) {
        m_large.push_back(glyph);
        return;
    }
    for (int64_t y = cells->top; y <= cells->bottom; ++y) {
        for (int64_t x = cells->left; x <= cells->right; ++x) {
            Cell& entry = cell(cellKey(x, y));
            m_links.emplace_back(glyph, entry.link);
            entry.link = static_cast<uint32_t>(m_links.size() - 1);
        }
    }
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
    } else if (!sameStyle(style, m_style) || !sameMatrix(linear, m_linear) || m_glyphs.size() >= kNoLink - 1) {
        return false;
    }
    const bool inked = ink && ink->right > ink->left && ink->bottom > ink->top;
    const int layer = inked ? layerFor(*ink) : 0;
    if (layer >= kMaxLayers)
        return false;
    // The glyph's origin in the run's space, where the run's transform puts it back on the
    // device point the glyph's own transform gives; exact when that transform is an upright
    // flip or identity, which plain text always has.
    double x = transform.x0;
    double y = transform.y0;
    cairo_matrix_transform_distance(&m_inverse, &x, &y);
    const auto index = static_cast<uint32_t>(m_glyphs.size());
    m_glyphs.push_back(cairo_glyph_t{glyph, x, y});
    m_layers.push_back(static_cast<uint8_t>(layer));
    m_inks.push_back(inked ? *ink : InkBox{});
    if (inked)
        remember(*ink, index);
    m_layerCount = std::max(m_layerCount, layer + 1);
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
        if (m_layerCount <= 1) {
            fillGlyphs(cr, m_glyphs.data(), static_cast<int>(m_glyphs.size()));
        } else {
            // Layer by layer, each in the order drawn: glyphs that meet are in different
            // layers, the later one higher.
            thread_local std::vector<cairo_glyph_t> layered;
            std::array<std::size_t, kMaxLayers + 1> starts{};
            for (uint8_t layer : m_layers)
                ++starts[layer + 1u];
            for (std::size_t l = 1; l <= kMaxLayers; ++l)
                starts[l] += starts[l - 1];
            std::array<std::size_t, kMaxLayers> next{};
            std::copy(starts.begin(), starts.end() - 1, next.begin());
            layered.resize(m_glyphs.size());
            for (std::size_t i = 0; i < m_glyphs.size(); ++i)
                layered[next[m_layers[i]]++] = m_glyphs[i];
            for (int l = 0; l < m_layerCount; ++l) {
                const std::size_t first = starts[static_cast<std::size_t>(l)];
                const std::size_t last = starts[static_cast<std::size_t>(l) + 1];
                if (last > first)
                    fillGlyphs(cr, layered.data() + first, static_cast<int>(last - first));
            }
        }
    }
    clear();
    return cr;
}

void CairoGlyphRun::discard()
{
    clear();
}

void CairoGlyphRun::clear()
{
    m_glyphs.clear();
    m_layers.clear();
    m_inks.clear();
    m_links.clear();
    m_large.clear();
    m_layerCount = 0;
    if (m_cellsUsed > 0) {
        m_cellsUsed = 0;
        // A new generation empties every cell; after four billion of them, the table itself.
        if (++m_generation == 0) {
            std::fill(m_cells.begin(), m_cells.end(), Cell{});
            m_generation = 1;
        }
    }
}

// ---------------------------------------------------------------------------------------------

CairoGlyphInk::~CairoGlyphInk()
{
    for (Font& font : m_fonts)
        cairo_scaled_font_destroy(font.scaled);
}

CairoGlyphInk::Font* CairoGlyphInk::fontFor(cairo_t* context, const cairo_matrix_t& transform)
{
    // The scaled font cairo_glyph_extents would use: the context's face and font matrix, its
    // matrix times the target's device transform, the target's font options merged with the
    // context's.
    cairo_font_face_t* face = cairo_get_font_face(context);
    cairo_matrix_t fontMatrix;
    cairo_get_font_matrix(context, &fontMatrix);
    cairo_surface_t* target = cairo_get_group_target(context);
    const cairo_matrix_t device = targetDeviceMatrix(context);
    cairo_matrix_t fontCtm;
    cairo_matrix_multiply(&fontCtm, &transform, &device);
    fontCtm.x0 = 0.0;
    fontCtm.y0 = 0.0;
    const cairo_surface_type_t type = cairo_surface_get_type(target);
    for (Font& font : m_fonts) {
        if (font.face == face && font.surfaceType == type && sameMatrix(font.fontMatrix, fontMatrix) &&
            sameMatrix(font.fontCtm, fontCtm))
            return &font;
    }
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_t* own = cairo_font_options_create();
    cairo_surface_get_font_options(target, options);
    cairo_get_font_options(context, own);
    cairo_font_options_merge(options, own);
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &fontMatrix, &fontCtm, options);
    cairo_font_options_destroy(own);
    cairo_font_options_destroy(options);
    if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(scaled);
        return nullptr;
    }
    Font made;
    made.face = face;
    made.fontMatrix = fontMatrix;
    made.fontCtm = fontCtm;
    made.surfaceType = type;
    made.scaled = scaled;
    if (m_fonts.size() < kFonts) {
        m_fonts.push_back(std::move(made));
        return &m_fonts.back();
    }
    Font& replaced = m_fonts[m_next];
    m_next = (m_next + 1) % kFonts;
    cairo_scaled_font_destroy(replaced.scaled);
    replaced = std::move(made);
    return &replaced;
}

std::optional<CairoGlyphRun::InkBox> CairoGlyphInk::inkBox(cairo_t* context, const cairo_matrix_t& transform,
                                                           unsigned long glyph)
{
    Font* font = fontFor(context, transform);
    if (!font)
        return std::nullopt;
    auto found = font->extents.find(glyph);
    if (found == font->extents.end()) {
        cairo_glyph_t g{glyph, 0.0, 0.0};
        cairo_text_extents_t extents;
        cairo_scaled_font_glyph_extents(font->scaled, &g, 1, &extents);
        found = font->extents.emplace(glyph, extents).first;
    }
    const cairo_text_extents_t& extents = found->second;
    if (extents.width <= 0 || extents.height <= 0)
        return CairoGlyphRun::InkBox{};
    double xs[4] = {extents.x_bearing, extents.x_bearing + extents.width, extents.x_bearing,
                    extents.x_bearing + extents.width};
    double ys[4] = {extents.y_bearing, extents.y_bearing, extents.y_bearing + extents.height,
                    extents.y_bearing + extents.height};
    for (int i = 0; i < 4; ++i)
        cairo_matrix_transform_point(&transform, &xs[i], &ys[i]);
    CairoGlyphRun::InkBox box{*std::min_element(xs, xs + 4) - 1.0, *std::min_element(ys, ys + 4) - 1.0,
                              *std::max_element(xs, xs + 4) + 1.0, *std::max_element(ys, ys + 4) + 1.0};
    if (!std::isfinite(box.left + box.top + box.right + box.bottom))
        return std::nullopt;
    return box;
}

} // namespace Q7_NS
