#pragma once

#include "core_engine/layout/q7_le_host.h"
#include "core_engine/text/q7_le_baseline_if.h"

#include <memory>
#include <vector>

namespace Q7_NS {

/// The lines of one column in line order, standing for all of them in the layout tree: the
/// column portrays, bounds and hit-tests its lines through it. Owns the baselines, which are
/// not its children in the tree sense (their parent is the collection all the same).
class LEBaseLineCollection final : public LEHostImpl<LENullImpl, LE_IF, CompositeLeafImpl> {
public:
    LEBaseLineCollection();
    ~LEBaseLineCollection() override;

    std::unique_ptr<LE_IF> clone() const override;
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getBounds() const override;
    PWBounds getStyledBounds() const override { return getBounds(); }
    PWBounds getRenderBounds(PWView_IF& view) const override;
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;

    bool appendBaseline(std::unique_ptr<LEBaseline_IF> baseline);
    /// Inserts the baselines in their order before the index (at the end past the count).
    void insertBaselines(std::size_t index, std::vector<std::unique_ptr<LEBaseline_IF>> baselines);
    /// Deletes the baselines in [first, end), both clamped to the count.
    bool removeBaselines(std::size_t first, std::size_t end);
    void clear();

    std::size_t count() const { return m_baselines.size(); }
    /// Throws Q7RangeError past the count.
    LEBaseline_IF& at(std::size_t index) const;
    long indexOf(const LEBaseline_IF* baseline) const;

private:
    std::vector<std::unique_ptr<LEBaseline_IF>> m_baselines;
};

} // namespace Q7_NS
