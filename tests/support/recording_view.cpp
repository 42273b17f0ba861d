/*
 * Turns the calls a drawing routine makes into lines of text that a test can compare. A setter
 * stores its value, where a getter reads it back, and then passes a line to note(). The portray
 * overloads leave no state behind beyond that line. isVisible() stands apart: it raises a counter
 * and compares the placed bounds with the visible area, leaving the log untouched. Log order is
 * therefore call order, and clear() starts a new recording.
 */
#include "support/recording_view.h"

#include "core_engine/geometry/q7_path.h"

#include <sstream>

using namespace Q7_NS;

namespace pw_test {

namespace {

// Uses default stream formatting, so at most six significant digits appear and trailing zeros
// vanish: position (10.0, 2.5) with angle 0 gives "10 2.5 0". Expected log lines have to be
// written the same way.
std::string placementText(const PWLocation& placement)
{
    std::ostringstream text;
    text << placement.position.x << " " << placement.position.y << " " << placement.orientation.angle;
    return text.str();
}

} // namespace

RecordingView::RecordingView() = default;
RecordingView::~RecordingView() = default;

// Leaves no log line. Passing an area whose valid flag is false makes everything visible again.
void RecordingView::setVisibleArea(const PWBounds& area) { m_visibleArea = area; }

// Forgets what was recorded, but keeps the visible area, device scale, location, font and other
// drawing state, so a test can set up once and record several passes.
void RecordingView::clear()
{
    m_log.clear();
    m_transforms.clear();
    m_visibilityTests = 0;
}

void RecordingView::setLocation(const PWLocation& location)
{
    m_location = location;
    note("setLocation " + placementText(location));
}

void RecordingView::setTransform(const PWLocation& placement)
{
    // Kept as a full value beside the log line, since the text rounds its numbers; compare
    // transforms() when exact values matter.
    m_transforms.push_back(placement);
    note("setTransform " + placementText(placement));
}

bool RecordingView::isVisible(const PWBounds& bounds, const PWLocation& placement) const
{
    // Counted before the early return, so calls made while no area is set are included.
    ++m_visibilityTests;
    if (!m_visibleArea.valid)
        return true;
    // As the real views do, the bounds' valid flag is not consulted.
    PWBounds box = bounds;
    box.valid = true;
    const PWBounds placed = transformBounds(box, placement);
    const PWBounds& area = m_visibleArea;
    // Two intervals overlap when each starts no later than the other ends, checked on both axes.
    // With an area covering x from 0 to 100, a box starting at x = 100 still passes because of <=,
    // while one starting at 101 fails.
    return placed.origin.y <= area.origin.y + area.extents.height &&
           area.origin.y <= placed.origin.y + placed.extents.height &&
           placed.origin.x <= area.origin.x + area.extents.width &&
           area.origin.x <= placed.origin.x + placed.extents.width;
}

void RecordingView::setAlpha(const double& alpha)
{
    m_alpha = alpha;
    note("setAlpha");
}

void RecordingView::setClippingRegion(const PWRegion_IF&, bool) { note("setClippingRegion"); }
void RecordingView::restoreClippingRegion() { note("restoreClippingRegion"); }

void RecordingView::setAntialias(bool antialias)
{
    m_antialias = antialias;
    note("setAntialias");
}

void RecordingView::setDrawMode(const uint16_t& mode)
{
    m_drawMode = mode;
    note("setDrawMode");
}

// Reports success without keeping the bounds; getClipBounds() returns a default value whatever was
// passed.
bool RecordingView::setClipBounds(const PWBounds&)
{
    note("setClipBounds");
    return true;
}

void RecordingView::setShadow(const ShadowAttributes& shadow)
{
    m_shadow = shadow;
    note("setShadow");
}

void RecordingView::beginShadow(const ShadowAttributes& shadow)
{
    // Shares m_shadow with setShadow(), so getShadow() gives the attributes from whichever was
    // called last. endShadow() does not reset them.
    m_shadow = shadow;
    note("beginShadow");
}

void RecordingView::setStrokeAttributes(const StrokeAttributes& attributes)
{
    m_strokeAttributes = attributes;
    note("setStrokeAttributes");
}

void RecordingView::setFillAttributes(const FillAttributes& attributes)
{
    m_fillAttributes = attributes;
    note("setFillAttributes");
}

void RecordingView::setFont(const Font_IF* font)
{
    // Stores the bare pointer without taking ownership; the font must outlive any use of what
    // getFont() returns.
    m_font = font;
    note("setFont");
}

void RecordingView::setTextAttributes(const GlyphRenderAttributes& attributes)
{
    m_textAttributes = attributes;
    note("setTextAttributes");
}

// The colour itself is dropped: the log shows that a colour was set, not which one.
void RecordingView::setStrokeColour(const ColourVal&) { note("setStrokeColour"); }
void RecordingView::setFillColour(const ColourVal&) { note("setFillColour"); }

void RecordingView::portray(const PWLineSegment_IF&, int) { note("portray segment"); }
void RecordingView::portray(const PWPolyLine_IF&, int) { note("portray polyline"); }
void RecordingView::portray(const PWBezier_IF&, int) { note("portray bezier"); }
void RecordingView::portray(const PWContour_IF&, int) { note("portray contour"); }

// The one portray overload that logs geometry: origin, then width and height. A path with origin
// (0, 5) and extents 10 by 20 gives "portray path 0 5 10 20".
void RecordingView::portray(const PWPath_IF& path, int)
{
    const PWBounds bounds = path.bounds();
    std::ostringstream text;
    text << "portray path " << bounds.origin.x << " " << bounds.origin.y << " " << bounds.extents.width << " "
         << bounds.extents.height;
    note(text.str());
}

void RecordingView::portray(const PWRegion_IF&, bool) { note("portray region"); }

void RecordingView::portray(const RenderImage_IF&, int, const PWExtents&, const double&, bool, bool, bool)
{
    note("portray image");
}

void RecordingView::portray(const GlyphRecord&, bool) { note("portray glyph"); }
void RecordingView::portray(const std::vector<Glyph>&, const std::vector<PWPosition>&, const PWLocation&)
{
    note("portray glyphs");
}
void RecordingView::portrayExternalLinkSourceRect(const std::string&, const PWBounds&) { note("external link"); }
void RecordingView::portrayInternalLinkSourceRect(const std::string&, const PWBounds&) { note("internal link"); }
void RecordingView::addLinkDestination(const std::string&, const PWPosition&) { note("link destination"); }

// The overloads taking a style handle add "styled" to their line, so a test can tell which family
// was called. The styled path line carries no bounds, unlike its plain counterpart.
void RecordingView::portray(const PWLineSegment_IF&, const HandleType<StrokeRenderStyle>&, int)
{
    note("portray styled segment");
}
void RecordingView::portray(const PWPolyLine_IF&, const HandleType<StrokeRenderStyle>&, int)
{
    note("portray styled polyline");
}
void RecordingView::portray(const PWBezier_IF&, const HandleType<StrokeRenderStyle>&, int)
{
    note("portray styled bezier");
}
void RecordingView::portray(const PWContour_IF&, const HandleType<StrokeRenderStyle>&, int)
{
    note("portray styled contour");
}
void RecordingView::portray(const PWPath_IF&, const HandleType<StrokeRenderStyle>&, int)
{
    note("portray styled path");
}
void RecordingView::portray(const PWRegion_IF&, const HandleType<FillRenderStyle>&, bool)
{
    note("portray styled region");
}
void RecordingView::portray(const GlyphRecord&, const HandleType<GlyphRenderStyle>&, bool)
{
    note("portray styled glyph");
}
void RecordingView::portray(const std::vector<Glyph>&, const HandleType<GlyphRenderStyle>&,
                            const std::vector<PWPosition>&, const PWLocation&)
{
    note("portray styled glyphs");
}

} // namespace pw_test
