#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/layout/q7_le_wrapper.h"
#include "core_engine/render/q7_render_styles.h"
#include "core_engine/render/q7_styled_view_if.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace Q7_NS {

/// How far a stroke reaches beyond its geometry when measured without a view: half the
/// mitre limit of the width for mitre joins, else half the width (√2/2 of it for projecting
/// caps). A hairline counts as width 1; a negative or non-finite width counts as 0.
double styledStrokeHalfExtent(const StrokeRenderStyle& style);
/// The same as drawn in a view: half a device unit for a hairline, else 5 × width for mitre
/// joins and half the width otherwise (caps are not considered).
double renderStrokeHalfExtent(const StrokeRenderStyle& style, double deviceScale);
/// Bounds grown by the extent on every side (kind recomputed); invalid bounds unchanged.
PWBounds widenedBounds(const PWBounds& bounds, double extent);

/// Whether the point lies within the stroke of any contour of the path (each contour
/// flattened into a poly-line): within the tolerance plus half the stroke width, the
/// tolerance alone without a style or for a hairline. The interior of a closed contour does
/// not count.
bool LEGeomHitTest(const PWPathDef& path, const PWPosition& point, double& tolerance,
                   const HandleType<StrokeRenderStyle>* style);
/// The same test against one line segment.
bool LEGeomHitTest(const PWLineSegDef& segment, const PWPosition& point, double& tolerance,
                   const HandleType<StrokeRenderStyle>* style);

namespace layout_detail {

/// How a geometry policy keeps its geometry: by value, for small pieces such as a guide's
/// segment.
template <class G>
class HeldGeometry {
public:
    explicit HeldGeometry(G geometry) : m_geometry(std::move(geometry)) {}
    const G& get() const { return m_geometry; }

private:
    G m_geometry;
};

/// A path is never changed once its node is built, so the nodes drawn from one outline (fill,
/// stroke, clones) share it rather than each holding a copy.
template <>
class HeldGeometry<PWPathDef> {
public:
    explicit HeldGeometry(PWPathDef path) : m_path(std::make_shared<const PWPathDef>(std::move(path))) {}
    /// Q7ProgramError for a null path.
    explicit HeldGeometry(PWSharedPath path);
    const PWPathDef& get() const { return *m_path; }
    const PWSharedPath& shared() const { return m_path; }

private:
    PWSharedPath m_path;
};

} // namespace layout_detail

/// A piece of geometry (PWPathDef or PWLineSegDef) with the pooled stroke style it is drawn
/// with: the geometry policy of stroked outlines and guides. The style is never owned; a path
/// is shared with the node's clones and with whoever else built from the same shared path.
template <class G>
class LEGeomImpl {
public:
    /// Q7ProgramError when the style handle is null.
    LEGeomImpl(G geometry, HandleType<StrokeRenderStyle> style);
    /// Shares the path; Q7ProgramError when it or the style handle is null.
    LEGeomImpl(PWSharedPath path, HandleType<StrokeRenderStyle> style)
        requires std::is_same_v<G, PWPathDef>;

    static const char* name() { return "LEGeomImpl"; }
    const G& geometry() const { return m_geometry.get(); }
    const HandleType<StrokeRenderStyle>& style() const { return m_style; }

    PWBounds getBounds() const { return geometry().bounds(); }
    PWBounds getStyledBounds() const { return widenedBounds(getBounds(), styledStrokeHalfExtent(*m_style)); }
    PWBounds getRenderBounds(PWView_IF& view) const
    {
        return widenedBounds(getBounds(), renderStrokeHalfExtent(*m_style, view.getDeviceScale()));
    }
    /// Strokes in the frame the owner has set on the view.
    void draw(StyledView_IF& view) const { view.portray(geometry(), m_style, 0); }
    bool hit(const PWPosition& point, double& tolerance) const
    {
        return LEGeomHitTest(geometry(), point, tolerance, &m_style);
    }

private:
    layout_detail::HeldGeometry<G> m_geometry;
    HandleType<StrokeRenderStyle> m_style;
};

/// Geometry that has bounds and can be hit but is never drawn (previews that must be picked).
template <class G>
class LEHiddenGeomImpl {
public:
    explicit LEHiddenGeomImpl(G geometry) : m_geometry(std::move(geometry)) {}
    /// Shares the path; Q7ProgramError when it is null.
    explicit LEHiddenGeomImpl(PWSharedPath path)
        requires std::is_same_v<G, PWPathDef>
        : m_geometry(std::move(path))
    {
    }

    static const char* name() { return "LEHiddenGeomImpl"; }
    const G& geometry() const { return m_geometry.get(); }

    PWBounds getBounds() const { return geometry().bounds(); }
    PWBounds getStyledBounds() const { return getBounds(); }
    PWBounds getRenderBounds(PWView_IF&) const { return getBounds(); }
    void draw(StyledView_IF&) const {}
    bool hit(const PWPosition& point, double& tolerance) const
    {
        return LEGeomHitTest(geometry(), point, tolerance, nullptr);
    }

private:
    layout_detail::HeldGeometry<G> m_geometry;
};

/// A filled region with the pooled fill style it is drawn with; a fill has no stroke, so its
/// three bounds are the region's. Hit by the even-odd rule, the tolerance not applied. The
/// region's path is shared with the node's clones.
class LERegionImpl {
public:
    /// Copies the region (contours and caches); Q7ProgramError when the style handle is null.
    LERegionImpl(const PWRegionDef& region, HandleType<FillRenderStyle> style);
    /// Shares the region's path; Q7ProgramError when the style handle is null.
    LERegionImpl(PWSharedRegion region, HandleType<FillRenderStyle> style);

    static const char* name() { return "LERegionImpl"; }
    const PWSharedRegion& region() const { return m_region; }
    const HandleType<FillRenderStyle>& style() const { return m_style; }

    PWBounds getBounds() const { return m_region.bounds(); }
    PWBounds getStyledBounds() const { return getBounds(); }
    PWBounds getRenderBounds(PWView_IF&) const { return getBounds(); }
    void draw(StyledView_IF& view) const { view.portray(m_region, m_style, false); }
    bool hit(const PWPosition& point, double& tolerance) const;

private:
    PWSharedRegion m_region;
    HandleType<FillRenderStyle> m_style;
};

/// A decorator that adds its own geometry (a policy as above, in the wrapped node's frame) on
/// top of the node it wraps: drawn after it, bounds united with its, hit when either is. It
/// has no location or children of its own; the wrapped node (owned) may be null.
template <class Impl>
class LEStyledGeom : public LE_IFWrapper {
public:
    LEStyledGeom(std::unique_ptr<LE_IF> wrapped, Impl impl) : LE_IFWrapper(std::move(wrapped)), m_impl(std::move(impl))
    {
    }
    ~LEStyledGeom() override = default;

    const Impl& impl() const { return m_impl; }

    std::unique_ptr<LE_IF> clone() const override
    {
        return std::make_unique<LEStyledGeom>(cloneWrapped(), m_impl);
    }

    std::string getDebugName() const override
    {
        return "LEStyledGeom[D: " + (wrappedOrNull() ? wrappedOrNull()->getDebugName() : std::string()) + "]";
    }

    PWLocation getLocation() const override { return wrappedOrNull() ? wrappedOrNull()->getLocation() : PWLocation(); }

    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override
    {
        if (LE_IF* inner = wrappedOrNull())
            inner->portray(view, parentLocation, context, cull);
        const PWLocation composed = composeLocation(parentLocation, getLocation());
        if (cull && !view.isVisible(m_impl.getRenderBounds(view), composed))
            return;
        view.setTransform(composed);
        m_impl.draw(view);
    }

    PWBounds getBounds() const override
    {
        PWBounds bounds = m_impl.getBounds();
        if (const LE_IF* inner = wrappedOrNull())
            bounds.unite(inner->getBounds());
        return bounds;
    }

    PWBounds getStyledBounds() const override
    {
        PWBounds bounds = m_impl.getStyledBounds();
        if (const LE_IF* inner = wrappedOrNull())
            bounds.unite(inner->getStyledBounds());
        return bounds;
    }

    PWBounds getRenderBounds(PWView_IF& view) const override
    {
        PWBounds bounds = m_impl.getRenderBounds(view);
        if (const LE_IF* inner = wrappedOrNull())
            bounds.unite(inner->getRenderBounds(view));
        return bounds;
    }

    /// Both the own geometry and the wrapped node are asked (the wrapped one never reports
    /// itself); this node alone is reported.
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override
    {
        const PWBounds within = layout_detail::widenBounds(getRenderBounds(view), tolerance);
        if (!isPositionInBounds(within, point))
            return false;
        const bool ownHit = m_impl.hit(point, tolerance);
        LE_IF* inner = wrappedOrNull();
        const bool innerHit = inner && inner->hit(view, point, tolerance, visitor, /*suppressVisit=*/true);
        if (!ownHit && !innerHit)
            return false;
        if (visitor && !suppressVisit)
            visitor->visit(*this);
        return true;
    }

private:
    Impl m_impl;
};

using LEStrokedPath = LEStyledGeom<LEGeomImpl<PWPathDef>>;
using LEHiddenPath = LEStyledGeom<LEHiddenGeomImpl<PWPathDef>>;
using LEStyledRegion = LEStyledGeom<LERegionImpl>;
/// A leaf whose own geometry is a stroked line segment (the base of guides).
using LESegmentLeaf = LEHost<LEGeomImpl<PWLineSegDef>, LE_IF, CompositeLeafImpl>;

/// The node that draws a path for on-screen aids: a plain leaf, wrapped in the path filled
/// with the fill style of that index when it is not 0, wrapped in the path stroked with the
/// stroke style of that index, or in a hidden (pickable, undrawn) path when that is 0. Null
/// for an empty path; std::out_of_range for an index the pools never handed out. The nodes
/// share the path (the fill too when the path is closed); a null path counts as empty.
std::unique_ptr<LE_IF> makeGuideNode(PWSharedPath path, uint32_t strokeIndex, uint32_t fillIndex);
/// The same for a copy of the path.
std::unique_ptr<LE_IF> makeGuideNode(const PWPathDef& path, uint32_t strokeIndex, uint32_t fillIndex);

extern template class LEGeomImpl<PWPathDef>;
extern template class LEGeomImpl<PWLineSegDef>;

} // namespace Q7_NS
