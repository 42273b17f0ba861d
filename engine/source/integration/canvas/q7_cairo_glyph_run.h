#pragma once

#include "integration/canvas/q7_cairo_handles.h"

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

/// Filled glyphs waiting to be sent to cairo in one call. cairo's PDF surface costs about
/// as much per call as per glyph, so consecutive glyphs that differ only in where they sit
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

    bool isEmpty() const { return m_glyphs.empty(); }
    size_t size() const { return m_glyphs.size(); }
    cairo_t* context() const { return m_style.context; }

    /// Queues a glyph drawn at the origin of `transform` (user space to the context's user
    /// space at identity). False, with nothing queued, when it cannot join: the caller
    /// flushes and tries again, which always succeeds on an empty run unless the transform
    /// cannot be inverted. On a bitmap, where cairo merges the glyphs of one call into one
    /// mask, `ink` is given and a glyph whose ink would share a pixel with the run's does
    /// not join, since blending it once with the others would not match blending it alone.
    bool add(const Style& style, const cairo_matrix_t& transform, unsigned long glyph, const InkBox* ink = nullptr);
    /// Shows the queued glyphs and empties the run; the context drawn into, or null when
    /// the run was empty. The context's own state is left as it was.
    cairo_t* flush();
    /// Empties the run without drawing (the context is going away).
    void discard();

private:
    Style m_style;
    cairo_matrix_t m_linear{1, 0, 0, 1, 0, 0};  // the run's transform, without translation
    cairo_matrix_t m_inverse{1, 0, 0, 1, 0, 0}; // maps device translations into the run's space
    std::vector<cairo_glyph_t> m_glyphs;
    bool m_hasInk = false;
    InkBox m_ink; // the union of the queued glyphs' ink
};

} // namespace Q7_NS
