/*
 * Checks values for graphic changes, carries the changes out and reverses them from mementos. An
 * accept function sees the value first and may adjust or refuse it; apply records the old state
 * before making the change, and restore puts that record back. Changes that touch the outline
 * collect the element's flows before altering anything and pass that list on once the new outline
 * is set. Style mementos hold one entry per leaf graphic, so apply and restore must visit the
 * leaves in the same order.
 */
#include "core_engine/commands/q7_graphic_ops.h"

#include <algorithm>
#include <initializer_list>

namespace Q7_NS {

namespace {

bool allFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double value) { return std::isfinite(value); });
}

/// Whether the style decorates the outline differently from the graphic's present style.
bool cornersDiffer(const DE_IF& graphic, const GraphicStyle& style)
{
    if (graphic.getHasFillets() != style.getHasFillets())
        return true;
    // Both flags agree here. With fillets off on both sides, differing specifications do not count
    // as a change.
    return style.getHasFillets() && !(graphic.getFilletSpecification() == style.getFilletSpecification());
}

bool finiteBounds(const PWBounds& bounds)
{
    return bounds.valid && allFinite({bounds.origin.x, bounds.origin.y, bounds.extents.width, bounds.extents.height});
}

/// The factor that takes a pasted extent to the graphic's; 1 for an extent the pasted shape
/// does not have, which no factor could stretch.
double fittingFactor(double graphicExtent, double pastedExtent)
{
    // A graphic 100 wide and a pasted shape 50 wide give 2; a pasted line of height 0 gives 1
    // instead of a division by zero.
    return std::fabs(pastedExtent) < kPWTolerance ? 1.0 : graphicExtent / pastedExtent;
}

/// A clone of the shape scaled to the bounds' extents, its own bounds starting where they do.
std::unique_ptr<PWShape_IF> fittedShape(const PWShape_IF& shape, const PWBounds& bounds)
{
    std::unique_ptr<PWShape_IF> fitted = shape.clone();
    const PWBounds pasted = fitted->getBounds();
    fitted->scale({fittingFactor(bounds.extents.width, pasted.extents.width),
                   fittingFactor(bounds.extents.height, pasted.extents.height)});
    fitted->update();
    // The bounds are read again after scaling, so the offset is right wherever scaling left the
    // origin.
    fitted->translate(bounds.origin - fitted->getBounds().origin);
    fitted->update();
    return fitted;
}

} // namespace

bool acceptClamped(double& value, double low, double high)
{
    // Tested before the clamp: infinity is refused, not turned into the upper limit, while 1.7 in
    // the range 0 to 1 becomes 1.
    if (!std::isfinite(value))
        return false;
    value = std::clamp(value, low, high);
    return true;
}

bool acceptColour(const ColourVal& colour)
{
    if (colour.get() == nullptr)
        return false;
    for (std::size_t i = 0; i < colour.getComponentCount(); ++i)
        if (!std::isfinite(colour.getComponent(i)))
            return false;
    return true;
}

bool GraphicOp_SetFilletSmoothing::accept(int& smoothing)
{
    smoothing = std::clamp(smoothing, 0, 100);
    return true;
}

bool GraphicOp_SetGraphicStyle::accept(GraphicStyle& style)
{
    // The value outlives the graphic it was copied from; it must not point at that outline.
    style.setOutline(nullptr);
    const PWLocation& image = style.getImageLocation();
    const auto [scaleX, scaleY] = style.getImageScaleFactors();
    // These numbers are only tested for being finite; unlike the single-setting operations,
    // nothing is clamped here.
    return allFinite({style.getStrokeWidth(), style.getStrokeAlpha(), style.getFlatFillAlpha(),
                      style.getPrimaryFillAlpha(), style.getSecondaryFillAlpha(), style.getGradAngle(),
                      style.getImageFillAlpha(), image.position.x, image.position.y, image.orientation.angle, scaleX,
                      scaleY, style.getShadowAngle(), style.getShadowBlur(), style.getShadowOffset(),
                      style.getShadowAlpha(), style.getOverallAlpha(), style.getFilletSize()});
}

GraphicOp_SetGraphicStyle::Memento GraphicOp_SetGraphicStyle::apply(const GraphicStyle& style, DE_IF& element)
{
    Memento old;
    // Must run before the new style is set, or no graphic would differ from it. One differing
    // member is enough to mark the whole element for a rebuild.
    forEachLeafGraphic(element, [&](DE_IF& graphic) {
        old.styles.push_back(graphic.getGraphicStyle());
        old.outlineChanged = old.outlineChanged || cornersDiffer(graphic, style);
    });
    const std::vector<Flow*> flows = old.outlineChanged ? collectFlowsOfDE(element) : std::vector<Flow*>();
    element.setGraphicStyle(style);
    if (old.outlineChanged)
        rebuildOutline(element, flows);
    element.styleChanged();
    return old;
}

void GraphicOp_SetGraphicStyle::restore(const GraphicStyle&, DE_IF& element, const Memento& old)
{
    const std::vector<Flow*> flows = old.outlineChanged ? collectFlowsOfDE(element) : std::vector<Flow*>();
    // Pairs the saved styles with the leaves by position; leaves beyond the saved count keep their
    // present style.
    std::size_t next = 0;
    forEachLeafGraphic(element, [&](DE_IF& graphic) {
        if (next < old.styles.size())
            graphic.setGraphicStyle(old.styles[next++]);
    });
    if (old.outlineChanged)
        rebuildOutline(element, flows);
    element.styleChanged();
}

bool GraphicOp_SetShape::accept(ShapeCopy& shape)
{
    if (shape.get() == nullptr)
        return false;
    const PWBounds bounds = shape.get()->getBounds();
    return finiteBounds(bounds) &&
           (std::fabs(bounds.extents.width) >= kPWTolerance || std::fabs(bounds.extents.height) >= kPWTolerance);
}

GraphicOp_SetShape::Memento GraphicOp_SetShape::apply(const ShapeCopy& shape, DE_IF& element)
{
    Memento old;
    PWShape_IF* current = element.isGroup() ? nullptr : element.getShape();
    // A group, or a graphic without a place to fit the shape into, stays as it is; its empty
    // memento tells undo so.
    const PWBounds bounds = current != nullptr ? current->getBounds() : PWBounds();
    if (current == nullptr || shape.get() == nullptr || !finiteBounds(bounds))
        return old;
    const std::vector<Flow*> flows = collectFlowsOfDE(element);
    // Shape and image location are saved before setShape replaces the one and the rebuild may move
    // the other.
    old.shape = ShapeCopy(*current);
    old.imageLocation = element.getImageLocation();
    element.setShape(fittedShape(*shape.get(), bounds));
    rebuildOutline(element, flows);
    return old;
}

void GraphicOp_SetShape::restore(const ShapeCopy&, DE_IF& element, const Memento& old)
{
    if (old.shape.get() == nullptr)
        return;
    const std::vector<Flow*> flows = collectFlowsOfDE(element);
    // Hands over a clone, so the memento keeps its own shape.
    element.setShape(old.shape.clone());
    element.update();
    // Set after update(), so that the saved location has the last word, and before observers hear
    // of the change.
    element.setImageLocation(old.imageLocation);
    element.shapeChanged();
    relayoutFlows(flows);
}

GraphicOp_AddHyperlink::Memento GraphicOp_AddHyperlink::apply(const PWGraphicHyperlink& link, DE_IF& element)
{
    // Memento is a value type, so this copy keeps the old link when the element's own is
    // overwritten.
    Memento old = element.getHyperlink();
    // Only the URL is taken over from the given link.
    element.getHyperlink().setURL(link.getURL());
    element.hyperlinkChanged();
    return old;
}

void GraphicOp_AddHyperlink::restore(const PWGraphicHyperlink&, DE_IF& element, const Memento& old)
{
    element.getHyperlink().setURL(old.getURL());
    element.hyperlinkChanged();
}

GraphicOp_ClearHyperlink::Memento GraphicOp_ClearHyperlink::apply(const NoValue&, DE_IF& element)
{
    Memento old = element.getHyperlink();
    element.getHyperlink().clear();
    element.hyperlinkChanged();
    return old;
}

void GraphicOp_ClearHyperlink::restore(const NoValue&, DE_IF& element, const Memento& old)
{
    // Undoes clear() by setting the saved URL again; an empty old link gets its empty URL back.
    element.getHyperlink().setURL(old.getURL());
    element.hyperlinkChanged();
}

} // namespace Q7_NS
