/*
 * Test double for drawing code: state setters store their argument in a member and count the call
 * through note(), while the portray overloads count the call and mostly add a line of text to the
 * log. Geometry is reduced to text by two helpers, one writing every point and one only the
 * bounding box. Glyph runs and images leave no log line. Placements, link rectangles, destinations
 * and clip bounds go into "last" members that the next call of the same kind overwrites.
 */
#include "support/recording_canvas.h"

#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_curve.h"
#include "core_engine/geometry/q7_path.h"

#include <sstream>

using namespace Q7_NS;

namespace pw_test {

namespace {

// Streams use their default number format, so 2.0 is written as "2" and fractions keep six
// significant digits. A curve without points yields the name alone.
std::string pointsText(const char* name, const PWCurve_IF& curve)
{
    std::ostringstream text;
    text << name;
    for (size_t i = 0; i < curve.pointCount(); ++i)
        text << " " << curve.pointAt(i).x << " " << curve.pointAt(i).y;
    return text.str();
}

// The last two numbers are width and height, not the far corner: origin (1, 2) with extents 3 by 4
// gives "region 1 2 3 4".
std::string boundsText(const char* name, const PWBounds& bounds)
{
    std::ostringstream text;
    text << name << " " << bounds.origin.x << " " << bounds.origin.y << " " << bounds.extents.width << " "
         << bounds.extents.height;
    return text.str();
}

} // namespace

// Leaves the scale at its default of 1.0, so device units and millimetres coincide.
RecordingCanvas::RecordingCanvas() : RecordingCanvas(PWExtents(100.0, 100.0)) {}

RecordingCanvas::RecordingCanvas(const PWExtents& extents, double unitsPerMillimetre)
    : m_extents(extents), m_unitsPerMillimetre(unitsPerMillimetre)
{
}

// Looks up with find because operator[] would insert an entry and cannot be used in a const
// method. An operation that was never noted counts as 0, and so does a misspelt name.
int RecordingCanvas::count(const std::string& operation) const
{
    const auto found = m_counts.find(operation);
    return found == m_counts.end() ? 0 : found->second;
}

void RecordingCanvas::activate()
{
    m_active = true;
    note("activate");
}

void RecordingCanvas::deactivate()
{
    m_active = false;
    note("deactivate");
}

bool RecordingCanvas::prepare()
{
    note("prepare");
    // isPrepared() follows the configured result only from here on; setPrepareResult(false) alone
    // does not change it.
    m_prepared = m_prepareResult;
    return m_prepared;
}

PWPosition RecordingCanvas::deviceToMillimetres(const PWPosition& device) const
{
    // At 4 units per millimetre, a device coordinate of 10 becomes 2.5 mm.
    return device / m_unitsPerMillimetre;
}

PWPosition RecordingCanvas::deviceExtentToMillimetres(const PWPosition& device) const
{
    // Same formula as for positions, because this mapping has a scale but no origin offset.
    return device / m_unitsPerMillimetre;
}

PWPosition RecordingCanvas::millimetresToDevice(const PWPosition& millimetres) const
{
    return millimetres * m_unitsPerMillimetre;
}

void RecordingCanvas::setAlpha(const double& alpha)
{
    m_alpha = alpha;
    note("setAlpha");
}

void RecordingCanvas::setClippingRegion(const PWRegion_IF& region)
{
    // Each set adds a level, so the depth tells how many restores are still owed.
    ++m_clipDepth;
    m_lastClipBounds = region.bounds();
    note("setClippingRegion");
}

void RecordingCanvas::restoreClippingRegion()
{
    // The depth is not held at zero, so a restore without a matching set shows as -1. The last
    // clip bounds stay as they were.
    --m_clipDepth;
    note("restoreClippingRegion");
}

void RecordingCanvas::setAntialias(bool antialias)
{
    m_antialias = antialias;
    note("setAntialias");
}

void RecordingCanvas::setDrawMode(const uint16_t& drawMode)
{
    m_drawMode = drawMode;
    note("setDrawMode");
}

void RecordingCanvas::setShadow(const ShadowAttributes& shadow)
{
    m_shadow = shadow;
    note("setShadow");
}

void RecordingCanvas::setStrokeColour(const ColourVal& colour)
{
    m_strokeColour = colour;
    note("setStrokeColour");
}

void RecordingCanvas::setStrokeAttributes(const StrokeAttributes& attributes)
{
    m_stroke = attributes;
    note("setStrokeAttributes");
}

void RecordingCanvas::setFillColour(const ColourVal& colour)
{
    m_fillColour = colour;
    note("setFillColour");
}

void RecordingCanvas::setSecondaryFillColour(const ColourVal& colour)
{
    m_secondaryFillColour = colour;
    note("setSecondaryFillColour");
}

void RecordingCanvas::setFillAttributes(const FillAttributes& attributes)
{
    m_fill = attributes;
    note("setFillAttributes");
}

void RecordingCanvas::setFont(const Font_IF* font)
{
    // Keeps the bare pointer without taking ownership; the font must outlive any use made of
    // getFont().
    m_font = font;
    note("setFont");
}

void RecordingCanvas::setTextAttributes(const GlyphRenderAttributes& attributes)
{
    m_text = attributes;
    note("setTextAttributes");
}

void RecordingCanvas::portray(const PWLineSegment_IF& segment)
{
    // The count key is "portray segment", while the log line starts with just "segment".
    note("portray segment");
    m_log.push_back(pointsText("segment", segment));
}

void RecordingCanvas::portray(const PWCurve_IF& polyline, bool closed)
{
    note("portray polyline");
    // Closed and open polylines share one count; only the log line tells them apart.
    m_log.push_back(pointsText(closed ? "closed polyline" : "polyline", polyline));
}

void RecordingCanvas::portray(const PWCurve_IF& bezier)
{
    note("portray bezier");
    m_log.push_back(pointsText("bezier", bezier));
}

void RecordingCanvas::portray(const PWContour_IF& contour)
{
    note("portray contour");
    // Only the bounds are logged, so different contours with equal bounds give the same line.
    m_log.push_back(boundsText("contour", contour.bounds()));
}

void RecordingCanvas::portray(const PWPath_IF& path)
{
    note("portray path");
    m_log.push_back(boundsText("path", path.bounds()));
}

void RecordingCanvas::portray(const PWRegion_IF& region, const PWCurve_IF& frame)
{
    note("portray region");
    // The frame is kept outside the log, whose line holds the region's own bounds.
    m_lastRegionFrame = frame.bounds();
    m_log.push_back(boundsText("region", region.bounds()));
}

void RecordingCanvas::portray(const Glyph& glyph, const PWLocation& location)
{
    note("portray glyph");
    // The location is readable through lastPlacement() and is not part of the log line.
    m_lastPlacement = location;
    m_log.push_back("glyph " + std::to_string(glyph));
}

void RecordingCanvas::portray(const std::vector<Glyph>&, const std::vector<PWPosition>&, const PWLocation&)
{
    // A glyph run is only counted: log and last placement stay unchanged.
    note("portray glyphs");
}

void RecordingCanvas::portray(const RenderImage_IF&, int, const PWLocation& location, const PWExtents& size, bool,
                              bool, const double&)
{
    // Images share the last placement with single glyphs, so read it before the next of either is
    // drawn.
    note("portray image");
    m_lastPlacement = location;
    m_lastImageSize = size;
}

void RecordingCanvas::portrayExternalLinkSourceRect(const std::string&, const PWBounds& bounds)
{
    note("portrayExternalLinkSourceRect");
    // Both link kinds write this member; the counts show which kind was called.
    m_lastLinkRect = bounds;
}

void RecordingCanvas::portrayInternalLinkSourceRect(const std::string&, const PWBounds& bounds)
{
    note("portrayInternalLinkSourceRect");
    m_lastLinkRect = bounds;
}

void RecordingCanvas::addLinkDestination(const std::string&, const PWPosition& point)
{
    note("addLinkDestination");
    m_lastDestination = point;
}

} // namespace pw_test
