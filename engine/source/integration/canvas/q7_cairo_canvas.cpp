#include "integration/canvas/q7_cairo_canvas.h"

#include "core_engine/foundation/q7_log.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_curve.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/geometry/q7_polyline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace Q7_NS {

namespace {

struct DashPoint {
    double x;
    double y;
};
/// One "on" stretch of a dashed path, turning corners with it, in user space.
using DashStretch = std::span<const DashPoint>;

/// The stretches of a dashed path, their points kept end to end: a frame's outline has
/// hundreds of dashes of two or three points each.
class DashStretches {
public:
    void add(const std::vector<DashPoint>& stretch)
    {
        m_points.insert(m_points.end(), stretch.begin(), stretch.end());
        m_ends.push_back(m_points.size());
    }
    std::size_t size() const { return m_ends.size(); }
    DashStretch operator[](std::size_t index) const
    {
        const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
        return DashStretch(m_points.data() + begin, m_ends[index] - begin);
    }

private:
    std::vector<DashPoint> m_points;
    std::vector<std::size_t> m_ends;
};

/// One period of a dash pattern as cairo walks it: an even number of dashes, none negative, with a
/// period above zero.
struct DashCycle {
    std::vector<double> dashes;
    double period = 0.0;
    double offset = 0.0;
};

/// The pattern of cairo's dash settings as it is walked; nothing for one that cannot be.
std::optional<DashCycle> walkablePattern(std::vector<double> dashes, double offset)
{
    if (dashes.empty() || !std::isfinite(offset))
        return std::nullopt;
    // An odd pattern repeats with on and off swapped.
    if (dashes.size() % 2 != 0)
        dashes.insert(dashes.end(), dashes.begin(), dashes.end());
    double period = 0.0;
    for (double dash : dashes) {
        if (!std::isfinite(dash) || dash < 0.0)
            return std::nullopt;
        period += dash;
    }
    if (!(period > 0.0))
        return std::nullopt;
    return DashCycle{std::move(dashes), period, offset};
}

/// An upright box in user space, as cairo gives clip extents.
struct DashBox {
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;
    double top = 0.0;

    DashBox grownBy(double margin) const { return {left - margin, bottom - margin, right + margin, top + margin}; }
};

/// One straight piece of a flattened path, with its length (above zero).
struct DashSegment {
    DashPoint from;
    DashPoint to;
    double length;

    /// The point at a length along the segment.
    DashPoint at(double t) const
    {
        return DashPoint{from.x + (to.x - from.x) * (t / length), from.y + (to.y - from.y) * (t / length)};
    }
};

/// The stretch [from, to] of a segment (in lengths along it) inside a box; empty when
/// from > to.
struct SegmentStretch {
    double from;
    double to;
};

SegmentStretch stretchInside(const DashSegment& segment, const DashBox& box)
{
    SegmentStretch stretch{0.0, segment.length};
    const auto within = [&](double origin, double delta, double low, double high) {
        if (delta == 0.0) {
            if (origin < low || origin > high)
                stretch.from = segment.length + 1.0;
            return;
        }
        double enter = (low - origin) / delta * segment.length;
        double leave = (high - origin) / delta * segment.length;
        if (enter > leave)
            std::swap(enter, leave);
        stretch.from = std::max(stretch.from, enter);
        stretch.to = std::min(stretch.to, leave);
    };
    within(segment.from.x, segment.to.x - segment.from.x, box.left, box.right);
    within(segment.from.y, segment.to.y - segment.from.y, box.bottom, box.top);
    return stretch;
}

/// Walks a flattened path through a dash pattern as cairo's own dashing does (restarting at
/// every subpath, from the offset, with closing segments dashed too) and keeps the dashes that
/// come within reach of the clip.
class DashWalker {
public:
    /// Dashes are kept when they meet `reach`; beyond `near` none is even made.
    DashWalker(const DashCycle& pattern, const DashBox& reach, const DashBox& near)
        : m_pattern(pattern), m_reach(reach), m_near(near)
    {
    }

    /// Walks the whole path; false when the pattern is too fine to walk (cairo draws that one).
    bool walk(const cairo_path_t& flat)
    {
        DashPoint start{0.0, 0.0};
        DashPoint current{0.0, 0.0};
        bool open = false;
        for (int i = 0; i < flat.num_data && !m_tooMany; i += flat.data[i].header.length) {
            const cairo_path_data_t* data = &flat.data[i];
            switch (data[0].header.type) {
            case CAIRO_PATH_MOVE_TO:
                finishDash();
                start = current = DashPoint{data[1].point.x, data[1].point.y};
                restartPattern();
                open = true;
                break;
            case CAIRO_PATH_LINE_TO: {
                const DashPoint to{data[1].point.x, data[1].point.y};
                if (open)
                    walkSegment(current, to);
                current = to;
                break;
            }
            case CAIRO_PATH_CLOSE_PATH:
                if (open)
                    walkSegment(current, start);
                current = start;
                break;
            default:
                break;
            }
        }
        finishDash();
        return !m_tooMany;
    }

    DashStretches take() { return std::move(m_kept); }

private:
    // A pattern far finer than a pixel would take forever to walk.
    static constexpr std::size_t kMostDashSteps = 4'000'000;

    /// Back to the pattern's start, moved on by the offset: which dash, whether it is on, and
    /// how much of it is left.
    void restartPattern()
    {
        const std::vector<double>& dashes = m_pattern.dashes;
        double into = std::fmod(m_pattern.offset, m_pattern.period);
        if (into < 0.0)
            into += m_pattern.period;
        m_index = 0;
        m_on = true;
        while (into >= dashes[m_index]) {
            into -= dashes[m_index];
            m_on = !m_on;
            m_index = (m_index + 1) % dashes.size();
        }
        m_remain = dashes[m_index] - into;
    }

    void nextDash()
    {
        m_on = !m_on;
        m_index = (m_index + 1) % m_pattern.dashes.size();
        m_remain = m_pattern.dashes[m_index];
    }

    /// Adds a point to the dash being drawn.
    void extend(const DashPoint& p)
    {
        if (m_dash.empty()) {
            m_lowX = m_highX = p.x;
            m_lowY = m_highY = p.y;
        } else {
            m_lowX = std::min(m_lowX, p.x);
            m_highX = std::max(m_highX, p.x);
            m_lowY = std::min(m_lowY, p.y);
            m_highY = std::max(m_highY, p.y);
        }
        m_dash.push_back(p);
    }

    /// Ends the dash being drawn, keeping it if it reaches the clip.
    void finishDash()
    {
        if (m_dash.size() >= 2 && m_highX >= m_reach.left && m_lowX <= m_reach.right && m_highY >= m_reach.bottom &&
            m_lowY <= m_reach.top)
            m_kept.add(m_dash);
        m_dash.clear();
    }

    /// Walks the pattern along one segment. Far from the clip (beyond the margin again) lies
    /// no point of a dash that is kept: a strip's pass meets every frame and page outline in
    /// view, and the dashes of their edges away from the strip would be made only to be
    /// dropped. The pattern is still walked step by step, so that the dashes near the clip fall
    /// exactly where a walk that made every dash puts them; only the dashes wholly beyond reach
    /// are not made.
    void walkSegment(const DashPoint& from, const DashPoint& to)
    {
        const DashSegment segment{from, to, std::hypot(to.x - from.x, to.y - from.y)};
        if (!(segment.length > 0.0))
            return;
        const SegmentStretch near = stretchInside(segment, m_near);
        // Where the dash being walked began on this segment (negative: at its start), made into
        // a point only once the dash is known to come near the clip or to go on past the
        // segment's end.
        bool pending = false;
        double begun = -1.0;
        const auto beginning = [&] { return begun < 0.0 ? from : segment.at(begun); };
        double done = 0.0;
        if (m_on && m_dash.empty())
            pending = true;
        while (segment.length - done > m_remain) {
            done += m_remain;
            if (m_on) {
                if (!pending) {
                    extend(segment.at(done));
                    finishDash();
                } else if (std::max(begun, 0.0) <= near.to && done >= near.from) {
                    extend(beginning());
                    extend(segment.at(done));
                    finishDash();
                }
                pending = false;
            } else {
                pending = true;
                begun = done;
            }
            nextDash();
            if (++m_steps > kMostDashSteps) {
                m_tooMany = true;
                return;
            }
        }
        m_remain -= segment.length - done;
        if (m_on) {
            if (pending)
                extend(beginning());
            extend(to);
        }
    }

    const DashCycle& m_pattern;
    const DashBox m_reach;
    const DashBox m_near;
    // The pattern's state.
    std::size_t m_index = 0;
    bool m_on = true;
    double m_remain = 0.0;
    // The dash being drawn and its bounds.
    std::vector<DashPoint> m_dash;
    double m_lowX = 0.0;
    double m_lowY = 0.0;
    double m_highX = 0.0;
    double m_highY = 0.0;
    DashStretches m_kept;
    std::size_t m_steps = 0;
    bool m_tooMany = false;
};

/// The dashes of the current path (each "on" stretch, turning corners with the outline) that
/// come within margin of the clip, as cairo's own dashing would make them. Nothing for a
/// pattern it cannot walk.
std::optional<DashStretches> dashesInClip(cairo_t* cr, std::vector<double> dashes, double offset, double margin)
{
    if (!std::isfinite(margin))
        return std::nullopt;
    const std::optional<DashCycle> pattern = walkablePattern(std::move(dashes), offset);
    if (!pattern)
        return std::nullopt;
    DashBox clip;
    cairo_clip_extents(cr, &clip.left, &clip.bottom, &clip.right, &clip.top);
    const DashBox reach = clip.grownBy(margin);

    cairo_path_t* flat = cairo_copy_path_flat(cr);
    if (!flat || flat->status != CAIRO_STATUS_SUCCESS) {
        cairo_path_destroy(flat);
        return std::nullopt;
    }
    DashWalker walker(*pattern, reach, reach.grownBy(margin));
    const bool walked = walker.walk(*flat);
    cairo_path_destroy(flat);
    if (!walked)
        return std::nullopt;
    return walker.take();
}

/// Makes the stretches from first up to last the current path.
void addStretches(cairo_t* cr, const DashStretches& stretches, std::size_t first, std::size_t last)
{
    cairo_new_path(cr);
    for (std::size_t index = first; index < last; ++index) {
        const DashStretch stretch = stretches[index];
        cairo_move_to(cr, stretch.front().x, stretch.front().y);
        for (std::size_t i = 1; i < stretch.size(); ++i)
            cairo_line_to(cr, stretch[i].x, stretch[i].y);
    }
}

/// The width a stroke on `cr` is drawn with. A hairline is half a device unit, one pixel at a
/// backing scale of 2. Without antialiasing a narrower stroke than a pixel fills only the
/// pixels whose centres it covers, so on a bitmap of one pixel a unit most such lines would
/// vanish: it is widened to a pixel.
double drawnLineWidth(cairo_t* cr, bool hairline, bool antialias)
{
    const double width = cairo_get_line_width(cr);
    if (!hairline || antialias || cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE)
        return width;
    double pixelX = 1.0;
    double pixelY = 0.0;
    cairo_device_to_user_distance(cr, &pixelX, &pixelY);
    const double pixel = std::hypot(pixelX, pixelY);
    return std::isfinite(pixel) && pixel > width ? pixel : width;
}

/// Where user points of `cr` land in the pixels of the surface it draws into.
struct PixelMapping {
    cairo_matrix_t ctm;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;

    DashPoint toPixel(const DashPoint& p) const
    {
        double x = p.x;
        double y = p.y;
        cairo_matrix_transform_point(&ctm, &x, &y);
        return DashPoint{x * scaleX + offsetX, y * scaleY + offsetY};
    }
};

/// Dashes stroked together into one mask, with the pixels the mask spans.
struct DashGroup {
    std::size_t first = 0; // of the stretches, up to last
    std::size_t last = 0;
    int left = 0;
    int top = 0;
    int right = 0; // exclusive
    int bottom = 0;
    CairoSurfacePtr mask;
};

/// Cuts the group's mask down to the pixels its dashes ink: the blend costs for every pixel
/// of the mask, and the room left for the stroke is most of it. False when out of memory.
bool shrinkToInk(DashGroup& group)
{
    const unsigned char* data = cairo_image_surface_get_data(group.mask.get());
    const int stride = cairo_image_surface_get_stride(group.mask.get());
    const int width = group.right - group.left;
    const int height = group.bottom - group.top;
    int left = width;
    int top = height;
    int right = 0;
    int bottom = 0;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            if (row[x] == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    }
    if (left >= right) {
        // Nothing inked: an empty mask blends nothing.
        group.right = group.left;
        group.bottom = group.top;
        group.mask.reset();
        return true;
    }
    CairoSurfacePtr tight(cairo_image_surface_create(CAIRO_FORMAT_A8, right - left, bottom - top));
    if (cairo_surface_status(tight.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_surface_flush(tight.get());
    unsigned char* to = cairo_image_surface_get_data(tight.get());
    const int toStride = cairo_image_surface_get_stride(tight.get());
    for (int y = top; y < bottom; ++y)
        std::memcpy(to + static_cast<std::ptrdiff_t>(y - top) * toStride,
                    data + static_cast<std::ptrdiff_t>(y) * stride + left, static_cast<std::size_t>(right - left));
    cairo_surface_mark_dirty(tight.get());
    group.mask = std::move(tight);
    group.right = group.left + right;
    group.bottom = group.top + bottom;
    group.left += left;
    group.top += top;
    return true;
}

bool boxesMeet(const DashGroup& a, const DashGroup& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

/// Takes the pixels inked in both masks out of the later one. One stroke of overlapping
/// dashes blends each pixel once, where a mask each would blend it twice.
void clearSharedPixels(const DashGroup& a, DashGroup& b)
{
    const int left = std::max(a.left, b.left);
    const int right = std::min(a.right, b.right);
    const int top = std::max(a.top, b.top);
    const int bottom = std::min(a.bottom, b.bottom);
    const unsigned char* dataA = cairo_image_surface_get_data(a.mask.get());
    cairo_surface_flush(b.mask.get());
    unsigned char* dataB = cairo_image_surface_get_data(b.mask.get());
    const int strideA = cairo_image_surface_get_stride(a.mask.get());
    const int strideB = cairo_image_surface_get_stride(b.mask.get());
    for (int y = top; y < bottom; ++y) {
        const unsigned char* rowA = dataA + static_cast<std::ptrdiff_t>(y - a.top) * strideA;
        unsigned char* rowB = dataB + static_cast<std::ptrdiff_t>(y - b.top) * strideB;
        for (int x = left; x < right; ++x) {
            if (rowA[x - a.left] != 0)
                rowB[x - b.left] = 0;
        }
    }
    cairo_surface_mark_dirty(b.mask.get());
}

/// Strokes the dashes, drawn with difference blending and without antialiasing, through a
/// mask for each straight run of them: cairo composites a blend without a fast path one dash
/// at a time, at a price per composite far above that of the few pixels of a dash, and a
/// frame's outline has hundreds. A run's mask holds the pixels cairo's own stroke of those
/// dashes sets, so the blend reaches the same pixels once each, as a stroke of them all does.
/// False, drawing nothing, for dashes off the pixel axes.
bool strokeDashesThroughMasks(cairo_t* cr, const DashStretches& stretches, double lineWidth)
{
    PixelMapping mapping;
    cairo_get_matrix(cr, &mapping.ctm);
    if (mapping.ctm.xy != 0.0 || mapping.ctm.yx != 0.0)
        return false;
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    cairo_surface_get_device_scale(target, &mapping.scaleX, &mapping.scaleY);
    cairo_surface_get_device_offset(target, &mapping.offsetX, &mapping.offsetY);
    const double widthInPixels =
        lineWidth * std::max(std::fabs(mapping.ctm.xx * mapping.scaleX), std::fabs(mapping.ctm.yy * mapping.scaleY));
    if (!std::isfinite(widthInPixels) || widthInPixels > 16.0)
        return false;
    // Room for the line's width, its caps and mitred corners, and cairo's rounding.
    const double margin = 2.0 * widthInPixels + 2.0;

    // A run: single-segment dashes on one horizontal or vertical line; every other dash is a
    // run of its own.
    constexpr std::size_t kMostGroups = 64;
    std::vector<DashGroup> groups;
    int runDirection = 0; // 1 along x, 2 along y, 0 no run open
    double runLine = 0.0;
    for (std::size_t index = 0; index < stretches.size(); ++index) {
        const DashStretch stretch = stretches[index];
        int direction = 0;
        for (std::size_t i = 1; i < stretch.size(); ++i) {
            const bool alongX = stretch[i].y == stretch[i - 1].y;
            const bool alongY = stretch[i].x == stretch[i - 1].x;
            if (!alongX && !alongY)
                return false;
            if (i == 1 && stretch.size() == 2)
                direction = alongX ? 1 : 2;
        }
        const double line = direction == 1 ? stretch.front().y : stretch.front().x;
        if (direction == 0 || direction != runDirection || line != runLine || groups.empty()) {
            if (groups.size() == kMostGroups)
                return false;
            groups.emplace_back();
            groups.back().first = index;
        }
        runDirection = direction;
        runLine = line;
        groups.back().last = index + 1;
    }

    for (DashGroup& group : groups) {
        double lowX = HUGE_VAL;
        double lowY = HUGE_VAL;
        double highX = -HUGE_VAL;
        double highY = -HUGE_VAL;
        for (std::size_t index = group.first; index < group.last; ++index) {
            for (const DashPoint& point : stretches[index]) {
                const DashPoint p = mapping.toPixel(point);
                lowX = std::min(lowX, p.x);
                lowY = std::min(lowY, p.y);
                highX = std::max(highX, p.x);
                highY = std::max(highY, p.y);
            }
        }
        if (!(std::fabs(lowX) < 1e6 && std::fabs(lowY) < 1e6 && std::fabs(highX) < 1e6 && std::fabs(highY) < 1e6))
            return false;
        group.left = static_cast<int>(std::floor(lowX - margin));
        group.top = static_cast<int>(std::floor(lowY - margin));
        group.right = static_cast<int>(std::ceil(highX + margin));
        group.bottom = static_cast<int>(std::ceil(highY + margin));
        group.mask.reset(cairo_image_surface_create(CAIRO_FORMAT_A8, group.right - group.left, group.bottom - group.top));
        if (cairo_surface_status(group.mask.get()) != CAIRO_STATUS_SUCCESS)
            return false;
        // The stroke as cairo draws it on the target, moved by whole pixels.
        CairoContextPtr maskContext(cairo_create(group.mask.get()));
        cairo_t* mc = maskContext.get();
        cairo_translate(mc, -group.left, -group.top);
        cairo_scale(mc, mapping.scaleX, mapping.scaleY);
        cairo_translate(mc, mapping.offsetX / mapping.scaleX, mapping.offsetY / mapping.scaleY);
        cairo_transform(mc, &mapping.ctm);
        cairo_set_antialias(mc, CAIRO_ANTIALIAS_NONE);
        cairo_set_tolerance(mc, cairo_get_tolerance(cr));
        cairo_set_line_width(mc, lineWidth);
        cairo_set_line_cap(mc, cairo_get_line_cap(cr));
        cairo_set_line_join(mc, cairo_get_line_join(cr));
        cairo_set_miter_limit(mc, cairo_get_miter_limit(cr));
        addStretches(mc, stretches, group.first, group.last);
        cairo_stroke(mc);
        cairo_surface_flush(group.mask.get());
        if (cairo_status(mc) != CAIRO_STATUS_SUCCESS || !shrinkToInk(group))
            return false;
    }
    for (std::size_t i = 0; i < groups.size(); ++i) {
        for (std::size_t j = i + 1; j < groups.size(); ++j) {
            if (boxesMeet(groups[i], groups[j]))
                clearSharedPixels(groups[i], groups[j]);
        }
    }

    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    for (const DashGroup& group : groups) {
        if (!group.mask)
            continue;
        CairoPatternPtr pattern(cairo_pattern_create_for_surface(group.mask.get()));
        cairo_matrix_t toMask;
        cairo_matrix_init(&toMask, mapping.scaleX, 0.0, 0.0, mapping.scaleY, mapping.offsetX - group.left,
                          mapping.offsetY - group.top);
        cairo_pattern_set_matrix(pattern.get(), &toMask);
        cairo_mask(cr, pattern.get());
    }
    cairo_restore(cr);
    return true;
}

bool isFinite(const PWPosition& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Exact comparisons for the setters: glyphs set their whole style again one by one, and a
// value that changes nothing is not applied to the contexts again. (The engine's own
// comparisons allow for rounding; here a difference of any size is applied.)
bool sameColour(const ColourVal& a, const ColourVal& b)
{
    if (a.get() == b.get())
        return true;
    if (a.colourspaceIndex != b.colourspaceIndex || !a.get() || !b.get())
        return false;
    const size_t count = a.getComponentCount();
    if (count != b.getComponentCount())
        return false;
    for (size_t i = 0; i < count; ++i) {
        if (!(a.getComponent(i) == b.getComponent(i)))
            return false;
    }
    return true;
}

bool sameDash(const DashPattern& a, const DashPattern& b)
{
    if (!(a.phase == b.phase) || a.entries.size() != b.entries.size())
        return false;
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        if (!(a.entries[i].on == b.entries[i].on) || !(a.entries[i].off == b.entries[i].off))
            return false;
    }
    return true;
}

bool sameStroke(const StrokeAttributes& a, const StrokeAttributes& b)
{
    return a.hairline == b.hairline && a.width == b.width && a.alpha == b.alpha && sameDash(a.dash, b.dash) &&
           a.cap == b.cap && a.join == b.join && a.miterLimit == b.miterLimit;
}

bool sameFill(const FillAttributes& a, const FillAttributes& b)
{
    return a.kind == b.kind && a.primaryAlpha == b.primaryAlpha && a.secondaryAlpha == b.secondaryAlpha &&
           a.fillRule == b.fillRule && a.gradientAngle == b.gradientAngle;
}

bool sameText(const GlyphRenderAttributes& a, const GlyphRenderAttributes& b)
{
    return a.size.width == b.size.width && a.size.height == b.size.height && a.textMode == b.textMode &&
           a.transformKind == b.transformKind && a.skewAngle == b.skewAngle;
}

} // namespace

PWCairoCanvas::PWCairoCanvas(CairoRenderContext& context) : m_context(context) {}

// The canvas may outlive its context (a screen view destroys its buffer context first), so it
// leaves queued glyphs to the context, which draws them at its own page ends, copies and
// finish.
PWCairoCanvas::~PWCairoCanvas() = default;

cairo_t* PWCairoCanvas::drawingContext()
{
    m_context.flushGlyphs();
    return m_context.drawingContext();
}

// ---------------------------------------------------------------------------------------------
// State

void PWCairoCanvas::activate()
{
    m_context.setActive(true);
}

void PWCairoCanvas::deactivate()
{
    m_context.setActive(false);
}

bool PWCairoCanvas::prepare()
{
    m_prepared = false;
    m_prepared = m_context.prepare();
    return m_prepared;
}

void PWCairoCanvas::updateMapping()
{
    m_context.updateMapping();
}

bool PWCairoCanvas::canDraw() const
{
    return m_context.canDraw();
}

const PWExtents& PWCairoCanvas::getExtents() const
{
    return m_context.state().extentsInMillimetres;
}

PWPosition PWCairoCanvas::deviceToMillimetres(const PWPosition& device) const
{
    return m_context.state().toMillimetres(device);
}

PWPosition PWCairoCanvas::deviceExtentToMillimetres(const PWPosition& device) const
{
    return m_context.state().toMillimetres(device);
}

PWPosition PWCairoCanvas::millimetresToDevice(const PWPosition& millimetres) const
{
    return m_context.state().toDevice(millimetres);
}

void PWCairoCanvas::setAlpha(const double& alpha)
{
    m_context.state().alpha = static_cast<float>(alpha);
    m_context.updateColours();
}

double PWCairoCanvas::getAlpha() const
{
    return m_context.state().alpha;
}

void PWCairoCanvas::setClippingRegion(const PWRegion_IF& region)
{
    m_context.setClippingRegion(region);
}

void PWCairoCanvas::restoreClippingRegion()
{
    m_context.restoreClippingRegion();
}

void PWCairoCanvas::setAntialias(bool antialias)
{
    if (m_context.state().antialias == antialias)
        return;
    m_context.state().antialias = antialias;
    m_context.applyToAll(&CairoRenderContext::applyAntialias);
}

bool PWCairoCanvas::getAntialias() const
{
    return m_context.state().antialias;
}

uint16_t PWCairoCanvas::getDrawMode() const
{
    return m_context.state().drawMode;
}

void PWCairoCanvas::setDrawMode(const uint16_t& drawMode)
{
    if (m_context.state().drawMode == drawMode)
        return;
    m_context.state().drawMode = drawMode;
    m_context.applyToAll(&CairoRenderContext::applyBlendMode);
    m_context.updateColours();
}

ShadowAttributes PWCairoCanvas::getShadow() const
{
    return m_context.state().shadow;
}

void PWCairoCanvas::setShadow(const ShadowAttributes& shadow)
{
    m_context.state().shadow = shadow;
}

void PWCairoCanvas::setStrokeColour(const ColourVal& colour)
{
    if (sameColour(m_context.state().strokeColour, colour))
        return;
    m_context.state().strokeColour = colour;
    m_context.updateColours();
}

ColourVal PWCairoCanvas::getStrokeColour() const
{
    return m_context.state().strokeColour;
}

void PWCairoCanvas::setStrokeAttributes(const StrokeAttributes& attributes)
{
    if (sameStroke(m_context.state().stroke, attributes))
        return;
    m_context.setStrokeAttributes(attributes);
}

StrokeAttributes PWCairoCanvas::getStrokeAttributes() const
{
    return m_context.state().stroke;
}

void PWCairoCanvas::setFillColour(const ColourVal& colour)
{
    if (sameColour(m_context.state().fillColour, colour))
        return;
    m_context.state().fillColour = colour;
    m_context.updateColours();
}

ColourVal PWCairoCanvas::getFillColour() const
{
    return m_context.state().fillColour;
}

void PWCairoCanvas::setSecondaryFillColour(const ColourVal& colour)
{
    m_context.state().secondaryFillColour = colour;
}

ColourVal PWCairoCanvas::getSecondaryFillColour() const
{
    return m_context.state().secondaryFillColour;
}

void PWCairoCanvas::setFillAttributes(const FillAttributes& attributes)
{
    if (sameFill(m_context.state().fill, attributes))
        return;
    m_context.state().fill = attributes;
    m_context.updateColours();
}

FillAttributes PWCairoCanvas::getFillAttributes() const
{
    return m_context.state().fill;
}

void PWCairoCanvas::setFont(const Font_IF* font)
{
    if (m_context.state().font == font)
        return;
    m_context.state().font = font;
    m_context.applyToAll(&CairoRenderContext::applyFont);
}

const Font_IF* PWCairoCanvas::getFont() const
{
    return m_context.state().font;
}

void PWCairoCanvas::setTextAttributes(const GlyphRenderAttributes& attributes)
{
    if (sameText(m_context.state().textAttributes, attributes))
        return;
    m_context.state().textAttributes = attributes;
    m_context.applyToAll(&CairoRenderContext::applyTextAttributes);
}

GlyphRenderAttributes PWCairoCanvas::getTextAttributes() const
{
    return m_context.state().textAttributes;
}

// ---------------------------------------------------------------------------------------------
// Paths

bool PWCairoCanvas::addContour(cairo_t* cr, const PWContour_IF& contour)
{
    const RenderContextState& state = m_context.state();
    for (const PWCurve_IFWrapper& curve : contour.curves()) {
        for (size_t i = 0; i < curve.pointCount(); ++i) {
            if (!isFinite(curve.pointAt(i)))
                return false;
        }
    }
    const PWPosition start = state.toDevice(contour.startPosition());
    cairo_move_to(cr, start.x, start.y);
    for (const PWCurve_IFWrapper& curve : contour.curves()) {
        const size_t count = curve.pointCount();
        if (curve.typeCode() == PWCurveType::Bezier && count >= 4) {
            const PWPosition c1 = state.toDevice(curve.pointAt(1));
            const PWPosition c2 = state.toDevice(curve.pointAt(2));
            const PWPosition end = state.toDevice(curve.pointAt(3));
            cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
            continue;
        }
        for (size_t i = 1; i < count; ++i) {
            const PWPosition p = state.toDevice(curve.pointAt(i));
            cairo_line_to(cr, p.x, p.y);
        }
    }
    if (contour.isClosed())
        cairo_close_path(cr);
    return true;
}

void PWCairoCanvas::addRegion(cairo_t* cr, const PWRegion_IF& region)
{
    cairo_new_path(cr);
    for (const PWContour_IFWrapper& contour : region.path().contours()) {
        if (!contour.isEmpty())
            addContour(cr, contour);
    }
}

void PWCairoCanvas::strokeCurrentPath(cairo_t* cr)
{
    const CairoRGBA& c = m_context.strokeRGBA();
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
    // Guides and outlines are dashed hairlines around whole frames and pages: stroked as one
    // dashed path, every dash of them is made and rasterised even when the pass repaints a
    // few pixels. Cut into dashes here, only those reaching the clip are stroked, each as a
    // path of its own, so a clipped pass sets exactly the pixels a whole one sets there.
    // Files (PDF) keep the dashed path as it is: a reader draws it at any zoom.
    const int dashCount = cairo_get_dash_count(cr);
    const RenderContextState& state = m_context.state();
    if (state.stroke.hairline && dashCount > 0 &&
        cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE) {
        std::vector<double> dashes(static_cast<std::size_t>(dashCount));
        double offset = 0.0;
        cairo_get_dash(cr, dashes.data(), &offset);
        double pixelX = 1.0;
        double pixelY = 0.0;
        cairo_device_to_user_distance(cr, &pixelX, &pixelY);
        const double margin = std::max(cairo_get_line_width(cr), std::hypot(pixelX, pixelY)) * 2.0 +
                              2.0 * std::hypot(pixelX, pixelY);
        if (std::optional<DashStretches> kept = dashesInClip(cr, dashes, offset, margin)) {
            const double width = drawnLineWidth(cr, state.stroke.hairline, state.antialias);
            const bool masked = cairo_get_operator(cr) == CAIRO_OPERATOR_DIFFERENCE &&
                                cairo_get_antialias(cr) == CAIRO_ANTIALIAS_NONE &&
                                strokeDashesThroughMasks(cr, *kept, width);
            if (!masked) {
                addStretches(cr, *kept, 0, kept->size());
                cairo_set_dash(cr, nullptr, 0, 0.0);
                strokePath(cr);
                cairo_set_dash(cr, dashes.data(), dashCount, offset);
            }
            cairo_new_path(cr);
            return;
        }
    }
    strokePath(cr);
}

void PWCairoCanvas::strokePath(cairo_t* cr)
{
    const RenderContextState& state = m_context.state();
    const double width = cairo_get_line_width(cr);
    const double drawn = drawnLineWidth(cr, state.stroke.hairline, state.antialias);
    if (drawn == width) {
        cairo_stroke(cr);
        return;
    }
    cairo_set_line_width(cr, drawn);
    cairo_stroke(cr);
    cairo_set_line_width(cr, width);
}

void PWCairoCanvas::setFillRule(cairo_t* cr)
{
    cairo_set_fill_rule(cr, m_context.state().fill.fillRule == kWindingRule ? CAIRO_FILL_RULE_WINDING
                                                                            : CAIRO_FILL_RULE_EVEN_ODD);
}

void PWCairoCanvas::fillCurrentPath(cairo_t* cr, const CairoRGBA& c)
{
    setFillRule(cr);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
    cairo_fill(cr);
}

void PWCairoCanvas::portray(const PWLineSegment_IF& segment)
{
    if (!m_context.isActive())
        q7Log("PWCairoCanvas Unactivated Canvas in portray line seg, line %d", __LINE__);
    cairo_t* cr = drawingContext();
    if (!cr || !isFinite(segment.startPoint()) || !isFinite(segment.endPoint()))
        return;
    const PWPosition a = m_context.state().toDevice(segment.startPoint());
    const PWPosition b = m_context.state().toDevice(segment.endPoint());
    cairo_new_path(cr);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    strokeCurrentPath(cr);
    m_context.checkStatus(cr, "portray line seg");
}

void PWCairoCanvas::portray(const PWCurve_IF& polyline, bool closed)
{
    if (!m_context.isActive()) {
        q7Log("PWCairoCanvas Unactivated Canvas in portray polyline, line %d", __LINE__);
        return;
    }
    cairo_t* cr = drawingContext();
    if (!cr)
        return;
    cairo_new_path(cr);
    bool first = true;
    for (auto it = polyline.pointsRO(); it && !it->isAtEnd(); it->next()) {
        const PWPosition& point = it->current();
        if (!isFinite(point)) {
            cairo_new_path(cr);
            return;
        }
        const PWPosition p = m_context.state().toDevice(point);
        if (first)
            cairo_move_to(cr, p.x, p.y);
        else
            cairo_line_to(cr, p.x, p.y);
        first = false;
    }
    if (closed && !first)
        cairo_close_path(cr);
    strokeCurrentPath(cr);
    m_context.checkStatus(cr, "portray polyline");
}

void PWCairoCanvas::portray(const PWCurve_IF& bezier)
{
    if (!m_context.isActive()) {
        q7Log("PWCairoCanvas Unactivated Canvas in portray bezier, line %d", __LINE__);
        return;
    }
    PWPolyLineDef flattened;
    std::list<PWPosition> points;
    bezier.appendPoints(points);
    for (const PWPosition& p : points)
        flattened.appendPoint(p);
    flattened.update();
    portray(flattened, /*closed=*/false);
}

void PWCairoCanvas::portray(const PWContour_IF& contour)
{
    if (!m_context.isActive()) {
        q7Log("PWCairoCanvas Unactivated Canvas in portray contour, line %d", __LINE__);
        return;
    }
    cairo_t* cr = drawingContext();
    if (!cr || contour.isEmpty())
        return;
    cairo_new_path(cr);
    if (!addContour(cr, contour))
        return;
    strokeCurrentPath(cr);
    m_context.checkStatus(cr, "portray contour");
}

void PWCairoCanvas::portray(const PWPath_IF& path)
{
    for (const PWContour_IFWrapper& contour : path.contours())
        portray(static_cast<const PWContour_IF&>(contour));
}

void PWCairoCanvas::portray(const PWRegion_IF& region, const PWCurve_IF& frame)
{
    if (!m_context.isActive()) {
        q7Log("PWCairoCanvas Unactivated Canvas in portray region, line %d", __LINE__);
        return;
    }
    if (m_context.state().fill.kind != kFlatFill) {
        portrayGradientWithAlpha(region, frame);
        return;
    }
    cairo_t* cr = drawingContext();
    if (!cr)
        return;
    addRegion(cr, region);
    fillCurrentPath(cr, m_context.fillRGBA());
    m_context.checkStatus(cr, "portray region");
}

// ---------------------------------------------------------------------------------------------
// Glyphs

void PWCairoCanvas::portray(const Glyph& glyph, const PWLocation& location)
{
    if (!m_context.isActive()) {
        q7Log("PWCairoCanvas Unactivated Canvas in portray glyph, line %d", __LINE__);
        return;
    }
    portrayFirstGlyph(glyph, location);
}

template <class Target>
bool PWCairoCanvas::applyGlyphTransform(Target& target, const Glyph& glyph)
{
    const RenderContextState& state = m_context.state();
    const GlyphRenderAttributes& text = state.textAttributes;
    const int kind = text.transformKind;
    if (kind < 0 || kind > 7)
        return true;
    const double t = std::tan(static_cast<float>(text.skewAngle));
    bool ok = true;
    if ((kind & kMirrorGlyph) != 0) {
        double cx = 0.0;
        if (state.font)
            cx = state.font->getGlyphBounds(glyph, text.size).centre.x * state.unitsPerMillimetreX;
        ok = ok && safeTranslate(target, cx, 0.0) && safeScale(target, -1.0, 1.0) && safeTranslate(target, -cx, 0.0);
    }
    if ((kind & kSkewGlyph) != 0) {
        // Mirrored alone or flipped alone, the skew is reversed so the visible slant stays
        // that of kind 4; mirrored and flipped, the two reversals cancel.
        const bool mirrored = (kind & kMirrorGlyph) != 0;
        const bool flipped = (kind & kFlipGlyph) != 0;
        const double slant = mirrored != flipped ? -t : t;
        cairo_matrix_t skew;
        cairo_matrix_init(&skew, 1.0, 0.0, slant, 1.0, 0.0, 0.0);
        ok = ok && safeTransform(target, skew);
    }
    if ((kind & kFlipGlyph) != 0)
        ok = ok && safeScale(target, 1.0, -1.0);
    return ok;
}

template <class Target>
bool PWCairoCanvas::applyGlyphPlacement(Target& target, const Glyph& glyph, const PWLocation& location, double ratio)
{
    const PWPosition origin = m_context.state().toDevice(location.position);
    return safeTranslate(target, origin.x, origin.y) && safeRotate(target, location.orientation.angle) &&
           applyGlyphTransform(target, glyph) && safeScale(target, 1.0, ratio);
}

void PWCairoCanvas::showGlyph(cairo_t* cr, const Glyph& glyph)
{
    cairo_glyph_t g{glyph, 0.0, 0.0};
    const int mode = m_context.textDrawingMode();
    const CairoRGBA& fill = m_context.fillRGBA();
    const CairoRGBA& stroke = m_context.strokeRGBA();
    switch (mode) {
    case kFillText:
        cairo_set_source_rgba(cr, fill.red, fill.green, fill.blue, fill.alpha);
        fillGlyphs(cr, &g, 1);
        return;
    case kStrokeText:
        cairo_new_path(cr);
        cairo_glyph_path(cr, &g, 1);
        cairo_set_source_rgba(cr, stroke.red, stroke.green, stroke.blue, stroke.alpha);
        cairo_stroke(cr);
        return;
    case kFillAndStrokeText:
        cairo_new_path(cr);
        cairo_glyph_path(cr, &g, 1);
        cairo_set_source_rgba(cr, fill.red, fill.green, fill.blue, fill.alpha);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, stroke.red, stroke.green, stroke.blue, stroke.alpha);
        cairo_stroke(cr);
        return;
    default:
        return;
    }
}

void PWCairoCanvas::portray(const std::vector<Glyph>& glyphs, const std::vector<PWPosition>&,
                            const PWLocation& location)
{
    if (!m_context.isActive()) {
        q7Log("PWCairoCanvas Unactivated Canvas in portray glyph collection, line %d", __LINE__);
        return;
    }
    if (!glyphs.empty())
        portrayFirstGlyph(glyphs.front(), location);
}

void PWCairoCanvas::portrayFirstGlyph(const Glyph& glyph, const PWLocation& location)
{
    // Not drawingContext(): the queued glyphs may be joined by this one.
    cairo_t* cr = m_context.drawingContext();
    if (!cr || !m_context.fontFace() || !m_context.hasUsableTextSize())
        return;
    const PWExtents& size = m_context.state().textAttributes.size;
    // A glyph of no height would need a singular matrix, which cairo never forgets.
    const float ratio = static_cast<float>(size.height / size.width);
    if (!std::isfinite(ratio) || std::fabs(ratio) < 1e-6f)
        return;
    if (canQueueGlyphs(cr)) {
        // The glyph's matrix made as cairo would make it, without changing the context.
        cairo_matrix_t transform;
        cairo_get_matrix(cr, &transform);
        if (!applyGlyphPlacement(transform, glyph, location, ratio))
            return;
        if (queueGlyph(cr, glyph, transform))
            return;
    }
    // Drawn by itself, after whatever waits.
    m_context.flushGlyphs();
    {
        CairoAutoRestore restore(cr);
        if (!applyGlyphPlacement(cr, glyph, location, ratio))
            return;
        showGlyph(cr, glyph);
    }
    m_context.checkStatus(cr, "portray glyph collection");
}

bool PWCairoCanvas::canQueueGlyphs(cairo_t* cr) const
{
    return m_context.batchesGlyphs() && m_context.textDrawingMode() == kFillText && m_context.ownsContext(cr);
}

bool PWCairoCanvas::queueGlyph(cairo_t* cr, const Glyph& glyph, const cairo_matrix_t& transform)
{
    CairoGlyphRun::Style style;
    style.context = cr;
    style.face = cairo_get_font_face(cr);
    cairo_get_font_matrix(cr, &style.fontMatrix);
    const CairoRGBA& fill = m_context.fillRGBA();
    style.red = fill.red;
    style.green = fill.green;
    style.blue = fill.blue;
    style.alpha = fill.alpha;
    style.op = cairo_get_operator(cr);
    style.antialias = cairo_get_antialias(cr);
    std::optional<CairoGlyphRun::InkBox> ink;
    if (cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_PDF) {
        ink = m_context.glyphInk().inkBox(cr, transform, glyph);
        if (!ink)
            return false;
    }
    CairoGlyphRun& run = m_context.glyphRun();
    const CairoGlyphRun::InkBox* inkPointer = ink ? &*ink : nullptr;
    if (run.add(style, transform, glyph, inkPointer))
        return true;
    m_context.flushGlyphs();
    return run.add(style, transform, glyph, inkPointer);
}

// ---------------------------------------------------------------------------------------------
// Links

PWBounds PWCairoCanvas::deviceRect(const PWBounds& bounds) const
{
    const RenderContextState& state = m_context.state();
    return PWBounds(state.toDevice(bounds.origin),
                    state.toDevice(bounds.origin + PWPosition(bounds.extents.width, bounds.extents.height)));
}

void PWCairoCanvas::portrayExternalLinkSourceRect(const std::string& url, const PWBounds& bounds)
{
    m_context.flushGlyphs();
    if (!m_context.isActive())
        q7Log("PWCairoCanvas Unactivated Canvas in portrayExternalLinkSourceRect, line %d", __LINE__);
    m_context.addExternalLink(url, deviceRect(bounds));
}

void PWCairoCanvas::portrayInternalLinkSourceRect(const std::string& destinationName, const PWBounds& bounds)
{
    m_context.flushGlyphs();
    m_context.addInternalLink(destinationName, deviceRect(bounds));
}

void PWCairoCanvas::addLinkDestination(const std::string& destinationName, const PWPosition& point)
{
    m_context.flushGlyphs();
    m_context.addDestination(destinationName, m_context.state().toDevice(point));
}

} // namespace Q7_NS
