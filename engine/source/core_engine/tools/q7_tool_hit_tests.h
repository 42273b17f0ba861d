#pragma once

// What lies under the mouse for the tools: on-canvas controllers and tool shortcuts in the
// tool's controller tree come before the graphics of the spread's current layer.

#include "core_engine/foundation/q7_value_types.h"

namespace Q7_NS {

class DocPresentationContext;
class LayoutContainer_IF;
class LE_IF;
class LEGraphicControl_IF;
class LEPickerBase;

/// The pointer, reshape, rotate and text tools' view of a position.
struct SelectionToolHit {
    LE_IF* graphic = nullptr;
    /// The graphic whose text the text tool would enter.
    LE_IF* textGraphic = nullptr;
    LEGraphicControl_IF* controller = nullptr;
    /// A tool shortcut's code; 0 for none.
    int shortcut = 0;
    bool inTextSelection = false;
    /// The text graphic was found through its text-on-path container.
    bool pathText = false;
};

/// The image tool's view of a position.
struct ImageToolHit {
    LE_IF* graphic = nullptr;
    LEGraphicControl_IF* controller = nullptr;
    int shortcut = 0;
};

/// Runs the picker over the current layer of the spread under the main-view position; answers
/// the position in that spread's frame, (0, 0) when no spread lies under it.
PWPosition hitCurrentLayer(DocPresentationContext& context, const PWPosition& position, LEPickerBase& picker);

/// Nothing while the context is inactive or the position is outside its view. `controllers`
/// (the tool's on-canvas controllers, may be null) is only consulted with graphics selected.
SelectionToolHit pickForSelectionTools(DocPresentationContext& context, const PWPosition& position,
                                       LE_IF* controllers);
/// An image covered by another graphic is not reported; over a tiled image with no controller
/// under the mouse, the image's own controller body is found.
ImageToolHit pickForImageTool(DocPresentationContext& context, const PWPosition& position, LE_IF* controllers);

/// Both set, and the controller controls that graphic.
bool controllerOfGraphic(const SelectionToolHit& hit);
/// The frame (or, found through it, the path) container of the text graphic; null without one.
LayoutContainer_IF* textGraphicContainer(const SelectionToolHit& hit);
bool controllerOfImageGraphic(const ImageToolHit& hit);
/// The graphic, else the graphic the controller controls; null when neither.
LE_IF* imageGraphicOf(const ImageToolHit& hit);

// The image predicates read the graphic of imageGraphicOf, so that they hold over its handles.
bool imageIsTiledOrManual(const ImageToolHit& hit);
bool imageIsFitAligned(const ImageToolHit& hit);
/// False only for a fit-aligned tiled or manual image; true without a graphic.
bool imageIsNotTiledFit(const ImageToolHit& hit);
bool imageAspectLocked(const ImageToolHit& hit);
bool imageAtNaturalSize(const ImageToolHit& hit);

} // namespace Q7_NS
