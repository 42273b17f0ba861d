// Flows and their paragraphs, text runs, page numbers and links.
#include "core_engine/file/q7_element_table_p.h"

#include "core_engine/document/q7_content_reader.h"
#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/document/q7_page_manager.h"

namespace Q7_NS::element_table {

namespace {

// The style index has already been translated by startRun, so the result is in the numbering of
// the running pool and must not be looked up again.
ContentRunAttributes runOf(const XMLNodeRecord& record)
{
    return {static_cast<int32_t>(record.styleIndex), static_cast<int32_t>(record.customIndex), record.plainText};
}

bool startFlow(XMLLoadContext&, XMLNodeRecord& record, AttributeList& attributes)
{
    auto flow = std::make_unique<Flow>();
    flow->readAttributes(attributes);
    return hold(record, std::move(flow));
}

bool endFlow(XMLLoadContext& context, XMLNodeRecord& record)
{
    auto* flow = record.objectAs<Flow>();
    // Relayout is enabled only now that all paragraphs are in, so that adding them one by one does
    // not depend on it.
    flow->enableRelayout();
    const std::string& parentName = record.parentName();
    if ((parentName == "Master" || parentName == "Body") && context.pageManager != nullptr) {
        FlowManager& flows = context.pageManager->getFlowManager();
        // Frames find their flow by id, so an id may occur once: a second flow 5 is refused with
        // "The flow 5 appears twice". The test comes before the release because it still uses the
        // flow in the record.
        if (flows.findFlow(flow->id()) != nullptr)
            return refuse(context, "The flow " + std::to_string(flow->id()) + " appears twice");
        // From here on frameFitsItsStory can find the flow and check the frames read after it.
        flows.addFlow(record.releaseAs<Flow>());
        record.object.reset();
    }
    return true;
}

bool startPara(XMLLoadContext& context, XMLNodeRecord& record, AttributeList& attributes)
{
    record.object = holdObject(std::make_unique<ContentStream>());
    const int32_t style = readParaStyle(attributes);
    // Style 0 stays 0 without a lookup; any other number is the file's own and is translated to
    // the running pool's.
    record.styleIndex = style == 0 ? 0 : lookUp(context.paraStyleMap, static_cast<uint32_t>(style));
    return true;
}

bool endPara(XMLLoadContext&, XMLNodeRecord& record)
{
    auto* stream = record.objectAs<ContentStream>();
    // The separator follows the runs, which the children have already added, and carries the
    // paragraph's style. An empty paragraph still yields its separator.
    stream->appendParagraphSeparator(static_cast<int32_t>(record.styleIndex));
    if (record.parentName() == "Flow") {
        record.parent->objectAs<Flow>()->appendItemsFrom(*stream);
        record.object.reset();
    }
    return true;
}

/// "Text", "DisplayText" and "PageNumber": the run's style, as the running pool numbers it.
bool startRun(XMLLoadContext& context, XMLNodeRecord& record, AttributeList& attributes)
{
    const ContentRunAttributes run = readContentRunAttributes(attributes);
    // As for paragraphs, 0 is passed through and other styles are translated from the file's
    // numbering.
    record.styleIndex = run.style == 0 ? 0 : lookUp(context.itemStyleMap, static_cast<uint32_t>(run.style));
    // The custom number is not looked up. The cast is undone in runOf, so -1 travels as 4294967295
    // and comes out as -1 again.
    record.customIndex = static_cast<uint32_t>(run.custom);
    record.plainText = run.plain;
    return true;
}

/// A run of a paragraph, or a word of the document's ignored words.
bool endText(XMLLoadContext& context, XMLNodeRecord& record)
{
    // An ignored word has no style or stream, so the run's attributes are not used for it.
    if (record.parentName() == "IgnoredWords") {
        if (context.document != nullptr) {
            const CodepointString codePoints = decodeUTF8(record.text);
            context.document->addIgnoredWordFromCodePoints(std::vector<int32_t>(codePoints.begin(), codePoints.end()));
        }
    } else if (record.parentName() == "Para") {
        // The run is appended as soon as it ends, so text, page numbers and links keep their order
        // within the paragraph.
        appendTextRunItems(*record.parent->objectAs<ContentStream>(), decodeUTF8(record.text), runOf(record));
    }
    return true;
}

bool endPageNumber(XMLLoadContext&, XMLNodeRecord& record)
{
    // Only an item with a style is added, no digits.
    if (record.parentName() == "Para")
        record.parent->objectAs<ContentStream>()->pushBack(makePageNumberItem(runOf(record)));
    return true;
}

// The link item is made at the end, from its "Url" and "DisplayText".
bool endTextLink(XMLLoadContext& context, XMLNodeRecord& record)
{
    context.noteURL(record.url);
    // The style used here was copied up by endDisplayText, since a link has no start handler to
    // read one.
    if (record.parentName() == "Para")
        record.parent->objectAs<ContentStream>()->pushBack(
            makeHyperlinkItem(record.url, record.displayText, runOf(record)));
    return true;
}

bool endUrl(XMLLoadContext&, XMLNodeRecord& record)
{
    // A text link has no object yet, so its address waits on the record, while a graphic link
    // already holds one that can take it.
    if (record.parentName() == "TextLink")
        record.parent->url = record.text;
    else if (record.parentName() == "GraphicLink")
        record.parent->objectAs<PWGraphicHyperlink>()->setURL(record.text);
    return true;
}

bool endDisplayText(XMLLoadContext&, XMLNodeRecord& record)
{
    if (record.parentName() == "TextLink") {
        record.parent->displayText = record.text;
        // The style goes up with the words, so that the link item looks as its display text was
        // styled.
        record.parent->styleIndex = record.styleIndex;
        record.parent->customIndex = record.customIndex;
    }
    return true;
}

// A null start handler marks an element that needs no object or attributes: its text and its
// children's results gather in the record's fields.
constexpr ElementHandler kTextElements[] = {
    {"Flow", startFlow, endFlow},
    {"Para", startPara, endPara},
    {"Text", startRun, endText},
    {"PageNumber", startRun, endPageNumber},
    {"TextLink", nullptr, endTextLink},
    {"Url", nullptr, endUrl},
    {"DisplayText", startRun, endDisplayText},
};

} // namespace

std::span<const ElementHandler> textElements()
{
    return kTextElements;
}

} // namespace Q7_NS::element_table
