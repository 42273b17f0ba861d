/*
 * Answers what lies under a view position by running pickers over the document's trees and over
 * the tool's controller tree. The two pickFor functions gather the finds in a hit struct, in which
 * a shortcut outranks a handle and a handle outranks the graphic beneath it. The predicates
 * further down read that struct and the graphic's element and do no picking of their own. The
 * pointers in a hit are borrowed, so a hit should not outlive the trees it was picked from.
 */
#include "core_engine/tools/q7_tool_hit_tests.h"

#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/portrayal/q7_graphic_control_if.h"
#include "core_engine/portrayal/q7_pickers.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_main_view_picker.h"
#include "core_engine/selection/q7_text_selection.h"

#include <cmath>
#include <vector>

namespace Q7_NS {

namespace {

// Handle code of a controller's body, which stands for the graphic as a whole; other codes are
// treated as handles that take the graphic's place.
constexpr std::uint16_t kControllerBody = 1;
// A first allocation for the node list, not a limit on how many controllers are searched.
constexpr std::size_t kReservedControllers = 100;

LEGraphicControl_IF* controlOf(LE_IF* node)
{
    return node ? interfaceCast<LEGraphicControl_IF>(*node, kLEGraphicControlInterface) : nullptr;
}

bool inView(DocPresentationContext& context, const PWPosition& position)
{
    // The context is busy (not idle) while it hands a press or a drag to the tool, which is
    // exactly when the tool asks what lies under the mouse.
    return context.isActiveFlag() && context.isModelPositionInView(position);
}

/// Runs the picker over the tool's controller tree, in main-view coordinates as it is built.
void hitControllers(DocPresentationContext& context, LE_IF& controllers, const PWPosition& position,
                    LEPickerBase& picker)
{
    BoundedView& view = context.getBoundedView();
    // The tolerance is the view's x scale, so the reach of a hit follows the zoom.
    double tolerance = view.getScale().x;
    controllers.hit(view, position, tolerance, &picker, /*suppressVisit=*/false);
}

const DE_IF* elementOf(const LE_IF* node)
{
    return node ? node->getDE() : nullptr;
}

/// The element of the image graphic, only when it shows an image.
const DE_IF* imageElement(const ImageToolHit& hit)
{
    const DE_IF* element = elementOf(imageGraphicOf(hit));
    return element && element->hasImage() ? element : nullptr;
}

bool tiledOrManual(int fillType) { return fillType == kImageTile || fillType == kImageManual; }

} // namespace

PWPosition hitCurrentLayer(DocPresentationContext& context, const PWPosition& position, LEPickerBase& picker)
{
    // Resetting before the early return below means a position off the spreads leaves the picker
    // empty instead of holding its previous find.
    picker.reset();
    MainModel& model = context.mainModel();
    BoundedView& view = context.getBoundedView();
    const int64_t spreadIndex = model.pickSpreadIndex(view, position);
    LE_IF* spreadNode = spreadIndex < 0 ? nullptr : model.getSpreadNode(spreadIndex);
    PageManager* pages = context.getPageManager();
    // A negative index has left spreadNode null, so the short circuit keeps it from being cast to
    // a huge unsigned value.
    if (!spreadNode || !pages || static_cast<std::size_t>(spreadIndex) >= pages->getSpreadCount())
        return PWPosition();
    PWLocation origin;
    leLocationToGlobal(*spreadNode, origin);
    const double angle = origin.orientation.angle;
    // Undoes the spread's placement in reverse order, translation first and then rotation. With
    // the spread at (100, 50) and unrotated, (130, 60) becomes (30, 10).
    PWPosition local = position - origin.position;
    if (std::fabs(angle) >= 1e-6)
        local = local.rotated(-angle);
    Workspace& workspace = pages->getSpread(static_cast<std::size_t>(spreadIndex)).getWorkspace();
    const auto layer = static_cast<std::size_t>(context.getCurrentLayerIndex());
    // A negative layer index turns into a huge size_t and fails this test as well. The local
    // position is still returned when no layer is searched.
    if (layer < workspace.getLayerCount()) {
        double tolerance = view.getScale().x;
        workspace.getLayer(layer).getLayoutRoot().hit(view, local, tolerance, &picker, /*suppressVisit=*/false);
    }
    return local;
}

SelectionToolHit pickForSelectionTools(DocPresentationContext& context, const PWPosition& position,
                                       LE_IF* controllers)
{
    SelectionToolHit hit;
    if (!inView(context, position))
        return hit;
    MainViewPicker<LEGraphicPickerForGraphicTools> graphics;
    graphics.pick(position, context);
    LE_IF* graphic = graphics.getPicked();
    MainViewPicker<LEGraphicPickerForTextTool> text;
    text.pick(position, context);
    // Filled before the controllers are consulted, so the text graphic is still reported when a
    // shortcut or handle displaces the graphic.
    hit.textGraphic = text.getPicked();
    hit.pathText = hit.textGraphic && text.isViaPathContainer();

    SelectionManager& selection = context.selection();
    // This branch returns on both of its paths, so inTextSelection stays false whenever
    // controllers are consulted.
    if (controllers && selection.numSelectedGraphics() > 0) {
        LEControllerPicker controlPicker;
        hitControllers(context, *controllers, position, controlPicker);
        LEGraphicControl_IF* controller = controlOf(controlPicker.getPicked());
        LEToolShortcutAndControllerHandlePicker shortcutPicker;
        hitControllers(context, *controllers, position, shortcutPicker);
        if (shortcutPicker.getShortcutCode() != 0) {
            hit.shortcut = shortcutPicker.getShortcutCode();
            return hit;
        }
        hit.controller = controller;
        // Over a handle the handle is what the tool drags, not the graphic beneath it.
        hit.graphic = !controller || controller->handleCode() == kControllerBody ? graphic : nullptr;
        return hit;
    }
    hit.graphic = graphic;
    const TextSelection* textSelection = selection.getTextSelection();
    if (textSelection && textSelection->isRange()) {
        Flow* flow = nullptr;
        LE_IF* onText = nullptr;
        hit.inTextSelection = context.pickTextAt(position, flow, onText);
    }
    return hit;
}

ImageToolHit pickForImageTool(DocPresentationContext& context, const PWPosition& position, LE_IF* controllers)
{
    ImageToolHit hit;
    if (!inView(context, position))
        return hit;
    LEImagePicker images;
    hitCurrentLayer(context, position, images);
    LE_IF* image = images.getPicked();
    MainViewPicker<LEGraphicPickerForTextTool> top;
    top.pick(position, context);
    // The first picker sees the current layer only, the second the main view. The image is kept
    // when the second finds nothing or the same node; a different node means something covers it.
    hit.graphic = !top.getPicked() || top.getPicked() == image ? image : nullptr;
    if (!controllers || context.selection().numSelectedGraphics() == 0)
        return hit;

    LEControllerPicker controlPicker;
    hitControllers(context, *controllers, position, controlPicker);
    hit.controller = controlOf(controlPicker.getPicked());
    const DE_IF* element = elementOf(hit.graphic);
    // A non-null element implies a non-null hit.graphic, so the search below cannot match a
    // controller that controls nothing.
    if (!hit.controller && element && element->getImageFillType() == kImageTile) {
        // A tiled image fills the whole graphic, so its controller body need not be under the
        // mouse to be the one meant.
        std::vector<LE_IF*> nodes;
        nodes.reserve(kReservedControllers);
        collectNodesSupporting(*controllers, kLEGraphicControlInterface, nodes);
        // The first body that controls this graphic wins; without a match the controller stays
        // null.
        for (LE_IF* node : nodes) {
            LEGraphicControl_IF* controller = controlOf(node);
            if (controller && controller->handleCode() == kControllerBody &&
                controller->controlledGraphic() == hit.graphic) {
                hit.controller = controller;
                break;
            }
        }
    }
    // Tested last so that a shortcut also overrides a controller found by the tiled-image search,
    // leaving the code as the sole content of the hit.
    LEToolShortcutAndControllerHandlePicker shortcutPicker;
    hitControllers(context, *controllers, position, shortcutPicker);
    if (shortcutPicker.getShortcutCode() != 0) {
        hit.graphic = nullptr;
        hit.controller = nullptr;
        hit.shortcut = shortcutPicker.getShortcutCode();
        return hit;
    }
    // Over a handle the graphic is dropped, and imageGraphicOf then reaches it through the
    // controller.
    if (hit.controller && hit.controller->handleCode() != kControllerBody)
        hit.graphic = nullptr;
    return hit;
}

bool controllerOfGraphic(const SelectionToolHit& hit)
{
    return hit.graphic && hit.controller && hit.controller->controlledGraphic() == hit.graphic;
}

LayoutContainer_IF* textGraphicContainer(const SelectionToolHit& hit)
{
    DE_IF* element = hit.textGraphic ? hit.textGraphic->getDE() : nullptr;
    if (!element)
        return nullptr;
    if (hit.pathText)
        return element->getPathLayoutContainer();
    return element->getBoundedLayoutContainer();
}

bool controllerOfImageGraphic(const ImageToolHit& hit)
{
    return hit.graphic && hit.controller && hit.controller->controlledGraphic() == hit.graphic;
}

LE_IF* imageGraphicOf(const ImageToolHit& hit)
{
    if (hit.graphic)
        return hit.graphic;
    return hit.controller ? hit.controller->controlledGraphic() : nullptr;
}

bool imageIsTiledOrManual(const ImageToolHit& hit)
{
    const DE_IF* element = imageElement(hit);
    return element && tiledOrManual(element->getImageFillType());
}

// Not the opposite of imageIsNotTiledFit: a fit-aligned image with the original-size fill makes
// both true, because that fill counts here but not there.
bool imageIsFitAligned(const ImageToolHit& hit)
{
    const DE_IF* element = imageElement(hit);
    if (!element || element->getImageAlignType() != kAlignFit)
        return false;
    const int fill = element->getImageFillType();
    return fill == kImageOriginalSize || tiledOrManual(fill);
}

bool imageIsNotTiledFit(const ImageToolHit& hit)
{
    const DE_IF* element = imageElement(hit);
    return !(element && element->getImageAlignType() == kAlignFit && tiledOrManual(element->getImageFillType()));
}

bool imageAspectLocked(const ImageToolHit& hit)
{
    // Reads the element without the hasImage test that the fill and alignment predicates go
    // through, as does imageAtNaturalSize.
    const DE_IF* element = elementOf(imageGraphicOf(hit));
    return element && element->getImageScaleAspectLocked();
}

bool imageAtNaturalSize(const ImageToolHit& hit)
{
    const DE_IF* element = elementOf(imageGraphicOf(hit));
    return element && element->isImageAtNaturalScale();
}

} // namespace Q7_NS
