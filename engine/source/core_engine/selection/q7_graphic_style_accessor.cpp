/*
 * Answers what value the selected graphics share for one style attribute. A getter stores the
 * first graphic's value and returns true when the later ones match it, or false when they are
 * mixed, with the first value still in place. The getters made by the two macros run through
 * common; width, height and angle run through geometry, which reports a selection without graphics
 * as shared instead of mixed. Nothing is kept between calls, so each call reads the selection
 * again.
 */
#include "core_engine/selection/q7_graphic_style_accessor.h"

#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/document/q7_runaround.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/render/q7_render_image_if.h"

#include <cmath>
#include <numbers>
#include <type_traits>
#include <vector>

namespace Q7_NS::GraphicStyleAccessor {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kPositionTolerance = 0.01;
// A tenth of a degree in radians: pi / 180 is one degree, pi / 1800 a tenth of it.
constexpr double kAngleTolerance = std::numbers::pi / 1800.0;
// In radians; modelBounds treats a smaller angle as none and only moves the bounds.
constexpr double kNoRotation = 1e-6;
constexpr int64_t kDefaultResolution = 72;

enum class Compare { Exact, Within, Angle };

bool same(double a, double b, Compare how)
{
    switch (how) {
    case Compare::Within:
        // Written as not greater, so that a NaN difference counts as a match; with <= it would
        // count as mixed.
        return !(std::fabs(a - b) > kPositionTolerance);
    case Compare::Angle:
        // Both angles are brought into one turn first, so -pi / 2 and 3 pi / 2 match.
        return !(std::fabs(normalisedAngle(a) - normalisedAngle(b)) > kAngleTolerance);
    case Compare::Exact:
        break;
    }
    return a == b;
}

// Two values of one type other than double land here and are compared with ==, whatever the mode.
// For double the overload above is preferred.
template <class T>
bool same(const T& a, const T& b, Compare)
{
    return a == b;
}

void logEmptySelection(const char* getter)
{
    // The line logged is the one in this helper, so it is the getter's name that tells the calls
    // apart.
    q7Log("GraphicStyleAccessor::%s() nothing selected, answering mixed: selMan.numSelectedGraphics() > 0, line %d",
          getter, __LINE__);
}

/// The common-value rule: the first graphic's value, compared with every later one's.
template <class T, class Read>
bool common(const char* getter, const SelectionManager_IF& selection, T& value, const T& fallback, Compare how,
            Read read)
{
    const std::vector<LE_IF*> graphics = selection.getSelectedGraphics();
    const DE_IF* first = graphics.empty() ? nullptr : graphics.front()->getDE();
    if (!first) {
        // A selection whose first graphic has no element also ends in the fallback and false, but
        // without a log entry.
        if (graphics.empty())
            logEmptySelection(getter);
        value = fallback;
        return false;
    }
    value = read(*first);
    // Decided at compile time, since T may be a type that is no number. A finite angle is thus
    // stored within [0, 2 pi), not as the element gave it.
    if constexpr (std::is_same_v<T, double>) {
        if (how == Compare::Angle)
            value = normalisedAngle(value);
    }
    for (std::size_t i = 1; i < graphics.size(); ++i) {
        const DE_IF* element = graphics[i]->getDE();
        // The comparison is with the first value, not with the neighbour's, so small steps cannot
        // add up: at positions 10.000, 10.008 and 10.016 the second matches, but the third is
        // 0.016 away and makes the answer mixed. A later graphic without an element is skipped.
        if (element && !same(read(*element), value, how))
            return false;
    }
    return true;
}

/// The image value of a graphic, or the default when it has none.
template <class T, class Read>
auto imageValue(T fallback, Read read)
{
    // Both captures are by value because the returned reader is used after this call has ended.
    return [fallback, read](const DE_IF& element) -> T {
        // A graphic without an image takes part with the default instead of being skipped. With a
        // default of 72, an image of 300 followed by a plain shape gives 300 and mixed, while an
        // image of 72 gives 72 and shared.
        const RenderImage_IF* image = element.hasImage() ? element.getImage() : nullptr;
        return image ? static_cast<T>(read(*image)) : fallback;
    };
}

/// The shape's bounds placed on the spread. Unrotated (as most graphics are) the placed path's
/// bounds are the path's own bounds moved, which spares a copy of the path per graphic.
PWBounds modelBounds(const DE_IF& element)
{
    const PWPathDef* path = element.getPath();
    if (!path)
        return PWBounds();
    PWLocation placement;
    deLocationToGlobal(&element, placement);
    // fabs sends negative angles to the full computation too. The angle is not reduced first, so a
    // full turn also goes there.
    if (std::fabs(placement.orientation.angle) >= kNoRotation)
        return shapeBoundsInSpread(element);
    PWBounds bounds = path->bounds();
    // Origin and centre are stored as separate points, so both must move; the extents do not
    // depend on the position.
    bounds.origin += placement.position;
    bounds.centre += placement.position;
    return bounds;
}

/// getWidth, getHeight and getAngle: 0 and shared without a graphic or an element; a later
/// graphic without an element is skipped.
template <class Read>
bool geometry(const SelectionManager_IF& selection, double& value, Compare how, Read read)
{
    // Set ahead of the early return, so value is defined even when there is no element to read.
    value = 0.0;
    const std::vector<LE_IF*> graphics = selection.getSelectedGraphics();
    const DE_IF* first = graphics.empty() ? nullptr : graphics.front()->getDE();
    if (!first)
        return true;
    value = read(*first);
    if (how == Compare::Angle)
        value = normalisedAngle(value);
    for (std::size_t i = 1; i < graphics.size(); ++i) {
        const DE_IF* element = graphics[i]->getDE();
        if (element && !same(read(*element), value, how))
            return false;
    }
    return true;
}

} // namespace

double normalisedAngle(double radians)
{
    // fmod of an infinity would give NaN; such input is handed back as it came.
    if (!std::isfinite(radians))
        return radians;
    // fmod keeps the sign of its first operand, so -pi / 2 stays negative and the added turn makes
    // it 3 pi / 2, while 5 pi gives pi at once.
    double angle = std::fmod(radians, kTwoPi);
    if (angle < 0.0)
        angle += kTwoPi;
    // A tiny negative angle such as -1e-20 rounds to exactly kTwoPi when the turn is added; the
    // subtraction makes it 0 and keeps the upper end out of the range.
    return angle >= kTwoPi ? angle - kTwoPi : angle;
}

// Defines a getter that reads expression from each element. The expression must stay without
// parentheses in the return: decltype(auto) then gives a member such as origin.x by value, whereas
// in parentheses it would give a reference into a temporary that is gone when the value is
// compared. An accessor that returns a reference is passed on without a copy.
#define PW_COMMON(getter, type, fallback, how, expression)                                                        \
    bool getter(const SelectionManager_IF& selection, type& value)                                                  \
    {                                                                                                               \
        return common<type>(#getter, selection, value, fallback, Compare::how,                                      \
                            [](const DE_IF& element) -> decltype(auto) { return expression; });                     \
    }

// The fallback serves twice: for a selection without a first element, where the getter returns
// false, and for each graphic without an image, where it is an ordinary value to compare. Shapes
// without images therefore share the fallback and give true.
#define PW_IMAGE(getter, type, fallback, expression)                                                               \
    bool getter(const SelectionManager_IF& selection, type& value)                                                  \
    {                                                                                                               \
        return common<type>(#getter, selection, value, fallback, Compare::Exact,                                    \
                            imageValue<type>(fallback, [](const RenderImage_IF& image) { return expression; }));    \
    }

// Exact holds for the outset distance as well: 2.0 and 2.001 are mixed, although as positions they
// would match.
PW_COMMON(getIsRunaroundEnabled, bool, false, Exact, element.getRunaround().isEnabled())
PW_COMMON(getRunaroundType, int, 0, Exact, element.getRunaround().getType())
PW_COMMON(getRunaroundOutsetDistance, double, 0.0, Exact, element.getRunaround().getOutset())

PW_COMMON(getHasImage, bool, false, Exact, element.hasImage())
PW_IMAGE(getImageType, int, 0, image.getImageType())
PW_IMAGE(getImageDataWidth, int64_t, 0, image.getDataWidth())
PW_IMAGE(getImageDataHeight, int64_t, 0, image.getDataHeight())
PW_IMAGE(getImageSourceWidthDPI, int64_t, kDefaultResolution, image.getSourceWidthDPI())
PW_IMAGE(getImageSourceHeightDPI, int64_t, kDefaultResolution, image.getSourceHeightDPI())
PW_IMAGE(getImageUserWidthDPI, int64_t, kDefaultResolution, image.getUserWidthDPI())

PW_COMMON(getXPosition, double, 0.0, Within, modelBounds(element).origin.x)
PW_COMMON(getYPosition, double, 0.0, Within, modelBounds(element).origin.y)

bool getWidth(const SelectionManager_IF& selection, double& value)
{
    return geometry(selection, value, Compare::Within, [](const DE_IF& element) {
        // A straight line is measured by its bounds on the spread, so its placement counts; other
        // elements answer with their own bounds.
        return element.isStraightLine() ? modelBounds(element).extents.width : element.getBounds().extents.width;
    });
}

bool getHeight(const SelectionManager_IF& selection, double& value)
{
    return geometry(selection, value, Compare::Within, [](const DE_IF& element) {
        return element.isStraightLine() ? modelBounds(element).extents.height : element.getBounds().extents.height;
    });
}

bool getAngle(const SelectionManager_IF& selection, double& value)
{
    return geometry(selection, value, Compare::Angle, [](const DE_IF& element) {
        // graphicRotationAngle takes this flag as an argument; its value is not read here, as
        // isStraightLine has already chosen the case.
        bool line = false;
        return element.isStraightLine() ? graphicRotationAngle(element, line)
                                        : element.getLocation().orientation.angle;
    });
}

// From here on common answers again, so an empty selection gives the fallback and false, unlike
// width, height and angle. These getters ask the element without checking for an image, so
// whatever it returns without one is compared too. Placement and scale factors allow the position
// tolerance and the image angle is normalised; the fillet, stroke, fill and shadow values further
// down are compared exactly, with gradient and shadow angles returned as the element gives them.
PW_COMMON(getImageXPosition, double, 0.0, Within, element.getImagePlacement().bounds.origin.x)
PW_COMMON(getImageYPosition, double, 0.0, Within, element.getImagePlacement().bounds.origin.y)
PW_COMMON(getImageScaledWidth, double, 0.0, Within, element.getImagePlacement().extents.width)
PW_COMMON(getImageScaledHeight, double, 0.0, Within, element.getImagePlacement().extents.height)
PW_COMMON(getImageAngle, double, 0.0, Angle, element.getImageLocation().orientation.angle)
PW_COMMON(getImageWidthScaleFactor, double, 0.0, Within, element.getImageScaleFactors().first)
PW_COMMON(getImageHeightScaleFactor, double, 0.0, Within, element.getImageScaleFactors().second)

PW_COMMON(getHasFillets, bool, false, Exact, element.getHasFillets())
PW_COMMON(getFilletSize, double, 0.0, Exact, element.getFilletSize())
PW_COMMON(getFilletType, int, 0, Exact, element.getFilletType())
PW_COMMON(getSizeUnits, int, 0, Exact, element.getSizeUnits())
PW_COMMON(getSmoothing, int, 0, Exact, element.getSmoothing())
PW_COMMON(getMatchSmallest, bool, false, Exact, element.getMatchSmallest())
PW_COMMON(getFilletAngleRange, int, 0, Exact, static_cast<int>(element.getFilletAngleRange()))

PW_COMMON(getHasStroke, bool, false, Exact, element.getHasStroke())
PW_COMMON(getStrokeType, int, 0, Exact, element.getStrokeType())
PW_COMMON(getJoinStyle, int, 0, Exact, element.getJoinStyle())
PW_COMMON(getStrokeWidth, double, 0.0, Exact, element.getStrokeWidth())
PW_COMMON(getStrokeColour, ColourVal, ColourVal(), Exact, element.getStrokeColour())
PW_COMMON(getStrokeAlpha, double, 0.0, Exact, element.getStrokeAlpha())
PW_COMMON(getFirstCombinedEndStyle, int, 0, Exact, element.getFirstCombinedEndStyle())
PW_COMMON(getLastCombinedEndStyle, int, 0, Exact, element.getLastCombinedEndStyle())

PW_COMMON(getHasFill, bool, false, Exact, element.getHasFill())
PW_COMMON(getFillType, int, 0, Exact, element.getFillType())
PW_COMMON(getFlatFillColour, ColourVal, ColourVal(), Exact, element.getFlatFillColour())
PW_COMMON(getFlatFillAlpha, double, 0.0, Exact, element.getFlatFillAlpha())
PW_COMMON(getPrimaryFillColour, ColourVal, ColourVal(), Exact, element.getPrimaryFillColour())
PW_COMMON(getPrimaryFillAlpha, double, 0.0, Exact, element.getPrimaryFillAlpha())
PW_COMMON(getSecondaryFillColour, ColourVal, ColourVal(), Exact, element.getSecondaryFillColour())
PW_COMMON(getSecondaryFillAlpha, double, 0.0, Exact, element.getSecondaryFillAlpha())
PW_COMMON(getGradType, int, 0, Exact, element.getGradType())
PW_COMMON(getGradAngle, double, 0.0, Exact, element.getGradAngle())

PW_COMMON(getImageFillAlpha, double, 0.0, Exact, element.getImageFillAlpha())
PW_COMMON(getImageFillType, int, 0, Exact, element.getImageFillType())
PW_COMMON(getImageAlignType, int, 0, Exact, element.getImageAlignType())
PW_COMMON(getImageHorizFlip, bool, false, Exact, element.getImageHorizFlip())
PW_COMMON(getImageVertFlip, bool, false, Exact, element.getImageVertFlip())
PW_COMMON(getImageScaleAspectLocked, bool, false, Exact, element.getImageScaleAspectLocked())

PW_COMMON(getHasShadow, bool, false, Exact, element.getHasShadow())
PW_COMMON(getShadowColour, ColourVal, ColourVal(), Exact, element.getShadowColour())
PW_COMMON(getShadowOffset, double, 0.0, Exact, element.getShadowOffset())
PW_COMMON(getShadowAngle, double, 0.0, Exact, element.getShadowAngle())
PW_COMMON(getShadowAlpha, double, 0.0, Exact, element.getShadowAlpha())
PW_COMMON(getShadowBlur, double, 0.0, Exact, element.getShadowBlur())
PW_COMMON(getOverallAlpha, double, 0.0, Exact, element.getOverallAlpha())

#undef PW_COMMON
#undef PW_IMAGE

} // namespace Q7_NS::GraphicStyleAccessor
