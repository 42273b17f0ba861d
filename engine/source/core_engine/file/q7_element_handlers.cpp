#include "core_engine/file/q7_element_handlers.h"

#include "core_engine/document/q7_content_reader.h"
#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_grouper.h"
#include "core_engine/document/q7_de_null_node.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_page_settings.h"
#include "core_engine/document/q7_runaround.h"
#include "core_engine/foundation/q7_number.h"
#include "core_engine/geometry/q7_bezier.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/shapes/q7_corner_settings.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/styles/q7_markup_font.h"
#include "core_engine/styles/q7_paragraph_layout_attributes.h"

#include <cctype>
#include <cmath>
#include <set>

namespace Q7_NS {

namespace {

/// A colour space while it is read, with the profile bytes its definition points at.
struct ColourspaceRead {
    ColourspaceDef definition;
    std::vector<uint8_t> profile;
};

/// A curve's gathered points; the curve itself is made once they are all known.
struct CurveRead {
    unsigned requiredPoints; // 0: any number
};

const std::set<std::string>& plainElements()
{
    static const std::set<std::string> names{"q7:File",       "Header",         "Colourspaces",
                                              "Styles",        "FontName",       "Url",
                                              "Bytes",         "ApplicationVersionNumber",
                                              "DocumentTitle", "DocumentAuthor", "IgnoredWords",
                                              "PageGUID"};
    return names;
}

const std::set<std::string>& colourElements()
{
    static const std::set<std::string> names{"Colour", "StrokeColour", "FlatFillColour", "PrimaryFillColour",
                                             "SecondaryFillColour", "ShadowColour"};
    return names;
}

const std::string* findAttribute(const AttributeList& attributes, const std::string& name)
{
    for (const Attribute& attribute : attributes)
        if (attribute.first == name)
            return &attribute.second;
    return nullptr;
}

template <class Map, class Value>
auto lookUp(const Map& map, Value fileIndex) -> decltype(map.front().second)
{
    for (const auto& [file, pool] : map)
        if (file == fileIndex)
            return pool;
    return 0;
}

std::unique_ptr<XMLNodeRecord> makeRecord(const std::string& name)
{
    auto record = std::make_unique<XMLNodeRecord>();
    record->name = name;
    return record;
}

bool refuse(XMLLoadContext& context, const std::string& message)
{
    context.message = message;
    context.positionInMessage = true;
    return false;
}

/// The document the element's values go into; a read of fragments has none and refuses it.
Document* documentFor(XMLLoadContext& context, const std::string& element)
{
    if (context.document == nullptr)
        refuse(context, "The element " + element + " is only read as part of a whole document");
    return context.document;
}

/// The element under construction that the record holds, of whichever kind.
DE_IF* elementOf(const XMLNodeRecord& record)
{
    if (auto* graphic = record.objectAs<DEGraphic>())
        return graphic;
    if (auto* group = record.objectAs<DEGrouper>())
        return group;
    return record.objectAs<DENullNode>();
}

std::unique_ptr<DE_IF> releaseElement(XMLNodeRecord& record)
{
    if (auto graphic = record.releaseAs<DEGraphic>())
        return graphic;
    if (auto group = record.releaseAs<DEGrouper>())
        return group;
    return record.releaseAs<DENullNode>();
}

/// Legacy documents have one master spread for every page; today's have one for the first
/// page, one for the inner pages and one for the last, each showing what the single one showed.
void convertSingleMaster(Document& document)
{
    PageManager& master = document.getMasterPages();
    if (master.getSpreadCount() != 1 || master.getLayerCount() == 0)
        return;
    DE_IF* root = master.getSpread(0).getWorkspace().getLayer(0).getDocumentRoot().asDE();
    std::vector<const DE_IF*> elements;
    for (auto child = root->getChildIteratorRO(); !child->isAtEnd(); child->next())
        elements.push_back(child->current());
    const auto addClones = [&](std::size_t spread, double offset) {
        WorkspaceLayer& layer = master.getSpread(spread).getWorkspace().getLayer(0);
        for (std::unique_ptr<DE_IF>& clone : cloneDEGraphicsWithLinks(elements, master.getFlowManager())) {
            if (offset != 0.0) {
                PWLocation location = clone->getLocation();
                location.position.x += offset;
                clone->setLocation(location);
            }
            layer.appendGraphic(clone.get());
            clone.release();
        }
    };
    if (document.getBodyPages().isFacingPages()) {
        master.setFacingPages(true);
        master.updatePasteboardExtents();
        master.insertSpreadWithPages(1, 2);
        addClones(1, 0.0);
        addClones(1, document.getPageSize().width);
    } else {
        master.insertSpreadWithPages(1, 1);
        addClones(1, 0.0);
    }
    master.insertSpreadWithPages(2, 1);
    addClones(2, 0.0);
    master.relinkFlowContainers();
}

/// The most pages times layers a page sequence read from a file may have.
constexpr int64_t kMaxPageLayers = PageManager::kMaxPages;

/// "Master" or "Body": the page sequence is made anew, without flows, from the attributes.
bool startPageSequence(XMLLoadContext& context, const XMLNodeRecord& record, const AttributeList& attributes)
{
    const std::string& name = record.name;
    Document* document = documentFor(context, name);
    if (document == nullptr)
        return false;
    // Remaking a page sequence deletes its flows, which elements still open may be linked to.
    if (record.parentName() != "Document")
        return refuse(context, "A " + name + " lies outside the Document");
    const int bit = name == "Master" ? 1 : 2;
    if ((context.pageSequencesRead & bit) != 0)
        return refuse(context, "The file holds more than one " + name);
    context.pageSequencesRead |= bit;
    PageManager& pages = name == "Master" ? document->getMasterPages() : document->getBodyPages();
    // Each page's layers cost memory: a small file must not ask for more than the largest
    // real document needs.
    const std::string* pageCount = findAttribute(attributes, "no_of_pages");
    const int64_t requested = pageCount != nullptr ? parseAtoi(*pageCount) : 1;
    const auto layers = static_cast<int64_t>(pages.getLayerCount());
    if (requested > 0 && layers > 0 && requested > kMaxPageLayers / layers)
        return refuse(context, "The file asks for " + std::to_string(requested) + " pages and " +
                                   std::to_string(layers) + " layers, more than the " +
                                   std::to_string(kMaxPageLayers) + " pages times layers a document may hold");
    pages.readAttributes(attributes);
    FlowManager& flows = pages.getFlowManager();
    while (flows.size() != 0)
        flows.deleteFlow(&flows.flowAt(flows.size() - 1));
    context.pageManager = &pages;
    context.flowManager = &flows;
    context.spreadIndex = 0;
    context.layerIndex = 0;
    if (name == "Body")
        convertSingleMaster(*document);
    return true;
}

/// The file's own index of a style table entry; a negative one cannot name a style.
bool readTableIndex(XMLLoadContext& context, const std::string& element, const AttributeList& attributes,
                    uint32_t& index)
{
    const std::string* text = findAttribute(attributes, "index");
    const int value = text != nullptr ? parseAtoi(*text) : 0;
    if (value < 0) {
        context.message = element + " index " + std::to_string(value) + " is out of range";
        context.positionInMessage = true;
        return false;
    }
    index = static_cast<uint32_t>(value);
    return true;
}

void readRunIndices(const XMLLoadContext& context, XMLNodeRecord& record, const AttributeList& attributes)
{
    const ContentRunAttributes run = readContentRunAttributes(attributes);
    record.styleIndex = run.style == 0 ? 0 : lookUp(context.itemStyleMap, static_cast<uint32_t>(run.style));
    record.customIndex = static_cast<uint32_t>(run.custom);
}

void repairCoordinates(XMLLoadContext& context, AttributeList& attributes)
{
    repairAttribute(context, attributes, "x", "1.0", kUndefinedXIssue,
                    "Coordinate found with an undefined X value. This has been set to 1.");
    repairAttribute(context, attributes, "y", "1.0", kUndefinedYIssue,
                    "Coordinate found with an undefined Y value. This has been set to 1.");
}

std::unique_ptr<NodeObject> makeImage(XMLLoadContext& context, XMLNodeRecord& record, const AttributeList& attributes)
{
    const std::string* uti = findAttribute(attributes, "uti");
    const std::string type = uti != nullptr ? *uti : std::string();
    if (type == kPICTTypeIdentifier) {
        context.issues[kDeprecatedImageIssue].emplace_back(
            kDeprecatedImageIssue, "Quick Draw (PICT) images are no longer supported. The image has been replaced by a "
                                   "placeholder image, which you should locate and update.");
        // Its data is never decoded: the record's name tells the end handlers to drop it.
        record.name = "DeprecatedImage";
        if (context.brokenImagePlaceholder == nullptr)
            return nullptr;
        return holdObject(context.brokenImagePlaceholder->clone());
    }
    std::unique_ptr<RenderImage_IF> image = makeRenderImageForType(type);
    if (!image)
        throw std::runtime_error("no image reader is available");
    image->readAttributes(attributes);
    return holdObject(std::move(image));
}

/// The start of each element the reader knows; false refuses the file.
bool startElement(XMLLoadContext& context, XMLNodeRecord& record, AttributeList& attributes)
{
    const std::string& name = record.name;
    FontManagerImpl& fonts = FontManagerImpl::instance();

    if (plainElements().count(name) != 0)
        return true;
    if (name == "DocumentVersion") {
        const std::string* year = findAttribute(attributes, "year");
        const std::string* letter = findAttribute(attributes, "letter");
        // Digits only: a sign or blank would turn a huge year into a small one.
        context.fileVersion.year = year != nullptr ? parseDocumentFormatVersion(*year).year : 0;
        context.fileVersion.letter = letter != nullptr ? *letter : std::string();
        return checkDocumentVersion(context);
    }
    if (name == "IndexedColourspace") {
        const std::string* index = findAttribute(attributes, "index");
        record.index = index != nullptr ? parseAtoi(*index) : 0;
        return true;
    }
    if (name == "Colourspace") {
        auto read = std::make_unique<ColourspaceRead>();
        read->definition.readAttributes(attributes);
        record.object = holdObject(std::move(read));
        return true;
    }
    if (name == "IndexedCSItemStyle" || name == "IndexedCSParaStyle")
        return readTableIndex(context, name, attributes, record.styleIndex);
    if (name == "CSItemStyle") {
        auto style = std::make_unique<CSItemStyle>(fonts.getDefaultFont(), fonts.getDefaultFontSize());
        style->readAttributes(attributes);
        record.object = holdObject(std::move(style));
        return true;
    }
    if (name == "MarkupFont") {
        auto font = std::make_unique<MarkupFont>(fonts.getDefaultFont(), fonts.getDefaultFontSize());
        font->updateDerivedMetrics();
        font->readAttributes(attributes);
        record.object = holdObject(std::move(font));
        return true;
    }
    if (name == "CSParaStyle") {
        record.object = holdObject(std::make_unique<CSParaStyle>());
        return true;
    }
    if (name == "ParagraphLayoutAttributes") {
        auto layout = std::make_unique<ParagraphLayoutAttributes>();
        layout->readAttributes(attributes);
        record.object = holdObject(std::move(layout));
        return true;
    }
    if (name == "Flow") {
        auto flow = std::make_unique<Flow>();
        flow->readAttributes(attributes);
        record.object = holdObject(std::move(flow));
        return true;
    }
    if (name == "Para") {
        record.object = holdObject(std::make_unique<ContentStream>());
        const int32_t style = readParaStyle(attributes);
        record.styleIndex = style == 0 ? 0 : lookUp(context.paraStyleMap, static_cast<uint32_t>(style));
        return true;
    }
    if (name == "Text" || name == "DisplayText" || name == "PageNumber") {
        readRunIndices(context, record, attributes);
        return true;
    }
    if (name == "TextLink")
        return true; // the item is made at the end, from its "Url" and "DisplayText"
    if (name == "GraphicLink") {
        record.object = holdObject(std::make_unique<PWGraphicHyperlink>());
        return true;
    }
    if (name == "Graphic") {
        record.object = holdObject(std::make_unique<PWGraphic>());
        return true;
    }
    if (name == "GenericShape") {
        auto shape = std::make_unique<GenericShape>();
        shape->readAttributes(attributes);
        record.object = holdObject(std::move(shape));
        return true;
    }
    if (name == "StarShape") {
        auto star = std::make_unique<StarShape>();
        star->readAttributes(attributes);
        record.object = holdObject(std::move(star));
        return true;
    }
    if (name == "Runaround") {
        auto runaround = std::make_unique<Runaround>();
        runaround->readAttributes(attributes);
        record.object = holdObject(std::move(runaround));
        return true;
    }
    if (name == "Path") {
        record.object = holdObject(std::make_unique<PWPathDef>());
        return true;
    }
    if (name == "Contour") {
        auto contour = std::make_unique<PWContourDef>();
        contour->readAttributes(attributes);
        record.object = holdObject(std::move(contour));
        return true;
    }
    if (name == "PolyLine" || name == "ConicBezier" || name == "CubicBezier" || name == "LineSeg") {
        const unsigned required = name == "ConicBezier" ? 3 : name == "CubicBezier" ? 4 : name == "LineSeg" ? 2 : 0;
        record.object = holdObject(std::make_unique<CurveRead>(CurveRead{required}));
        return true;
    }
    if (name == "Position") {
        repairCoordinates(context, attributes);
        auto position = std::make_unique<PWPosition>();
        position->restore(attributes);
        record.object = holdObject(std::move(position));
        return true;
    }
    if (name == "GraphicStyle") {
        repairAttribute(context, attributes, "image_location_x", "0.0", kUndefinedImageXIssue,
                        "Image found with an undefined X location. This has been set to 0.");
        repairAttribute(context, attributes, "image_location_y", "0.0", kUndefinedImageYIssue,
                        "Image found with an undefined Y location. This has been set to 0.");
        repairAttribute(context, attributes, "image_scale_factor_x", "1.0", kUndefinedImageScaleXIssue,
                        "Image found with an undefined X scale factor. This has been set to 1.");
        repairAttribute(context, attributes, "image_scale_factor_y", "1.0", kUndefinedImageScaleYIssue,
                        "Image found with an undefined Y scale factor. This has been set to 1.");
        auto style = std::make_unique<GraphicStyle>();
        style->readAttributes(attributes);
        record.object = holdObject(std::move(style));
        return true;
    }
    if (name == "ContourCornerSpecification") {
        auto corners = std::make_unique<PWContourFilletSpecification>();
        corners->restore(attributes);
        record.object = holdObject(std::move(corners));
        return true;
    }
    if (name == "CornerSpecification") {
        auto corner = std::make_unique<PWFilletSpecification>();
        corner->restore(attributes);
        record.object = holdObject(std::move(corner));
        return true;
    }
    if (colourElements().count(name) != 0) {
        const std::string* space = findAttribute(attributes, "space");
        if (space == nullptr)
            record.index = 0;
        else if (*space == "rgb")
            record.index = -1;
        else
            record.index = lookUp(context.colourspaceMap, static_cast<int64_t>(parseAtoi(*space)));
        record.object = holdObject(std::make_unique<AttributeList>(attributes));
        return true;
    }
    if (name == "BoundedLC" || name == "PathLC") {
        FlowLink link;
        if (name == "BoundedLC") {
            auto container = std::make_unique<BoundedLayoutContainer>();
            link = container->readAttributes(attributes);
            container->setFlowManager(context.flowManager);
            record.object = holdObject(std::move(container));
        } else {
            auto container = std::make_unique<PathLayoutContainer>();
            link = container->readAttributes(attributes);
            container->setFlowManager(context.flowManager);
            record.object = holdObject(std::move(container));
        }
        record.flowId = link.flowId;
        record.indexInFlow = link.indexInFlow;
        return true;
    }
    if (name == "Image") {
        record.object = makeImage(context, record, attributes);
        return true;
    }
    if (name == "Document") {
        Document* document = documentFor(context, name);
        if (document == nullptr)
            return false;
        if (context.documentRead)
            return refuse(context, "The file holds more than one Document");
        context.documentRead = true;
        document->readAttributes(attributes);
        return true;
    }
    if (name == "Margins" || name == "Bleed" || name == "PageNumbering" || name == "Grid") {
        Document* document = documentFor(context, name);
        if (document == nullptr)
            return false;
        if (name == "Margins")
            document->getMargins().readAttributes(attributes);
        else if (name == "Bleed")
            document->getBleed().readAttributes(attributes);
        else if (name == "PageNumbering")
            document->getPageNumbering().readAttributes(attributes);
        else
            document->getGrid().readAttributes(attributes);
        return true;
    }
    if (name == "Master" || name == "Body")
        return startPageSequence(context, record, attributes);
    if (name == "Spread") {
        if (context.pageManager == nullptr || (record.parentName() != "Master" && record.parentName() != "Body"))
            return refuse(context, "A Spread lies outside Master and Body");
        if (context.spreadIndex < 0 ||
            static_cast<std::size_t>(context.spreadIndex) >= context.pageManager->getSpreadCount())
            return refuse(context, "The file holds more spreads than the " +
                                       std::to_string(context.pageManager->getPageCount()) + " pages of " +
                                       record.parentName() + " make");
        context.layerIndex = 0;
        return true;
    }
    if (name == "Layer") {
        if (context.pageManager == nullptr || record.parentName() != "Spread")
            return refuse(context, "A Layer lies outside a Spread");
        if (context.layerIndex < 0 ||
            static_cast<uint64_t>(context.layerIndex) >= context.pageManager->getLayerCount())
            return refuse(context, "The file holds more layers than the document's " +
                                       std::to_string(context.pageManager->getLayerCount()));
        return true;
    }
    if (name == "DENullNode") {
        record.object = holdObject(std::make_unique<DENullNode>());
        return true;
    }
    if (name == "DEGraphic") {
        repairCoordinates(context, attributes);
        auto element = std::make_unique<DEGraphic>();
        element->readAttributes(attributes);
        record.object = holdObject(std::move(element));
        return true;
    }
    if (name == "DEGrouper") {
        repairCoordinates(context, attributes);
        auto group = std::make_unique<DEGrouper>();
        group->readAttributes(attributes);
        record.object = holdObject(std::move(group));
        return true;
    }
    context.message = "Unknown XML element " + name;
    context.positionInMessage = true;
    return false;
}

bool failEnd(XMLLoadContext& context, const std::string& message)
{
    context.message = message;
    context.positionInMessage = true;
    return false;
}

/// Makes the curve from its gathered points; false when their number does not fit the kind.
bool endCurve(XMLLoadContext& context, XMLNodeRecord& record)
{
    auto* read = record.objectAs<CurveRead>();
    const std::vector<PWPosition>& points = record.points;
    if (read == nullptr)
        return true;
    if (read->requiredPoints != 0 && points.size() != read->requiredPoints)
        return failEnd(context, "A " + record.name + " curve needs " + std::to_string(read->requiredPoints) +
                                    " points, the file gives " + std::to_string(points.size()));
    std::unique_ptr<PWCurve_IF> curve;
    if (record.name == "PolyLine") {
        if (points.empty())
            return true; // a poly-line without points draws nothing and is left out
        auto line = std::make_unique<PWPolyLineDef>();
        for (const PWPosition& point : points)
            line->appendPoint(point);
        curve = std::move(line);
    } else if (record.name == "LineSeg") {
        curve = std::make_unique<PWLineSegDef>(points[0], points[1]);
    } else {
        auto bezier = std::make_unique<PWBezierDef>(points.size(), 100);
        for (std::size_t i = 0; i < points.size(); ++i)
            bezier->pointAt(i) = points[i];
        curve = std::move(bezier);
    }
    curve->update();
    if (record.parentName() == "Contour")
        record.parent->objectAs<PWContourDef>()->appendCurve(*curve, false);
    return true;
}

CodepointString recordCodePoints(const XMLNodeRecord& record)
{
    return decodeUTF8(record.text);
}

/// The end of each element the reader knows; false refuses the file.
bool endElement(XMLLoadContext& context, XMLNodeRecord& record)
{
    const std::string& name = record.name;
    const std::string& parentName = record.parentName();
    XMLNodeRecord* parent = record.parent;
    ContentStyleManagerImpl& styles = ContentStyleManagerImpl::instance();

    if (name == "Colourspace") {
        auto* read = record.objectAs<ColourspaceRead>();
        const int64_t index = ColourManagerBody::instance().registerColourspace(read->definition);
        context.colourspaceMap.emplace_back(parent != nullptr ? parent->index : 0, index);
        record.object.reset();
        return true;
    }
    if (name == "CSItemStyle") {
        auto* style = record.objectAs<CSItemStyle>();
        if (parentName == "IndexedCSItemStyle") {
            context.itemStyleMap.emplace_back(parent->styleIndex, styles.registerCSItemStyle(*style));
            record.object.reset();
        } else if (parentName == "CSParaStyle") {
            parent->objectAs<CSParaStyle>()->itemStyle = *style;
            record.object.reset();
        }
        return true;
    }
    if (name == "MarkupFont") {
        auto* font = record.objectAs<MarkupFont>();
        font->updateDerivedMetrics();
        if (parentName == "CSItemStyle") {
            parent->objectAs<CSItemStyle>()->setMarkupFont(*font);
            record.object.reset();
        }
        return true;
    }
    if (name == "FontName") {
        if (parentName != "MarkupFont")
            return true;
        auto* font = parent->objectAs<MarkupFont>();
        font->setFontByName(record.text);
        if (font->isSubstituted() || FontManagerImpl::instance().getFontByName(record.text) == nullptr)
            context.missingFontNames.insert(record.text);
        context.usedFontNames.insert(font->font->getNames().fontName);
        return true;
    }
    if (name == "CSParaStyle") {
        auto* style = record.objectAs<CSParaStyle>();
        style->updateLineHeight();
        if (parentName == "IndexedCSParaStyle") {
            context.paraStyleMap.emplace_back(parent->styleIndex, styles.registerCSParaStyle(*style));
            record.object.reset();
        }
        return true;
    }
    if (name == "ParagraphLayoutAttributes") {
        if (parentName == "CSParaStyle") {
            parent->objectAs<CSParaStyle>()->layout = *record.objectAs<ParagraphLayoutAttributes>();
            record.object.reset();
        }
        return true;
    }
    if (name == "Flow") {
        auto* flow = record.objectAs<Flow>();
        flow->enableRelayout();
        if ((parentName == "Master" || parentName == "Body") && context.pageManager != nullptr) {
            FlowManager& flows = context.pageManager->getFlowManager();
            if (flows.findFlow(flow->id()) != nullptr)
                return failEnd(context, "The flow " + std::to_string(flow->id()) + " appears twice");
            flows.addFlow(record.releaseAs<Flow>());
            record.object.reset();
        }
        return true;
    }
    if (name == "Para") {
        auto* stream = record.objectAs<ContentStream>();
        stream->appendParagraphSeparator(static_cast<int32_t>(record.styleIndex));
        if (parentName == "Flow") {
            parent->objectAs<Flow>()->appendItems(stream->begin(), stream->end());
            record.object.reset();
        }
        return true;
    }
    if (name == "Text" && parentName == "IgnoredWords") {
        if (context.document != nullptr) {
            const CodepointString codePoints = recordCodePoints(record);
            context.document->addIgnoredWordFromCodePoints(std::vector<int32_t>(codePoints.begin(), codePoints.end()));
        }
        return true;
    }
    if (name == "Text") {
        if (parentName == "Para") {
            const ContentRunAttributes run{static_cast<int32_t>(record.styleIndex),
                                           static_cast<int32_t>(record.customIndex)};
            appendTextRunItems(*parent->objectAs<ContentStream>(), recordCodePoints(record), run);
        }
        return true;
    }
    if (name == "PageNumber") {
        if (parentName == "Para")
            parent->objectAs<ContentStream>()->pushBack(makePageNumberItem(
                {static_cast<int32_t>(record.styleIndex), static_cast<int32_t>(record.customIndex)}));
        return true;
    }
    if (name == "TextLink") {
        context.noteURL(record.url);
        if (parentName == "Para")
            parent->objectAs<ContentStream>()->pushBack(makeHyperlinkItem(
                record.url, record.displayText,
                {static_cast<int32_t>(record.styleIndex), static_cast<int32_t>(record.customIndex)}));
        return true;
    }
    if (name == "Url") {
        if (parentName == "TextLink")
            parent->url = record.text;
        else if (parentName == "GraphicLink")
            parent->objectAs<PWGraphicHyperlink>()->setURL(record.text);
        return true;
    }
    if (name == "DisplayText") {
        if (parentName == "TextLink") {
            parent->displayText = record.text;
            parent->styleIndex = record.styleIndex;
            parent->customIndex = record.customIndex;
        }
        return true;
    }
    if (name == "Graphic") {
        record.objectAs<PWGraphic>()->refreshGeometry();
        if (auto* element = parent != nullptr ? parent->objectAs<DEGraphic>() : nullptr) {
            element->setGraphic(record.releaseAs<PWGraphic>());
            record.object.reset();
        }
        return true;
    }
    if (name == "Runaround") {
        auto* runaround = record.objectAs<Runaround>();
        runaround->completeLoad();
        if (auto* element = parent != nullptr ? parent->objectAs<DEGraphic>() : nullptr) {
            element->assignRunaround(*runaround);
            record.object.reset();
        }
        return true;
    }
    if (name == "GraphicLink") {
        DE_IF* element = parent != nullptr && parentName != "DENullNode" ? elementOf(*parent) : nullptr;
        if (element != nullptr) {
            const std::string url = record.objectAs<PWGraphicHyperlink>()->getURL();
            context.noteURL(url);
            element->getHyperlink().setURL(url);
            record.object.reset();
        }
        return true;
    }
    if (name == "DocumentTitle" || name == "DocumentAuthor") {
        if (context.document != nullptr)
            (name == "DocumentTitle" ? context.document->title : context.document->author) = record.text;
        return true;
    }
    if (name == "Document") {
        if (context.document != nullptr)
            context.document->completeLoad();
        return true;
    }
    if (name == "Master" || name == "Body") {
        if (context.pageManager != nullptr)
            context.pageManager->relinkFlowContainers();
        return true;
    }
    if (name == "PageGUID") {
        if (parentName == "Spread" && context.pageManager != nullptr)
            context.pageManager->getSpread(static_cast<std::size_t>(context.spreadIndex)).addPageGUID(record.text);
        return true;
    }
    if (name == "Spread") {
        ++context.spreadIndex;
        return true;
    }
    if (name == "Layer") {
        ++context.layerIndex;
        return true;
    }
    if (name == "DEGraphic" || name == "DEGrouper" || name == "DENullNode") {
        bool complete = true;
        if (auto* element = record.objectAs<DEGraphic>())
            complete = element->completeLoad();
        else if (auto* group = record.objectAs<DEGrouper>())
            complete = group->completeLoad();
        if (!complete) {
            // An element without a graphic, or a group without members, cannot draw or answer.
            record.object.reset();
            return true;
        }
        if (parentName == "DEGrouper") {
            std::unique_ptr<DE_IF> element = releaseElement(record);
            parent->objectAs<DEGrouper>()->addMember(element.release());
            record.object.reset();
        } else if (parentName == "Layer" && context.pageManager != nullptr) {
            WorkspaceLayer& layer = context.pageManager->getSpread(static_cast<std::size_t>(context.spreadIndex))
                                        .getWorkspace()
                                        .getLayer(static_cast<std::size_t>(context.layerIndex));
            std::unique_ptr<DE_IF> element = releaseElement(record);
            layer.appendGraphic(element.get());
            element.release();
            record.object.reset();
        }
        return true;
    }
    if (name == "GenericShape") {
        auto* shape = record.objectAs<GenericShape>();
        shape->completeLoad();
        if (parentName == "Graphic") {
            parent->objectAs<PWGraphic>()->readShape(record.releaseAs<GenericShape>());
            record.object.reset();
        } else if (parentName == "StarShape") {
            parent->objectAs<StarShape>()->takeOutline(*shape);
            record.object.reset();
        }
        return true;
    }
    if (name == "StarShape") {
        if (parentName == "Graphic") {
            parent->objectAs<PWGraphic>()->readShape(record.releaseAs<StarShape>());
            record.object.reset();
        }
        return true;
    }
    if (name == "Path") {
        auto* path = record.objectAs<PWPathDef>();
        context.limitPathPoints(*path);
        path->update();
        if (parentName == "GenericShape") {
            *parent->objectAs<GenericShape>()->getEditablePath() = *path;
            record.object.reset();
        }
        return true;
    }
    if (name == "Contour") {
        auto* contour = record.objectAs<PWContourDef>();
        contour->update();
        if (parentName == "Path") {
            parent->objectAs<PWPathDef>()->appendContour(*contour, false);
            record.object.reset();
        }
        return true;
    }
    if (name == "PolyLine" || name == "ConicBezier" || name == "CubicBezier" || name == "LineSeg") {
        const bool made = endCurve(context, record);
        record.object.reset();
        return made;
    }
    if (name == "Position") {
        if (parent != nullptr && parent->objectAs<CurveRead>() != nullptr) {
            parent->points.push_back(*record.objectAs<PWPosition>());
            record.object.reset();
        }
        return true;
    }
    if (name == "GraphicStyle") {
        if (parentName == "Graphic") {
            parent->objectAs<PWGraphic>()->readStyle(*record.objectAs<GraphicStyle>());
            record.object.reset();
        }
        return true;
    }
    if (name == "ContourCornerSpecification") {
        if (parentName == "GraphicStyle") {
            parent->objectAs<GraphicStyle>()->readCorners(*record.objectAs<PWContourFilletSpecification>());
            record.object.reset();
        }
        return true;
    }
    if (name == "CornerSpecification") {
        if (parentName == "ContourCornerSpecification") {
            parent->objectAs<PWContourFilletSpecification>()->setCorner(*record.objectAs<PWFilletSpecification>());
            record.object.reset();
        }
        return true;
    }
    if (colourElements().count(name) != 0) {
        const AttributeList& attributes = *record.objectAs<AttributeList>();
        if (parentName == "GraphicStyle")
            parent->objectAs<GraphicStyle>()->readColour(name, attributes, record.index);
        else if (parentName == "CSItemStyle")
            parent->objectAs<CSItemStyle>()->readColour(name, attributes, record.index);
        else if (parentName == "Grid" && context.document != nullptr)
            context.document->getGrid().readColour(name, attributes, record.index);
        record.object.reset();
        return true;
    }
    if (name == "BoundedLC") {
        if (parentName == "Graphic")
            parent->objectAs<PWGraphic>()->attachBoundedLayoutContainer(*record.objectAs<BoundedLayoutContainer>(),
                                                                       record.flowId, record.indexInFlow);
        record.object.reset();
        return true;
    }
    if (name == "PathLC") {
        if (parentName == "Graphic")
            parent->objectAs<PWGraphic>()->attachPathLayoutContainer(*record.objectAs<PathLayoutContainer>(),
                                                                    record.flowId, record.indexInFlow);
        record.object.reset();
        return true;
    }
    if (name == "Image") {
        auto* image = record.objectAs<RenderImage_IF>();
        image->prepareDisplayImages();
        if (parentName == "Graphic") {
            parent->objectAs<PWGraphic>()->readImage(record.releaseAs<RenderImage_IF>());
            record.object.reset();
        }
        return true;
    }
    if (name == "DeprecatedImage") {
        if (parentName == "Graphic" && record.object != nullptr) {
            parent->objectAs<PWGraphic>()->readImage(record.releaseAs<RenderImage_IF>());
            record.object.reset();
        }
        return true;
    }
    if (name == "Bytes") {
        if (parentName == "Image") {
            parent->objectAs<RenderImage_IF>()->setData(decodeBase64(record.text));
        } else if (parentName == "Colourspace") {
            auto* read = parent->objectAs<ColourspaceRead>();
            read->profile = decodeBase64(record.text);
            read->definition.setProfileData(read->profile.empty() ? nullptr : read->profile.data(),
                                            read->profile.size());
        }
        record.text.clear();
        return true;
    }
    return true;
}

} // namespace

bool elementTakesText(const std::string& name)
{
    static const std::set<std::string> names{"Text",  "FontName", "DocumentTitle", "DocumentAuthor", "Url",
                                             "PageGUID", "DisplayText", "Bytes"};
    return names.count(name) != 0;
}

bool repairAttribute(XMLLoadContext& context, AttributeList& attributes, const std::string& name,
                     const std::string& defaultText, int kind, const std::string& message)
{
    for (Attribute& attribute : attributes) {
        if (attribute.first != name)
            continue;
        if (std::isfinite(parseSingle(attribute.second)))
            return false;
        context.issues[static_cast<std::size_t>(kind)].emplace_back(kind, message);
        attribute.second = defaultText;
        return true;
    }
    return false;
}

bool checkDocumentVersion(XMLLoadContext& context)
{
    const DocumentFormatVersion& file = context.fileVersion;
    const DocumentFormatVersion& readable = context.readableVersion();
    bool newer = false;
    context.olderVersion = true;
    if (file.year == readable.year) {
        if (file.letter == readable.letter) {
            context.olderVersion = false;
            return true;
        }
        const auto firstUpper = [](const std::string& letter) {
            return static_cast<signed char>(
                letter.empty() ? 0 : std::toupper(static_cast<unsigned char>(letter.front())));
        };
        newer = firstUpper(file.letter) > firstUpper(readable.letter);
    } else {
        newer = file.year > readable.year;
    }
    if (!newer) {
        context.message = "This document is older than this version of Pagewick Vuzuzuzaz creates.";
        return true;
    }
    context.message = "The document you are attempting to open is newer than this version of Pagewick Vuzuzuzaz "
                      "can read.\n\nDocument version (" +
                      std::to_string(file.year) + file.letter +
                      ")\n\nThis version of Pagewick Vuzuzuzaz can read documents up to (" +
                      std::to_string(readable.year) + readable.letter +
                      ")\n\nPlease check for updates to make sure you have the latest version of Pagewick Vuzuzuzaz.";
    context.positionInMessage = false;
    context.olderVersion = false;
    return false;
}

std::unique_ptr<XMLNodeRecord> startXMLElement(XMLLoadContext& context, const std::string& name,
                                               AttributeList& attributes, XMLNodeRecord* parent)
{
    std::unique_ptr<XMLNodeRecord> record = makeRecord(name);
    record->parent = parent;
    if (!startElement(context, *record, attributes))
        return nullptr;
    return record;
}

bool endXMLElement(XMLLoadContext& context, std::unique_ptr<XMLNodeRecord> record)
{
    if (!endElement(context, *record))
        return false;
    context.detach(*record);
    return true;
}

} // namespace Q7_NS
