/*
 * Builds ready-styled graphic elements, and copies sets of elements together with the text links
 * between them. The three makers funnel into makeElement(), which wraps a shape in a DEGraphic at
 * the origin and sets its style. Cloning runs in passes: clone each element and pair its graphics
 * with the clone's, gather the paired containers by original flow, then make one new flow per
 * original and append the clones' containers in chain order.
 */
#include "core_engine/document/q7_de_factory.h"

#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/shapes/q7_shape.h"

#include <algorithm>

namespace Q7_NS {

namespace {

constexpr double kDefaultTextWidth = 100.0;
constexpr double kDefaultTextHeight = 80.0;
// Image fill type "fit": an image is scaled to lie inside the frame.
constexpr int kImageFit = 1;

std::unique_ptr<PWShape_IF> rectangleShape(const PWExtents& extents)
{
    return std::make_unique<GenericShape>(PWPathDef(PWBounds(extents.width, extents.height)), /*constrained=*/false);
}

std::unique_ptr<DEGraphic> makeElement(std::unique_ptr<PWShape_IF> shape, std::unique_ptr<RenderImage_IF> image,
                                       bool strokeAndFill)
{
    auto element = std::make_unique<DEGraphic>(std::make_unique<PWGraphic>(std::move(shape)));
    element->setLocation(PWLocation());
    if (image)
        element->setImage(std::move(image));
    // Works on a copy of the style and hands it back through setGraphicStyle() after the image is
    // in, so the fill type and flags set here are applied last.
    GraphicStyle style = element->getGraphicStyle();
    style.has_stroke = strokeAndFill;
    style.has_fill = strokeAndFill;
    style.image_fill_type = kImageFit;
    element->setGraphicStyle(style);
    element->styleChanged();
    return element;
}

} // namespace

std::unique_ptr<DEGraphic> makeDefaultShapeDE(std::unique_ptr<PWShape_IF> shape)
{
    if (!shape)
        throw Q7ProgramError("DEFactory", "makeDefaultShapeDE()", "NULL != shape");
    return makeElement(std::move(shape), nullptr, /*strokeAndFill=*/true);
}

std::unique_ptr<DEGraphic> makeImageDE(std::unique_ptr<RenderImage_IF> image, const PWExtents& largest)
{
    if (!image)
        throw Q7ProgramError("DEFactory", "makeImageDE()", "NULL != image");
    // Measured in its own statement because the call below moves the image away, and the order of
    // arguments within one call is not fixed.
    const PWExtents extents = fitExtentsWithin(largest, image->getExtents());
    return makeElement(rectangleShape(extents), std::move(image), /*strokeAndFill=*/false);
}

std::unique_ptr<DEGraphic> makeDefaultTextDE()
{
    return makeElement(rectangleShape(PWExtents(kDefaultTextWidth, kDefaultTextHeight)), nullptr, /*strokeAndFill=*/false);
}

namespace {

/// A clone's frame and the place its original held in its chain.
struct ClonedLink {
    // Place in the original flow, used only for sorting; gaps are fine when just some frames of a
    // chain are cloned.
    long index;
    LayoutContainer_IF* container;
};

// Walks an original and its clone in step, through group members and then child elements, and
// records the matching graphics. It relies on clone() keeping members and children in order, as
// nothing else ties the two sides together. The pairs own nothing.
void pairGraphics(const DE_IF& original, DE_IF& clone, std::vector<std::pair<const PWGraphic*, PWGraphic*>>& pairs)
{
    const auto* from = dynamic_cast<const DEGraphic*>(&original);
    auto* to = dynamic_cast<DEGraphic*>(&clone);
    if (from != nullptr && to != nullptr && from->getGraphic() != nullptr && to->getGraphic() != nullptr)
        pairs.emplace_back(from->getGraphic(), to->getGraphic());
    const Group_IF* originalGroup = asGroup(original);
    Group_IF* cloneGroup = asGroup(clone);
    if (originalGroup != nullptr && cloneGroup != nullptr) {
        auto to = cloneGroup->getMembers().begin();
        for (const DE_IF* member : originalGroup->getMembers()) {
            if (to == cloneGroup->getMembers().end())
                break;
            pairGraphics(*member, **to++, pairs);
        }
    }
    auto originals = original.getChildIteratorRO();
    auto clones = clone.getChildIterator();
    for (originals->first(), clones->first(); !originals->isAtEnd() && !clones->isAtEnd();
         originals->next(), clones->next())
        pairGraphics(*originals->current(), *clones->current(), pairs);
}

} // namespace

std::vector<std::unique_ptr<DE_IF>> cloneDEGraphicsWithLinks(const std::vector<const DE_IF*>& elements,
                                                             FlowManager& flows)
{
    std::vector<std::unique_ptr<DE_IF>> clones;
    std::vector<std::pair<const PWGraphic*, PWGraphic*>> pairs;
    for (const DE_IF* element : elements) {
        clones.push_back(element->clone());
        pairGraphics(*element, *clones.back(), pairs);
    }
    // The originals' flows in the order first met, each with its clones' frames.
    std::vector<std::pair<const Flow*, std::vector<ClonedLink>>> links;
    const auto note = [&links](const LayoutContainer_IF& original, LayoutContainer_IF& clone) {
        // A container in no flow leaves no entry, so its clone joins none either.
        if (!original.hasFlow())
            return;
        auto it = std::find_if(links.begin(), links.end(),
                               [&](const auto& entry) { return entry.first == original.flow(); });
        if (it == links.end())
            it = links.insert(links.end(), {original.flow(), {}});
        it->second.push_back({original.indexInFlow(), &clone});
    };
    for (const auto& [original, clone] : pairs) {
        // The frame and the path of one graphic may run in different flows, so each container is
        // noted on its own.
        note(original->getBoundedLayoutContainer(), clone->getBoundedLayoutContainer());
        note(original->getPathLayoutContainer(), clone->getPathLayoutContainer());
    }
    for (auto& [original, chain] : links) {
        Flow& flow = flows.createFlowWithContent(*original);
        // Appending adds at the end, so the order of the loop below becomes the chain order. If
        // the originals at places 2 and 0 were picked in that order, sorting gives 0, 2 and the
        // clones take places 0 and 1 of the new flow.
        std::stable_sort(chain.begin(), chain.end(),
                         [](const ClonedLink& a, const ClonedLink& b) { return a.index < b.index; });
        for (const ClonedLink& link : chain) {
            link.container->setFlowManager(&flows);
            link.container->appendToFlow(flow, flows);
        }
    }
    return clones;
}

} // namespace Q7_NS
