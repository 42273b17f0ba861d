/*
 * Turns one face's font units into the sizes and shapes the program's text layout asks for. Every
 * scaled answer takes two steps: font units become points at the font's own point size, then the
 * result is multiplied by the requested size over the reference size of 12. An advance of 500
 * units on an em of 1000 is 6 points in a 12-point font, and 12 when size 24 is asked for. The
 * face does its own locking and lazy opening; bold and italic relatives are looked up by name in
 * the shared catalogue.
 */
#include "integration/fonts/q7_platform_font.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_bezier.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/geometry/q7_polyline.h"

namespace Q7_NS {

namespace {

// Fonts made without a point size get this one, so that the requested size is then their real size
// in points.
constexpr double kReferencePointSize = 12.0;
// The reciprocal of the reference size is held in single precision, as every size-scaled
// answer has always been computed with it.
const double kReciprocalReferenceSize = 1.0f / 12.0f;
// A glyph's curves are flattened with few steps: they are small.
constexpr unsigned kGlyphBezierSteps = 10;

PWBounds boundsOfRectangle(const PWPosition& origin, const PWExtents& extents)
{
    // The centre is derived from the other two: origin (1, -2) with extents 6 by 10 gives (4, 3).
    // The kind is updated last, once all the fields are filled in.
    PWBounds bounds;
    bounds.valid = true;
    bounds.origin = origin;
    bounds.extents = extents;
    bounds.centre = PWPosition(origin.x + extents.width / 2, origin.y + extents.height / 2);
    bounds.updateKind();
    return bounds;
}

void scaleContour(PWContour_IF& contour, double sx, double sy)
{
    for (PWCurve_IFWrapper& curve : contour.curves()) {
        std::unique_ptr<IterRW_IF<PWPosition>> points = curve.pointsRW();
        for (points->first(); !points->isAtEnd(); points->next()) {
            // A reference, not a copy: the scaling has to reach the points held by the curve
            // itself.
            PWPosition& p = points->current();
            p.x *= sx;
            p.y *= sy;
        }
    }
}

// Builds the geometry engine's contour from a FreeType one, applying a single factor to both axes;
// separate horizontal and vertical scaling is left to scaleContour().
PWContourDef contourOf(const OutlineContour& outline, double scale)
{
    PWContourDef contour;
    for (const OutlineSegment& segment : outline.segments) {
        switch (segment.kind) {
        case OutlineSegment::Line: {
            PWPolyLineDef line;
            // Each segment carries its own start point, equal to the end of the one before, so
            // both ends are written for every curve.
            line.appendPoint(segment.points[0] * scale);
            line.appendPoint(segment.points[1] * scale);
            contour.appendCurve(line, /*join=*/false);
            break;
        }
        case OutlineSegment::Cubic: {
            // Four control points: the two ends and the two handles between them. Quadratic curves
            // have already been raised to cubics by the outline walker.
            PWBezierDef cubic(4, kGlyphBezierSteps);
            for (size_t i = 0; i < 4; ++i)
                cubic.pointAt(i) = segment.points[i] * scale;
            contour.appendCurve(cubic, /*join=*/false);
            break;
        }
        }
    }
    contour.setClosed(true);
    return contour;
}

} // namespace

PlatformFont::PlatformFont(std::shared_ptr<const FontCatalogue> catalogue, const FontDescriptor& descriptor)
    : PlatformFont(std::move(catalogue), descriptor, kReferencePointSize)
{
}

// The descriptor may be a reference into the catalogue. It stays valid while the members are
// built, as the catalogue pointer is moved into a member and not released, and the face and names
// then keep their own copies.
PlatformFont::PlatformFont(std::shared_ptr<const FontCatalogue> catalogue, const FontDescriptor& descriptor,
                           double pointSize)
    : m_catalogue(std::move(catalogue)), m_face(descriptor), m_pointSize(pointSize),
      m_names{descriptor.postscriptName, descriptor.familyName, descriptor.displayName}
{
    if (!m_catalogue)
        throw Q7ProgramError("PlatformFont", "PlatformFont()", "no font catalogue");
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(pointSize > 0))
        throw Q7DomainError("PlatformFont", "PlatformFont()", "the point size must be positive");
}

PlatformFont::~PlatformFont() = default;

const PlatformFontObject* PlatformFont::getPlatformFont() const
{
    // Points into this font, so it must not be used after the font is destroyed.
    return &m_face;
}

const FontNames& PlatformFont::getNames() const
{
    return m_names;
}

double PlatformFont::getWeight() const
{
    throw Q7NotImplementedError("PlatformFont", "getWeight()", "not implemented yet");
}

bool PlatformFont::isBold() const
{
    return m_face.descriptor().isBold();
}

bool PlatformFont::isItalic() const
{
    return m_face.descriptor().isItalic();
}

bool PlatformFont::isFixedPitch() const
{
    return m_face.descriptor().isFixedPitch();
}

bool PlatformFont::isSerif() const
{
    // Needs the face's metrics, so the first call may open the file. An unknown class and an
    // unreadable face both give 0 and count as not serif.
    switch (m_face.metrics().familyClass) {
    case 1: case 2: case 3: case 4: case 5: case 7:
        return true;
    default:
        return false;
    }
}

std::string PlatformFont::getBoldVariantName(bool bold) const
{
    // Gives this font's own name back when it already is as asked or the family has no such face,
    // so an unchanged name means there is nothing to switch to.
    return m_catalogue->variant(m_face.descriptor(), FontTrait::Bold, bold).postscriptName;
}

std::string PlatformFont::getItalicVariantName(bool italic) const
{
    return m_catalogue->variant(m_face.descriptor(), FontTrait::Italic, italic).postscriptName;
}

double PlatformFont::pointsPerUnit() const
{
    // The divisor is never 0, as reading the metrics keeps the default em when a face reports
    // none.
    return m_pointSize / m_face.metrics().unitsPerEm;
}

FontMetrics PlatformFont::getMetrics(const double& size) const
{
    const FaceMetrics face = m_face.metrics();
    // Joins both scaling steps: size 12 on a 12-point font with an em of 1000 gives 0.012 points
    // per unit.
    const double f = kReciprocalReferenceSize * size * m_pointSize / face.unitsPerEm;
    FontMetrics m;
    m.leading = face.leading * f;
    m.ascent = face.ascender * f;
    // The face's descender is negative below the baseline while descent is a positive distance,
    // hence the sign change; the underline position keeps its sign.
    m.descent = -face.descender * f;
    m.xHeight = face.xHeight * f;
    m.capHeight = face.capHeight * f;
    m.underlineThickness = face.underlineThickness * f;
    m.underlinePosition = face.underlinePosition * f;
    // Subtracting the negative descender adds its depth: 200 + 800 + 200 = 1200 units, or 14.4
    // points at a factor of 0.012.
    m.lineHeight = (face.leading + face.ascender - face.descender) * f;
    return m;
}

uint16_t PlatformFont::getGlyph(const char16_t& codeUnit) const
{
    const uint32_t glyph = m_face.glyphIndex(codeUnit);
    // An index too large for 16 bits becomes the missing glyph; a plain cast would turn 0x10005
    // into 5, an unrelated glyph.
    return glyph > 0xFFFF ? 0 : static_cast<uint16_t>(glyph);
}

PWPosition PlatformFont::getAdvance(const Glyph& glyph, const PWExtents& size) const
{
    const PWPosition advance = m_face.advance(glyph) * pointsPerUnit();
    // Width and height scale their own axes, so text can be stretched in one direction.
    return PWPosition(advance.x * kReciprocalReferenceSize * size.width,
                      advance.y * kReciprocalReferenceSize * size.height);
}

PWBounds PlatformFont::getGlyphBounds(const Glyph& glyph, const PWExtents& size) const
{
    // A glyph without an outline has the empty rectangle at the origin.
    PWPosition origin;
    PWExtents extents;
    if (const std::optional<GlyphBox> box = m_face.bounds(glyph)) {
        const double s = pointsPerUnit();
        // The origin is the box's lower left corner, which may be negative: a descending glyph
        // with yMin -200 starts below the baseline.
        origin = PWPosition(box->xMin * s, box->yMin * s);
        extents = PWExtents((box->xMax - box->xMin) * s, (box->yMax - box->yMin) * s);
    }
    const double sx = kReciprocalReferenceSize * size.width;
    const double sy = kReciprocalReferenceSize * size.height;
    return boundsOfRectangle(PWPosition(origin.x * sx, origin.y * sy),
                             PWExtents(extents.width * sx, extents.height * sy));
}

GlyphMetrics PlatformFont::getGlyphMetrics(const Glyph& glyph, const PWExtents& size) const
{
    return GlyphMetrics{getGlyphBounds(glyph, size), getAdvance(glyph, size)};
}

PWPosition PlatformFont::getKerning(const Glyph&, const Glyph&, const PWExtents&) const
{
    return PWPosition(0.0, 0.0);
}

void PlatformFont::getGlyphContour(const Glyph& glyph, const PWExtents& size, PWPathDef& out) const
{
    // New contours are converted to points as they are appended; the requested size comes in
    // afterwards. A blank or unreadable glyph appends nothing.
    const double toPoints = pointsPerUnit();
    for (const OutlineContour& contour : m_face.outline(glyph))
        out.appendContour(contourOf(contour, toPoints), /*update=*/false);
    // Every contour of the path is scaled, those it held before included.
    const double sx = kReciprocalReferenceSize * size.width;
    const double sy = kReciprocalReferenceSize * size.height;
    for (PWContour_IFWrapper& contour : out.contours())
        scaleContour(contour, sx, sy);
}

} // namespace Q7_NS
