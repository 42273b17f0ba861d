#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/presentation/q7_ruler_scales.h"
#include "core_engine/render/q7_interface_colours.h"
#include "core_engine/render/q7_render_styles.h"
#include "core_engine/styles/q7_colour.h"

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Q7_NS {

class Font_IF;
class LE_IF;
class StyledView_IF;

/// One ruler strip as the engine draws it: thickness, length, zoom, units and visible range.
class Ruler_IF {
public:
    virtual ~Ruler_IF() = default;

    virtual void portray(StyledView_IF& view, const PWLocation& location) = 0;
    virtual void setThickness(const double& thickness) = 0;
    virtual const double& getThickness() const = 0;
    virtual void setLength(const double& length) = 0;
    virtual const double& getLength() const = 0;
    virtual const double& getScaledLength() const = 0;
    virtual void setOrigin(const double& origin) = 0;
    virtual void setZoom(const double& zoom) = 0;
    virtual const double& getZoom() const = 0;
    virtual void setUnits(int units) = 0;
    virtual void rebuild() = 0;
    virtual void setVisibleStart(double start) = 0;
    virtual void setVisibleEnd(double end) = 0;
};

/// A vertical ruler strip in its own coordinates (x across from 0 to the thickness, y along
/// from the spread canvas origin): background, outline, ticks of the zoom's band and numbers
/// measured from the current spread's origin, walked only over the visible range.
class Ruler : public Ruler_IF {
public:
    /// The font (not owned) draws the numbers; rebuild before the first portrayal.
    Ruler(Font_IF* font, double thickness, double length);
    Ruler(const Ruler&) = delete;
    Ruler& operator=(const Ruler&) = delete;
    ~Ruler() override;

    void portray(StyledView_IF& view, const PWLocation& location) override;
    /// Portrays what a whole portrayal shows from `from` to `to` along the strip (its own
    /// coordinates), for a clip around that stretch: walks no tick beyond a numbered step on
    /// either side, and strokes only the ticks, and lays only the numbers, that reach into the
    /// stretch.
    void portrayStretch(StyledView_IF& view, const PWLocation& location, double from, double to);
    void setThickness(const double& thickness) override { m_Thickness = thickness; }
    const double& getThickness() const override { return m_Thickness; }
    void setLength(const double& length) override;
    const double& getLength() const override { return m_Length; }
    const double& getScaledLength() const override { return m_ScaledLength; }
    void setOrigin(const double& origin) override { m_Origin = origin; }
    void setZoom(const double& zoom) override;
    const double& getZoom() const override { return m_Zoom; }
    /// Clamped into the four tables (an index beyond them shows points).
    void setUnits(int units) override { m_Units = clampRulerUnits(units); }
    int getUnits() const { return m_Units; }
    /// The outline, the background and the scale tables from the current thickness and length.
    void rebuild() override;
    void setVisibleStart(double start) override { m_VisibleStart = start; }
    void setVisibleEnd(double end) override { m_VisibleEnd = end; }
    double getVisibleStart() const { return m_VisibleStart; }
    double getVisibleEnd() const { return m_VisibleEnd; }
    /// The distance between numbered ticks at the present zoom and units, in the strip's own
    /// units: the farthest a number reaches from its tick. 0 without a scale.
    double majorStep() const;

    const std::vector<std::vector<RulerScale>>& scaleTables() const { return m_ScaleTables; }
    const PWPolyLineDef& outline() const { return m_Outline; }
    const PWRegionDef& background() const { return m_Background; }

    /// Whether the ticks and numbers that reach into the stretch [from, to] of the strip are the
    /// same with the visible range given as with the present one: a picture of the strip moved
    /// from the one range to the other then shows that stretch as a fresh portrayal would.
    bool sameMarksNear(double from, double to, double otherStart, double otherEnd);
    /// How many laid-out numbers the ruler keeps for its next portrayals.
    std::size_t keptLabelCount() const { return m_Labels.size(); }

private:
    /// Narrows the visible range (and the stretch whose ticks are stroked) for one piece of work
    /// and puts the ruler's own back when that work ends, by a return or by an exception.
    class NarrowedRange;

    void refreshColours();
    /// The laid-out number of a value, kept while the label styles stay the same; null for a
    /// label unit without numbers.
    LE_IF* label(const RulerScale& band, double value);
    HandleType<GlyphRenderStyle> makeLabelStyle(const ColourVal& colour) const;
    /// What the walk over the visible range meets: each tick, and each number with the place
    /// it must fit before.
    struct MarkVisitor {
        std::function<void(double x, double length)> tick;
        std::function<void(const RulerScale& band, double value, double x, double limit)> number;
    };
    /// A number's place along the strip and its length, when it fits before the limit.
    std::optional<std::pair<double, double>> numberPlace(const RulerScale& band, double value, double x,
                                                          double limit);
    void walkTicks(const MarkVisitor& visitor);
    void walkTicksForward(const MarkVisitor& visitor, const RulerScale& band, std::size_t level, double limit,
                          double x, double value);
    void walkTicksBackward(const MarkVisitor& visitor, const RulerScale& band, std::size_t level, double lower,
                           double x, double value);
    void portrayTick(StyledView_IF& view, const PWLocation& location, double x, double length);
    void portrayLabel(StyledView_IF& view, const PWLocation& location, const RulerScale& band, double value,
                      double x, double limit);

    double m_Thickness;
    double m_Length;
    double m_ScaledLength;
    double m_Origin = 0.0;
    double m_Zoom = 1.0;
    double m_VisibleStart = 0.0;
    double m_VisibleEnd = 0.0;
    ColourVal m_BackgroundColour;
    ColourVal m_TickColour;
    ColourVal m_PrimaryLabelColour;
    ColourVal m_SecondaryLabelColour;
    PWPolyLineDef m_Outline;
    PWRegionDef m_Background;
    std::vector<std::vector<RulerScale>> m_ScaleTables;
    Font_IF* m_Font;
    int m_Units = 0;
    HandleType<GlyphRenderStyle> m_PrimaryLabelStyle;
    HandleType<GlyphRenderStyle> m_SecondaryLabelStyle;
    // The stretch of the strip whose ticks are stroked and whose numbers are laid (all of them
    // outside portrayStretch).
    double m_TicksFrom = -std::numeric_limits<double>::infinity();
    double m_TicksTo = std::numeric_limits<double>::infinity();
    // What the colours and label styles were last made from: the desktop's colours of the four
    // ruler roles and the screen's millimetres per pixel.
    std::array<InterfaceColour, 4> m_ColoursMadeFrom{};
    float m_LabelPixelMadeFrom = 0.0F;
    bool m_ColoursMade = false;
    // What the strip's shape and tables were last built from.
    double m_BuiltThickness = 0.0;
    double m_BuiltLength = 0.0;
    bool m_Built = false;
    // Numbers laid out once and drawn at every portrayal: a scroll draws the same few again and
    // again. Keyed by the label unit and texts; emptied when the label styles change.
    std::unordered_map<std::string, std::unique_ptr<LE_IF>> m_Labels;
};

} // namespace Q7_NS
