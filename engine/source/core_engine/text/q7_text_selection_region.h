#pragma once

#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/layout/q7_styled_geometry.h"
#include "core_engine/render/q7_render_styles.h"
#include "core_engine/styles/q7_colour.h"

namespace Q7_NS {

/// The interface (id 33) by which the selection picker recognises highlight regions.
class LETextSelection_IF : public ObjectInterface_IF {
public:
    virtual bool isTextSelection() const = 0;
};

/// The colours of the two highlight kinds; kind 5 takes the second.
class TextHighlightColours {
public:
    static TextHighlightColours& instance();
    ColourVal colourFor(int kind) const;

private:
    TextHighlightColours() = default;
};

/// The highlight behind one selected stretch of a line: a filled rectangle in its baseline's
/// frame. The baseline owns it and is its parent, though it is not among the baseline's
/// children.
class LETextSelectionRegion final : public LEHostImpl<LERegionImpl, LE_IF, CompositeLeafImpl>,
                                    public LETextSelection_IF {
    using Base = LEHostImpl<LERegionImpl, LE_IF, CompositeLeafImpl>;

public:
    LETextSelectionRegion(const PWBounds& bounds, int kind);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LETextSelectionRegion"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;
    PWPathDef getOutline() const override { return PWPathDef(impl().region().path()); }
    bool supports(int id) const override { return id == kLETextSelectionInterface; }
    const ObjectInterface_IF* getInterface(int id) const override;
    ObjectInterface_IF* getInterface(int id) override;
    bool isTextSelection() const override { return true; }

    const HandleType<FillRenderStyle>& fillStyle() const { return impl().style(); }

private:
    LETextSelectionRegion(const LETextSelectionRegion& other) = default;
};

} // namespace Q7_NS
