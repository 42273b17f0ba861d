#pragma once

// What the drawing tools share: the state machine's bookkeeping with its cursors, the view scale
// their feedback sizes follow, the 5° constraint, the style and the command of a new graphic,
// and the feedback pen.

#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/tools/q7_selection_action_rows.h"
#include "core_engine/tools/q7_tool_base.h"
#include "core_engine/tools/q7_tool_readouts.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

class PWCurve_IF;
class PWContour_IF;
class PWPath_IF;
class PWShape_IF;
class StyledView_IF;

/// One point stroke, in millimetres.
inline constexpr double kOnePointStroke = 0.35277777777777775;
/// The dash of the feedback pen, in screen points (0.66 in single precision).
inline constexpr double kFeedbackDashPoints = 0.6600000262260437;

/// A tool whose state machine keeps a state, the state before it and the last event, and which
/// knows whether the mouse button is down (the tool sees every press and release).
class DrawingToolBase : public ToolBase {
public:
    int state() const { return m_state; }
    int previousState() const { return m_previousState; }
    int lastEvent() const { return m_lastEvent; }

protected:
    /// The cursor shown in a state.
    virtual uint16_t cursorOf(int state) const = 0;
    /// Applies a state: a new one is recorded, shows its cursor (unless it is the external-drag
    /// state, which keeps the drag's cursor) and tells the information bar; the same one shows
    /// its cursor again and tells the bar only when notifyUnchanged holds.
    void applyState(int newState, bool notifyUnchanged, int externalDragState);

    int m_state = 0;
    int m_previousState = 0;
    int m_lastEvent = kToolEventContextNotification;
    bool m_buttonDown = false;
};

/// Model millimetres per screen millimetre of the context's view: every feedback size and
/// closing distance of the tools is a multiple of it.
double toolViewScale(const DocPresentationContext& context);

/// The direction of the vector in degrees, in [0, 360); 0 when within 0.05° below 360.
double directionDegrees(const PWPosition& vector);
/// The end turned about the start to the nearest multiple of 5° (a half goes up), its distance
/// from the start kept.
PWPosition constrainToFiveDegrees(const PWPosition& start, const PWPosition& end);

/// The tool that becomes current after a drawing: the current one while caps lock (the tool
/// lock) is held, the one given otherwise, and the pointer tool when the application has no
/// tool of that identifier.
long toolAfterDrawing(const DocPresentationContext& context, long otherwise);

/// The style of a drawn line: the defaults with a one-point stroke and no fill.
GraphicStyle drawnLineStyle();

/// Appends a new graphic to the context's current spread as one undoable command in that
/// context's history; afterwards the tool given becomes current there and the graphic is
/// selected (a text shape gets a caret in its new text frame instead). False when the history
/// takes no command.
bool appendDrawnGraphic(DocPresentationContext& context, std::unique_ptr<PWShape_IF> shape, const GraphicStyle& style,
                        const PWLocation& location, bool textShape, long toolAfter);

/// A bounds grown by the margin on every side (invalid bounds stay invalid).
PWBounds grownBounds(const PWBounds& bounds, double margin);
/// Adds the bounds, grown by 2 mm, to the regions to repair; invalid bounds add nothing.
void addRepairBounds(std::vector<PWBounds>& regions, const PWBounds& bounds);

/// The feedback pen: strokes in the difference draw mode, so that it shows on every colour,
/// then goes back to the normal mode. A dash of 0 strokes solid.
void strokeFeedback(StyledView_IF& view, const PWPath_IF& path, bool antialias, double width, double dash);
void strokeFeedback(StyledView_IF& view, const PWContour_IF& contour, bool antialias, double width, double dash);
void strokeFeedback(StyledView_IF& view, const PWCurve_IF& curve, bool antialias, double width, double dash);
/// The feedback pen's dash at the view's scale: 0.66 points on screen.
double feedbackDash(double viewScale);
/// Fills a circle of the radius at the centre with the tools' marker colour and outlines it.
void drawNodeMarker(StyledView_IF& view, const PWPosition& centre, double radius);
/// The angle a line leaves at: rays along 0° and along the angle (degrees) of the outer
/// radius, and the wedge between them of the first wedge size, filled; sizes are screen
/// millimetres (multiples of the view scale).
void portrayAngleIndicator(StyledView_IF& view, const PWPosition& at, double degrees, double viewScale,
                           double wedge, double outerRadius);
/// A handle marker: a cross of the arm length and a circle of the radius (screen millimetres).
void portrayHandleMarker(StyledView_IF& view, const PWPosition& at, double viewScale, double arm, double radius);
/// A read-out label of one or more lines placed at the pointer (offset (5, -5) screen
/// millimetres); its bounds go to the regions when asked.
std::unique_ptr<LE_IF> makeReadoutAtPointer(const DocPresentationContext& context, const std::vector<std::string>& lines);
/// The label's bounds where it is placed.
PWBounds placedBounds(const LE_IF& label);
/// Draws a read-out label made by makeReadoutAtPointer.
void portrayReadout(DocPresentationContext& context, LE_IF& label);

} // namespace Q7_NS
