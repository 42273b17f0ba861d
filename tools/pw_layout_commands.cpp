// The driver's layout commands: show how a document's text is laid out, and make one edit
// through the document with its relayout.

#include "pw_layout_commands.h"

#include "pw_command_support.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_layout_item.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>

using namespace Q7_NS;

namespace pw_tools {

namespace {

/// Two decimals, locale-free.
std::string formatNumber(double value)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

/// The text a line shows: one character per content item (the paragraph mark left out, '#'
/// for a page number or a link, whatever they expand into), '-' for an inserted hyphen,
/// trailing blanks left out.
std::string lineText(const LEBaseline_IF& baseline)
{
    CodepointString text;
    std::unique_ptr<IterRO_IF<LE_IF*>> children = baseline.getChildIteratorRO();
    for (children->first(); !children->isAtEnd(); children->next()) {
        const LE_IF& node = *children->current();
        const auto* item = interfaceCast<LE_CSItem_IF>(node, kLECSItemInterface);
        if (!item) {
            if (interfaceCast<LELayoutItem_IF>(node, kLELayoutItemInterface))
                text.push_back(U'-');
            continue;
        }
        if (item->expansionIndex() != 0)
            continue;
        const ContentStreamItem_IF& content = **item->contentPosition();
        const int32_t codePoint = content.getCodePoint();
        if (content.isParagraphSeparator())
            continue;
        if (codePoint == ContentStreamItem_IF::kPageNumberCodePoint ||
            codePoint == ContentStreamItem_IF::kHyperlinkCodePoint)
            text.push_back(U'#');
        else
            text.push_back(static_cast<uint32_t>(codePoint));
    }
    // The blanks a line breaks after take no room.
    while (!text.empty() && text.back() == U' ')
        text.pop_back();
    return encodeUTF8(text);
}

/// The shortest text that reads back as the same double: a change in the last bit shows.
std::string exactNumber(double value)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

std::string exactBounds(const PWBounds& bounds)
{
    if (!bounds.valid)
        return "none";
    return exactNumber(bounds.origin.x) + " " + exactNumber(bounds.origin.y) + " " +
           exactNumber(bounds.extents.width) + " " + exactNumber(bounds.extents.height);
}

/// Where everything on the line lies, exactly: its bounds, its free segments, and each node
/// (the content index and expansion of a character's node, its code point) with its location;
/// a glyph's own box is its font's, which the line's bounds take in.
void printLineExactly(const LEBaseline_IF& baseline, const std::unordered_map<const ContentStreamItem_IF*, std::size_t>& indices)
{
    // The bounds first: handing out the children below may change how the line keeps them.
    std::cout << "    bounds " << exactBounds(baseline.getBounds()) << " styled "
              << exactBounds(baseline.getStyledBounds()) << "\n    segments";
    for (const auto& segment : baseline.segments())
        std::cout << " " << exactNumber(segment->startOffset()) << "+" << exactNumber(segment->length());
    std::cout << "\n";
    std::unique_ptr<IterRO_IF<LE_IF*>> children = baseline.getChildIteratorRO();
    for (children->first(); !children->isAtEnd(); children->next()) {
        const LE_IF& node = *children->current();
        std::cout << "    ";
        if (const auto* item = interfaceCast<LE_CSItem_IF>(node, kLECSItemInterface)) {
            const auto found = indices.find(*item->contentPosition());
            std::cout << (found == indices.end() ? std::string("?") : std::to_string(found->second)) << ":"
                      << item->expansionIndex() << "/" << item->expansionLength() << " U+" << std::hex
                      << (**item->contentPosition()).getCodePoint() << std::dec;
        } else {
            std::cout << node.getDebugName();
        }
        const PWLocation location = node.getLocation();
        std::cout << " at " << exactNumber(location.position.x) << " " << exactNumber(location.position.y) << " "
                  << exactNumber(location.orientation.angle) << "\n";
    }
}

void printFlow(const char* sequence, const Flow& flow, bool exact)
{
    const std::vector<LEFlowContainer_IF*>& containers = flow.flowContainers();
    std::size_t lines = 0;
    for (const LEFlowContainer_IF* container : containers)
        lines += container->baselineCount();
    std::cout << sequence << " flow " << flow.id() << ": " << containers.size() << " containers, " << lines
              << " lines, " << (flow.overflow() ? "overflow" : "no overflow") << "\n";
    TextLayout_IF* layout = textLayout();
    std::unordered_map<const ContentStreamItem_IF*, std::size_t> indices;
    if (exact) {
        for (auto at = flow.begin(); at != flow.end(); ++at)
            indices.emplace(*at, indices.size());
    }
    for (std::size_t c = 0; c < containers.size(); ++c) {
        const LEFlowContainer_IF& container = *containers[c];
        const long page = layout ? layout->pageNumberOf(container) : -1;
        for (std::size_t i = 0; i < container.baselineCount(); ++i) {
            const LEBaseline_IF& baseline = container.baselineAt(i);
            std::cout << "  container " << c;
            if (page >= 0)
                std::cout << " page " << page;
            std::cout << " line " << i << " depth " << formatNumber(baseline.depth()) << ": \""
                      << lineText(baseline) << "\"\n";
            if (exact)
                printLineExactly(baseline, indices);
        }
    }
}

void printFlows(const char* sequence, PageManager& pages, bool exact)
{
    FlowManager& flows = pages.getFlowManager();
    for (std::size_t i = 0; i < flows.size(); ++i)
        printFlow(sequence, flows.flowAt(i), exact);
}

/// A whole unsigned number and nothing else.
bool parseIndex(const char* text, uint64_t& value)
{
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, value);
    return error == std::errc() && last == end && last != text;
}

/// Whether the code point may be typed into a flow: characters a document file can hold,
/// other than the ones that stand for fields.
bool isInsertable(char32_t codePoint)
{
    if (codePoint == U'\n' || codePoint == U'\t')
        return true;
    if (codePoint < 0x20 || !isXMLChar(codePoint))
        return false;
    return codePoint != static_cast<char32_t>(ContentStreamItem_IF::kPageNumberCodePoint) &&
           codePoint != static_cast<char32_t>(ContentStreamItem_IF::kHyperlinkCodePoint);
}

/// The paragraph style of the paragraph that holds position: its mark's style.
int32_t paragraphStyleAt(Flow& flow, ContentPosition position)
{
    for (ContentPosition at = position; at != flow.end(); ++at)
        if ((*at)->isParagraphSeparator())
            return (*at)->styleIndex();
    return 0;
}

} // namespace

int printLayout(int argc, char** argv)
{
    const bool exact = argc == 4 && std::string(argv[3]) == "--exact";
    if (argc != 3 && !exact)
        return 2;
    std::unique_ptr<Document> document = openDocumentFile(argv[2]);
    if (!document)
        return 1;
    printFlows("body", document->getBodyPages(), exact);
    printFlows("master", document->getMasterPages(), exact);
    return 0;
}

int editDocument(int argc, char** argv)
{
    std::string in;
    std::string out;
    std::string text;
    uint64_t at = 0;
    bool haveAt = false;
    bool haveText = false;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--at" && i + 1 < argc) {
            if (!parseIndex(argv[++i], at)) {
                std::cerr << "pw_driver edit: --at wants a content index\n";
                return 2;
            }
            haveAt = true;
        } else if (argument == "--insert" && i + 1 < argc) {
            text = argv[++i];
            haveText = true;
        } else if (argument.starts_with("--")) {
            return 2;
        } else if (in.empty()) {
            in = argument;
        } else if (out.empty()) {
            out = argument;
        } else {
            return 2;
        }
    }
    if (in.empty() || out.empty() || !haveAt || !haveText)
        return 2;
    const CodepointString codePoints = decodeUTF8(text);
    if (encodeUTF8(codePoints) != text) {
        std::cerr << "pw_driver edit: the text to insert is not UTF-8\n";
        return 1;
    }
    for (char32_t codePoint : codePoints) {
        if (!isInsertable(codePoint)) {
            std::cerr << "pw_driver edit: the text to insert holds U+" << std::hex << std::uppercase
                      << static_cast<uint32_t>(codePoint) << std::dec << ", which cannot be typed into a flow\n";
            return 1;
        }
    }

    std::unique_ptr<Document> document = openDocumentFile(in);
    if (!document)
        return 1;
    FlowManager& flows = document->getBodyPages().getFlowManager();
    if (flows.size() == 0) {
        std::cerr << "pw_driver edit: " << in << " has no text on its body pages\n";
        return 1;
    }
    Flow& flow = flows.flowAt(0);
    // The flow's final paragraph mark stays last: text goes before it at the latest.
    if (flow.size() == 0 || at >= flow.size()) {
        std::cerr << "pw_driver edit: --at " << at << " lies outside the flow's text (0 to "
                  << (flow.size() == 0 ? 0 : flow.size() - 1) << ")\n";
        return 1;
    }
    ContentPosition position = flow.iteratorAt(static_cast<std::size_t>(at));
    // New characters take the style of the character they follow in their paragraph, else of
    // the one they precede.
    const ContentStreamItem_IF& neighbour =
        (at > 0 && !(*std::prev(position))->isParagraphSeparator()) ? **std::prev(position) : **position;
    const int32_t style = neighbour.isParagraphSeparator() ? 0 : neighbour.styleIndex();
    const int32_t custom = neighbour.isParagraphSeparator() ? 0 : neighbour.customIndex();
    const int32_t paragraphStyle = paragraphStyleAt(flow, position);
    for (char32_t codePoint : codePoints) {
        std::unique_ptr<ContentStreamItem_IF> item;
        if (codePoint == U'\n' || codePoint == static_cast<char32_t>(ContentStreamItem_IF::kParagraphSeparator))
            item = std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, paragraphStyle, 0);
        else
            item = std::make_unique<CodePointCSItem>(static_cast<int32_t>(codePoint), style, custom);
        position = std::next(flow.insertItem(position, std::move(item)));
    }
    return saveDocumentFile(*document, out) ? 0 : 1;
}

} // namespace pw_tools
