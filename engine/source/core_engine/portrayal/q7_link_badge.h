#pragma once

#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/render/q7_render_styles.h"

#include <memory>
#include <string>

namespace Q7_NS {

class DE_IF;

/// The hyperlink badge of a graphic or group: with the view's hyperlink option it strokes a
/// band in the hyperlink colour around the graphic's outline (around the bounds, for a group),
/// and with link output it emits link rectangles over the graphic. Its owner keeps it outside
/// the child list, draws it first and replaces it on every change of the element.
class PW_LEGraphicHyperlink : public LEHostImpl<LENullImpl, LE_IF, CompositeLeafImpl> {
public:
    /// The owner's element gives the outline; a graphic's band is made here, once, since the
    /// owner makes a new badge whenever the outline or the stroke changes.
    explicit PW_LEGraphicHyperlink(LE_IF& owner);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "PW_LEGraphicHyperlink"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getBounds() const override;
    PWBounds getStyledBounds() const override;
    PWBounds getRenderBounds(PWView_IF&) const override { return getStyledBounds(); }
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;
    PWPathDef getOutline() const override { return m_badgePath; }

private:
    PW_LEGraphicHyperlink(const PW_LEGraphicHyperlink& other) = default;

    bool isGroupBadge() const;
    double strokeWidth() const;
    PWPathDef globalOutline(const PWLocation& global) const;
    void makeGroupBand(const PWPathDef& globalOutline, const PWLocation& global);

    const DE_IF* m_element;
    const LE_IF* m_owner;
    PWPathDef m_badgePath;
    /// For a group, the global location the band was last made for.
    PWLocation m_bandLocation;
    bool m_hasGroupBand = false;
};

/// The pooled stroke style of hyperlink badges.
HandleType<StrokeRenderStyle> hyperlinkBadgeStyle();

} // namespace Q7_NS
