/*
 * Supplies the parts that drawing tools share. applyState switches a tool's state and keeps cursor
 * and info display in step; the angle functions measure or snap a direction; appendDrawnGraphic
 * sends a finished shape as a command, with toolAfterDrawing choosing the tool that follows. The
 * remaining functions draw temporary feedback and readouts and work out the areas to repaint. The
 * drawing functions set the view attributes they need but do not put all of them back, so a caller
 * must set its own before drawing on.
 */
#include "core_engine/tools/q7_drawing_tool_support.h"

#include "core_engine/document/q7_de_if.h"
#include "core_engine/commands/q7_graphic_insertion_commands.h"
#include "core_engine/commands/q7_insertion_selection_commands.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/portrayal/q7_overlay_builders.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/render/q7_render_attributes.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/shapes/q7_shape_builders.h"
#include "core_engine/styles/q7_colour.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <cmath>
#include <utility>

namespace Q7_NS {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
/// The tools' marker fill and outline (stock colours 28 and 23).
constexpr int kMarkerFillStock = 28;
constexpr int kMarkerOutlineStock = 23;
constexpr int kWhiteStock = 0;
/// The angle indicator's wedge fill and outline, and the handle markers (stock colours 3, 21
/// and 19).
constexpr int kWedgeFillStock = 3;
constexpr int kIndicatorStock = 21;
constexpr int kHandleStock = 19;

StrokeAttributes feedbackPen(double width, double dash)
{
    StrokeAttributes stroke;
    stroke.hairline = false;
    stroke.width = width;
    stroke.alpha = 1.0;
    stroke.dash.phase = 0.0;
    stroke.dash.entries = {DashEntry{dash, dash}};
    stroke.miterLimit = 10.0;
    return stroke;
}

// White in difference mode inverts what lies beneath, so the line shows on light and dark ground
// alike. The normal mode is set again at the end, since the draw mode stays with the view.
template <class Geometry>
void strokeWithPen(StyledView_IF& view, const Geometry& geometry, bool antialias, double width, double dash)
{
    view.setAntialias(antialias);
    view.setDrawMode(kDifferenceDrawMode);
    view.setStrokeColour(ColourManagerBody::instance().getStockColour(kWhiteStock));
    view.setStrokeAttributes(feedbackPen(width, dash));
    view.portray(geometry, 0);
    view.setDrawMode(kNormalDrawMode);
}

} // namespace

void DrawingToolBase::applyState(int newState, bool notifyUnchanged, int externalDragState)
{
    // Staying in the same state still sets the cursor again, but the info display is told only
    // when the caller asks for it, as for a modifier change.
    if (newState == m_state) {
        MouseManager::instance().setCursor(cursorOf(m_state));
        if (notifyUnchanged)
            notifyInfoChanged();
        return;
    }
    // Both states are stored before notifyInfoChanged, so that whoever then asks the tool for its
    // texts gets those of the new state.
    m_previousState = m_state;
    m_state = newState;
    if (newState != externalDragState)
        MouseManager::instance().setCursor(cursorOf(newState));
    notifyInfoChanged();
}

double toolViewScale(const DocPresentationContext& context)
{
    const double scale = context.getBoundedView().getInverseScale().x;
    // Tools multiply sizes by this value, so zero, negative, infinite and NaN scales are replaced
    // by 1.0.
    return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

// Returns an angle from 0 up to but not including 360, measured from the positive x axis. The
// vector (0, -1) gives -90 and becomes 270.
double directionDegrees(const PWPosition& vector)
{
    double angle = std::atan2(vector.y, vector.x) * kDegreesPerRadian;
    if (angle < 0.0)
        angle += 360.0;
    else if (angle >= 360.0)
        angle -= 360.0;
    // Directions a hair below the x axis count as 0: (1, -0.0005) comes to about 359.97, within
    // 0.05 of the full turn.
    return std::fabs(360.0 - angle) < 0.05 ? 0.0 : angle;
}

// Turns the end point about the start to the nearest multiple of 5 degrees and keeps the distance.
// A line of length 10 at 48 degrees ends at 50 degrees, about (6.43, 7.66) from its start.
PWPosition constrainToFiveDegrees(const PWPosition& start, const PWPosition& end)
{
    const PWPosition d = end - start;
    const double length = d.length();
    double angle = std::atan2(d.y, d.x) * kDegreesPerRadian;
    if (angle < 0.0)
        angle += 360.0;
    else if (angle >= 360.0)
        angle -= 360.0;
    // Adding 0.5 before truncating rounds to the nearest step: 47 / 5 + 0.5 = 9.9 gives 9 steps,
    // or 45 degrees, and 48 gives 10.1, so 10 steps. From 357.5 upwards the result is 72 steps, a
    // full turn, which points the same way as 0.
    const double steps = std::fabs(360.0 - angle) < 0.05 ? 0.0 : std::trunc(angle / 5.0 + 0.5);
    const double constrained = steps * 5.0 * kRadiansPerDegree;
    return start + PWPosition(length * std::cos(constrained), length * std::sin(constrained));
}

long toolAfterDrawing(const DocPresentationContext& context, long otherwise)
{
    if ((context.getModifierFlags() & kModCapsLock) != 0)
        return context.getToolId();
    if (otherwise == kPointerToolId)
        return otherwise;
    // Asking the command for a tool the application lacks would throw while the command runs,
    // and the document would drop its whole history with it.
    ApplicationManager_IF* manager = applicationManager();
    try {
        // The tool itself is not used; the call is made for the out_of_range it throws on an
        // unknown id. Without a manager the id is returned untested.
        if (manager != nullptr)
            manager->getTool(otherwise);
        return otherwise;
    } catch (const std::out_of_range&) {
        q7Log("toolAfterDrawing() NO TOOL %ld, THE POINTER TOOL FOLLOWS, line %d", otherwise, __LINE__);
        return kPointerToolId;
    }
}

GraphicStyle drawnLineStyle()
{
    GraphicStyle style;
    style.has_stroke = true;
    style.stroke_width = kOnePointStroke;
    style.has_fill = false;
    return style;
}

bool appendDrawnGraphic(DocPresentationContext& context, std::unique_ptr<PWShape_IF> shape, const GraphicStyle& style,
                        const PWLocation& location, bool textShape, long toolAfter)
{
    // The lambda moves the shape out, so it can build the command only once, and it reads the
    // arguments by reference, so it must run before this function returns. An invalid command is
    // logged and replaced by null.
    return sendToolCommand(context, [&]() -> std::unique_ptr<DocCMD_IF> {
               auto command = std::make_unique<SelectionCMD_AppendNewGraphic>(
                   createAppendNewGraphicCMD(std::move(shape), style, location, textShape), textShape,
                   static_cast<int>(toolAfter), /*selectAfter=*/true);
               if (command->isValid())
                   return command;
               q7Log("appendDrawnGraphic() INVALID COMMAND: DELETING, line %d", __LINE__);
               return nullptr;
           }) != nullptr;
}

// Moves each side outwards by the margin: origin (10, 10) with size 20 by 5 and margin 2 becomes
// (8, 8) to (32, 17). Invalid bounds come back unchanged, so they do not turn into a real area.
PWBounds grownBounds(const PWBounds& bounds, double margin)
{
    if (!bounds.valid)
        return bounds;
    return PWBounds(bounds.origin - PWPosition(margin, margin),
                    bounds.origin + PWPosition(bounds.extents.width + margin, bounds.extents.height + margin));
}

void addRepairBounds(std::vector<PWBounds>& regions, const PWBounds& bounds)
{
    if (bounds.valid)
        regions.push_back(grownBounds(bounds, 2.0));
}

void strokeFeedback(StyledView_IF& view, const PWPath_IF& path, bool antialias, double width, double dash)
{
    strokeWithPen(view, path, antialias, width, dash);
}

void strokeFeedback(StyledView_IF& view, const PWContour_IF& contour, bool antialias, double width, double dash)
{
    strokeWithPen(view, contour, antialias, width, dash);
}

void strokeFeedback(StyledView_IF& view, const PWCurve_IF& curve, bool antialias, double width, double dash)
{
    // The curve is wrapped in an open contour of its own, so that it is stroked just as the
    // contour overload does it.
    PWContourDef contour;
    contour.appendCurve(curve, /*join=*/false);
    contour.update();
    strokeWithPen(view, static_cast<const PWContour_IF&>(contour), antialias, width, dash);
}

double feedbackDash(double viewScale)
{
    // The trip through float rounds the length to single precision.
    return static_cast<double>(static_cast<float>(viewScale * kOnePointStroke * kFeedbackDashPoints));
}

// Sets no transform, unlike the indicator and handle functions below, so the centre is read in
// whatever transform the view has at the time.
void drawNodeMarker(StyledView_IF& view, const PWPosition& centre, double radius)
{
    const PWContourDef circle = buildEllipseContour(radius, 20, centre);
    PWPathDef path(circle);
    path.closeAll();
    path.update();
    const PWRegionDef region(path);
    const ColourManagerBody& colours = ColourManagerBody::instance();
    view.setAntialias(true);
    view.setDrawMode(kNormalDrawMode);
    // Starting from the view's own attributes changes only the kind and the primary alpha and
    // keeps the other fields.
    FillAttributes fill = view.getFillAttributes();
    fill.kind = kFlatFill;
    fill.primaryAlpha = 0.800000011920929;
    view.setFillAttributes(fill);
    view.setFillColour(colours.getStockColour(kMarkerFillStock));
    view.portray(region, true);
    StrokeAttributes solid = feedbackPen(1.0, 0.0);
    solid.hairline = true;
    view.setStrokeAttributes(solid);
    view.setStrokeColour(colours.getStockColour(kMarkerOutlineStock));
    view.portray(path, 0);
}

void portrayAngleIndicator(StyledView_IF& view, const PWPosition& at, double degrees, double viewScale,
                           double wedge, double outerRadius)
{
    const ColourManagerBody& colours = ColourManagerBody::instance();
    const double radians = degrees * kRadiansPerDegree;
    const double radius = wedge * viewScale;
    // The wedge: the centre, then the arc from 0° to the angle in steps of at most 5°.
    PWPolyLineDef outline;
    outline.appendPoint(at);
    // An angle of 47 degrees gives ceil(9.4) = 10 steps of 4.7 degrees each. The minimum of 1
    // keeps an angle of 0 from dividing by zero in the loop.
    const int steps = std::max(1, static_cast<int>(std::ceil(degrees / 5.0)));
    for (int i = 0; i <= steps; ++i) {
        const double a = radians * i / steps;
        outline.appendPoint(at + PWPosition(radius * std::cos(a), radius * std::sin(a)));
    }
    outline.appendPoint(at);
    outline.update();
    PWContourDef contour;
    contour.appendCurve(outline, /*join=*/false);
    contour.setClosed(true);
    contour.update();
    PWPathDef path(contour);
    view.setTransform(PWLocation());
    view.setAntialias(true);
    view.setDrawMode(kNormalDrawMode);
    FillAttributes fill = view.getFillAttributes();
    fill.kind = kFlatFill;
    fill.primaryAlpha = 0.85;
    view.setFillAttributes(fill);
    view.setFillColour(colours.getStockColour(kWedgeFillStock));
    view.portray(PWRegionDef(path), true);
    StrokeAttributes pen = feedbackPen(kOnePointStroke * viewScale, 0.0);
    view.setStrokeAttributes(pen);
    view.setStrokeColour(colours.getStockColour(kIndicatorStock));
    view.portray(path, 0);
    // The two rays, along the x axis and along the angle, have their own length and use the pen
    // and colour set for the wedge outline.
    const double ray = outerRadius * viewScale;
    view.portray(PWLineSegDef(at, at + PWPosition(ray, 0.0)), 0);
    view.portray(PWLineSegDef(at, at + PWPosition(ray * std::cos(radians), ray * std::sin(radians))), 0);
}

// Draws a circle with a cross through its centre; arm is half the length of each cross line. All
// sizes, the pen width included, are multiplied by viewScale.
void portrayHandleMarker(StyledView_IF& view, const PWPosition& at, double viewScale, double arm, double radius)
{
    view.setTransform(PWLocation());
    view.setAntialias(true);
    view.setDrawMode(kNormalDrawMode);
    view.setStrokeAttributes(feedbackPen(0.5 * kOnePointStroke * viewScale, 0.0));
    view.setStrokeColour(ColourManagerBody::instance().getStockColour(kHandleStock));
    view.portray(static_cast<const PWContour_IF&>(buildEllipseContour(radius * viewScale, 20, at)), 0);
    const double a = arm * viewScale;
    view.portray(PWLineSegDef(at - PWPosition(a, 0.0), at + PWPosition(a, 0.0)), 0);
    view.portray(PWLineSegDef(at - PWPosition(0.0, a), at + PWPosition(0.0, a)), 0);
}

std::unique_ptr<LE_IF> makeReadoutAtPointer(const DocPresentationContext& context, const std::vector<std::string>& lines)
{
    const double s = toolViewScale(context);
    std::unique_ptr<LE_IF> label = makeStyledTextLabel(lines, kAllLabelCorners, /*firstLineLarger=*/false, s, 0.85f);
    // The offset is multiplied by the inverse view scale, so the label keeps its distance from the
    // pointer at any zoom. At s = 0.5 it is (2.5, -2.5) in the model.
    label->setLocation(
        PWLocation(context.getModelPosition() + PWPosition(5.0 * s, -5.0 * s), PWOrientation(0.0)));
    return label;
}

PWBounds placedBounds(const LE_IF& label)
{
    PWBounds bounds = label.getBounds();
    // The label's bounds are relative to its location, so the location is added to the copy;
    // invalid bounds are returned as they are.
    if (bounds.valid)
        bounds.origin += label.getLocation().position;
    return bounds;
}

void portrayReadout(DocPresentationContext& context, LE_IF& label)
{
    PortrayContext options;
    options.options = kLabelPortrayOptions;
    // The label carries its own location, so an identity placement is passed; adding the location
    // here would shift it twice.
    label.portray(context.getBoundedView(), PWLocation(), options, /*cull=*/false);
}

} // namespace Q7_NS
