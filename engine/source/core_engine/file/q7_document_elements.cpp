// The document, its settings and its two page sequences with their spreads and layers.
#include "core_engine/file/q7_element_table_p.h"

#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_page_settings.h"
#include "core_engine/file/q7_element_handlers.h"
#include "core_engine/foundation/q7_number.h"
#include "core_engine/layout/q7_workspace.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>

namespace Q7_NS::element_table {

namespace {

std::string numberText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

/// The page size and layer count as the document would read them; false, with a sentence a
/// user can act on, for values the document refuses.
bool checkPageSizeAndLayers(XMLLoadContext& context, const AttributeList& attributes)
{
    const std::string* widthText = findAttribute(attributes, "page_width");
    const std::string* heightText = findAttribute(attributes, "page_height");
    const std::string* layersText = findAttribute(attributes, "no_of_layers");
    const double width = widthText != nullptr ? parseSingle(*widthText) : 210.0;
    const double height = heightText != nullptr ? parseSingle(*heightText) : 297.0;
    const int64_t layers = layersText != nullptr ? parseAtoi(*layersText) : 1;
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0.0 || height <= 0.0)
        return refuse(context, "The file gives a page size of " + numberText(width) + " by " + numberText(height) +
                                   " mm, but a page needs a positive width and height");
    if (layers < 1 || layers > Document::kMaxLayers)
        return refuse(context, "The file asks for " + std::to_string(layers) + " layers, but a document has 1 to " +
                                   std::to_string(Document::kMaxLayers));
    return true;
}

/// A size that six decimals write as 0 would be refused by the next read, or replaced by a
/// default: it is raised to the smallest a file keeps, once, here.
void raiseToSmallestKept(XMLLoadContext& context, AttributeList& attributes, std::initializer_list<const char*> names,
                         int kind, const char* message)
{
    for (Attribute& attribute : attributes) {
        if (std::find_if(names.begin(), names.end(), [&](const char* name) { return attribute.first == name; }) ==
            names.end())
            continue;
        const double value = parseSingle(attribute.second);
        if (!(value > 0.0) || formatFixed6(value) != "0.000000")
            continue;
        attribute.second = "0.000001";
        context.issues[static_cast<std::size_t>(kind)].emplace_back(kind, message);
    }
}

bool startDocument(XMLLoadContext& context, XMLNodeRecord& record, AttributeList& attributes)
{
    Document* document = documentFor(context, record.name);
    if (document == nullptr)
        return false;
    if (context.documentRead)
        return refuse(context, "The file holds more than one Document");
    // Any XML with an element of this name would otherwise open as an empty page taken for an
    // old document, and a save would replace the file with it.
    if (!context.headerRead) {
        refuse(context, "This file is not a Pagewick Vuzuzuzaz document: it has no document header");
        context.positionInMessage = false;
        return false;
    }
    raiseToSmallestKept(context, attributes, {"page_width", "page_height"}, kSmallPageSizeIssue,
                        "Page found with a size too small to keep. This has been set to 0.000001 mm.");
    if (!checkPageSizeAndLayers(context, attributes))
        return false;
    context.documentRead = true;
    document->readAttributes(attributes);
    return true;
}

bool endDocument(XMLLoadContext& context, XMLNodeRecord&)
{
    if (context.document == nullptr)
        return true;
    context.document->completeLoad();
    // The pool numbers the styles by what the program read before; the saves of this document
    // write the file's numbers again.
    for (const auto& [number, index] : context.itemStyleMap)
        context.document->fileItemStyleNumbers().note(index, number);
    for (const auto& [number, index] : context.paraStyleMap)
        context.document->fileParaStyleNumbers().note(index, number);
    return true;
}

bool endDocumentTitleOrAuthor(XMLLoadContext& context, XMLNodeRecord& record)
{
    if (context.document != nullptr)
        (record.name == "DocumentTitle" ? context.document->title : context.document->author) = record.text;
    return true;
}

/// Margins and bleeds place guides, frames and the exported page: a value that is not a
/// number would reach all of them, so it gives way to the default.
void repairMarginsAndBleeds(XMLLoadContext& context, const std::string& name, AttributeList& attributes)
{
    if (name == "Margins") {
        for (const char* side : {"left_margin", "right_margin", "top_margin", "bottom_margin"})
            repairAttribute(context, attributes, side, "15.0", kUndefinedMarginIssue,
                            "Margin found with an undefined value. This has been set to 15.");
    } else if (name == "Bleed") {
        for (const char* side : {"left_bleed", "right_bleed", "top_bleed", "bottom_bleed"})
            repairAttribute(context, attributes, side, "0.0", kUndefinedBleedIssue,
                            "Bleed found with an undefined value. This has been set to 0.");
        repairAttribute(context, attributes, "cutMarkLength", "6.0", kUndefinedCutMarkIssue,
                        "Cut mark length found with an undefined value. This has been set to 6.");
    }
}

/// "Margins", "Bleed", "PageNumbering" and "Grid": settings of the whole document.
bool startSettings(XMLLoadContext& context, XMLNodeRecord& record, AttributeList& attributes)
{
    const std::string& name = record.name;
    Document* document = documentFor(context, name);
    if (document == nullptr)
        return false;
    repairMarginsAndBleeds(context, name, attributes);
    if (name == "Grid")
        raiseToSmallestKept(context, attributes, {"horiz_interval", "vert_interval"}, kSmallGridIntervalIssue,
                            "Grid found with an interval too small to keep. This has been set to 0.000001 mm.");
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
            layer.appendGraphic(std::move(clone));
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
bool startPageSequence(XMLLoadContext& context, XMLNodeRecord& record, AttributeList& attributes)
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
    if (requested < 1)
        return refuse(context, "The file asks for " + std::to_string(requested) + " " +
                                   (name == "Master" ? "master" : "body") + " pages, but a document has at least one");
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

bool endPageSequence(XMLLoadContext& context, XMLNodeRecord&)
{
    if (context.pageManager != nullptr) {
        relinkUnlinkedFrames(context, *context.pageManager);
        // Master flows are short and drawn behind every page: only the body's may wait.
        const bool body = context.document && context.pageManager == &context.document->getBodyPages();
        context.pageManager->relinkFlowContainers(body && context.deferBodyLayout);
    }
    return true;
}

bool startSpread(XMLLoadContext& context, XMLNodeRecord& record, AttributeList&)
{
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

bool endSpread(XMLLoadContext& context, XMLNodeRecord&)
{
    ++context.spreadIndex;
    return true;
}

bool endPageGUID(XMLLoadContext& context, XMLNodeRecord& record)
{
    if (record.parentName() == "Spread" && context.pageManager != nullptr)
        context.pageManager->getSpread(static_cast<std::size_t>(context.spreadIndex)).addPageGUID(record.text);
    return true;
}

bool startLayer(XMLLoadContext& context, XMLNodeRecord& record, AttributeList&)
{
    if (context.pageManager == nullptr || record.parentName() != "Spread")
        return refuse(context, "A Layer lies outside a Spread");
    if (context.layerIndex < 0 || static_cast<uint64_t>(context.layerIndex) >= context.pageManager->getLayerCount())
        return refuse(context, "The file holds more layers than the document's " +
                                   std::to_string(context.pageManager->getLayerCount()));
    return true;
}

bool endLayer(XMLLoadContext& context, XMLNodeRecord&)
{
    ++context.layerIndex;
    return true;
}

constexpr ElementHandler kDocumentElements[] = {
    {"Document", startDocument, endDocument},
    {"DocumentTitle", nullptr, endDocumentTitleOrAuthor},
    {"DocumentAuthor", nullptr, endDocumentTitleOrAuthor},
    {"IgnoredWords", nullptr, nullptr}, // its words are "Text" elements, which take them
    {"Margins", startSettings, nullptr},
    {"Bleed", startSettings, nullptr},
    {"PageNumbering", startSettings, nullptr},
    {"Grid", startSettings, nullptr},
    {"Master", startPageSequence, endPageSequence},
    {"Body", startPageSequence, endPageSequence},
    {"Spread", startSpread, endSpread},
    {"PageGUID", nullptr, endPageGUID},
    {"Layer", startLayer, endLayer},
};

} // namespace

std::span<const ElementHandler> documentElements()
{
    return kDocumentElements;
}

} // namespace Q7_NS::element_table
