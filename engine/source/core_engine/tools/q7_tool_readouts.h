#pragma once

// What the tools show beside the pointer and over the page while they work: measurement
// read-outs in the working units, dashed outlines of what is about to change, the regions a
// direct redraw must repair, and the graphics a selection rectangle catches. Nothing here keeps
// state; the nodes returned belong to the caller.

#include "core_engine/foundation/q7_value_types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

class DE_IF;
class DocPresentationContext;
class LE_IF;
class Spread;

/// How one working unit turns millimetres into a read-out value.
struct ReadoutUnit {
    double factor;
    int fractionDigits;
    const char* suffix;
};

/// The unit of a working-units setting (0 mm, 1 and 2 in, 3 pt, 4 pc); millimetres for any
/// other value.
const ReadoutUnit& readoutUnit(int workingUnits);

/// One linear line such as "W: 1.000 in": the value converted to the unit and narrowed to
/// single precision before it is formatted, whatever the process locale.
std::string formatLinearReadout(char letter, double millimetres, int workingUnits);

/// "A: 270.00° (-90.00°)": the second value (the angle less 360) only when the angle to two
/// decimals exceeds 180.
std::string formatAngleReadout(double degrees);

/// Degrees brought into [0, 360); a value within 0.05 below 360 reads as 0.
double normaliseReadoutDegrees(double degrees);

/// Which lines a graphic read-out holds; they appear in the order of these bits' table.
enum ReadoutContent : unsigned {
    kReadoutWidth = 0x1,
    kReadoutHeight = 0x2,
    kReadoutImageWidth = 0x4,
    kReadoutImageHeight = 0x8,
    kReadoutX = 0x10,
    kReadoutY = 0x20,
    kReadoutAngle = 0x40,
    kReadoutImageAngle = 0x80,
    kReadoutLength = 0x100,
    kReadoutTitle = 0x200,
    kReadoutTitle2 = 0x400,
};

/// The lines of a graphic read-out in the working units (titles only when given).
std::vector<std::string> graphicReadoutLines(const DE_IF& element, unsigned content, const std::string* title,
                                             const std::string* title2, int workingUnits);

/// The W, H, L, A choice of the read-out that follows the pointer over a graphic: lines get a
/// length and an angle, other graphics an angle only when they are turned.
unsigned graphicReadoutContent(const DE_IF& element);

/// A label of the graphic's lines, not placed.
std::unique_ptr<LE_IF> makeGraphicReadout(DocPresentationContext& context, const DE_IF& element, unsigned content,
                                          int cornerMask, const std::string* title, const std::string* title2,
                                          float opacity);
/// The graphic's size (and length and angle where they say something) at the pointer.
std::unique_ptr<LE_IF> makeGraphicReadoutAtPointer(DocPresentationContext& context, const DE_IF& element);
/// The angle (with a line's length) at the pointer, under the title when one is given.
std::unique_ptr<LE_IF> makeRotationReadoutAtPointer(DocPresentationContext& context, const DE_IF& element,
                                                    const std::string* title);
/// X and Y of the bounds' origin (spread coordinates), under "Snap Point" while snapping to
/// the grid is on and not suspended; the label's maximum corner touches the origin.
std::unique_ptr<LE_IF> makePositionReadout(DocPresentationContext& context, const PWBounds& bounds, bool moveToModel);

/// W and H of the bounds' extents, under the title when one is given (not styled as a title).
std::unique_ptr<LE_IF> makeExtentsReadout(DocPresentationContext& context, const PWBounds& bounds,
                                          const std::string* title);
std::unique_ptr<LE_IF> makeExtentsReadoutAtPointer(DocPresentationContext& context, const PWBounds& bounds,
                                                   const std::string* title);
/// One line of text at the pointer; "??" without a text.
std::unique_ptr<LE_IF> makeTextReadoutAtPointer(DocPresentationContext& context, const std::string* text);
/// The image's size inside its frame, with its angle there when it is turned.
std::unique_ptr<LE_IF> makeImageReadoutAtPointer(DocPresentationContext& context, const DE_IF& element);

/// The lines of a line read-out: W and H of the segment's bounds, its length L and its direction
/// A in [0, 360), titles first.
std::vector<std::string> lineReadoutLines(const PWPosition& start, const PWPosition& end, unsigned content,
                                          const std::string* title, const std::string* title2, int workingUnits);
std::unique_ptr<LE_IF> makeLineReadout(DocPresentationContext& context, const PWPosition& start,
                                       const PWPosition& end, unsigned content, const std::string* title,
                                       const std::string* title2);
/// The full read-out (titles, W, H, L, A) or the short one (first title, W, H) at the pointer.
std::unique_ptr<LE_IF> makeLineReadoutAtPointer(DocPresentationContext& context, const PWPosition& start,
                                                const PWPosition& end, bool full, const std::string* title,
                                                const std::string* title2);

/// The bounds moved from the current spread's coordinates to the view's model coordinates.
PWBounds spreadBoundsToModel(const DocPresentationContext& context, const PWBounds& bounds);

/// Appends an area, grown by 2 mm (or, with screenGrowth, by two screen units) on every
/// side, to the regions a redraw repairs; anything that is not an area is left out.
void addRepairBounds(const PWBounds& bounds, std::vector<PWBounds>& regions, const DocPresentationContext& context,
                     bool moveToModel, bool screenGrowth);
/// The outlines of the graphic nodes, widened by a stroke of width screen units.
void addGraphicsRepairBounds(const std::vector<LE_IF*>& nodes, std::vector<PWBounds>& regions,
                             const DocPresentationContext& context, double width);

/// The graphic nodes of the current layer of the context's current spread that lie inside the
/// rectangle (model coordinates, edges inclusive) or, unless wholeOnly, whose outline crosses
/// one of its edges; in stacking order.
std::vector<LE_IF*> collectGraphicsInRectangle(DocPresentationContext& context, const PWBounds& rectangle,
                                               bool wholeOnly);
/// Replaces the graphic selection by what the rectangle catches and notifies once.
void selectGraphicsInRectangle(DocPresentationContext& context, const PWBounds& rectangle, bool wholeOnly);

/// Strokes the rectangle (and with diagonals its two diagonals) straight into the context's
/// view with the tool feedback pen: a dash of on and off screen points when both are above 0.
void portrayBoundsFeedback(const PWBounds& bounds, DocPresentationContext& context, bool moveToModel, bool diagonals,
                           double lineWidth, double dashOn, double dashOff);
/// A protractor at the position (model coordinates): ticks between the inner and outer radius,
/// the wedge of the angle (degrees) between two radii, and the rays along 0 and the angle;
/// sizes in screen units.
void portrayAngleIndicator(DocPresentationContext& context, const PWPosition& at, double degrees,
                           double firstWedge, double secondWedge, double outerRadius, double innerRadius);
/// The protractor's ticks about the position: every 90° across the band, every 45° over three
/// quarters of it, 15°, 30°, 60° and 75° past each right angle over two fifths.
void portrayProtractorTicks(DocPresentationContext& context, const PWPosition& at, double outerRadius,
                            double innerRadius);
/// A handle marker at the position: a circle, a cross or both, half a point wide; answers the
/// square it covers.
PWBounds portrayHandleMarker(DocPresentationContext& context, const PWPosition& at, bool cross, bool circle,
                             double arm, double radius);
/// The tool feedback pen along one segment: width in screen units, dash in millimetres.
void strokeFeedbackGeometry(DocPresentationContext& context, const PWPosition& from, const PWPosition& to,
                            bool antialias, double width, const std::vector<double>& dash);

/// The outlines of the graphics the rectangle catches, highlighted.
void portrayGraphicsInRectangle(DocPresentationContext& context, const PWBounds& rectangle, double width);

/// The spread under a model position (null for none) and, through spreadPosition, the position
/// in that spread's frame.
Spread* spreadAtViewPosition(DocPresentationContext& context, const PWPosition& position, PWPosition& spreadPosition);

} // namespace Q7_NS
