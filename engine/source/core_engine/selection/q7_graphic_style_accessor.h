#pragma once

// Whether every selected graphic shares one value of an attribute, for the inspector palettes.
// Each getter writes the first selected graphic's value and answers true when all selected
// graphics share it, false ("mixed") when one differs. Sizes and positions count as shared
// within 0.01 mm (or 0.01 of a scale factor), angles within a tenth of a degree after
// normalising to [0, 2π) (no wrap-around: 359.95° and 0.02° differ), colours by their own
// equality, everything else exactly (a NaN differs from everything).
//
// With nothing selected every getter answers "mixed" with the default value, and logs it,
// except getWidth, getHeight and getAngle, which answer 0 as shared. A group answers the
// style and image values of its first member and its own runaround and geometry.

#include "core_engine/styles/q7_colour.h"

#include <cstdint>

namespace Q7_NS {

class SelectionManager_IF;

namespace GraphicStyleAccessor {

bool getIsRunaroundEnabled(const SelectionManager_IF& selection, bool& value);
/// 0 unset, 1 bounding box, 4 tight shape.
bool getRunaroundType(const SelectionManager_IF& selection, int& value);
bool getRunaroundOutsetDistance(const SelectionManager_IF& selection, double& value);

/// A graphic without an image counts as having the image defaults: type 0, 0 × 0 pixels, 72 dpi.
bool getHasImage(const SelectionManager_IF& selection, bool& value);
bool getImageType(const SelectionManager_IF& selection, int& value);
bool getImageDataWidth(const SelectionManager_IF& selection, int64_t& value);
bool getImageDataHeight(const SelectionManager_IF& selection, int64_t& value);
bool getImageSourceWidthDPI(const SelectionManager_IF& selection, int64_t& value);
bool getImageSourceHeightDPI(const SelectionManager_IF& selection, int64_t& value);
bool getImageUserWidthDPI(const SelectionManager_IF& selection, int64_t& value);

/// The origin of the shape's bounds placed on the spread.
bool getXPosition(const SelectionManager_IF& selection, double& value);
bool getYPosition(const SelectionManager_IF& selection, double& value);
/// A two-point line's placed bounds and full direction; otherwise the unrotated shape bounds
/// and the angle of the graphic's location (radians). A graphic without an element is skipped.
bool getWidth(const SelectionManager_IF& selection, double& value);
bool getHeight(const SelectionManager_IF& selection, double& value);
bool getAngle(const SelectionManager_IF& selection, double& value);

bool getImageXPosition(const SelectionManager_IF& selection, double& value);
bool getImageYPosition(const SelectionManager_IF& selection, double& value);
bool getImageScaledWidth(const SelectionManager_IF& selection, double& value);
bool getImageScaledHeight(const SelectionManager_IF& selection, double& value);
bool getImageAngle(const SelectionManager_IF& selection, double& value);
bool getImageWidthScaleFactor(const SelectionManager_IF& selection, double& value);
bool getImageHeightScaleFactor(const SelectionManager_IF& selection, double& value);

bool getHasFillets(const SelectionManager_IF& selection, bool& value);
bool getFilletSize(const SelectionManager_IF& selection, double& value);
bool getFilletType(const SelectionManager_IF& selection, int& value);
bool getSizeUnits(const SelectionManager_IF& selection, int& value);
bool getSmoothing(const SelectionManager_IF& selection, int& value);
bool getMatchSmallest(const SelectionManager_IF& selection, bool& value);
bool getFilletAngleRange(const SelectionManager_IF& selection, int& value);

bool getHasStroke(const SelectionManager_IF& selection, bool& value);
bool getStrokeType(const SelectionManager_IF& selection, int& value);
bool getJoinStyle(const SelectionManager_IF& selection, int& value);
bool getStrokeWidth(const SelectionManager_IF& selection, double& value);
bool getStrokeColour(const SelectionManager_IF& selection, ColourVal& value);
bool getStrokeAlpha(const SelectionManager_IF& selection, double& value);
bool getFirstCombinedEndStyle(const SelectionManager_IF& selection, int& value);
bool getLastCombinedEndStyle(const SelectionManager_IF& selection, int& value);

bool getHasFill(const SelectionManager_IF& selection, bool& value);
bool getFillType(const SelectionManager_IF& selection, int& value);
bool getFlatFillColour(const SelectionManager_IF& selection, ColourVal& value);
bool getFlatFillAlpha(const SelectionManager_IF& selection, double& value);
bool getPrimaryFillColour(const SelectionManager_IF& selection, ColourVal& value);
bool getPrimaryFillAlpha(const SelectionManager_IF& selection, double& value);
bool getSecondaryFillColour(const SelectionManager_IF& selection, ColourVal& value);
bool getSecondaryFillAlpha(const SelectionManager_IF& selection, double& value);
bool getGradType(const SelectionManager_IF& selection, int& value);
bool getGradAngle(const SelectionManager_IF& selection, double& value);

bool getImageFillAlpha(const SelectionManager_IF& selection, double& value);
bool getImageFillType(const SelectionManager_IF& selection, int& value);
bool getImageAlignType(const SelectionManager_IF& selection, int& value);
bool getImageHorizFlip(const SelectionManager_IF& selection, bool& value);
bool getImageVertFlip(const SelectionManager_IF& selection, bool& value);
bool getImageScaleAspectLocked(const SelectionManager_IF& selection, bool& value);

bool getHasShadow(const SelectionManager_IF& selection, bool& value);
bool getShadowColour(const SelectionManager_IF& selection, ColourVal& value);
bool getShadowOffset(const SelectionManager_IF& selection, double& value);
bool getShadowAngle(const SelectionManager_IF& selection, double& value);
bool getShadowAlpha(const SelectionManager_IF& selection, double& value);
bool getShadowBlur(const SelectionManager_IF& selection, double& value);
bool getOverallAlpha(const SelectionManager_IF& selection, double& value);

/// An angle in [0, 2π) (a non-finite angle as it is), as the angle getters compare them.
double normalisedAngle(double radians);

} // namespace GraphicStyleAccessor

} // namespace Q7_NS
