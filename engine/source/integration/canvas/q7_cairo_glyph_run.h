#pragma once

#include "integration/canvas/q7_cairo_handles.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Q7_NS {

/// Fills glyphs with the context's source where their positions put them. A PDF gets them
/// as they are; on a bitmap, where cairo puts every glyph on the nearest whole pixel whatever
/// the font options, each is drawn within a quarter pixel of its position (phaseShiftedFace),
/// so lines space as they do in print.
void fillGlyphs(cairo_t* context, const cairo_glyph_t* glyphs, int count);

/// The font options of every drawing context: metrics as the outlines give them and no
/// hinting, so that nothing moves a glyph from where the layout put it.
const cairo_font_options_t* unhintedFontOptions();

/// Filled glyphs waiting to be sent to cairo in as few calls as they can. cairo's PDF surface
/// costs about as much per call as per glyph, and on a bitmap every call pays for its set-up
/// and its glyphs' sub-pixel faces, so consecutive glyphs that differ only in where they sit
/// are queued and shown together. Each glyph keeps the font, colour, operator and transform
/// it was drawn with, so flushing draws exactly what drawing it at once would have drawn.
class CairoGlyphRun {
public:
    /// What a glyph needs to share with the run to join it.
    struct Style {
        cairo_t* context = nullptr;
        cairo_font_face_t* face = nullptr;
        cairo_matrix_t fontMatrix{1, 0, 0, 1, 0, 0};
        double red = 0, green = 0, blue = 0, alpha = 1;
        cairo_operator_t op = CAIRO_OPERATOR_OVER;
        cairo_antialias_t antialias = CAIRO_ANTIALIAS_DEFAULT;
    };

    /// Where a glyph's ink lies in the context's device space, grown to whole pixels.
    struct InkBox {
        double left = 0, top = 0, right = 0, bottom = 0;
    };

    /// The most layers a run holds before it has to be flushed.
    static constexpr int kMaxLayers = 32;

    bool isEmpty() const { return m_glyphs.empty(); }
    size_t size() const { return m_glyphs.size(); }
    cairo_t* context() const { return m_style.context; }
    /// How many calls the queued glyphs take apart from their sub-pixel faces: one per layer.
    int layerCount() const { return m_layerCount; }

    /// Queues a glyph drawn at the origin of `transform` (user space to the context's user
    /// space at identity). False, with nothing queued, when it cannot join: the caller
    /// flushes and tries again, which always succeeds on an empty run unless the transform
    /// cannot be inverted. On a bitmap, where cairo merges the glyphs of one call into one
    /// mask, `ink` is given: glyphs whose ink would share a pixel are never shown in one call,
    /// since blending them once together would not match blending each alone. A glyph goes
    /// into the layer after the last one holding a queued glyph its ink meets, and the layers
    /// are shown in order, so that wherever glyphs meet they are blended in the order drawn.
    bool add(const Style& style, const cairo_matrix_t& transform, unsigned long glyph, const InkBox* ink = nullptr);
    /// Shows the queued glyphs and empties the run; the context drawn into, or null when
    /// the run was empty. The context's own state is left as it was.
    cairo_t* flush();
    /// Empties the run without drawing (the context is going away).
    void discard();

private:
    /// The layer a glyph with this ink goes into: one past the highest layer of a queued
    /// glyph whose ink it meets; kMaxLayers when there is none left.
    int layerFor(const InkBox& ink) const;
    /// Files the glyph's ink under the grid cells it covers.
    void remember(const InkBox& ink, uint32_t glyph);
    void clear();

    Style m_style;
    cairo_matrix_t m_linear{1, 0, 0, 1, 0, 0};  // the run's transform, without translation
    cairo_matrix_t m_inverse{1, 0, 0, 1, 0, 0}; // maps device translations into the run's space
    std::vector<cairo_glyph_t> m_glyphs;
    std::vector<uint8_t> m_layers; // the layer of each queued glyph
    int m_layerCount = 0;
    /// The inked glyphs by grid cell, so that a glyph is checked only against the glyphs
    /// near it: an open-addressed table from a cell to the last link filed under it, emptied
    /// at once by moving on to a new generation (runs of one glyph are common).
    struct Cell {
        uint64_t key = 0;
        uint32_t link = 0;
        uint32_t generation = 0;
    };
    /// The cell's entry, made (with no link) when it has none.
    Cell& cell(uint64_t key);
    std::vector<InkBox> m_inks; // by glyph; empty boxes for glyphs without ink
    std::vector<Cell> m_cells;
    std::size_t m_cellsUsed = 0;
    uint32_t m_generation = 1;
    // The links of the cells' lists: a glyph and the link before it in the same cell.
    std::vector<std::pair<uint32_t, uint32_t>> m_links;
    // Glyphs too large for the grid, checked against every glyph that follows.
    std::vector<uint32_t> m_large;
};

/// The ink of glyphs about to join a run, from a few scaled fonts kept between glyphs (cairo
/// would make its scaled font again for every glyph whose transform it was given) with the
/// extents of the glyphs asked for. Main thread.
class CairoGlyphInk {
public:
    CairoGlyphInk() = default;
    ~CairoGlyphInk();
    CairoGlyphInk(const CairoGlyphInk&) = delete;
    CairoGlyphInk& operator=(const CairoGlyphInk&) = delete;

    /// The glyph's ink when drawn on the context with `transform` as its matrix, in the
    /// context's device space (before the surface's own scale), grown by a unit on every side
    /// so that boxes that do not meet never share a pixel: what cairo_glyph_extents gives on
    /// the context so transformed. Empty for a glyph without ink, none when not finite.
    std::optional<CairoGlyphRun::InkBox> inkBox(cairo_t* context, const cairo_matrix_t& transform,
                                                unsigned long glyph);

private:
    struct Font {
        cairo_font_face_t* face = nullptr;
        cairo_matrix_t fontMatrix{1, 0, 0, 1, 0, 0};
        cairo_matrix_t fontCtm{1, 0, 0, 1, 0, 0}; // without translation
        cairo_surface_type_t surfaceType = CAIRO_SURFACE_TYPE_IMAGE;
        cairo_scaled_font_t* scaled = nullptr; // referenced
        std::unordered_map<unsigned long, cairo_text_extents_t> extents;
    };
    Font* fontFor(cairo_t* context, const cairo_matrix_t& transform);

    static constexpr std::size_t kFonts = 8;
    std::vector<Font> m_fonts;
    std::size_t m_next = 0; // the font replaced next once all are in use
};

} // namespace Q7_NS
