#pragma once

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_persist.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/shapes/q7_corner_settings.h"
#include "core_engine/styles/q7_colour.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Q7_NS {

/// Reads and changes one appearance value of a graphic at a time: what commands, palettes and
/// the element tree use. The graphic style implements it; graphics and elements forward to it.
class PWAttribute_IF {
public:
    virtual ~PWAttribute_IF() = default;

    virtual std::string getClassName() const = 0;

    virtual bool getHasFillets() const = 0;
    virtual void setHasFillets(bool on) = 0;
    virtual int getFilletType() const = 0;
    virtual void setFilletType(int type) = 0;
    virtual int getSmoothing() const = 0;
    virtual void setSmoothing(int smoothing) = 0;
    virtual double getFilletSize() const = 0;
    virtual void setFilletSize(double size) = 0;
    virtual int getSizeUnits() const = 0;
    virtual void setSizeUnits(int units) = 0;
    virtual bool getMatchSmallest() const = 0;
    virtual void setMatchSmallest(bool match) = 0;
    virtual unsigned getFilletAngleRange() const = 0;
    virtual void setFilletAngleRange(unsigned ranges) = 0;
    virtual const PWContourFilletSpecification& getFilletSpecification() const = 0;
    virtual void setFilletSpecification(const PWContourFilletSpecification& corners) = 0;

    virtual bool getHasStroke() const = 0;
    virtual void setHasStroke(bool on) = 0;
    /// 0 solid, 1 dot, 2 dash1, 3 dash2, 4 dash3.
    virtual const int& getStrokeType() const = 0;
    virtual void setStrokeType(int type) = 0;
    /// 0 butt, 1 projecting, 2 round; one cap for both ends.
    virtual const int& getCapStyle() const = 0;
    virtual void setCapStyle(int cap) = 0;
    /// 0 join, 1 round, 2 bevel.
    virtual const int& getJoinStyle() const = 0;
    virtual void setJoinStyle(int join) = 0;
    /// 0 none, 1 blob, 2 arrow.
    virtual const int& getFirstEndStyle() const = 0;
    virtual void setFirstEndStyle(int end) = 0;
    virtual const int& getLastEndStyle() const = 0;
    virtual void setLastEndStyle(int end) = 0;
    /// Millimetres.
    virtual const double& getStrokeWidth() const = 0;
    virtual void setStrokeWidth(double width) = 0;
    virtual const ColourVal& getStrokeColour() const = 0;
    virtual void setStrokeColour(const ColourVal& colour) = 0;
    virtual const double& getStrokeAlpha() const = 0;
    virtual void setStrokeAlpha(double alpha) = 0;
    /// The cap (0 to 2) while the start has no decoration, 3 for a blob, 4 for an arrow.
    virtual int getFirstCombinedEndStyle() const = 0;
    /// Up to 2 sets the cap of both ends and removes the start decoration; 3 a blob, more an arrow.
    virtual void setFirstCombinedEndStyle(int style) = 0;
    virtual int getLastCombinedEndStyle() const = 0;
    virtual void setLastCombinedEndStyle(int style) = 0;

    virtual bool getHasFill() const = 0;
    virtual void setHasFill(bool on) = 0;
    /// 0 flat, 1 gradient.
    virtual const int& getFillType() const = 0;
    virtual void setFillType(int type) = 0;
    virtual const ColourVal& getFlatFillColour() const = 0;
    virtual void setFlatFillColour(const ColourVal& colour) = 0;
    virtual const double& getFlatFillAlpha() const = 0;
    virtual void setFlatFillAlpha(double alpha) = 0;
    virtual const ColourVal& getPrimaryFillColour() const = 0;
    virtual void setPrimaryFillColour(const ColourVal& colour) = 0;
    virtual const double& getPrimaryFillAlpha() const = 0;
    virtual void setPrimaryFillAlpha(double alpha) = 0;
    virtual const ColourVal& getSecondaryFillColour() const = 0;
    virtual void setSecondaryFillColour(const ColourVal& colour) = 0;
    virtual const double& getSecondaryFillAlpha() const = 0;
    virtual void setSecondaryFillAlpha(double alpha) = 0;
    /// 0 linear, 1 radial.
    virtual const int& getGradType() const = 0;
    virtual void setGradType(int type) = 0;
    virtual const double& getGradAngle() const = 0;
    virtual void setGradAngle(double angle) = 0;

    /// 0 original_size, 1 fit, 2 fill, 3 stretch, 4 tile, 5 manual.
    virtual const int& getImageFillType() const = 0;
    virtual void setImageFillType(int type) = 0;
    /// 0 top ... 7 bottom_right, 10 hcentre, 11 vcentre, 12 centre, 13 fit.
    virtual const int& getImageAlignType() const = 0;
    virtual void setImageAlignType(int type) = 0;
    virtual const double& getImageFillAlpha() const = 0;
    virtual void setImageFillAlpha(double alpha) = 0;
    virtual bool getImageHorizFlip() const = 0;
    virtual void setImageHorizFlip(bool flip) = 0;
    virtual bool getImageVertFlip() const = 0;
    virtual void setImageVertFlip(bool flip) = 0;
    virtual const PWLocation& getImageLocation() const = 0;
    virtual void setImageLocation(const PWLocation& location) = 0;
    /// (x, y), stored as given.
    virtual std::pair<double, double> getImageScaleFactors() const = 0;
    virtual void setImageScaleFactors(const std::pair<double, double>& factors) = 0;
    /// At least 0.01; with the aspect lock on the other factor keeps the ratio, neither
    /// falling below 0.01.
    virtual void setImageWidthScaleFactor(double factor) = 0;
    virtual void setImageHeightScaleFactor(double factor) = 0;
    virtual bool getImageScaleAspectLocked() const = 0;
    virtual void setImageScaleAspectLocked(bool locked) = 0;
    virtual bool isImageAtNaturalScale() const = 0;

    virtual bool getHasShadow() const = 0;
    virtual void setHasShadow(bool on) = 0;
    virtual const ColourVal& getShadowColour() const = 0;
    virtual void setShadowColour(const ColourVal& colour) = 0;
    /// Radians.
    virtual const double& getShadowAngle() const = 0;
    virtual void setShadowAngle(double angle) = 0;
    virtual const double& getShadowBlur() const = 0;
    virtual void setShadowBlur(double blur) = 0;
    /// Millimetres.
    virtual const double& getShadowOffset() const = 0;
    virtual void setShadowOffset(double offset) = 0;
    virtual const double& getShadowAlpha() const = 0;
    virtual void setShadowAlpha(double alpha) = 0;
    virtual const double& getOverallAlpha() const = 0;
    virtual void setOverallAlpha(double alpha) = 0;

protected:
    PWAttribute_IF() = default;
    PWAttribute_IF(const PWAttribute_IF&) = default;
    PWAttribute_IF& operator=(const PWAttribute_IF&) = default;
};

/// The image fill types and align types the style stores.
enum PWImageFillType : int {
    kImageOriginalSize = 0, kImageFit = 1, kImageFill = 2, kImageStretch = 3, kImageTile = 4, kImageManual = 5
};
enum PWImageAlignType : int {
    kAlignTop = 0, kAlignRight = 1, kAlignBottom = 2, kAlignLeft = 3, kAlignTopLeft = 4, kAlignTopRight = 5,
    kAlignBottomLeft = 6, kAlignBottomRight = 7, kAlignHCentre = 10, kAlignVCentre = 11, kAlignCentre = 12,
    kAlignFit = 13
};

/// The complete appearance of one graphic: stroke, fill, image placement, shadow, opacity and
/// corners; writes "GraphicStyle" with its colour children. It remembers its owner's outline
/// (not owned) so that the image keeps its place on the page when the outline's bounds move;
/// only the owning graphic follows that pointer.
class GraphicStyle : public PWAttribute_IF, public Persist_IF {
public:
    /// The smallest image scale factor: a zero factor would make every later ratio divide by zero.
    static constexpr double kMinImageScaleFactor = 0.01;

    GraphicStyle();
    /// Copies every value and the outline binding; the owner rebinds with setOutline.
    GraphicStyle(const GraphicStyle& other);
    GraphicStyle& operator=(const GraphicStyle& other);
    ~GraphicStyle() override = default;

    std::string getClassName() const override { return "PWAttribute_IF"; }

    bool getHasFillets() const override { return has_corners; }
    void setHasFillets(bool on) override { has_corners = on; }
    int getFilletType() const override { return corners.corner.type; }
    void setFilletType(int type) override { corners.corner.type = type; }
    int getSmoothing() const override { return corners.corner.smoothing; }
    void setSmoothing(int smoothing) override { corners.corner.smoothing = smoothing; }
    double getFilletSize() const override { return corners.corner.size; }
    void setFilletSize(double size) override { corners.corner.size = size; }
    int getSizeUnits() const override { return corners.corner.units; }
    void setSizeUnits(int units) override { corners.corner.units = units; }
    bool getMatchSmallest() const override { return corners.match_min_size; }
    void setMatchSmallest(bool match) override { corners.match_min_size = match; }
    unsigned getFilletAngleRange() const override { return corners.angle_ranges; }
    void setFilletAngleRange(unsigned ranges) override { corners.angle_ranges = ranges; }
    const PWContourFilletSpecification& getFilletSpecification() const override { return corners; }
    void setFilletSpecification(const PWContourFilletSpecification& value) override { corners = value; }

    bool getHasStroke() const override { return has_stroke; }
    void setHasStroke(bool on) override { has_stroke = on; }
    const int& getStrokeType() const override { return stroke_type; }
    void setStrokeType(int type) override { stroke_type = type; }
    const int& getCapStyle() const override { return stroke_cap; }
    void setCapStyle(int cap) override { stroke_cap = cap; }
    const int& getJoinStyle() const override { return stroke_join; }
    void setJoinStyle(int join) override { stroke_join = join; }
    const int& getFirstEndStyle() const override { return stroke_first_end; }
    void setFirstEndStyle(int end) override { stroke_first_end = end; }
    const int& getLastEndStyle() const override { return stroke_last_end; }
    void setLastEndStyle(int end) override { stroke_last_end = end; }
    const double& getStrokeWidth() const override { return stroke_width; }
    void setStrokeWidth(double width) override { stroke_width = width; }
    const ColourVal& getStrokeColour() const override { return stroke_colour; }
    void setStrokeColour(const ColourVal& colour) override { assignColour(stroke_colour, colour); }
    const double& getStrokeAlpha() const override { return stroke_alpha; }
    void setStrokeAlpha(double alpha) override { stroke_alpha = alpha; }
    int getFirstCombinedEndStyle() const override { return combinedEndStyle(stroke_first_end); }
    void setFirstCombinedEndStyle(int style) override { setCombinedEndStyle(stroke_first_end, style); }
    int getLastCombinedEndStyle() const override { return combinedEndStyle(stroke_last_end); }
    void setLastCombinedEndStyle(int style) override { setCombinedEndStyle(stroke_last_end, style); }

    bool getHasFill() const override { return has_fill; }
    void setHasFill(bool on) override { has_fill = on; }
    const int& getFillType() const override { return fill_type; }
    void setFillType(int type) override { fill_type = type; }
    const ColourVal& getFlatFillColour() const override { return flat_fill_colour; }
    void setFlatFillColour(const ColourVal& colour) override { assignColour(flat_fill_colour, colour); }
    const double& getFlatFillAlpha() const override { return fill_alpha; }
    void setFlatFillAlpha(double alpha) override { fill_alpha = alpha; }
    const ColourVal& getPrimaryFillColour() const override { return primary_fill_colour; }
    void setPrimaryFillColour(const ColourVal& colour) override { assignColour(primary_fill_colour, colour); }
    const double& getPrimaryFillAlpha() const override { return primary_fill_alpha; }
    void setPrimaryFillAlpha(double alpha) override { primary_fill_alpha = alpha; }
    const ColourVal& getSecondaryFillColour() const override { return secondary_fill_colour; }
    void setSecondaryFillColour(const ColourVal& colour) override { assignColour(secondary_fill_colour, colour); }
    const double& getSecondaryFillAlpha() const override { return secondary_fill_alpha; }
    void setSecondaryFillAlpha(double alpha) override { secondary_fill_alpha = alpha; }
    const int& getGradType() const override { return gradient_type; }
    void setGradType(int type) override { gradient_type = type; }
    const double& getGradAngle() const override { return gradient_angle; }
    void setGradAngle(double angle) override { gradient_angle = angle; }

    const int& getImageFillType() const override { return image_fill_type; }
    void setImageFillType(int type) override { image_fill_type = type; }
    const int& getImageAlignType() const override { return image_align_type; }
    void setImageAlignType(int type) override { image_align_type = type; }
    const double& getImageFillAlpha() const override { return image_alpha; }
    void setImageFillAlpha(double alpha) override { image_alpha = alpha; }
    bool getImageHorizFlip() const override { return image_horizontal_flip; }
    void setImageHorizFlip(bool flip) override { image_horizontal_flip = flip; }
    bool getImageVertFlip() const override { return image_vertical_flip; }
    void setImageVertFlip(bool flip) override { image_vertical_flip = flip; }
    const PWLocation& getImageLocation() const override { return image_location; }
    void setImageLocation(const PWLocation& location) override;
    std::pair<double, double> getImageScaleFactors() const override
    {
        return {image_scale_factor_x, image_scale_factor_y};
    }
    void setImageScaleFactors(const std::pair<double, double>& factors) override;
    void setImageWidthScaleFactor(double factor) override;
    void setImageHeightScaleFactor(double factor) override;
    bool getImageScaleAspectLocked() const override { return image_scale_aspect_locked; }
    void setImageScaleAspectLocked(bool locked) override { image_scale_aspect_locked = locked; }
    bool isImageAtNaturalScale() const override;

    bool getHasShadow() const override { return has_shadow; }
    void setHasShadow(bool on) override { has_shadow = on; }
    const ColourVal& getShadowColour() const override { return shadow_colour; }
    void setShadowColour(const ColourVal& colour) override { assignColour(shadow_colour, colour); }
    const double& getShadowAngle() const override { return shadow_angle; }
    void setShadowAngle(double angle) override { shadow_angle = angle; }
    const double& getShadowBlur() const override { return shadow_blur; }
    void setShadowBlur(double blur) override { shadow_blur = blur; }
    const double& getShadowOffset() const override { return shadow_offset; }
    void setShadowOffset(double offset) override { shadow_offset = offset; }
    const double& getShadowAlpha() const override { return shadow_alpha; }
    void setShadowAlpha(double alpha) override { shadow_alpha = alpha; }
    const double& getOverallAlpha() const override { return overall_alpha; }
    void setOverallAlpha(double alpha) override { overall_alpha = alpha; }

    /// Binds the owner's outline (not owned): the origin of its bounds becomes the current one.
    virtual void setOutline(const PWPath_IF* path);
    /// Moves the image location against the outline's origin shift since the last binding, so
    /// the image stays where it was on the page. Throws Q7ProgramError without a bound outline.
    virtual void refreshOutline();

    /// "GraphicStyle" with its attributes, then "StrokeColour", the fill colours, "ShadowColour"
    /// and the "ContourCornerSpecification", each where it applies.
    void persist(Archiver_IF& archiver) const override;
    /// Reads the element's attributes over the current values. Numbers that would make the
    /// graphic unusable (not finite, outside what the palettes allow) are clamped with a
    /// logged warning; unknown words and attributes are ignored.
    void readAttributes(const AttributeList& attributes);
    /// A colour child: "StrokeColour", "FlatFillColour", "PrimaryFillColour",
    /// "SecondaryFillColour" or "ShadowColour"; other names change nothing.
    void readColour(const std::string& elementName, const AttributeList& attributes, int64_t colourspaceIndex);
    /// The "ContourCornerSpecification" child, with a size that is not finite or is out of
    /// range clamped and logged.
    void readCorners(const PWContourFilletSpecification& read);

    const PWPath_IF* outline() const { return m_outline; }
    const PWPosition& outlineOrigin() const { return outline_origin; }

    bool has_stroke = true;
    int stroke_type = 0;
    int stroke_cap = 0;
    int stroke_join = 1;
    int stroke_first_end = 0;
    int stroke_last_end = 0;
    double stroke_width = 0.35277777777777775;
    ColourVal stroke_colour;
    double stroke_alpha = 1.0;
    bool has_fill = true;
    int fill_type = 0;
    ColourVal flat_fill_colour;
    double fill_alpha = 1.0;
    ColourVal primary_fill_colour;
    double primary_fill_alpha = 1.0;
    ColourVal secondary_fill_colour;
    double secondary_fill_alpha = 1.0;
    int gradient_type = 0;
    double gradient_angle = 0.0;
    int image_fill_type = kImageOriginalSize;
    int image_align_type = kAlignCentre;
    double image_alpha = 1.0;
    bool image_horizontal_flip = false;
    bool image_vertical_flip = false;
    PWLocation image_location;
    double image_scale_factor_x = 1.0;
    double image_scale_factor_y = 1.0;
    bool image_scale_aspect_locked = true;
    bool has_shadow = false;
    ColourVal shadow_colour;
    double shadow_angle = 5.497787143782138;
    double shadow_blur = 3.0;
    double shadow_offset = 1.0583333333333331;
    double shadow_alpha = 0.75;
    double overall_alpha = 1.0;
    bool has_corners = false;
    PWContourFilletSpecification corners;

private:
    static void assignColour(ColourVal& field, const ColourVal& colour);
    int combinedEndStyle(int end) const;
    void setCombinedEndStyle(int& end, int style);
    void writeAttributes(PlainAttributes& attributes) const;
    void writeColours(Archiver_IF& archiver) const;
    /// Whether a gradient or shadow setting differs from the other style's (at file precision).
    bool gradientDiffersFrom(const GraphicStyle& other) const;
    bool shadowDiffersFrom(const GraphicStyle& other) const;

    const PWPath_IF* m_outline = nullptr;
    PWPosition outline_origin;
    PWPosition previous_outline_origin;
    /// Set while reading when the file named the kind of a fill that is off: its colours then
    /// no longer tell the kind.
    bool m_fill_kind_stated = false;
};

bool operator==(const GraphicStyle& a, const GraphicStyle& b);

} // namespace Q7_NS
