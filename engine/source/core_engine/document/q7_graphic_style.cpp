/*
 * Holds a graphic's stroke, fill, image, shadow and corner settings and moves them to and from an
 * archive as attributes, colour child elements and a corner element. persist() drives the writing:
 * optional groups are left out where they are unused and equal a new style's, so reading is meant
 * to start from a newly made style. On the way back readAttributes() has to run before
 * readColour(), because the on/off state and fill kind it works out decide how a gradient colour
 * is taken. Numbers from a file pass through clampRead(), which brings them into range and logs
 * what it changed. The words for enumerated settings are turned into integers and back by small
 * helpers whose orders must agree.
 */
#include "core_engine/document/q7_graphic_style.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_number.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

namespace Q7_NS {

namespace {

constexpr int kStockWhite = 0;
constexpr int kStockBlack = 1;

// The numeric values are what fill_type stores, and a plain int field can also hold something
// else, which is why the writer tests for both kinds by name.
enum FillType : int { kFlatFill = 0, kGradientFill = 1 };

/// The ranges that the stroke, shadow and corner controls offer; a file can hold anything.
struct ValueRange {
    // Both bounds are inclusive, and min must not exceed max, since the pair goes straight to
    // std::clamp.
    double min;
    double max;
    double fallback; ///< for a value that is not finite
};
constexpr ValueRange kAlphaRange{0.0, 1.0, 1.0};
constexpr ValueRange kStrokeWidthRange{0.0, 1000.0, 0.35277777777777775};
constexpr ValueRange kShadowBlurRange{0.0, 1000.0, 3.0};
constexpr ValueRange kShadowOffsetRange{-1000.0, 1000.0, 1.0583333333333331};
// Any finite angle is a turn the user could have made; only a missing number is replaced.
constexpr ValueRange kAngleRange{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max(), 0.0};
constexpr ValueRange kShadowAngleRange{kAngleRange.min, kAngleRange.max, 5.497787143782138};
constexpr ValueRange kCornerSizeRange{0.0, 1000.0, 10.0};
constexpr ValueRange kImageLocationRange{-1e6, 1e6, 0.0};
// The lower bound is the same constant the scale setters use, so a file cannot bring in a factor
// smaller than the setters would allow.
constexpr ValueRange kImageScaleRange{GraphicStyle::kMinImageScaleFactor, 1e6, 1.0};

/// The value clamped into range; anything changed is logged under the attribute's name.
double clampRead(const char* method, const std::string& name, double value, const ValueRange& range)
{
    double result = value;
    // The finite test has to come first: std::clamp would hand a NaN straight back, as every
    // comparison with it is false. An infinity also takes the fallback rather than the nearest
    // bound, so an infinite alpha becomes 1.0 through the fallback, while an alpha of 1.7 is
    // clamped to 1.0.
    if (!std::isfinite(value))
        result = range.fallback;
    else
        result = std::clamp(value, range.min, range.max);
    // A NaN differs from everything, so a replaced NaN is logged too; a value already in range
    // passes silently.
    if (result != value)
        q7Log("GraphicStyle::%s() %s %g out of range, set to %g, line %d", method, name.c_str(), value, result,
              __LINE__);
    return result;
}

// The attribute's name is used only for the log line, so the caller must pick the range that
// belongs to the attribute.
double readNumber(const Attribute& attribute, const ValueRange& range)
{
    return clampRead("readAttributes", attribute.first, parseSingle(attribute.second), range);
}

// Gives the file word for a stroke type. The case numbers must match the word positions in the
// list readAttributes() passes for "stroke_type"; 4 and anything unexpected become "dash3", which
// reads back as 4.
const char* strokeTypeWord(int type)
{
    switch (type) {
    case 0: return "solid";
    case 1: return "dot";
    case 2: return "dash1";
    case 3: return "dash2";
    default: return "dash3";
    }
}

// Cap 1, and any value other than 0 and 2, is written as "projecting", in step with the reader's
// list of butt, projecting, round.
const char* capWord(int cap)
{
    if (cap == 0)
        return "butt";
    return cap == 2 ? "round" : "projecting";
}

// Any value other than 0 and 1 is written as "bevel", which reads back as 2.
const char* joinWord(int join)
{
    if (join == 0)
        return "join";
    return join == 1 ? "round" : "bevel";
}

// Serves both ends of the stroke; any value other than 0 and 1 is written as "arrow", which reads
// back as 2.
const char* endWord(int end)
{
    if (end == 0)
        return "none";
    return end == 1 ? "blob" : "arrow";
}

// A word's position here is its stored value, so the order must stay the same as in the list
// readAttributes() uses for "image_fill_type".
constexpr const char* kImageFillWords[] = {"original_size", "fit", "fill", "stretch", "tile", "manual"};

const char* imageFillWord(int type)
{
    // The range check guards the array index. Value 5 and everything outside 0 to 4 share the
    // answer "manual", so a stray 9 is read back as 5.
    return type >= 0 && type <= 4 ? kImageFillWords[type] : "manual";
}

struct AlignWord {
    int value;
    const char* word;
};
// One table serves both directions, so a new alignment needs only one entry. The values have a gap
// at 8 and 9, which is why the words are searched for and not indexed.
constexpr AlignWord kAlignWords[] = {
    {0, "top"},       {1, "right"},      {2, "bottom"},       {3, "left"},          {4, "top_left"},
    {5, "top_right"}, {6, "bottom_left"}, {7, "bottom_right"}, {10, "hcentre"},      {11, "vcentre"},
    {12, "centre"},   {13, "fit"}};

const char* alignWord(int type)
{
    for (const AlignWord& entry : kAlignWords)
        if (entry.value == type)
            return entry.word;
    // A value without an entry, such as 8, is written as "bottom_right" and therefore comes back
    // as 7.
    return "bottom_right";
}

std::optional<int> alignFromWord(std::string_view word)
{
    for (const AlignWord& entry : kAlignWords)
        if (word == entry.word)
            return entry.value;
    return std::nullopt;
}

// Returns the word's position in the list, compared exactly and with case. With {"none", "blob",
// "arrow"}, "arrow" gives 2, and an unlisted word gives no value rather than a default.
std::optional<int> indexOfWord(std::string_view word, std::initializer_list<const char*> words)
{
    int index = 0;
    for (const char* candidate : words) {
        if (word == candidate)
            return index;
        ++index;
    }
    return std::nullopt;
}

// An unknown word leaves the field as it was, so a style read from a file with an unfamiliar word
// keeps the setting it had before.
void readWord(int& field, std::string_view word, std::initializer_list<const char*> words)
{
    if (const std::optional<int> value = indexOfWord(word, words))
        field = *value;
}

/// Whether the value, at the single precision files hold, differs from zero.
bool differsFromZero(double value)
{
    // The narrowing comes before the test, so the decision is made on the number as a file would
    // hold it. A scale factor of 1.0000005 gives a difference of about 5e-7, below the threshold,
    // and is left out; the reader then supplies 1.0.
    return std::fabs(static_cast<float>(value)) >= 1e-6f;
}

/// Whether two values differ at the single precision files hold.
bool keptApart(double a, double b)
{
    // A double such as 0.1 and its copy that has been through single precision are not equal as
    // doubles but are equal here, so reading and saving again does not make a default look like a
    // user's choice.
    return static_cast<float>(a) != static_cast<float>(b);
}

/// The style a new graphic has, which a file leaves out what equals: made once per thread, not
/// for every style written, and again only when the colour manager's stock colours are not the
/// ones it was made with.
const GraphicStyle& defaultStyle()
{
    // The returned reference stays usable within one write, but a later call on the same thread
    // may rebuild the object in place, so callers should not hold on to it.
    thread_local std::optional<GraphicStyle> made;
    const ColourManagerBody& colours = ColourManagerBody::instance();
    // Two comparisons cover all five colours, because the constructor takes stroke and shadow from
    // stock black and the three fill colours from stock white. A colour added from another stock
    // entry would need its own test here.
    if (!made || !(made->stroke_colour == colours.getStockColour(kStockBlack)) ||
        !(made->flat_fill_colour == colours.getStockColour(kStockWhite)))
        made.emplace();
    return *made;
}

} // namespace

// The colours need the colour manager at construction, so each new style takes the stock colours
// as they are at that moment. defaultStyle() relies on this to notice that they have changed.
GraphicStyle::GraphicStyle()
    : stroke_colour(ColourManagerBody::instance().getStockColour(kStockBlack)),
      flat_fill_colour(ColourManagerBody::instance().getStockColour(kStockWhite)),
      primary_fill_colour(ColourManagerBody::instance().getStockColour(kStockWhite)),
      secondary_fill_colour(ColourManagerBody::instance().getStockColour(kStockWhite)),
      shadow_colour(ColourManagerBody::instance().getStockColour(kStockBlack))
{
}

GraphicStyle::GraphicStyle(const GraphicStyle& other) = default;

GraphicStyle& GraphicStyle::operator=(const GraphicStyle& other)
{
    if (this == &other)
        return *this;
    // Everything that can fail while copying happens on this local before the first member of this
    // style is touched, so an exception in the copy leaves the style as it was.
    GraphicStyle copy(other);
    // Member-wise: the colour values clone on copy, so the copy owns its own colours.
    has_stroke = copy.has_stroke;
    stroke_type = copy.stroke_type;
    stroke_cap = copy.stroke_cap;
    stroke_join = copy.stroke_join;
    stroke_first_end = copy.stroke_first_end;
    stroke_last_end = copy.stroke_last_end;
    stroke_width = copy.stroke_width;
    stroke_colour = std::move(copy.stroke_colour);
    stroke_alpha = copy.stroke_alpha;
    has_fill = copy.has_fill;
    fill_type = copy.fill_type;
    flat_fill_colour = std::move(copy.flat_fill_colour);
    fill_alpha = copy.fill_alpha;
    primary_fill_colour = std::move(copy.primary_fill_colour);
    primary_fill_alpha = copy.primary_fill_alpha;
    secondary_fill_colour = std::move(copy.secondary_fill_colour);
    secondary_fill_alpha = copy.secondary_fill_alpha;
    gradient_type = copy.gradient_type;
    gradient_angle = copy.gradient_angle;
    image_fill_type = copy.image_fill_type;
    image_align_type = copy.image_align_type;
    image_alpha = copy.image_alpha;
    image_horizontal_flip = copy.image_horizontal_flip;
    image_vertical_flip = copy.image_vertical_flip;
    image_location = copy.image_location;
    image_scale_factor_x = copy.image_scale_factor_x;
    image_scale_factor_y = copy.image_scale_factor_y;
    image_scale_aspect_locked = copy.image_scale_aspect_locked;
    has_shadow = copy.has_shadow;
    shadow_colour = std::move(copy.shadow_colour);
    shadow_angle = copy.shadow_angle;
    shadow_blur = copy.shadow_blur;
    shadow_offset = copy.shadow_offset;
    shadow_alpha = copy.shadow_alpha;
    overall_alpha = copy.overall_alpha;
    has_corners = copy.has_corners;
    corners = copy.corners;
    // The outline and both origins travel together, so refreshOutline() on the assigned style
    // works from the same positions as on the source.
    m_outline = copy.m_outline;
    outline_origin = copy.outline_origin;
    previous_outline_origin = copy.previous_outline_origin;
    return *this;
}

// The colour may be a reference to the field itself, for instance when a caller passes back what
// it has just read; the address test turns that into no work.
void GraphicStyle::assignColour(ColourVal& field, const ColourVal& colour)
{
    if (&field != &colour)
        field = colour;
}

// Folds the stroke cap and an end's own style into one number: 0 to 2 are the caps of a plain end,
// 3 is end value 1 and 4 is end value 2. With stroke_cap 2, a plain end gives 2, while an end of
// value 2 gives 4 whatever the cap.
int GraphicStyle::combinedEndStyle(int end) const
{
    if (end == 0)
        return stroke_cap;
    return end == 1 ? 3 : 4;
}

// The inverse of combinedEndStyle(). The end passed in is one of the style's own end fields or a
// caller's variable, and it is changed in place.
void GraphicStyle::setCombinedEndStyle(int& end, int style)
{
    if (style <= 2) {
        // The cap is one setting for the whole stroke, so choosing a cap for one end also changes
        // what combinedEndStyle() reports for the other end if that is plain. Styles 3 and 4 leave
        // the cap alone, and it shows again once the end becomes plain.
        stroke_cap = style;
        end = 0;
        return;
    }
    end = style == 3 ? 1 : 2;
}

// Copies just the position and the angle, the same two parts that operator== compares, and leaves
// anything else in the stored location unchanged.
void GraphicStyle::setImageLocation(const PWLocation& location)
{
    image_location.position = location.position;
    image_location.orientation.angle = location.orientation.angle;
}

// Stores the pair as given, applying neither the aspect lock nor the minimum that the
// single-factor setters apply. Those setters later divide by a stored factor when the aspect is
// locked, so neither may be zero.
void GraphicStyle::setImageScaleFactors(const std::pair<double, double>& factors)
{
    image_scale_factor_x = factors.first;
    image_scale_factor_y = factors.second;
}

namespace {

/// Sets one image scale factor (at least the minimum); with the aspect locked the other
/// follows in proportion, and when it would fall below the minimum it stops there and the
/// changed one keeps the proportion instead.
void setScaleFactorKeepingAspect(double factor, bool locked, double& changed, double& other)
{
    // The order of the arguments matters: std::max returns its first one when the comparison is
    // false, so a NaN factor becomes the minimum and does not spread to the other factor.
    const double value = std::max(GraphicStyle::kMinImageScaleFactor, factor);
    if (!locked) {
        changed = value;
        return;
    }
    // Uses the old value of changed, so it must be worked out before the assignment. With changed
    // 1, other 0.5 and a value of 2, the follower is 2 / 1 * 0.5 = 1.
    const double follower = value / changed * other;
    if (follower >= GraphicStyle::kMinImageScaleFactor) {
        changed = value;
        other = follower;
        return;
    }
    // Must come before other is overwritten, as it needs the old proportion. If the minimum were
    // 0.01, with changed 1, other 0.02 and a request of 0.1, the follower would be 0.002; instead
    // changed becomes 1 * (0.01 / 0.02) = 0.5 and other 0.01, still 50 to 1.
    changed = changed * (GraphicStyle::kMinImageScaleFactor / other);
    other = GraphicStyle::kMinImageScaleFactor;
}

} // namespace

// The width is the factor being changed and the height follows; setImageHeightScaleFactor() passes
// the same two fields the other way round.
void GraphicStyle::setImageWidthScaleFactor(double factor)
{
    setScaleFactorKeepingAspect(factor, image_scale_aspect_locked, image_scale_factor_x, image_scale_factor_y);
}

void GraphicStyle::setImageHeightScaleFactor(double factor)
{
    setScaleFactorKeepingAspect(factor, image_scale_aspect_locked, image_scale_factor_y, image_scale_factor_x);
}

// Only tiled and manual images are judged by the scale factors, within a tolerance because the
// factors result from divisions. Original size counts as natural whatever the stored factors are,
// and the remaining fill types never do.
bool GraphicStyle::isImageAtNaturalScale() const
{
    switch (image_fill_type) {
    case kImageTile:
    case kImageManual:
        return std::fabs(image_scale_factor_x - 1.0) < kPWTolerance
            && std::fabs(image_scale_factor_y - 1.0) < kPWTolerance;
    case kImageOriginalSize:
        return true;
    default:
        return false;
    }
}

void GraphicStyle::setOutline(const PWPath_IF* path)
{
    m_outline = path;
    // Saved before the new origin replaces it. With a null path the origin is not replaced, so
    // both end up equal to the last known one.
    previous_outline_origin = outline_origin;
    if (path != nullptr)
        outline_origin = path->bounds().origin;
}

// Needs a path bound through setOutline(); without one it throws before changing any field.
void GraphicStyle::refreshOutline()
{
    if (m_outline == nullptr)
        throw Q7ProgramError("GraphicStyle", "refreshOutline", "no outline is bound");
    const PWPosition origin = m_outline->bounds().origin;
    image_location.position -= origin - previous_outline_origin;
    previous_outline_origin = outline_origin;
    outline_origin = origin;
}

// Writes everything that fits in attributes; colours and corners follow as child elements from
// persist(). What is left out here must be what a new style already has, or what the reader can
// work out.
void GraphicStyle::writeAttributes(PlainAttributes& attributes) const
{
    if (has_stroke) {
        attributes.add("stroke_type", strokeTypeWord(stroke_type));
        attributes.add("stroke_cap", capWord(stroke_cap));
        attributes.add("stroke_join", joinWord(stroke_join));
        attributes.add("stroke_first_end", endWord(stroke_first_end));
        attributes.add("stroke_last_end", endWord(stroke_last_end));
        attributes.addDouble("stroke_width", stroke_width);
        attributes.addDouble("stroke_alpha", stroke_alpha);
    } else {
        // With the stroke off, none of its other settings are written, and writeColours() leaves
        // out its colour as well, so they come back as a new style's values.
        attributes.add("stroke_type", "none");
    }

    // Settings of a fill kind that is not in use, or of a fill that is off, are kept as well
    // once they differ from a new style's, so that switching back shows what the user chose.
    const GraphicStyle& defaults = defaultStyle();
    const bool flatInUse = has_fill && fill_type == kFlatFill;
    const bool gradientInUse = fill_type == kGradientFill;
    // Decides for the whole gradient group at once. The reader takes "gradient_type" as the sign
    // that gradient settings are present, so the four attributes have to stay together.
    const bool gradientKept = gradientInUse || gradientDiffersFrom(defaults);
    if (has_fill) {
        if (fill_type == kFlatFill)
            attributes.add("fill_type", "flat");
        else if (fill_type == kGradientFill)
            attributes.add("fill_type", "gradient");
    } else {
        attributes.add("fill_type", "none");
        // Gradient settings beside a fill that is off make readers take it for a gradient:
        // a flat one says what it is.
        if (fill_type == kFlatFill && gradientKept)
            attributes.add("fill_kind", "flat");
    }
    // Beside a gradient, the flat alpha appears only if it was changed: a default one is left out,
    // and one set to 0.5 is kept for switching back to flat.
    if (flatInUse || keptApart(fill_alpha, defaults.fill_alpha))
        attributes.addDouble("fill_alpha", fill_alpha);
    if (gradientKept) {
        attributes.addDouble("primary_fill_alpha", primary_fill_alpha);
        attributes.addDouble("secondary_fill_alpha", secondary_fill_alpha);
        attributes.add("gradient_type", gradient_type == 0 ? "linear" : "radial");
        attributes.addDouble("gradient_angle", gradient_angle);
    }

    attributes.add("image_fill_type", imageFillWord(image_fill_type));
    attributes.add("image_align_type", alignWord(image_align_type));
    if (image_horizontal_flip)
        attributes.add("image_horizontal_flip", "true");
    if (image_vertical_flip)
        attributes.add("image_vertical_flip", "true");
    attributes.addDouble("image_alpha", image_alpha);
    // Location and scale parts are left out when they are zero and one, the values
    // readAttributes() starts from.
    if (differsFromZero(image_location.position.x))
        attributes.addDouble("image_location_x", image_location.position.x);
    if (differsFromZero(image_location.position.y))
        attributes.addDouble("image_location_y", image_location.position.y);
    if (differsFromZero(image_location.orientation.angle))
        attributes.addDouble("image_location_angle", image_location.orientation.angle);
    if (differsFromZero(1.0 - image_scale_factor_x))
        attributes.addDouble("image_scale_factor_x", image_scale_factor_x);
    if (differsFromZero(1.0 - image_scale_factor_y))
        attributes.addDouble("image_scale_factor_y", image_scale_factor_y);
    if (!image_scale_aspect_locked)
        attributes.add("image_scale_aspect_locked", "false");

    attributes.add("has_shadow", has_shadow ? "true" : "false");
    // A shadow that is off keeps the values the user gave it while it was off.
    if (has_shadow || shadowDiffersFrom(defaults)) {
        attributes.addDouble("shadow_angle", shadow_angle);
        attributes.addDouble("shadow_blur", shadow_blur);
        attributes.addDouble("shadow_offset", shadow_offset);
        attributes.addDouble("shadow_alpha", shadow_alpha);
    }
    attributes.addDouble("overall_alpha", overall_alpha);
    attributes.add("has_corners", has_corners ? "true" : "false");
}

// The conditions for the gradient and shadow colours repeat those in writeAttributes(), so a
// group's numbers and its colours are written or left out together. Change one and the other has
// to follow.
void GraphicStyle::writeColours(Archiver_IF& archiver) const
{
    const ColourManagerBody& colours = ColourManagerBody::instance();
    // Each colour becomes an empty element of its own, named by the role readColour() looks up;
    // the colour manager decides which attributes describe it.
    const auto writeColour = [&](const char* name, const ColourVal& colour) {
        PlainAttributes attributes;
        colours.serialiseColour(colour, attributes);
        archiver.emptyPlainElement(name, attributes);
    };
    const GraphicStyle& defaults = defaultStyle();
    if (has_stroke)
        writeColour("StrokeColour", stroke_colour);
    // Does not ask whether the fill is on, so a flat fill that is switched off still keeps its
    // colour.
    if (fill_type == kFlatFill || !(flat_fill_colour == defaults.flat_fill_colour))
        writeColour("FlatFillColour", flat_fill_colour);
    if (fill_type == kGradientFill || gradientDiffersFrom(defaults)) {
        writeColour("PrimaryFillColour", primary_fill_colour);
        writeColour("SecondaryFillColour", secondary_fill_colour);
    }
    if (has_shadow || shadowDiffersFrom(defaults))
        writeColour("ShadowColour", shadow_colour);
}

// One changed setting is enough to count the whole group as changed. Numbers are compared at file
// precision, while the type and the colours must match exactly.
bool GraphicStyle::gradientDiffersFrom(const GraphicStyle& other) const
{
    return keptApart(primary_fill_alpha, other.primary_fill_alpha)
        || keptApart(secondary_fill_alpha, other.secondary_fill_alpha) || gradient_type != other.gradient_type
        || keptApart(gradient_angle, other.gradient_angle) || !(primary_fill_colour == other.primary_fill_colour)
        || !(secondary_fill_colour == other.secondary_fill_colour);
}

// Leaves has_shadow out of the comparison on purpose of its callers: they test it separately and
// ask here only about the values behind it.
bool GraphicStyle::shadowDiffersFrom(const GraphicStyle& other) const
{
    return keptApart(shadow_angle, other.shadow_angle) || keptApart(shadow_blur, other.shadow_blur)
        || keptApart(shadow_offset, other.shadow_offset) || keptApart(shadow_alpha, other.shadow_alpha)
        || !(shadow_colour == other.shadow_colour);
}

// The attributes have to be complete before the element is opened, since they go out with its
// start; colours and corners are then nested until the matching close. Corner settings are written
// only while corners are on.
void GraphicStyle::persist(Archiver_IF& archiver) const
{
    PlainAttributes attributes;
    writeAttributes(attributes);
    archiver.openPlainElement("GraphicStyle", attributes);
    writeColours(archiver);
    if (has_corners)
        corners.persist(archiver);
    archiver.closeElement("GraphicStyle");
}

// Attributes may come in any order and unknown names are skipped. Fields without an attribute keep
// their present value, apart from the image location and scale factors, which are replaced as a
// whole at the end.
void GraphicStyle::readAttributes(const AttributeList& attributes)
{
    PWLocation location;
    double scaleX = 1.0;
    double scaleY = 1.0;
    // These three collect what the fill attributes say, because the fill kind can be settled only
    // once all of them have been seen.
    bool fillSwitchedOff = false;
    bool gradientSettingsRead = false;
    std::optional<int> statedKind;
    for (const Attribute& attribute : attributes) {
        const std::string& name = attribute.first;
        const std::string& value = attribute.second;
        if (name == "stroke_type") {
            // Any word other than "none" turns the stroke on, even an unknown one. "none" is not
            // in the list below, so it leaves stroke_type untouched.
            has_stroke = value != "none";
            readWord(stroke_type, value, {"solid", "dot", "dash1", "dash2", "dash3"});
        } else if (name == "stroke_cap") {
            readWord(stroke_cap, value, {"butt", "projecting", "round"});
        } else if (name == "stroke_join") {
            readWord(stroke_join, value, {"join", "round", "bevel"});
        } else if (name == "stroke_first_end") {
            readWord(stroke_first_end, value, {"none", "blob", "arrow"});
        } else if (name == "stroke_last_end") {
            readWord(stroke_last_end, value, {"none", "blob", "arrow"});
        } else if (name == "stroke_width") {
            stroke_width = readNumber(attribute, kStrokeWidthRange);
        } else if (name == "stroke_alpha") {
            stroke_alpha = readNumber(attribute, kAlphaRange);
        } else if (name == "fill_alpha") {
            fill_alpha = readNumber(attribute, kAlphaRange);
        } else if (name == "primary_fill_alpha") {
            primary_fill_alpha = readNumber(attribute, kAlphaRange);
        } else if (name == "secondary_fill_alpha") {
            secondary_fill_alpha = readNumber(attribute, kAlphaRange);
        } else if (name == "gradient_angle") {
            gradient_angle = readNumber(attribute, kAngleRange);
        } else if (name == "image_alpha") {
            image_alpha = readNumber(attribute, kAlphaRange);
        } else if (name == "shadow_angle") {
            shadow_angle = readNumber(attribute, kShadowAngleRange);
        } else if (name == "shadow_blur") {
            shadow_blur = readNumber(attribute, kShadowBlurRange);
        } else if (name == "shadow_offset") {
            shadow_offset = readNumber(attribute, kShadowOffsetRange);
        } else if (name == "shadow_alpha") {
            shadow_alpha = readNumber(attribute, kAlphaRange);
        } else if (name == "overall_alpha") {
            overall_alpha = readNumber(attribute, kAlphaRange);
        } else if (name == "fill_type") {
            // "image" switches the colour fill off like "none" does, but does not count as
            // switched off for the decision after the loop, so "fill_kind" and "gradient_type"
            // then have no effect on fill_type.
            has_fill = value != "none" && value != "image";
            fillSwitchedOff = value == "none";
            if (value == "flat")
                fill_type = kFlatFill;
            else if (value == "gradient")
                fill_type = kGradientFill;
        } else if (name == "fill_kind") {
            if (value == "flat")
                statedKind = kFlatFill;
            else if (value == "gradient")
                statedKind = kGradientFill;
        } else if (name == "gradient_type") {
            // Every word other than "linear" counts as radial, so a misspelt one does not keep the
            // earlier type as it does for settings read through readWord().
            gradient_type = value == "linear" ? 0 : 1;
            gradientSettingsRead = true;
        } else if (name == "image_fill_type") {
            readWord(image_fill_type, value, {"original_size", "fit", "fill", "stretch", "tile", "manual"});
        } else if (name == "image_align_type") {
            if (const std::optional<int> align = alignFromWord(value))
                image_align_type = *align;
        } else if (name == "image_horizontal_flip") {
            image_horizontal_flip = value == "true";
        } else if (name == "image_vertical_flip") {
            image_vertical_flip = value == "true";
        } else if (name == "image_scale_aspect_locked") {
            image_scale_aspect_locked = value == "true";
        } else if (name == "has_shadow") {
            has_shadow = value == "true";
        } else if (name == "has_corners") {
            has_corners = value == "true";
        } else if (name == "image_location_x") {
            location.position.x = readNumber(attribute, kImageLocationRange);
        } else if (name == "image_location_y") {
            location.position.y = readNumber(attribute, kImageLocationRange);
        } else if (name == "image_location_angle") {
            location.orientation.angle = readNumber(attribute, kAngleRange);
        } else if (name == "image_scale_factor_x") {
            scaleX = readNumber(attribute, kImageScaleRange);
        } else if (name == "image_scale_factor_y") {
            scaleY = readNumber(attribute, kImageScaleRange);
        }
    }
    // Settles the kind of a fill that is off. "none" with a "fill_kind" of "flat" and a
    // "gradient_type" gives flat; the same without "fill_kind" gives gradient; "none" alone leaves
    // fill_type as it was. The member is set on every call, because readColour() consults it
    // afterwards.
    m_fill_kind_stated = fillSwitchedOff && statedKind.has_value();
    if (m_fill_kind_stated)
        fill_type = *statedKind;
    else if (fillSwitchedOff && gradientSettingsRead)
        fill_type = kGradientFill;
    // Assigned even when no location or scale attribute was present, so earlier values do not
    // survive a read.
    image_location = location;
    image_scale_factor_x = scaleX;
    image_scale_factor_y = scaleY;
}

// Handles one colour element per call and relies on has_fill and m_fill_kind_stated, so the
// attributes of the style must have been read before.
void GraphicStyle::readColour(const std::string& elementName, const AttributeList& attributes,
                              int64_t colourspaceIndex)
{
    ColourVal* target = nullptr;
    if (elementName == "StrokeColour")
        target = &stroke_colour;
    else if (elementName == "FlatFillColour")
        target = &flat_fill_colour;
    else if (elementName == "PrimaryFillColour")
        target = &primary_fill_colour;
    else if (elementName == "SecondaryFillColour")
        target = &secondary_fill_colour;
    else if (elementName == "ShadowColour")
        target = &shadow_colour;
    // An element name with no colour role is ignored without touching the style.
    if (target == nullptr)
        return;
    *target = ColourManagerBody::instance().deserialiseColour(attributes, colourspaceIndex);
    // Gradient colours are written only for a gradient, also one that is switched off: files
    // that say no more than "none" for it still come back as a gradient.
    if (!has_fill && !m_fill_kind_stated && target != &flat_fill_colour && target != &stroke_colour && target != &shadow_colour)
        fill_type = kGradientFill;
}

// Takes over the whole specification first and then corrects the two numbers that have a range.
// has_corners is not changed, as it comes from its own attribute.
void GraphicStyle::readCorners(const PWContourFilletSpecification& read)
{
    corners = read;
    corners.corner.size = clampRead("readCorners", "size", read.corner.size, kCornerSizeRange);
    // Smoothing is an integer from 0 to 100, so 130 becomes 100 and -5 becomes 0, and there is no
    // non-finite case to replace.
    const int smoothing = std::clamp(read.corner.smoothing, 0, 100);
    if (smoothing != read.corner.smoothing)
        q7Log("GraphicStyle::readCorners() smoothing %d out of range, set to %d, line %d", read.corner.smoothing,
              smoothing, __LINE__);
    corners.corner.smoothing = smoothing;
}

// Compares the settings a user sees, leaving out the bound outline, its origins and
// m_fill_kind_stated. Numbers must match exactly as doubles, which is stricter than keptApart(): a
// style and its copy read from a file can differ here through rounding alone.
bool operator==(const GraphicStyle& a, const GraphicStyle& b)
{
    const auto sameLocation = [](const PWLocation& p, const PWLocation& q) {
        return p.position == q.position && p.orientation.angle == q.orientation.angle;
    };
    return a.has_stroke == b.has_stroke && a.stroke_type == b.stroke_type && a.stroke_cap == b.stroke_cap
        && a.stroke_join == b.stroke_join && a.stroke_first_end == b.stroke_first_end
        && a.stroke_last_end == b.stroke_last_end && a.stroke_width == b.stroke_width
        && a.stroke_colour == b.stroke_colour && a.stroke_alpha == b.stroke_alpha && a.has_fill == b.has_fill
        && a.fill_type == b.fill_type && a.flat_fill_colour == b.flat_fill_colour && a.fill_alpha == b.fill_alpha
        && a.primary_fill_colour == b.primary_fill_colour && a.primary_fill_alpha == b.primary_fill_alpha
        && a.secondary_fill_colour == b.secondary_fill_colour && a.secondary_fill_alpha == b.secondary_fill_alpha
        && a.gradient_type == b.gradient_type && a.gradient_angle == b.gradient_angle
        && a.image_fill_type == b.image_fill_type && a.image_align_type == b.image_align_type
        && a.image_alpha == b.image_alpha && a.image_horizontal_flip == b.image_horizontal_flip
        && a.image_vertical_flip == b.image_vertical_flip && sameLocation(a.image_location, b.image_location)
        && a.image_scale_factor_x == b.image_scale_factor_x && a.image_scale_factor_y == b.image_scale_factor_y
        && a.image_scale_aspect_locked == b.image_scale_aspect_locked && a.has_shadow == b.has_shadow
        && a.shadow_colour == b.shadow_colour && a.shadow_angle == b.shadow_angle
        && a.shadow_blur == b.shadow_blur && a.shadow_offset == b.shadow_offset
        && a.shadow_alpha == b.shadow_alpha && a.overall_alpha == b.overall_alpha
        && a.has_corners == b.has_corners && a.corners == b.corners;
}

} // namespace Q7_NS
