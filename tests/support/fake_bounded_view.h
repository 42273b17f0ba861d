#pragma once

#include "core_engine/render/q7_bounded_view_if.h"

namespace pw_test {

/// A document view of a fixed device size whose visible area is that size times the scale,
/// placed at its scroll offset; records the scrolls it is asked for.
class FakeBoundedView : public Q7_NS::BoundedView_IF {
public:
    explicit FakeBoundedView(const Q7_NS::PWExtents& deviceSize) : m_device(deviceSize) {}

    Q7_NS::ViewScale getScale() const override { return m_scale; }
    void setScale(const Q7_NS::ViewScale& scale) override { m_scale = scale; }
    Q7_NS::PWExtents getDeviceSize() const override { return m_device; }
    Q7_NS::PWBounds getVisibleArea() const override
    {
        return Q7_NS::PWBounds(m_device.width * m_scale.x, m_device.height * m_scale.y);
    }
    Q7_NS::PWPosition getOffset() const override { return m_offset; }
    void scrollX(double x) override
    {
        m_offset.x = x;
        ++scrolls;
    }
    void scrollY(double y) override
    {
        m_offset.y = y;
        ++scrolls;
    }

    /// Where a world point appears, in device units from the visible area's top-left corner.
    Q7_NS::PWPosition onScreen(const Q7_NS::PWPosition& world) const
    {
        const Q7_NS::PWBounds visible = getVisibleArea();
        return Q7_NS::PWPosition((world.x - m_offset.x) / m_scale.x,
                                 (m_offset.y + visible.extents.height - world.y) / m_scale.y);
    }

    int scrolls = 0;

private:
    Q7_NS::PWExtents m_device;
    Q7_NS::ViewScale m_scale;
    Q7_NS::PWPosition m_offset;
};

} // namespace pw_test
