// PWCairoCanvas: images, gradients and shadow groups, the operations that paint through
// patterns, bitmaps and groups rather than plain paths.

#include "integration/canvas/q7_cairo_canvas.h"

#include "integration/canvas/q7_cairo_blur.h"
#include "integration/images/q7_display_image.h"
#include "integration/images/q7_poppler.h"

#include "core_engine/foundation/q7_log.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/render/q7_image_display_quality.h"
#include "core_engine/render/q7_render_image_if.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <list>
#include <optional>
#include <vector>

namespace Q7_NS {

namespace {

// Gradient bitmaps and shadow rasters beyond this many pixels a side are drawn at a lower
// resolution instead of exhausting memory.
constexpr double kLargestBitmapSide = 4096.0;
// Both names stand for shared quality levels; drawDisplayImage compares its displayQuality with
// them to choose cairo's filter, and other levels keep the default one.
constexpr unsigned kFullQuality = kImageQualityFull;
constexpr unsigned kPixelatedQuality = kImageQualityMoving;

// Narrowing to float first lets a double such as 0.99999999 count as one, because it rounds to
// exactly 1.0f; the tolerance then takes in a few more float steps on either side. A NaN compares
// false.
bool nearOne(double value)
{
    return std::fabs(static_cast<float>(value) - 1.0f) < 1e-6f;
}

// Copies the curve into a vector so that makeGradientPattern can test its points, take their
// bounds and index them from the end. An empty curve gives an empty vector.
std::vector<PWPosition> pointsOf(const PWCurve_IF& curve)
{
    std::vector<PWPosition> points;
    points.reserve(curve.pointCount());
    for (size_t i = 0; i < curve.pointCount(); ++i)
        points.push_back(curve.pointAt(i));
    return points;
}

// One NaN or infinite coordinate is enough to reject a point. Such a value passed to cairo could
// put the context into an error state, which cairo never clears.
bool isFinite(const PWPosition& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// A half-open box in raster pixels: columns x up to but not including x + width, and rows
// likewise.
struct PixelBox {
    int x = 0, y = 0, width = 0, height = 0;
};



/// The smallest box of an A8 surface holding every pixel that is not fully transparent.
std::optional<PixelBox> inkedBox(cairo_surface_t* surface, PixelBox within)
{
    // The pixels are read straight from memory, so cairo has to finish any pending drawing on the
    // surface first.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Cuts the search box to the surface. The end is clamped from fromX upwards, so a box wholly
    // outside gives an empty range, not a reversed one. For example x = -3 with width 5 searches
    // columns 0 and 1.
    const int fromX = std::clamp(within.x, 0, width), toX = std::clamp(within.x + within.width, fromX, width);
    const int fromY = std::clamp(within.y, 0, height), toY = std::clamp(within.y + within.height, fromY, height);
    // The bounds start inside out, so the first inked pixel sets all four; right staying at -1
    // means that none was found.
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = fromY; y < toY; ++y) {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = fromX; x < toX; ++x) {
            // A8 holds one byte of alpha per pixel, so the column index is also the byte offset in
            // the row.
            if (row[x] == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return std::nullopt;
    // left and right are both inked columns, hence the extra one: columns 4 to 6 make a width of
    // 3.
    return PixelBox{left, top, right - left + 1, bottom - top + 1};
}

/// Where an ARGB group drew, in the identity-matrix space of `cr` (the group's user space
/// being the current one): its inked pixels' box grown by one pixel, or nothing when the
/// group is not an image or drew nothing.
std::optional<PWCairoCanvas::DeviceBox> drawnBox(cairo_t* cr, cairo_pattern_t* group)
{
    // An empty optional means the extent is unknown, as for a group that is not an ARGB image, and
    // callers then treat the whole group as possibly drawn. A group found to be blank returns a
    // zero-sized box instead.
    cairo_surface_t* surface = nullptr;
    if (cairo_pattern_get_surface(group, &surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return std::nullopt;
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            // ARGB32 keeps alpha in the top byte of a native-endian 32-bit word, so reading whole
            // words works on either byte order. Colours are premultiplied, so zero alpha means
            // nothing visible.
            if ((row[x] >> 24) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return PWCairoCanvas::DeviceBox{0, 0, 0, 0};
    // Surface pixels to the group's user space, then to the identity-matrix space of cr.
    cairo_matrix_t toUser;
    // A pattern's matrix leads from user space to the pattern, so it is inverted here to go the
    // other way.
    cairo_pattern_get_matrix(group, &toUser);
    if (cairo_matrix_invert(&toUser) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    cairo_matrix_t userToDevice;
    cairo_get_matrix(cr, &userToDevice);
    cairo_matrix_t toDevice;
    // cairo_matrix_multiply applies its first operand first: surface to user space, then user
    // space to device.
    cairo_matrix_multiply(&toDevice, &toUser, &userToDevice);
    // Pixels are the surface's own coordinates after its device offset and scale.
    double offsetX, offsetY, scaleX, scaleY;
    cairo_surface_get_device_offset(surface, &offsetX, &offsetY);
    cairo_surface_get_device_scale(surface, &scaleX, &scaleY);
    // The far edge of pixel right is right + 1, and one more pixel is the margin. Inked columns 10
    // to 19 therefore give 9 to 21. All four corners are needed because a rotating matrix can make
    // any of them the extreme.
    double xs[4] = {left - 1.0, right + 2.0, left - 1.0, right + 2.0};
    double ys[4] = {top - 1.0, top - 1.0, bottom + 2.0, bottom + 2.0};
    for (int i = 0; i < 4; ++i) {
        // Undoes the surface's device transform, in which pixel = coordinate * scale + offset,
        // before the matrix is applied.
        xs[i] = (xs[i] - offsetX) / scaleX;
        ys[i] = (ys[i] - offsetY) / scaleY;
        cairo_matrix_transform_point(&toDevice, &xs[i], &ys[i]);
    }
    return PWCairoCanvas::DeviceBox{*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
                     *std::max_element(ys, ys + 4)};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Images

void PWCairoCanvas::drawPlaceholder(cairo_t* cr, double width, double height)
{
    // A path left over in the context would otherwise be filled together with the box.
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_set_source_rgba(cr, 0.85, 0.85, 0.85, m_context.state().alpha);
    // Keeps the rectangle in the path, so the stroke below draws the outline along with the two
    // diagonals.
    cairo_fill_preserve(cr);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, width, height);
    cairo_move_to(cr, 0, height);
    cairo_line_to(cr, width, 0);
    cairo_set_source_rgba(cr, 0.45, 0.45, 0.45, m_context.state().alpha);
    cairo_set_line_width(cr, 1.0);
    // Clears a dash that the canvas state may have left on the context, so that the cross comes
    // out solid.
    cairo_set_dash(cr, nullptr, 0, 0.0);
    cairo_stroke(cr);
}

// Changes the matrix, clip and source without restoring them, so the caller must hold a save
// around it, as portray does. A 600 by 300 bitmap drawn 60 by 30 is scaled by 0.1 and -0.1 from y
// = 30: its top row lands at 30 and its bottom edge at 0.
void PWCairoCanvas::drawDisplayImage(cairo_t* cr, const DisplayImage& image, double width, double height,
                                     int displayQuality, double alpha)
{
    // Both bitmaps and PDF pages are y-down: the image is counter-flipped into the y-up
    // device space, its top row at the top of the rectangle.
    if (!safeTranslate(cr, 0.0, height) || !safeScale(cr, width / image.width(), -height / image.height()))
        return;
    // A vector page is replayed as drawing operations. The clip keeps marks beyond the page box
    // out of the rectangle's surroundings.
    if (image.isVector()) {
        cairo_rectangle(cr, 0, 0, image.width(), image.height());
        cairo_clip(cr);
        // Fading each operation by itself would let overlapping objects show through one another,
        // so the page is collected in a group and faded once. An opaque page skips that cost.
        if (alpha < 1.0)
            cairo_push_group(cr);
        poppler().pageRender(image.page(), cr);
        if (alpha < 1.0) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, alpha);
        }
        return;
    }
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    cairo_filter_t filter = CAIRO_FILTER_GOOD;
    if (displayQuality == static_cast<int>(kFullQuality))
        filter = CAIRO_FILTER_BEST;
    else if (displayQuality == static_cast<int>(kPixelatedQuality))
        filter = CAIRO_FILTER_NEAREST;
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    // Padding keeps a bitmap's filtered edges from fading into its surroundings; a PDF
    // surface would instead write a larger copy of the pixels, never the image as it is.
    const bool vectorTarget = cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_PDF;
    cairo_pattern_set_extend(cairo_get_source(cr), vectorTarget ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD);
    // With padded edges the source has no end, so this clip is what stops the paint at the image's
    // border.
    cairo_rectangle(cr, 0, 0, image.width(), image.height());
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, alpha);
}

void PWCairoCanvas::portray(const RenderImage_IF& image, int displayQuality, const PWLocation& location,
                            const PWExtents& size, bool flipHorizontally, bool flipVertically, const double& alpha)
{
    // An inactive context is only logged here; the null check on the drawing context decides
    // whether to go on.
    if (!m_context.isActive())
        q7Log("PWCairoCanvas Unactivated Canvas in portray image, line %d", __LINE__);
    const bool placeholder = !image.isValid() && image.isPlaceholder();
    if (!image.isValid() && !placeholder)
        return;
    // Fetching the context also draws any queued glyphs, so text portrayed earlier stays beneath
    // the image.
    cairo_t* cr = drawingContext();
    if (!cr)
        return;
    // The image's alpha is multiplied into the canvas state for the duration of the call, so 0.5
    // on a canvas at 0.5 draws at 0.25. Both drawing helpers use that product, and the old value
    // is put back at the end.
    const double saved = getAlpha();
    setAlpha(saved * alpha);
    {
        // Undoes the placement matrix and clip at the end of this block, before the canvas alpha
        // is reset.
        CairoAutoRestore restore(cr);
        const RenderContextState& state = m_context.state();
        const PWPosition origin = state.toDevice(location.position);
        const double w = size.width * state.unitsPerMillimetreX;
        const double h = size.height * state.unitsPerMillimetreY;
        // Moving before turning makes the location the pivot of the rotation. Sizes that are not
        // finite or are practically zero are refused, as they would lead to a matrix that cannot
        // be inverted.
        bool ok = safeTranslate(cr, origin.x, origin.y) && safeRotate(cr, location.orientation.angle)
            && std::isfinite(w) && std::isfinite(h) && std::fabs(w) > 1e-9 && std::fabs(h) > 1e-9;
        // Mirrors about the middle of the image so that it stays in its rectangle: with w = 40, a
        // point at x = 10 moves to 30.
        if (ok && flipHorizontally)
            ok = safeTranslate(cr, w / 2, 0) && safeScale(cr, -1, 1) && safeTranslate(cr, -w / 2, 0);
        if (ok && flipVertically)
            ok = safeTranslate(cr, 0, h / 2) && safeScale(cr, 1, -1) && safeTranslate(cr, 0, -h / 2);
        if (ok && placeholder) {
            // A placeholder is drawn whatever the display quality, whereas a real image is skipped
            // when the quality is negative or no display image comes back.
            drawPlaceholder(cr, w, h);
        } else if (ok && displayQuality >= 0) {
            if (const DisplayImage* display = image.getDisplayImage(static_cast<unsigned>(displayQuality)))
                drawDisplayImage(cr, *display, w, h, displayQuality, state.alpha);
        }
    }
    m_context.checkStatus(cr, "portray image");
    setAlpha(saved);
}

// ---------------------------------------------------------------------------------------------
// Gradients

cairo_pattern_t* PWCairoCanvas::makeGradientPattern(const PWCurve_IF& frame)
{
    // The caller owns the returned pattern and must destroy it; both gradient methods hand it to a
    // CairoPatternPtr. Null means that nothing is drawn.
    const RenderContextState& state = m_context.state();
    const std::vector<PWPosition> points = pointsOf(frame);
    if (points.empty() || !std::all_of(points.begin(), points.end(), isFinite))
        return nullptr;
    const PWBounds bounds = PWBounds::fromRange(points.begin(), points.end());
    cairo_pattern_t* pattern = nullptr;
    if (state.fill.kind == kRadialGradientFill) {
        const PWPosition c = state.toDevice(bounds.centre);
        // The radius is the distance from the centre of the frame's bounds to its first point: 40
        // by 30 device units away gives 50. With a rectangular frame the end colour is thus
        // reached at the corners.
        const PWPosition p = state.toDevice(points.front() - bounds.centre);
        const double r = static_cast<float>(std::hypot(p.x, p.y));
        pattern = cairo_pattern_create_radial(c.x, c.y, 0.0, c.x, c.y, r);
    } else if (state.fill.kind == kLinearGradientFill) {
        // Counts points back from the end of the frame; a frame too short for the request yields a
        // default position.
        auto fromEnd = [&points](size_t back) {
            return points.size() > back ? points[points.size() - 1 - back] : PWPosition();
        };
        const PWPosition a = fromEnd(0);
        const PWPosition b = fromEnd(1);
        const PWPosition c = fromEnd(2);
        // The last edge of the frame, taken backwards, sets the gradient's base direction, and the
        // fill's angle turns it further. An edge shorter than the tolerance has no direction to
        // normalise.
        PWPosition dir = b - a;
        if (std::fabs(dir.x) < kPWTolerance && std::fabs(dir.y) < kPWTolerance)
            return nullptr;
        dir.normalise();
        if (std::fabs(state.fill.gradientAngle) >= kPWTolerance)
            dir = dir.rotated(state.fill.gradientAngle);
        // In a rectangle, the last point and the one two before it are opposite corners, so h is
        // the diagonal. Going that far both ways from the centre crosses the frame at any angle: a
        // 30 by 40 frame has corners 25 from the centre and h = 50.
        const double h = static_cast<float>(distance(c, a));
        const PWLineSegDef across(bounds.centre - dir * h, bounds.centre + dir * h);
        std::list<PWPosition> hits;
        if (!intersectPolyLineWithSegment(frame, across, hits) || hits.empty())
            return nullptr;
        // The first and last crossings with the frame become the places of the first and second
        // colour.
        const PWPosition start = state.toDevice(hits.front());
        const PWPosition end = state.toDevice(hits.back());
        pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    } else {
        return nullptr;
    }
    // The canvas alpha goes into the colour stops, once; nothing painted from the pattern
    // applies it again.
    const CairoRGBA from = toCairoRGBA(state.fillColour, state.fill.primaryAlpha * state.alpha, false);
    const CairoRGBA to = toCairoRGBA(state.secondaryFillColour, state.fill.secondaryAlpha * state.alpha, false);
    cairo_pattern_add_color_stop_rgba(pattern, 0.0, from.red, from.green, from.blue, from.alpha);
    cairo_pattern_add_color_stop_rgba(pattern, 1.0, to.red, to.green, to.blue, to.alpha);
    // Parts of the region beyond the gradient's ends take the nearest end colour instead of
    // staying blank.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // cairo reports failure through an error pattern rather than null, and that object still has
    // to be released.
    if (cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(pattern);
        return nullptr;
    }
    return pattern;
}

void PWCairoCanvas::portrayGradient(const PWRegion_IF& region, const PWCurve_IF& frame)
{
    cairo_t* cr = drawingContext();
    if (!cr)
        return;
    const int kind = m_context.state().fill.kind;
    // Any other fill kind is painted flat with the state's fill colour, and the frame is not used.
    if (kind != kLinearGradientFill && kind != kRadialGradientFill) {
        addRegion(cr, region);
        fillCurrentPath(cr, m_context.fillRGBA());
        m_context.checkStatus(cr, "portrayGradient");
        return;
    }
    CairoPatternPtr pattern(makeGradientPattern(frame));
    if (!pattern)
        return;
    {
        CairoAutoRestore restore(cr);
        addRegion(cr, region);
        // The clip is computed with the fill rule in force at that moment, so the rule must be set
        // first or holes in the region could be filled.
        setFillRule(cr);
        cairo_clip(cr);
        cairo_set_source(cr, pattern.get());
        cairo_paint(cr);
    }
    m_context.checkStatus(cr, "portrayGradient");
}

void PWCairoCanvas::portrayGradientWithAlpha(const PWRegion_IF& region, const PWCurve_IF& frame)
{
    const RenderContextState& state = m_context.state();
    // With canvas and both colours opaque there is nothing to blend, so the direct vector gradient
    // is enough.
    const bool opaque = nearOne(state.alpha) && nearOne(state.fill.primaryAlpha) && nearOne(state.fill.secondaryAlpha);
    const int kind = state.fill.kind;
    // Other fill kinds are flat fills whatever their alpha, on every target.
    if (!m_context.rastersGradientsWithAlpha() || opaque
        || (kind != kLinearGradientFill && kind != kRadialGradientFill)) {
        portrayGradient(region, frame);
        return;
    }
    cairo_t* cr = drawingContext();
    if (!cr)
        return;
    const PWBounds bounds = region.bounds();
    const PWPosition o = state.toDevice(bounds.origin);
    const double w = bounds.extents.width * state.unitsPerMillimetreX;
    const double h = bounds.extents.height * state.unitsPerMillimetreY;
    // A bitmap needs a positive, finite size; this also protects the division and the integer
    // casts below.
    if (!bounds.valid || !isFinite(o) || !std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0)
        return;
    CairoPatternPtr pattern(makeGradientPattern(frame));
    if (!pattern)
        return;
    // Rounded up so the bitmap covers the whole region; capped, at a lower resolution.
    const double k = std::min(1.0, kLargestBitmapSide / std::max(std::ceil(w), std::ceil(h)));
    const int pw = static_cast<int>(std::ceil(w * k));
    const int ph = static_cast<int>(std::ceil(h * k));
    CairoSurfacePtr bitmap(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph));
    if (cairo_surface_status(bitmap.get()) != CAIRO_STATUS_SUCCESS)
        return;
    {
        CairoContextPtr painter(cairo_create(bitmap.get()));
        cairo_matrix_t toBitmap;
        // Maps device units to bitmap pixels and turns y over, since bitmap rows run downwards.
        // With k = 1, origin (10, 20) and ph = 30, the point (10, 20) goes to (0, 30) and (10, 50)
        // to (0, 0).
        cairo_matrix_init(&toBitmap, k, 0, 0, -k, -o.x * k, ph + o.y * k);
        cairo_set_matrix(painter.get(), &toBitmap);
        // A source is fixed to the matrix in force when it is set, so the matrix has to come first
        // for the gradient to line up.
        cairo_set_source(painter.get(), pattern.get());
        cairo_paint(painter.get());
    }
    {
        CairoAutoRestore restore(cr);
        // The region is added in device units, so it must be clipped before the bitmap's matrix is
        // applied.
        addRegion(cr, region);
        setFillRule(cr);
        cairo_clip(cr);
        cairo_matrix_t fromBitmap;
        // The exact inverse of toBitmap: pixel (0, 0) returns to (o.x, o.y + ph / k), the top left
        // corner.
        cairo_matrix_init(&fromBitmap, 1 / k, 0, 0, -1 / k, o.x, o.y + ph / k);
        if (safeTransform(cr, fromBitmap)) {
            cairo_set_source_surface(cr, bitmap.get(), 0, 0);
            cairo_paint(cr);
        }
    }
    m_context.checkStatus(cr, "portrayGradientWithAlpha");
}

// ---------------------------------------------------------------------------------------------
// Shadow groups

void PWCairoCanvas::beginShadowGroup()
{
    if (!m_context.isActive())
        q7Log("PWCairoCanvas Unactivated Canvas in beginShadowGroup, line %d", __LINE__);
    cairo_t* cr = drawingContext();
    // Groups do not nest: a second begin while one is open does nothing, and the first end closes
    // it.
    if (!cr || m_shadowContext)
        return;
    // From here on drawing on this context collects in the group instead of reaching the target,
    // until endShadowGroup pops it.
    cairo_push_group(cr);
    m_shadowContext = cr;
}

void PWCairoCanvas::endShadowGroup()
{
    if (!m_context.isActive())
        q7Log("PWCairoCanvas Unactivated Canvas in endShadowGroup, line %d", __LINE__);
    // Has to come before the pop: glyphs still queued are drawn now, while the group is open, and
    // so become part of it and of its shadow.
    cairo_t* cr = drawingContext();
    // The group is popped only from the context it was pushed on, because a pop without its push
    // is an error in cairo.
    if (m_shadowContext && cr == m_shadowContext) {
        CairoPatternPtr group(cairo_pop_group(cr));
        const std::optional<DeviceBox> drawn = drawnBox(cr, group.get());
        // The shadow goes down first, so that the group painted afterwards covers it.
        compositeShadow(cr, group.get(), drawn);
        cairo_save(cr);
        cairo_set_source(cr, group.get()); // locked to the user space the group was drawn in
        if (drawn) {
            // Outside what the group drew its pixels are transparent: painting them is wasted.
            cairo_identity_matrix(cr);
            // For a group known to be blank this box has no area, so the clip lets nothing
            // through.
            cairo_rectangle(cr, drawn->left, drawn->top, drawn->right - drawn->left, drawn->bottom - drawn->top);
            cairo_clip(cr);
        }
        cairo_paint(cr);
        cairo_restore(cr);
        m_context.checkStatus(cr, "endShadowGroup");
    }
    m_shadowContext = nullptr;
    // Popping the group brought back the context's state from before it: whatever was set
    // inside goes on again, as the setters leave alone a value the state already holds.
    m_context.applyToAll(&CairoRenderContext::applyState);
}

// Renders the group's alpha into a mask, blurs it and paints the shadow colour through it at the
// offset. An invalid blur or offset, an empty area or a failed allocation leaves the shadow out,
// and the group itself is still painted by the caller.
void PWCairoCanvas::compositeShadow(cairo_t* cr, cairo_pattern_t* group, const std::optional<DeviceBox>& drawnArea)
{
    const RenderContextState& state = m_context.state();
    const ShadowAttributes& shadow = state.shadow;
    const double blur = static_cast<float>(shadow.blur);
    const double dx = shadow.offset.x * state.unitsPerMillimetreX;
    const double dy = -shadow.offset.y * state.unitsPerMillimetreY; // cairo's device space is y-down
    if (!std::isfinite(blur) || !std::isfinite(dx) || !std::isfinite(dy) || blur < 0)
        return;

    // The raster covers what can be seen: the clip, in device units.
    double x1, y1, x2, y2;
    // Clip extents come in user space. The four corners are converted one by one because the box
    // may be rotated in device space.
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    double xs[4] = {x1, x2, x1, x2};
    double ys[4] = {y1, y1, y2, y2};
    for (int i = 0; i < 4; ++i)
        cairo_user_to_device(cr, &xs[i], &ys[i]);
    // Ink just outside the clip can still cast a shadow into it, so the raster grows by the offset
    // and twice the blur. A clip from 0 to 100 with dx = 5 and blur = 4 gives -13 to 113.
    const double left = *std::min_element(xs, xs + 4) - std::fabs(dx) - 2 * blur;
    const double top = *std::min_element(ys, ys + 4) - std::fabs(dy) - 2 * blur;
    const double right = *std::max_element(xs, xs + 4) + std::fabs(dx) + 2 * blur;
    const double bottom = *std::max_element(ys, ys + 4) + std::fabs(dy) + 2 * blur;
    // A NaN or infinite edge makes the sum non-finite, so one test covers the four.
    if (!std::isfinite(left + top + right + bottom) || right <= left || bottom <= top)
        return;
    double ppu = m_context.shadowPixelsPerDeviceUnit();
    // Lowers the resolution of a large area instead of cutting it: 8192 units at one pixel each
    // drop to 0.5.
    ppu = std::min(ppu, kLargestBitmapSide / std::max(right - left, bottom - top));
    const int pw = static_cast<int>(std::ceil((right - left) * ppu));
    const int ph = static_cast<int>(std::ceil((bottom - top) * ppu));
    CairoSurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, pw, ph));
    if (pw < 1 || ph < 1 || cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS)
        return;
    {
        CairoContextPtr painter(cairo_create(mask.get()));
        // Together these map a device coordinate to (x - left) * ppu: with left = -13 and ppu = 2,
        // x = 0 falls on pixel 26.
        cairo_scale(painter.get(), ppu, ppu);
        cairo_translate(painter.get(), -left, -top);
        if (drawnArea) {
            // Beyond what the group drew it is transparent; the margin covers the filter's reach.
            cairo_rectangle(painter.get(), drawnArea->left - 2, drawnArea->top - 2,
                            drawnArea->right - drawnArea->left + 4, drawnArea->bottom - drawnArea->top + 4);
            cairo_clip(painter.get());
        }
        cairo_matrix_t userToDevice;
        cairo_get_matrix(cr, &userToDevice);
        // The group is locked to the user space of cr, so that matrix is added to put it where cr
        // would paint it.
        cairo_transform(painter.get(), &userToDevice);
        // An A8 surface stores no colour, so painting the group here keeps just its alpha.
        cairo_set_source(painter.get(), group);
        cairo_paint(painter.get());
    }
    // The group usually covers a small part of the clip: only the box around what it drew,
    // grown by the blur's reach, is blurred and composited. Beyond the reach the blur leaves
    // zeros, so the pixels are those of blurring the whole raster.
    PixelBox searched{0, 0, pw, ph};
    if (drawnArea) {
        // The margin of 3 is one more than the clip used above, so the search takes in whatever
        // was painted. With the box at 20, left = -13 and ppu = 2, the search starts at pixel 60
        // and the clip at 62.
        const double fromX = std::floor((drawnArea->left - 3 - left) * ppu);
        const double fromY = std::floor((drawnArea->top - 3 - top) * ppu);
        const double toX = std::ceil((drawnArea->right + 3 - left) * ppu);
        const double toY = std::ceil((drawnArea->bottom + 3 - top) * ppu);
        // If the box is not finite, the search stays on the whole raster.
        if (std::isfinite(fromX + fromY + toX + toY)) {
            // Clamping while still in double keeps the cast within the range of int.
            searched.x = static_cast<int>(std::clamp(fromX, 0.0, double(pw)));
            searched.y = static_cast<int>(std::clamp(fromY, 0.0, double(ph)));
            searched.width = static_cast<int>(std::clamp(toX, 0.0, double(pw))) - searched.x;
            searched.height = static_cast<int>(std::clamp(toY, 0.0, double(ph))) - searched.y;
        }
    }
    const std::optional<PixelBox> drawn = inkedBox(mask.get(), searched);
    if (!drawn)
        return;
    // The blur value is a Gaussian's width in device units; half of it is its deviation.
    const double sigma = blur * 0.5 * ppu;
    // One pixel beyond the blur's own spread, so that the cut edges of the part fall where the
    // blur has left zeros.
    const int reach = blurSpread(sigma) + 1;
    const int partLeft = std::max(0, drawn->x - reach);
    const int partTop = std::max(0, drawn->y - reach);
    // The sum is made in 64 bits so that a large reach cannot overflow before it is limited to the
    // raster.
    const int partRight = static_cast<int>(std::min<long long>(pw, static_cast<long long>(drawn->x) + drawn->width + reach));
    const int partBottom = static_cast<int>(std::min<long long>(ph, static_cast<long long>(drawn->y) + drawn->height + reach));
    blurAlphaRegion(mask.get(), sigma, partLeft, partTop, partRight - partLeft, partBottom - partTop);
    // This surface is a view onto the mask's pixels, not a copy, so it shows the blurred values.
    CairoSurfacePtr part(cairo_surface_create_for_rectangle(mask.get(), partLeft, partTop, partRight - partLeft,
                                                            partBottom - partTop));
    // Makes ppu pixels count as one device unit, so the part is drawn at its true size whatever
    // the raster's resolution.
    cairo_surface_set_device_scale(part.get(), ppu, ppu);
    CairoAutoRestore restore(cr);
    // The positions below are in device units already, so the matrix of cr must not apply to them
    // again.
    cairo_identity_matrix(cr);
    const CairoRGBA colour = toCairoRGBA(shadow.colour, shadow.alpha, false);
    cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha);
    // The part's pixel offset is turned back into device units and added to the raster's corner
    // and the shadow's offset: left = -13, dx = 5, partLeft = 40 and ppu = 2 give x = 12.
    cairo_mask_surface(cr, part.get(), left + dx + partLeft / ppu, top + dy + partTop / ppu);
}

} // namespace Q7_NS
