#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/layout/q7_le_wrapper.h"
#include "core_engine/render/q7_render_attributes.h"

#include <memory>
#include <string>

namespace Q7_NS {

/// Draws the wrapped node a second time as its drop shadow (a shadow group of the view) when
/// the view options show that kind of shadow; its styled and render bounds include the shadow.
class LEShadowGeom : public LE_IFWrapper {
public:
    /// A negative or non-finite blur (a file can hold one) counts as 0, a non-finite offset
    /// component as 0, an alpha outside 0 to 1 is clamped.
    LEShadowGeom(std::unique_ptr<LE_IF> wrapped, const ShadowAttributes& shadow, bool endGroup, bool textShadow);

    const ShadowAttributes& shadow() const { return m_shadow; }
    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override;
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getStyledBounds() const override;
    PWBounds getRenderBounds(PWView_IF& view) const override;

private:
    PWBounds withShadow(PWBounds bounds) const;

    ShadowAttributes m_shadow;
    bool m_endGroup;
    bool m_textShadow;
};

/// Gives the wrapped node an extra placement of its own: the wrapped node keeps its location
/// inside the locator's frame, and the locator's location places both in the parent's.
class LELocator : public LE_IFWrapper {
public:
    explicit LELocator(std::unique_ptr<LE_IF> wrapped, const PWLocation& location = PWLocation());

    std::unique_ptr<LE_IF> clone() const override;
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    /// The wrapped node's bounds placed by its location, in the locator's own frame.
    PWBounds getBounds() const override;
    PWBounds getStyledBounds() const override;
    PWBounds getRenderBounds(PWView_IF& view) const override;
    /// The point is in the locator's frame; the wrapped node is asked with it mapped into its
    /// own frame, and a hit reports the locator.
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;
    void setLocation(const PWLocation& location) override { m_location = location; }
    PWLocation getLocation() const override { return m_location; }

protected:
    /// The wrapped node's render bounds in the locator's frame, grown by the tolerance.
    PWBounds hitArea(PWView_IF& view, double tolerance) const;

private:
    PWLocation m_location;
};

/// Reference points of the aligner: the centre, the top-left (minimum x, maximum y) and the
/// bottom-left (minimum x and y) corner of the bounds.
struct CentreAlignPolicy {
    static PWPosition reference(const PWBounds& bounds);
};
struct TopLeftAlignPolicy {
    static PWPosition reference(const PWBounds& bounds);
};
struct BottomLeftAlignPolicy {
    static PWPosition reference(const PWBounds& bounds);
};

/// A locator that moves the wrapped node, once, so that the policy's reference point of its
/// bounds lies at the locator's position; the locator takes over the node's location.
template <class Policy>
class LEAligner : public LELocator {
public:
    explicit LEAligner(std::unique_ptr<LE_IF> wrapped);

    std::unique_ptr<LE_IF> clone() const override;

private:
    struct Copy {};
    LEAligner(Copy, std::unique_ptr<LE_IF> wrapped, const PWLocation& location);
};

extern template class LEAligner<CentreAlignPolicy>;
extern template class LEAligner<TopLeftAlignPolicy>;
extern template class LEAligner<BottomLeftAlignPolicy>;

} // namespace Q7_NS
