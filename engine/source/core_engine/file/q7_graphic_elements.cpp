// The element tree of a layer and what a graphic holds: its style with corners and colours,
// runaround, link, text containers and image.
#include "core_engine/file/q7_element_table_p.h"

#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_grouper.h"
#include "core_engine/document/q7_de_null_node.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_page_settings.h"
#include "core_engine/document/q7_runaround.h"
#include "core_engine/file/q7_element_handlers.h"
#include "core_engine/foundation/q7_number.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/shapes/q7_corner_settings.h"
#include "core_engine/styles/q7_cs_item_style.h"

#include <stdexcept>

namespace Q7_NS::element_table {

namespace {

/// The element under construction that the record holds, of whichever kind.
DE_IF* elementOf(const XMLNodeRecord& record)
{
    // The kinds are tried in turn, and the last cast is returned as it comes, so a record holding
    // none of the three gives null. endGraphicLink relies on that null.
    if (auto* graphic = record.objectAs<DEGraphic>())
        return graphic;
    if (auto* group = record.objectAs<DEGrouper>())
        return group;
    return record.objectAs<DENullNode>();
}

// Hands the element over to the caller as its owner, trying the kinds in the same order as
// elementOf. A cast that does not match must leave the object in the record, since the next one is
// tried on it.
std::unique_ptr<DE_IF> releaseElement(XMLNodeRecord& record)
{
    if (auto graphic = record.releaseAs<DEGraphic>())
        return graphic;
    if (auto group = record.releaseAs<DEGrouper>())
        return group;
    return record.releaseAs<DENullNode>();
}

// A null node reads no attributes, so there is no location to repair as there is for a graphic or
// a group.
bool startDENullNode(XMLLoadContext&, XMLNodeRecord& record, AttributeList&)
{
    return hold(record, std::make_unique<DENullNode>());
}

bool startDEGraphic(XMLLoadContext& context, XMLNodeRecord& record, AttributeList& attributes)
{
    // The repair edits the attribute list in place, so it has to come before readAttributes takes
    // the values.
    repairLocation(context, attributes);
    auto element = std::make_unique<DEGraphic>();
    element->readAttributes(attributes);
    return hold(record, std::move(element));
}

// The group starts without members. Its children find it through their parent record and add
// themselves in endElementNode, so it must be held before the first of them ends.
bool startDEGrouper(XMLLoadContext& context, XMLNodeRecord& record, AttributeList& attributes)
{
    repairLocation(context, attributes);
    auto group = std::make_unique<DEGrouper>();
    group->readAttributes(attributes);
    return hold(record, std::move(group));
}

/// "DEGraphic", "DEGrouper" and "DENullNode": the element goes into its group or layer.
bool endElementNode(XMLLoadContext& context, XMLNodeRecord& record)
{
    // A null node matches neither cast below and so counts as complete; only graphics and groups
    // can fail to load.
    bool complete = true;
    if (auto* element = record.objectAs<DEGraphic>())
        complete = element->completeLoad();
    else if (auto* group = record.objectAs<DEGrouper>())
        complete = group->completeLoad();
    if (!complete) {
        // An element without a graphic, or a group without members, cannot draw or answer.
        record.object.reset();
        // The element is dropped but the handler still succeeds; false is kept for elements that
        // are refused.
        return true;
    }
    // Children end before their parents, so the tree is built from the leaves up: a graphic in a
    // group in a layer joins the group first, and the group then joins the layer with its members
    // in place.
    if (record.parentName() == "DEGrouper") {
        std::unique_ptr<DE_IF> element = releaseElement(record);
        record.parent->objectAs<DEGrouper>()->addMember(std::move(element));
        // The group owns the element by now, so the record lets go of what is left of its holder.
        record.object.reset();
    } else if (record.parentName() == "Layer" && context.pageManager != nullptr) {
        // The layer is found through the context's indexes, not through the parent record, so both
        // must name the enclosing spread and layer when one of the layer's elements ends.
        WorkspaceLayer& layer = context.pageManager->getSpread(static_cast<std::size_t>(context.spreadIndex))
                                    .getWorkspace()
                                    .getLayer(static_cast<std::size_t>(context.layerIndex));
        std::unique_ptr<DE_IF> element = releaseElement(record);
        layer.appendGraphic(std::move(element));
        record.object.reset();
    }
    // An element with another parent, or read without a page manager, stays in its record.
    return true;
}

bool startGraphic(XMLLoadContext& context, XMLNodeRecord& record, AttributeList&)
{
    auto graphic = std::make_unique<PWGraphic>();
    // This has to happen before any child is read. endBoundedLC and endPathLC later note this
    // graphic's containers by address, and clearing after them would erase links that are current.
    forgetFrames(context, *graphic);
    return hold(record, std::move(graphic));
}

bool endGraphic(XMLLoadContext&, XMLNodeRecord& record)
{
    // By now the end handlers of the children have put in the style, shape, image and text
    // containers, so the geometry is worked out once from the whole graphic.
    record.objectAs<PWGraphic>()->refreshGeometry();
    if (auto* element = record.parent != nullptr ? record.parent->objectAs<DEGraphic>() : nullptr) {
        // The graphic is released and not copied, because noteFrameLink has keyed its containers
        // by address and a copy would have containers at other addresses.
        element->setGraphic(record.releaseAs<PWGraphic>());
        record.object.reset();
    }
    return true;
}

bool startGraphicLink(XMLLoadContext&, XMLNodeRecord& record, AttributeList&)
{
    // The link starts empty. Its address comes from the "Url" child, whose end handler sets it on
    // this object.
    return hold(record, std::make_unique<PWGraphicHyperlink>());
}

bool endGraphicLink(XMLLoadContext& context, XMLNodeRecord& record)
{
    XMLNodeRecord* parent = record.parent;
    // A null node is ruled out by name, as elementOf would return it. A link inside one is
    // therefore neither noted nor set, and stays in its record.
    DE_IF* element = parent != nullptr && parent->name != "DENullNode" ? elementOf(*parent) : nullptr;
    if (element != nullptr) {
        const std::string url = record.objectAs<PWGraphicHyperlink>()->getURL();
        context.noteURL(url);
        element->getHyperlink().setURL(url);
        record.object.reset();
    }
    return true;
}

bool startRunaround(XMLLoadContext&, XMLNodeRecord& record, AttributeList& attributes)
{
    auto runaround = std::make_unique<Runaround>();
    runaround->readAttributes(attributes);
    return hold(record, std::move(runaround));
}

bool endRunaround(XMLLoadContext&, XMLNodeRecord& record)
{
    auto* runaround = record.objectAs<Runaround>();
    // Completion waits for the end tag, when the children have been read, and comes before the
    // assignment so that the graphic receives the finished runaround.
    runaround->completeLoad();
    if (auto* element = record.parent != nullptr ? record.parent->objectAs<DEGraphic>() : nullptr) {
        // Only a reference is passed, so the record still holds its own runaround and drops it on
        // the next line.
        element->assignRunaround(*runaround);
        record.object.reset();
    }
    return true;
}

bool startGraphicStyle(XMLLoadContext& context, XMLNodeRecord& record, AttributeList& attributes)
{
    // Repairs come first, then the limits, then the reading, as each step edits the list the next
    // one uses. Locations fall back to 0 and scale factors to 1, which leaves the image unmoved
    // and unscaled.
    repairAttribute(context, attributes, "image_location_x", "0.0", kUndefinedImageXIssue,
                    "Image found with an undefined X location. This has been set to 0.");
    repairAttribute(context, attributes, "image_location_y", "0.0", kUndefinedImageYIssue,
                    "Image found with an undefined Y location. This has been set to 0.");
    repairAttribute(context, attributes, "image_scale_factor_x", "1.0", kUndefinedImageScaleXIssue,
                    "Image found with an undefined X scale factor. This has been set to 1.");
    repairAttribute(context, attributes, "image_scale_factor_y", "1.0", kUndefinedImageScaleYIssue,
                    "Image found with an undefined Y scale factor. This has been set to 1.");
    // The limits follow the repairs so that they work on a defined number. Only the two locations
    // are limited here; the scale factors go on as repaired.
    bringAttributeWithinReach(context, attributes, "image_location_x");
    bringAttributeWithinReach(context, attributes, "image_location_y");
    auto style = std::make_unique<GraphicStyle>();
    style->readAttributes(attributes);
    return hold(record, std::move(style));
}

bool endGraphicStyle(XMLLoadContext&, XMLNodeRecord& record)
{
    if (record.parentName() == "Graphic") {
        // The style is passed on at its end and not at its start, because its colours and corners
        // are child elements that fill it in between.
        record.parent->objectAs<PWGraphic>()->readStyle(*record.objectAs<GraphicStyle>());
        record.object.reset();
    }
    return true;
}

bool startContourCorners(XMLLoadContext&, XMLNodeRecord& record, AttributeList& attributes)
{
    auto corners = std::make_unique<PWContourFilletSpecification>();
    // This restores the specification's own attributes; the corners nested in it are set
    // afterwards, one by one, by endCorner.
    corners->restore(attributes);
    return hold(record, std::move(corners));
}

bool endContourCorners(XMLLoadContext&, XMLNodeRecord& record)
{
    if (record.parentName() == "GraphicStyle") {
        // The corners go into the style before the style goes into the graphic. Each level is
        // complete when it is passed up, which the order of the end tags guarantees.
        record.parent->objectAs<GraphicStyle>()->readCorners(*record.objectAs<PWContourFilletSpecification>());
        record.object.reset();
    }
    return true;
}

bool startCorner(XMLLoadContext&, XMLNodeRecord& record, AttributeList& attributes)
{
    auto corner = std::make_unique<PWFilletSpecification>();
    corner->restore(attributes);
    return hold(record, std::move(corner));
}

bool endCorner(XMLLoadContext&, XMLNodeRecord& record)
{
    if (record.parentName() == "ContourCornerSpecification") {
        // The corner is passed by reference, so the record can drop its own right after.
        record.parent->objectAs<PWContourFilletSpecification>()->setCorner(*record.objectAs<PWFilletSpecification>());
        record.object.reset();
    }
    return true;
}

/// A colour is read at its end, by the style or grid it belongs to; here its colour space.
bool startColour(XMLLoadContext& context, XMLNodeRecord& record, AttributeList& attributes)
{
    // A colour without a space gets index 0 and "rgb" gets -1. Any other value is a number in the
    // file's own numbering, translated by the map: "3" gives whatever index is stored under key 3.
    const std::string* space = findAttribute(attributes, "space");
    if (space == nullptr)
        record.index = 0;
    else if (*space == "rgb")
        record.index = -1;
    else
        record.index = lookUp(context.colourspaceMap, static_cast<int64_t>(parseAtoi(*space)));
    // The attributes are copied because endColour needs them after this call has returned. The
    // colour space travels separately, in record.index.
    return hold(record, std::make_unique<AttributeList>(attributes));
}

bool endColour(XMLLoadContext& context, XMLNodeRecord& record)
{
    // This refers into the record's object, so the reset has to stay after the last use.
    const AttributeList& attributes = *record.objectAs<AttributeList>();
    const std::string& parentName = record.parentName();
    // The record's name goes along with the attributes. That is how one pair of handlers serves
    // every colour element, with the owner telling a stroke from a fill or a shadow.
    if (parentName == "GraphicStyle")
        record.parent->objectAs<GraphicStyle>()->readColour(record.name, attributes, record.index);
    else if (parentName == "CSItemStyle")
        record.parent->objectAs<CSItemStyle>()->readColour(record.name, attributes, record.index);
    else if (parentName == "Grid" && context.document != nullptr)
        context.document->getGrid().readColour(record.name, attributes, record.index);
    // The copy is dropped whatever the parent was, so a colour in an unexpected place is skipped
    // without effect.
    record.object.reset();
    return true;
}

// Both container kinds start alike, but nothing is attached to the graphic yet; that waits for
// endBoundedLC or endPathLC.
template <class Container>
bool startLayoutContainer(XMLLoadContext& context, XMLNodeRecord& record, AttributeList& attributes)
{
    auto container = std::make_unique<Container>();
    const FlowLink link = container->readAttributes(attributes);
    container->setFlowManager(context.flowManager);
    // The place in the flow is kept on the record because the end handler needs it for the check,
    // for attaching and for noting the link.
    record.flowId = link.flowId;
    record.indexInFlow = link.indexInFlow;
    return hold(record, std::move(container));
}

/// Whether the place a frame names in its story exists there; false, with a sentence a user
/// can act on, when the story read before it has no such place (a damaged frame count).
bool frameFitsItsStory(XMLLoadContext& context, const XMLNodeRecord& record)
{
    // An id or index of -1 means that the frame names no place, so there is nothing to check.
    if (record.flowId == -1 || record.indexInFlow == -1 || context.flowManager == nullptr)
        return true;
    const Flow* flow = context.flowManager->findFlow(record.flowId);
    if (flow == nullptr)
        return true; // a story read later, or none: the frames are linked up after the pages
    // Places count from 0 but the message counts from 1. With 3 frames, indexes 0 to 2 fit, and
    // index 3 is refused as "frame 4 of a story that has 3 frames".
    const auto frames = static_cast<int64_t>(flow->lcInfos().size());
    if (record.indexInFlow >= 0 && record.indexInFlow < frames)
        return true;
    return refuse(context, "The file is damaged: a text frame is placed as frame " +
                               std::to_string(record.indexInFlow + 1) + " of a story that has " +
                               (frames == 0 ? std::string("no frames") : std::to_string(frames) + " frames"));
}

bool endBoundedLC(XMLLoadContext& context, XMLNodeRecord& record)
{
    // The check comes before attaching, so a refused frame leaves the graphic as it was.
    if (!frameFitsItsStory(context, record))
        return false;
    if (record.parentName() == "Graphic") {
        auto* graphic = record.parent->objectAs<PWGraphic>();
        graphic->attachBoundedLayoutContainer(*record.objectAs<BoundedLayoutContainer>(), record.flowId,
                                              record.indexInFlow);
        // What is noted is the graphic's own container, not the one in the record, which is
        // dropped below and whose address would then be worthless. noteFrameLink passes over a
        // container that already has its flow.
        noteFrameLink(context, graphic->getBoundedLayoutContainer(), record.flowId, record.indexInFlow);
    }
    record.object.reset();
    return true;
}

bool endPathLC(XMLLoadContext& context, XMLNodeRecord& record)
{
    // The steps match endBoundedLC and differ only in the container, so a change to the rules for
    // frames belongs in both.
    if (!frameFitsItsStory(context, record))
        return false;
    if (record.parentName() == "Graphic") {
        auto* graphic = record.parent->objectAs<PWGraphic>();
        graphic->attachPathLayoutContainer(*record.objectAs<PathLayoutContainer>(), record.flowId, record.indexInFlow);
        noteFrameLink(context, graphic->getPathLayoutContainer(), record.flowId, record.indexInFlow);
    }
    record.object.reset();
    return true;
}

bool startImage(XMLLoadContext& context, XMLNodeRecord& record, AttributeList& attributes)
{
    const std::string* uti = findAttribute(attributes, "uti");
    // A missing "uti" becomes an empty type and still goes to makeRenderImageForType, which
    // decides whether there is a reader for it.
    const std::string type = uti != nullptr ? *uti : std::string();
    if (type == kPICTTypeIdentifier) {
        context.issues[kDeprecatedImageIssue].emplace_back(
            kDeprecatedImageIssue, "Quick Draw (PICT) images are no longer supported. The image has been replaced by a "
                                   "placeholder image, which you should locate and update.");
        // Its data is never decoded: the record's name tells the end handlers to drop it.
        record.name = "DeprecatedImage";
        // The placeholder is cloned because the context keeps it for further images. Without one
        // the record stays empty, which endDeprecatedImage allows for.
        if (context.brokenImagePlaceholder != nullptr)
            record.object = holdObject(context.brokenImagePlaceholder->clone());
        return true;
    }
    std::unique_ptr<RenderImage_IF> image = makeRenderImageForType(type);
    // This leaves by exception, unlike the damaged-file cases, which return false through refuse.
    if (!image)
        throw std::runtime_error("no image reader is available");
    image->readAttributes(attributes);
    return hold(record, std::move(image));
}

bool endImage(XMLLoadContext&, XMLNodeRecord& record)
{
    auto* image = record.objectAs<RenderImage_IF>();
    // The display images are prepared before the release, while the record still holds the image,
    // and whatever the parent is.
    image->prepareDisplayImages();
    if (record.parentName() == "Graphic") {
        record.parent->objectAs<PWGraphic>()->readImage(record.releaseAs<RenderImage_IF>());
        record.object.reset();
    }
    return true;
}

bool endDeprecatedImage(XMLLoadContext&, XMLNodeRecord& record)
{
    // The object is null when the context had no placeholder to clone; the graphic then gets no
    // image from this element.
    if (record.parentName() == "Graphic" && record.object != nullptr) {
        record.parent->objectAs<PWGraphic>()->readImage(record.releaseAs<RenderImage_IF>());
        record.object.reset();
    }
    return true;
}

// Each row pairs an element name with what runs at its start and at its end. The end handler has
// to be found by the name the record has by then, as startImage renames a record to reach another
// row.
constexpr ElementHandler kGraphicElements[] = {
    {"DENullNode", startDENullNode, endElementNode},
    {"DEGraphic", startDEGraphic, endElementNode},
    {"DEGrouper", startDEGrouper, endElementNode},
    {"Graphic", startGraphic, endGraphic},
    {"GraphicLink", startGraphicLink, endGraphicLink},
    {"Runaround", startRunaround, endRunaround},
    {"GraphicStyle", startGraphicStyle, endGraphicStyle},
    {"ContourCornerSpecification", startContourCorners, endContourCorners},
    {"CornerSpecification", startCorner, endCorner},
    {"Colour", startColour, endColour},
    {"StrokeColour", startColour, endColour},
    {"FlatFillColour", startColour, endColour},
    {"PrimaryFillColour", startColour, endColour},
    {"SecondaryFillColour", startColour, endColour},
    {"ShadowColour", startColour, endColour},
    {"BoundedLC", startLayoutContainer<BoundedLayoutContainer>, endBoundedLC},
    {"PathLC", startLayoutContainer<PathLayoutContainer>, endPathLC},
    {"Image", startImage, endImage},
    // The name the reader gives an image it keeps only as a placeholder; no file may use it.
    {"DeprecatedImage", refuseUnknownElement, endDeprecatedImage},
};

} // namespace

std::span<const ElementHandler> graphicElements()
{
    // The table is a constant with static storage, so the span stays valid for the whole run of
    // the program.
    return kGraphicElements;
}

} // namespace Q7_NS::element_table
