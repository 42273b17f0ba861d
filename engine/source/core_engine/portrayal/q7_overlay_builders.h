#pragma once

#include "core_engine/layout/q7_le_if.h"
#include "core_engine/styles/q7_colour.h"

#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

class DEGraphic;
class DE_IF;
class RenderImage_IF;

/// Corner bits of a label box: 0x1000 the minimum-x minimum-y corner, 0x100 minimum x maximum
/// y, 0x10 maximum x and y, 0x1 maximum x minimum y. The builders pass all four.
inline constexpr int kAllLabelCorners = 0x1111;

/// The looks of a boxed text label; sizes in points and screen units (multiplied by the
/// view's device scale when the label is built, so it keeps its size on screen).
struct LabelLook {
    ColourVal textColour;
    ColourVal backgroundColour;
    ColourVal borderColour;
    int cornerBits = kAllLabelCorners;
    bool border = false;
    double fontPoints = 8.0;
    float cornerRadius = 1.5f;
    float backgroundAlpha = 0.85f;
    double borderAlpha = 1.0;
    double marginX = 1.5;
    double marginY = 1.5;
    bool firstLineLarger = false;
};

/// The tool read-out: light 8-point text on a dark rounded box with a grey one-point border,
/// at a constant size on screen (s: document millimetres per device unit). A null text
/// shows "??".
std::unique_ptr<LE_IF> makeToolLabel(const std::string* text, double deviceScale);
/// The image-type label of image placeholders: white 8-point text on a half-transparent grey
/// box without border.
std::unique_ptr<LE_IF> makeImageTypeLabel(const std::string* text, double deviceScale);
/// Lines stacked downwards in the label font (a first line one point larger when asked), on
/// a background with a one-point grey border.
std::unique_ptr<LE_IF> makeStyledTextLabel(const std::vector<std::string>& lines, int cornerBits,
                                           bool firstLineLarger, double deviceScale, float backgroundAlpha);
/// The same build with every look given; the border, a device hairline, only when asked.
std::unique_ptr<LE_IF> makeColouredTextLabel(const std::vector<std::string>& lines, const LabelLook& look,
                                             double deviceScale);

/// What decides whether a graphic's node gets the image-tool shortcut: the graphic element,
/// whether it is locked and the image-tool icon (null when the application has none). The
/// element has no lock query yet, so the caller says whether it is locked; the controller
/// builders pass false and the application manager's icon.
struct ImageShortcutTarget {
    DE_IF* graphic = nullptr;
    bool locked = false;
    const RenderImage_IF* icon = nullptr;
};

/// The node itself for a locked graphic, a graphic without image or without an icon; else an
/// image-tool shortcut holding it.
std::unique_ptr<LE_IF> addImageToolShortcut(std::unique_ptr<LE_IF> node, const ImageShortcutTarget& target);

/// The node wrapped in the port markers of the graphic's text frame when that frame is in a
/// flow, and the result wrapped in those of its text path when that path is in one.
std::unique_ptr<LE_IF> addFlowIOMarkers(std::unique_ptr<LE_IF> node, DEGraphic& graphic);

// The controllers that tools put over a selected graphic, each made for the graphic's layout
// node (not owned; it must outlive the controller) with code 1 or 0 and index 0, wrapped as the
// tool shows it. The caller owns the outermost node.

/// The pointer tool's scale controller, with edge handles when the graphic's proportions are
/// neither fixed nor locked; in the port markers of a text frame or text path in a flow; then
/// under the image-tool shortcut when the graphic is not a group, shows an image and the
/// application has the image-tool icon.
std::unique_ptr<LE_IF> makeScaleControllerNode(LE_IF& graphic);
/// The rotate tool's controller, code 1 when the graphic's proportions are free and 0 when they
/// are fixed or locked; in the port markers of a text frame or text path in a flow.
std::unique_ptr<LE_IF> makeRotateControllerNode(LE_IF& graphic);
/// The image tool's controller, with handles when mode is not 0; under a shortcut showing the
/// application's pointer icon when it has one, through which the user goes back to pointing.
std::unique_ptr<LE_IF> makeImageControllerNode(LE_IF& graphic, unsigned mode);
/// The node controller holder: control mode 0 for the pointer tool (flag set), which also puts
/// it in the port markers of a text frame or text path in a flow; 1 for the reshape tool.
std::unique_ptr<LE_IF> makeControllerHolder(LE_IF& graphic, bool flag);

} // namespace Q7_NS
