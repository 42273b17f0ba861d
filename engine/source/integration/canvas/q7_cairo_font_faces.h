#pragma once

#include <cairo.h>

namespace Q7_NS {

class Font_IF;

/// The cairo face that draws a font's glyphs: a cairo-ft face over a FreeType face of the
/// font's own file, opened once per file and face index and kept for the process (cairo
/// caches glyphs per face, and the face must outlive every scaled font made from it).
/// Null for a font that is not a platform font or whose file cannot be read. Main thread.
cairo_font_face_t* cairoFontFaceFor(const Font_IF& font);

/// Sub-pixel steps of glyph positions on bitmaps, per pixel and axis.
inline constexpr int kGlyphPhases = 4;

/// A face drawing the glyphs of `face` moved right by phaseX / kGlyphPhases and down by
/// phaseY / kGlyphPhases device pixels, filled from their outlines: cairo puts bitmap glyphs
/// on whole pixels, and a glyph drawn from the nearest whole pixel with the face of the
/// remaining fraction lands where its position says. Phase (0, 0) too is filled from the
/// outline, so that all phases are rasterised alike. Null when the face cannot be made; kept
/// for the process with a reference to `face`. Main thread.
cairo_font_face_t* phaseShiftedFace(cairo_font_face_t* face, int phaseX, int phaseY);

/// Lets cairo free the glyphs (images, outlines, recordings) of every scaled font no one holds
/// any longer. cairo keeps the fonts let go of last, with all their glyphs, for the next
/// drawing at the same size; text drawn at many zooms, each in every quarter-pixel phase,
/// leaves megabytes of glyphs that no view may show again. A font still held (a context's
/// current font, the glyph ink's few) keeps its glyphs; a size drawn again afterwards has its
/// glyphs made anew. Main thread.
void releaseUnheldGlyphCaches();

} // namespace Q7_NS
