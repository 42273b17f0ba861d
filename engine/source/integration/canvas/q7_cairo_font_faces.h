#pragma once

#include <cairo.h>

namespace Q7_NS {

class Font_IF;

/// The cairo face that draws a font's glyphs: a cairo-ft face over a FreeType face of the
/// font's own file, opened once per file and face index and kept for the process (cairo
/// caches glyphs per face, and the face must outlive every scaled font made from it).
/// Null for a font that is not a platform font or whose file cannot be read. Main thread.
cairo_font_face_t* cairoFontFaceFor(const Font_IF& font);

} // namespace Q7_NS
