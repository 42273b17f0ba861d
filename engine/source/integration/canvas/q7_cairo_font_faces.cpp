#include "integration/canvas/q7_cairo_font_faces.h"

#include "integration/canvas/q7_cairo_handles.h"
#include "integration/fonts/q7_platform_font.h"
#include "integration/q7_platform_handles.h"

#include <cairo-ft.h>

#include <map>
#include <string>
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

} // namespace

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
