#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/layout/q7_styled_geometry.h"

#include <memory>
#include <string>

namespace Q7_NS {

/// A guide line as the guide pickers and snapping see it (interface id 27): its kind and the
/// coordinate across it, in its own frame and in the spread's.
class LEGuide_IF : public ObjectInterface_IF {
public:
    virtual std::string getDebugName() const = 0;
    virtual int getKind() const = 0;
    virtual bool isHorizontal() const = 0;
    virtual bool isVertical() const = 0;
    /// y of the first point for a horizontal guide, else its x.
    virtual const double& getCoordinate() const = 0;
    /// getCoordinate plus the offset into the spread's frame.
    virtual double getSpreadCoordinate() const = 0;
    virtual const PWPosition& getStart() const = 0;
    virtual const PWPosition& getEnd() const = 0;
    ~LEGuide_IF() override = default;
};

/// One guide line of the screen model (margin and bleed lines): a stroked segment that the
/// pointer snaps to, hit within the tolerance of the segment (plus half a non-hairline stroke).
class LEGuide : public LESegmentLeaf, public LEGuide_IF {
public:
    enum Kind : int { kHorizontal = 0, kVertical = 1 };

    /// Q7ProgramError when the style handle is null.
    LEGuide(const PWLineSegDef& line, int kind, HandleType<StrokeRenderStyle> style, double offset);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEGuide"; }
    PWPathDef getOutline() const override;
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;

    bool supports(int id) const override { return id == kLEGuideInterface; }
    const ObjectInterface_IF* getInterface(int id) const override;
    ObjectInterface_IF* getInterface(int id) override;

    int getKind() const override { return m_kind; }
    bool isHorizontal() const override { return m_kind == kHorizontal; }
    bool isVertical() const override { return m_kind == kVertical; }
    const double& getCoordinate() const override;
    double getSpreadCoordinate() const override { return getCoordinate() + m_offset; }
    const PWPosition& getStart() const override { return impl().geometry().startPoint(); }
    const PWPosition& getEnd() const override { return impl().geometry().endPoint(); }

private:
    LEGuide(const LEGuide& other) = default;

    int m_kind;
    double m_offset;
};

} // namespace Q7_NS
