#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_composite_policies.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/render/q7_styled_view_if.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace Q7_NS {

/// The empty geometry policy: nothing to draw and invalid bounds of every kind.
///
/// A geometry policy is a value giving a host its own geometry, in the host's frame:
/// `static const char* name()`, `getBounds()`, `getStyledBounds()`, `getRenderBounds(view)`
/// and `draw(view)`, which draws in the frame the host has set on the view.
struct LENullImpl {
    static const char* name() { return "LENullImpl"; }
    PWBounds getBounds() const { return PWBounds(); }
    PWBounds getStyledBounds() const { return PWBounds(); }
    PWBounds getRenderBounds(PWView_IF&) const { return PWBounds(); }
    void draw(StyledView_IF&) const {}
};

namespace layout_detail {

enum class BoundsKind { Plain, Styled, Render };

/// Bounds as plain numbers, for uniting the children of a line (one per character of a book,
/// as nodes or as the glyphs a line keeps without them): moved and united with the very operations of transformBounds and PWBounds::unite, in the
/// same order, so that the result is the same to the last bit, without their temporaries.
struct BoundsNumbers {
    bool valid = false;
    int kind = PWBounds::Point;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    double centreX = 0.0;
    double centreY = 0.0;

    static BoundsNumbers of(const PWBounds& bounds)
    {
        return {bounds.valid, bounds.kind, bounds.origin.x, bounds.origin.y, bounds.extents.width,
                bounds.extents.height, bounds.centre.x, bounds.centre.y};
    }
    PWBounds bounds() const
    {
        PWBounds result;
        result.valid = valid;
        result.kind = kind;
        result.origin = PWPosition(x, y);
        result.extents = PWExtents(width, height);
        result.centre = PWPosition(centreX, centreY);
        return result;
    }
    /// As PWBounds::updateKind.
    static int kindOf(double width, double height)
    {
        const bool noWidth = std::fabs(width) < kPWTolerance;
        const bool noHeight = std::fabs(height) < kPWTolerance;
        if (noWidth)
            return noHeight ? PWBounds::Point : PWBounds::Line;
        return noHeight ? PWBounds::Line : PWBounds::Area;
    }
    /// As transformBounds to the location, then unite (valid bounds only).
    void unitePlaced(const PWBounds& other, const PWLocation& location);
    /// As transformBounds for a location without a turn, then unite.
    void uniteMoved(const PWBounds& other, const PWPosition& by)
    {
        const double otherX = other.origin.x + by.x;
        const double otherY = other.origin.y + by.y;
        if (!valid) {
            *this = BoundsNumbers{true,    kindOf(other.extents.width, other.extents.height),
                                  otherX,  otherY,
                                  other.extents.width, other.extents.height,
                                  other.centre.x + by.x, other.centre.y + by.y};
            return;
        }
        bool changed = false;
        const double otherRight = otherX + other.extents.width;
        if (otherRight > x + width) {
            width += otherRight - (x + width);
            changed = true;
        }
        const double otherTop = otherY + other.extents.height;
        if (otherTop > y + height) {
            height += otherTop - (y + height);
            changed = true;
        }
        if (y > otherY) {
            height += y - otherY;
            y = otherY;
            changed = true;
        }
        if (x > otherX) {
            width += x - otherX;
            x = otherX;
            changed = true;
        }
        if (changed) {
            centreX = x + 0.5 * width;
            centreY = y + 0.5 * height;
        }
        kind = kindOf(width, height);
    }
};


/// `own` united with each child's bounds of the kind, placed by the child's location.
PWBounds uniteChildBounds(PWBounds own, const LEChildList& children, BoundsKind kind, PWView_IF* view);
/// Bounds grown by the tolerance on every side (kind recomputed); invalid bounds unchanged.
PWBounds widenBounds(const PWBounds& bounds, double tolerance);
/// The generic hit walk: every child in order, the point mapped into its frame, no early stop.
bool hitChildren(const LEChildList& children, PWView_IF& view, const PWPosition& point, double& tolerance,
                 LEVisitor_IF* visitor);
void portrayChildren(const LEChildList& children, StyledView_IF& view, const PWLocation& composed,
                     const PortrayContext& context, bool cull);
void appendClonesOf(const LEChildList& children, LE_IF& target);

const DE_IF* parentDE(const LE_IF& node);
const LE_IF* parentDEOwner(const LE_IF& node);
bool isInGroup(const LE_IF& node);
const LE_IF* outermostGroup(const LE_IF& node);
/// Throws the Q7ProgramError of a host asked to keep a location it leaves to its class.
[[noreturn]] void throwLocationKeptElsewhere();

} // namespace layout_detail

/// A host's location as bare numbers: a PWLocation's own vtables would double its size.
struct LEHostPlace {
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;

    PWLocation get() const { return PWLocation(PWPosition(x, y), PWOrientation(angle)); }
    void set(const PWLocation& location)
    {
        x = location.position.x;
        y = location.position.y;
        angle = location.orientation.angle;
    }
};

/// No room for a location, for a host whose class keeps its location elsewhere and overrides
/// getLocation and setLocation (a laid-out line, of which a book holds tens of thousands, and
/// which hardly ever has a location other than its parent's).
struct LENoHostPlace {
    PWLocation get() const { return PWLocation(PWPosition(0.0, 0.0), PWOrientation(0.0)); }
    [[noreturn]] void set(const PWLocation&) { layout_detail::throwLocationKeptElsewhere(); }
};

/// The generic layout node: `Impl` is its own geometry (see LENullImpl), `I` the layout
/// interface it exposes (LE_IF or an extension of it), `Composite` its child policy
/// (CompositeNodeImpl or CompositeLeafImpl) and `Place` where it keeps its location
/// (LEHostPlace, or LENoHostPlace for a class that keeps it itself). Implements every
/// operation of the contract once; node classes override what they change.
///
/// Composites keep their subtree bounds cached until the subtree changes (see
/// LE_IF::invalidateBounds); a subclass that changes its geometry policy after construction
/// calls invalidateBounds.
template <class Impl, class I, template <class> class Composite, class Place = LEHostPlace>
class LEHostImpl : public Composite<I> {
    using Policy = Composite<I>;

public:
    LEHostImpl() = default;
    explicit LEHostImpl(Impl impl) : m_impl(std::move(impl)) {}
    ~LEHostImpl() override = default;

    std::string getDebugName() const override { return "LEHostImpl"; }
    void update() override {}
    void finishUpdate() override {}

    /// Composes the location; with cull, skips the subtree when its render bounds are not
    /// visible and draws the own geometry only when its own bounds are; then the children.
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override
    {
        const PWLocation composed = composeLocation(parentLocation, this->getLocation());
        if (!cull) {
            view.setTransform(composed);
            m_impl.draw(view);
            layout_detail::portrayChildren(this->childList(), view, composed, context, /*cull=*/false);
            return;
        }
        if (!view.isVisible(subtreeRenderBounds(view), composed))
            return;
        if (view.isVisible(m_impl.getBounds(), composed)) {
            view.setTransform(composed);
            m_impl.draw(view);
        }
        layout_detail::portrayChildren(this->childList(), view, composed, context, /*cull=*/true);
    }

    PWBounds getBounds() const override { return subtreeBounds(); }
    PWBounds getStyledBounds() const override { return subtreeStyledBounds(); }
    PWBounds getRenderBounds(PWView_IF& view) const override { return subtreeRenderBounds(view); }

    /// Tests the children when the point lies within the subtree's render bounds widened by
    /// the tolerance; the host itself never reports to the visitor.
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor, bool) override
    {
        const PWBounds within = layout_detail::widenBounds(subtreeRenderBounds(view), tolerance);
        if (!isPositionInBounds(within, point))
            return false;
        return layout_detail::hitChildren(this->childList(), view, point, tolerance, visitor);
    }

    bool hasDE() const override { return false; }
    const DE_IF* getDE() const override { return layout_detail::parentDE(*this); }
    DE_IF* getDE() override { return const_cast<DE_IF*>(layout_detail::parentDE(*this)); }
    const LE_IF* getDEOwner() const override { return layout_detail::parentDEOwner(*this); }
    LE_IF* getDEOwner() override { return const_cast<LE_IF*>(layout_detail::parentDEOwner(*this)); }
    bool isGroup() const override { return false; }
    bool isInGroup() const override { return layout_detail::isInGroup(*this); }
    const LE_IF* getOutermostGroup() const override { return layout_detail::outermostGroup(*this); }
    LE_IF* getOutermostGroup() override { return const_cast<LE_IF*>(layout_detail::outermostGroup(*this)); }

    void setLocation(const PWLocation& location) override
    {
        m_place.set(location);
        if (LE_IF* parent = this->getParent())
            parent->invalidateBounds();
    }
    PWLocation getLocation() const override { return m_place.get(); }

    void recordChange(const LE_IF* node, const PWBounds* area) override
    {
        forgetCachedBounds();
        if (LE_IF* parent = this->getParent())
            parent->recordChange(node, area);
    }

    PWPathDef getOutline() const override { return PWPathDef(); }

    bool supports(int) const override { return false; }
    const ObjectInterface_IF* getInterface(int) const override { return nullptr; }
    ObjectInterface_IF* getInterface(int) override { return nullptr; }
    int getObjectID() const override { return -1; }

protected:
    /// Copies the geometry and the location; the copy has no parent and no children (and a
    /// subclass's observer base starts attached to nothing).
    LEHostImpl(const LEHostImpl& other)
        : Policy(other), m_impl(other.m_impl), m_place(other.m_place)
    {
    }
    LEHostImpl& operator=(const LEHostImpl&) = delete;

    const Impl& impl() const { return m_impl; }
    Impl& impl() { return m_impl; }

    /// Own geometry united with the children's, in this node's frame; cached for composites.
    PWBounds subtreeBounds() const
    {
        if constexpr (Policy::kHasChildren) {
            LEBoundsCache& cache = this->boundsCache();
            if (!cache.hasBounds())
                cache.setBounds(layout_detail::uniteChildBounds(m_impl.getBounds(), this->childList(),
                                                                layout_detail::BoundsKind::Plain, nullptr));
            return cache.bounds();
        } else {
            return m_impl.getBounds();
        }
    }

    PWBounds subtreeStyledBounds() const
    {
        if constexpr (Policy::kHasChildren) {
            LEBoundsCache& cache = this->boundsCache();
            if (!cache.hasStyledBounds())
                cache.setStyledBounds(layout_detail::uniteChildBounds(m_impl.getStyledBounds(), this->childList(),
                                                                      layout_detail::BoundsKind::Styled, nullptr));
            return cache.styledBounds();
        } else {
            return m_impl.getStyledBounds();
        }
    }

    PWBounds subtreeRenderBounds(PWView_IF& view) const
    {
        if constexpr (Policy::kHasChildren) {
            LEBoundsCache& cache = this->boundsCache();
            const double scale = view.getDeviceScale();
            if (!cache.hasRenderBounds(scale))
                cache.setRenderBounds(layout_detail::uniteChildBounds(m_impl.getRenderBounds(view), this->childList(),
                                                                      layout_detail::BoundsKind::Render, &view),
                                      scale);
            return cache.renderBounds();
        } else {
            return m_impl.getRenderBounds(view);
        }
    }

    /// Drops this node's own cache, leaving the ancestors' to the caller.
    void forgetCachedBounds() const
    {
        if constexpr (Policy::kHasChildren)
            this->boundsCache().clear();
    }

private:
    // Most impls are empty (a group's, a baseline's): they then take no room of their own.
    [[no_unique_address]] Impl m_impl;
    [[no_unique_address]] Place m_place;
};

/// The concrete host: LEHostImpl with copying and its debug name "LEHost[" + the geometry
/// policy's name + "]". With LENullImpl and CompositeNodeImpl it is the plain group node.
template <class Impl, class I, template <class> class Composite>
class LEHost : public LEHostImpl<Impl, I, Composite> {
    using Base = LEHostImpl<Impl, I, Composite>;

public:
    LEHost() = default;
    explicit LEHost(Impl impl) : Base(std::move(impl)) {}
    ~LEHost() override = default;

    /// A new host with a copy of the geometry and location, clones of the children in order
    /// and no parent.
    std::unique_ptr<LE_IF> clone() const override
    {
        std::unique_ptr<LEHost> copy(new LEHost(*this));
        layout_detail::appendClonesOf(this->childList(), *copy);
        return copy;
    }

    std::string getDebugName() const override { return std::string("LEHost[") + Impl::name() + "]"; }

protected:
    LEHost(const LEHost& other) = default;
};

/// The plain group node: layer roots, the grid's node and groupings inside other nodes.
using LEGroupHost = LEHost<LENullImpl, LE_IF, CompositeNodeImpl>;
/// The plain leaf: a location and nothing else, the innermost node of decorator chains.
using LELeafHost = LEHost<LENullImpl, LE_IF, CompositeLeafImpl>;

} // namespace Q7_NS
