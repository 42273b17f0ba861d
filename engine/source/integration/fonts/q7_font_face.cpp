/*
 * Answers questions about one font face through FreeType, in unscaled font units. Queries that
 * need the file take m_lock and go through openedFace(), which opens it at the first need. The
 * private helpers take no lock and rely on their caller holding it. As the mutex is not recursive,
 * a public query that locks must not call another one that does. Each glyph load overwrites the
 * face's single glyph slot, so results are copied out before the lock is released.
 */
#include "integration/fonts/q7_font_face.h"

#include "core_engine/foundation/q7_log.h"

#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

namespace Q7_NS {

FaceMetrics FaceMetrics::fallback()
{
    // Leading and family class keep their defaults of 0, so a line comes to 800 + 200 = 1000
    // units, exactly one em.
    FaceMetrics m;
    m.unitsPerEm = 1000;
    m.ascender = 800;
    m.descender = -200;
    m.xHeight = 500;
    m.capHeight = 700;
    m.underlineThickness = 50;
    m.underlinePosition = -100;
    return m;
}

FontFace::FontFace(FontDescriptor descriptor) : m_descriptor(std::move(descriptor)) {}

// Can turn false again: metrics() closes a face that it opened only for itself.
bool FontFace::isOpen() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_face != nullptr;
}

bool FontFace::ensureOpen() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return openedFace() != nullptr;
}

// The pointer stays valid as long as this object: once the face is open here, metrics() finds
// m_triedOpen set and leaves it open.
FT_Face FontFace::face() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return openedFace();
}

FT_Face FontFace::openedFace() const
{
    if (m_triedOpen)
        return m_face.get();
    // Set before the attempt, so that a failure is remembered too: later queries get null at once,
    // without another file access or log line.
    m_triedOpen = true;
    m_face = FreeTypeLibrary::instance().openFace(m_descriptor.file.c_str(), m_descriptor.index);
    if (!m_face)
        q7Log("FontFace::openedFace() CANNOT OPEN FONT FILE: %s, line %d", m_descriptor.file.c_str(), __LINE__);
    return m_face.get();
}

FaceMetrics FontFace::metrics() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_metrics)
        return *m_metrics;
    // Must be read before openedFace(), which sets m_triedOpen.
    const bool openedHere = !m_triedOpen;
    FT_Face face = openedFace();
    // The fallback is cached as well, so an unreadable face keeps the same proportions from then
    // on.
    m_metrics = face ? readMetrics(face) : FaceMetrics::fallback();
    // A face opened for its metrics alone goes again (the font menus measure every installed
    // font): left open, each would keep FreeType's tables of it and its file's pages mapped.
    // No one else can hold it yet; a later question opens it anew.
    if (openedHere && m_face) {
        m_face.reset();
        // Cleared together with the face; otherwise openedFace() would take the null pointer for a
        // failed open and never try again.
        m_triedOpen = false;
    }
    return *m_metrics;
}

FaceMetrics FontFace::readMetrics(FT_Face face) const
{
    FaceMetrics m;
    // A face without scalable outlines may report 0 here; the default of 1000 then stays, as
    // callers divide by this value.
    if (face->units_per_EM > 0)
        m.unitsPerEm = face->units_per_EM;
    m.ascender = face->ascender;
    m.descender = face->descender;
    // FreeType's height is the distance between baselines, so the gap is what ascender and
    // descender leave of it: 1200 - (800 - (-200)) = 200.
    m.leading = face->height - (face->ascender - face->descender);
    m.underlineThickness = face->underline_thickness;
    m.underlinePosition = face->underline_position;
    // FreeType shifts the underline position by half the thickness; the metrics promise the
    // post table's own value.
    if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST))) {
        m.underlineThickness = post->underlineThickness;
        m.underlinePosition = post->underlinePosition;
    }
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF. The class is the high byte of a
    // signed field, so the mask drops any sign bits the shift brings in.
    if (os2 && os2->version != 0xFFFF)
        m.familyClass = (os2->sFamilyClass >> 8) & 0xFF;
    // Faces whose OS/2 table predates version 2 carry no x-height or cap height; the tops of
    // their "x" and "H" stand in for them.
    const bool hasHeights = os2 && os2->version != 0xFFFF && os2->version >= 2;
    // A stored height of 0 counts as absent and is measured from the letter instead.
    m.xHeight = hasHeights && os2->sxHeight > 0 ? os2->sxHeight : letterTop(face, 'x');
    m.capHeight = hasHeights && os2->sCapHeight > 0 ? os2->sCapHeight : letterTop(face, 'H');
    return m;
}

double FontFace::letterTop(FT_Face face, char letter) const
{
    const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(letter));
    // Glyph 0 stands for a missing character; measuring it would give the height of the
    // placeholder box.
    if (glyph == 0 || !loadUnscaled(face, glyph))
        return 0;
    FT_BBox box;
    if (FT_Outline_Get_BBox(&face->glyph->outline, &box) != 0)
        return 0;
    return static_cast<double>(box.yMax);
}

bool FontFace::loadUnscaled(FT_Face face, uint32_t glyph) const
{
    if (glyph >= static_cast<uint32_t>(face->num_glyphs))
        return false;
    // Without scaling no size has to be set on the face first, and the coordinates come out in
    // font units. A glyph in another format has no outline to measure or walk.
    return FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0
        && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

uint32_t FontFace::glyphIndex(uint32_t codepoint) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    FT_Face face = openedFace();
    return face ? FT_Get_Char_Index(face, codepoint) : 0;
}

PWPosition FontFace::advance(uint32_t glyph) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    FT_Face face = openedFace();
    if (!face)
        return PWPosition(FaceMetrics::fallback().unitsPerEm / 2, 0.0);
    if (glyph >= static_cast<uint32_t>(face->num_glyphs))
        return PWPosition();
    // With FT_LOAD_NO_SCALE the result is a whole number of font units, not 16.16 fixed point, so
    // it needs no shift.
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) != 0)
        return PWPosition();
    return PWPosition(static_cast<double>(advance), 0.0);
}

std::optional<GlyphBox> FontFace::bounds(uint32_t glyph) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    FT_Face face = openedFace();
    // A blank glyph such as a space loads well but has no points; without this check it would get
    // a zero box instead of none.
    if (!face || !loadUnscaled(face, glyph) || face->glyph->outline.n_points == 0)
        return std::nullopt;
    FT_BBox box;
    if (FT_Outline_Get_BBox(&face->glyph->outline, &box) != 0)
        return std::nullopt;
    return GlyphBox{static_cast<double>(box.xMin), static_cast<double>(box.yMin),
                    static_cast<double>(box.xMax), static_cast<double>(box.yMax)};
}

GlyphOutline FontFace::outline(uint32_t glyph) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    FT_Face face = openedFace();
    if (!face || !loadUnscaled(face, glyph))
        return GlyphOutline();
    // The outline lives in the glyph slot, so it is converted while the lock is still held.
    return decomposeOutline(face->glyph->outline);
}

} // namespace Q7_NS
