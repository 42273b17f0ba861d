#include "integration/canvas/q7_cairo_font_faces.h"

#include "integration/canvas/q7_cairo_handles.h"
#include "integration/fonts/q7_platform_font.h"
#include "integration/q7_platform_handles.h"

#include <cairo-ft.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace Q7_NS {

namespace {

cairo_user_data_key_t gFreeTypeFaceKey;

void closeFreeTypeFace(void* face)
{
    FTFaceDeleter()(static_cast<FT_Face>(face));
}

CairoFontFacePtr makeFace(const FontDescriptor& descriptor)
{
    FTFacePtr ftFace = FreeTypeLibrary::instance().openFace(descriptor.file.c_str(), descriptor.index);
    if (!ftFace)
        return nullptr;
    // Unhinted, as the layout measures glyphs: drawn text then matches its layout at every
    // zoom and in PDF.
    CairoFontFacePtr face(cairo_ft_font_face_create_for_ft_face(ftFace.get(), FT_LOAD_NO_HINTING));
    if (cairo_font_face_status(face.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // The cairo face owns the FreeType face from here and closes it when it goes.
    if (cairo_font_face_set_user_data(face.get(), &gFreeTypeFaceKey, ftFace.get(), closeFreeTypeFace)
        != CAIRO_STATUS_SUCCESS)
        return nullptr;
    ftFace.release();
    return face;
}

cairo_user_data_key_t gPhaseKey;

/// What a phase-shifted face draws from: the face it shifts (referenced) and the shift in
/// device pixels.
struct GlyphPhase {
    cairo_font_face_t* face;
    double x;
    double y;
};

void releasePhase(void* data)
{
    auto* phase = static_cast<GlyphPhase*>(data);
    cairo_font_face_destroy(phase->face);
    delete phase;
}

cairo_status_t initPhaseFont(cairo_scaled_font_t* scaledFont, cairo_t*, cairo_font_extents_t* extents)
{
    const auto* phase = static_cast<const GlyphPhase*>(
        cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(scaledFont), &gPhaseKey));
    if (!phase)
        return CAIRO_STATUS_USER_FONT_ERROR;
    // Font extents in font space are those of the face at size 1.
    cairo_matrix_t unit;
    cairo_matrix_init_identity(&unit);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_scaled_font_t* plain = cairo_scaled_font_create(phase->face, &unit, &unit, options);
    cairo_scaled_font_extents(plain, extents);
    cairo_scaled_font_destroy(plain);
    cairo_font_options_destroy(options);
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t renderPhaseGlyph(cairo_scaled_font_t* scaledFont, unsigned long glyph, cairo_t* cr,
                                cairo_text_extents_t* extents)
{
    const auto* phase = static_cast<const GlyphPhase*>(
        cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(scaledFont), &gPhaseKey));
    if (!phase)
        return CAIRO_STATUS_USER_FONT_ERROR;
    // The context draws in font space; the shift is given in device pixels.
    cairo_matrix_t toDevice;
    cairo_scaled_font_get_scale_matrix(scaledFont, &toDevice);
    if (cairo_matrix_invert(&toDevice) != CAIRO_STATUS_SUCCESS)
        return CAIRO_STATUS_SUCCESS;
    double x = phase->x;
    double y = phase->y;
    cairo_matrix_transform_distance(&toDevice, &x, &y);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_scaled_font_get_font_options(scaledFont, options);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_set_font_face(cr, phase->face);
    cairo_set_font_size(cr, 1.0);
    cairo_glyph_t shifted{glyph, x, y};
    // Filled from the outline, the glyph keeps the fraction a bitmap glyph would lose.
    cairo_glyph_path(cr, &shifted, 1);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_text_extents_t own;
    cairo_glyph_t unshifted{glyph, 0.0, 0.0};
    cairo_glyph_extents(cr, &unshifted, 1, &own);
    extents->x_advance = own.x_advance;
    extents->y_advance = own.y_advance;
    return CAIRO_STATUS_SUCCESS;
}

CairoFontFacePtr makePhaseFace(cairo_font_face_t* face, int phaseX, int phaseY)
{
    CairoFontFacePtr shifted(cairo_user_font_face_create());
    cairo_user_font_face_set_init_func(shifted.get(), initPhaseFont);
    cairo_user_font_face_set_render_glyph_func(shifted.get(), renderPhaseGlyph);
    auto* phase = new GlyphPhase{cairo_font_face_reference(face), double(phaseX) / kGlyphPhases,
                                 double(phaseY) / kGlyphPhases};
    if (cairo_font_face_set_user_data(shifted.get(), &gPhaseKey, phase, releasePhase) != CAIRO_STATUS_SUCCESS) {
        releasePhase(phase);
        return nullptr;
    }
    if (cairo_font_face_status(shifted.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return shifted;
}

} // namespace

cairo_font_face_t* phaseShiftedFace(cairo_font_face_t* face, int phaseX, int phaseY)
{
    if (!face)
        return face;
    // Kept to exit, as the faces they shift are.
    static auto* faces = new std::map<std::tuple<cairo_font_face_t*, int, int>, CairoFontFacePtr>();
    const auto key = std::make_tuple(face, phaseX, phaseY);
    auto found = faces->find(key);
    if (found == faces->end())
        found = faces->emplace(key, makePhaseFace(face, phaseX, phaseY)).first;
    return found->second.get();
}

void releaseUnheldGlyphCaches()
{
    // cairo keeps up to kKeptFonts fonts that no one holds, dropping the oldest to make room
    // for the next one let go of. Fonts of a face of our own, each let go of as soon as it is
    // made, push out every font kept before them: one more than that many, since cairo holds
    // the last font made as its most recent one. The face is new each time, so none of its
    // fonts is found again among those kept (which would move it rather than push one out).
    constexpr int kKeptFonts = 256;
    CairoFontFacePtr filler(cairo_user_font_face_create());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    for (int i = 0; i <= kKeptFonts; ++i) {
        cairo_matrix_t size;
        cairo_matrix_init_scale(&size, 1.0 + i, 1.0 + i);
        cairo_scaled_font_destroy(cairo_scaled_font_create(filler.get(), &size, &identity, options));
    }
    cairo_font_options_destroy(options);
}

cairo_font_face_t* cairoFontFaceFor(const Font_IF& font)
{
    auto* platformFont = dynamic_cast<const PlatformFont*>(&font);
    if (!platformFont)
        return nullptr;
    const FontDescriptor& descriptor = platformFont->face().descriptor();
    // Kept to exit and never destroyed: closing the faces during static destruction could
    // follow the FreeType library's own end.
    static auto* faces = new std::map<std::pair<std::string, int>, CairoFontFacePtr>();
    auto key = std::make_pair(descriptor.file, descriptor.index);
    auto found = faces->find(key);
    if (found == faces->end())
        found = faces->emplace(key, makeFace(descriptor)).first;
    return found->second.get();
}

} // namespace Q7_NS
