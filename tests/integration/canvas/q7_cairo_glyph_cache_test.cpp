#include "integration/canvas/q7_cairo_font_faces.h"
#include "integration/canvas/q7_cairo_handles.h"

#include <gtest/gtest.h>

using namespace Q7_NS;

namespace {

/// How many glyphs cairo asked the counting face to draw: one per glyph of each scaled font
/// whose glyph cache did not have it.
int gRendered = 0;

cairo_status_t renderCountedGlyph(cairo_scaled_font_t*, unsigned long, cairo_t* cr, cairo_text_extents_t* extents)
{
    ++gRendered;
    cairo_rectangle(cr, 0.0, -0.5, 0.5, 0.5);
    cairo_fill(cr);
    extents->x_advance = 0.6;
    return CAIRO_STATUS_SUCCESS;
}

struct GlyphCaches : ::testing::Test {
    GlyphCaches()
        : face(cairo_user_font_face_create())
        , surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64))
    {
        cairo_user_font_face_set_render_glyph_func(face.get(), renderCountedGlyph);
        gRendered = 0;
    }

    /// Shows a glyph of the counting face at `size` in a context made for it, the way a view
    /// draws: nothing holds the scaled font once the context is gone.
    void drawAt(double size)
    {
        CairoContextPtr cr(cairo_create(surface.get()));
        cairo_set_font_face(cr.get(), face.get());
        cairo_set_font_size(cr.get(), size);
        const cairo_glyph_t glyph{1, 10.0, 40.0};
        cairo_show_glyphs(cr.get(), &glyph, 1);
    }

    /// The scaled font a context drawing at `size` uses, held (as the glyph ink holds its few).
    cairo_scaled_font_t* holdFontAt(double size)
    {
        CairoContextPtr cr(cairo_create(surface.get()));
        cairo_set_font_face(cr.get(), face.get());
        cairo_set_font_size(cr.get(), size);
        return cairo_scaled_font_reference(cairo_get_scaled_font(cr.get()));
    }

    CairoFontFacePtr face;
    CairoSurfacePtr surface;
};

} // namespace

TEST_F(GlyphCaches, LettingGoFreesTheGlyphsOfFontsNoOneHoldsAndKeepsTheHeldOnes)
{
    constexpr double kHeldSize = 20.0;
    cairo_scaled_font_t* held = holdFontAt(kHeldSize);
    ASSERT_EQ(cairo_scaled_font_status(held), CAIRO_STATUS_SUCCESS);

    drawAt(10.0);
    drawAt(kHeldSize);
    const int first = gRendered;
    ASSERT_EQ(first, 2);
    // Drawn again, both come from cairo's caches: without letting go, a font let go of keeps
    // its glyphs.
    drawAt(10.0);
    drawAt(kHeldSize);
    EXPECT_EQ(gRendered, first);

    // Twice over: each time must push out what was kept since the last (the font drawn last is
    // the one cairo holds as its most recent).
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const int before = gRendered;
        releaseUnheldGlyphCaches();
        drawAt(10.0);
        EXPECT_EQ(gRendered, before + 1) << "the glyph of a font no one held is drawn anew";
        drawAt(kHeldSize);
        EXPECT_EQ(gRendered, before + 1) << "a held font keeps its glyphs";
    }
    cairo_scaled_font_destroy(held);
}
