/*
 * Builds flows with columns for the reflow tests and turns the laid-out result into plain values
 * that can be compared. Set-up installs the recording glyph nodes and the reflow layout, then
 * makes an empty flow and a default paragraph style. A test adds columns and text, and afterwards
 * reads the baselines back as strings or as snapshots. Snapshots hold content indices instead of
 * pointers, so they can be compared after the flow has been laid out again.
 */
#include "reflow_fixture.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "support/layout_fakes.h"

#include <unordered_map>

namespace Q7_NS::test {

void PrintTo(const LineSnapshot& line, std::ostream* out)
{
    *out << "\n  depth " << line.depth << " \"" << line.text << "\" x:";
    // Only the content index and x of a node are printed. Two lines that differ just in expansion
    // index or y are unequal but print the same.
    for (const std::vector<double>& node : line.nodes)
        *out << ' ' << node[0] << '@' << node[2];
}

void ReflowTest::SetUp()
{
    // The base class has to run first, because paraStyle() below uses the font it looks up.
    TextLayoutTest::SetUp();
    m_nodes = std::make_unique<pw_test::ScopedGlyphNodeFactory>();
    // The layout is a member of the fixture, so it is installed without handing over ownership.
    m_installedLayout.emplace(unowned<TextLayout_IF>(m_layout));
    m_flow = std::make_unique<Flow>(1);
    m_styleIndex = registerParaStyle(paraStyle());
}

void ReflowTest::TearDown()
{
    // The columns go before the flows they point to; the flows forget them first.
    if (m_flow)
        m_flow->flowContainers().clear();
    m_columns.clear();
    m_installedLayout.reset();
}

int32_t ReflowTest::registerParaStyle(const CSParaStyle& style)
{
    return static_cast<int32_t>(ContentStyleManagerImpl::instance().registerCSParaStyle(style));
}

LEColumnFlowContainer& ReflowTest::addColumn(Flow& flow, double width, double height)
{
    const PWBounds bounds = pw_test::rect(0, 0, width, height);
    m_columns.push_back(std::make_unique<LEColumnFlowContainer>(nullptr, &flow, PWPathDef(bounds), bounds, nullptr));
    // The flow gets a raw pointer while m_columns owns the column. Since the vector holds
    // unique_ptrs, this pointer and the returned reference stay valid when more columns are added.
    flow.flowContainers().push_back(m_columns.back().get());
    return *m_columns.back();
}

void ReflowTest::setText(Flow& flow, const std::u32string& text, const std::vector<int32_t>& paraStyles)
{
    std::size_t paragraph = 0;
    const auto styleFor = [&](std::size_t n) {
        if (paraStyles.empty())
            return m_styleIndex;
        // Paragraphs past the end of the list take its last entry: with styles {7, 9}, paragraphs
        // 0, 1 and 2 get 7, 9 and 9.
        return paraStyles[std::min(n, paraStyles.size() - 1)];
    };
    ContentStream stream;
    for (char32_t c : text) {
        if (c == U'\n') {
            // The style travels on the mark that ends a paragraph, so the count goes up only after
            // the mark has taken its style.
            stream.appendParagraphSeparator(styleFor(paragraph++));
            continue;
        }
        stream.appendItem(std::make_unique<CodePointCSItem>(static_cast<int32_t>(c), 0, 0));
    }
    // Added even for empty text, so the flow has at least one paragraph; text ending in '\n' gets
    // an empty last paragraph.
    stream.appendParagraphSeparator(styleFor(paragraph));
    flow.assign(stream);
}

long ReflowTest::indexOf(const Flow& flow, ContentPosition position)
{
    long index = 0;
    // Compares the items pointed to, not the positions, so position must point at an item and not
    // at an end. An item that is not in the flow gives -1.
    for (auto at = flow.begin(); at != flow.end(); ++at, ++index)
        if (*at == *position)
            return index;
    return -1;
}

std::vector<std::string> ReflowTest::lines(const LEFlowContainer_IF& container)
{
    std::vector<std::string> result;
    for (std::size_t i = 0; i < container.baselineCount(); ++i) {
        CodepointString text;
        std::unique_ptr<IterRO_IF<LE_IF*>> children = container.baselineAt(i).getChildIteratorRO();
        for (children->first(); !children->isAtEnd(); children->next()) {
            const LE_IF& node = *children->current();
            const auto* item = interfaceCast<LE_CSItem_IF>(node, kLECSItemInterface);
            if (!item) {
                // A layout item node without a content item counts as an inserted hyphen; other
                // such nodes leave no trace in the text.
                if (interfaceCast<LELayoutItem_IF>(node, kLELayoutItemInterface))
                    text.push_back(U'-');
                continue;
            }
            const ContentStreamItem_IF& content = **item->contentPosition();
            if (content.isParagraphSeparator())
                continue;
            if (content.getCodePoint() == ContentStreamItem_IF::kPageNumberCodePoint ||
                content.getCodePoint() == ContentStreamItem_IF::kHyperlinkCodePoint)
                text.push_back(U'#');
            else
                text.push_back(static_cast<uint32_t>(content.getCodePoint()));
        }
        while (!text.empty() && text.back() == U' ')
            text.pop_back();
        // A line left empty by the trimming is still added, so entry i belongs to baseline i,
        // which snapshot() relies on.
        result.push_back(encodeUTF8(text));
    }
    return result;
}

std::vector<std::pair<std::size_t, LineSnapshot>> ReflowTest::snapshot(const Flow& flow)
{
    // Maps each item's address to its place in the flow, saving a search through the flow for
    // every node.
    std::unordered_map<const ContentStreamItem_IF*, long> indices;
    long index = 0;
    for (const ContentStreamItem_IF* item : flow)
        indices.emplace(item, index++);
    std::vector<std::pair<std::size_t, LineSnapshot>> result;
    const auto& containers = flow.flowContainers();
    for (std::size_t c = 0; c < containers.size(); ++c) {
        const std::vector<std::string> texts = lines(*containers[c]);
        for (std::size_t i = 0; i < containers[c]->baselineCount(); ++i) {
            const LEBaseline_IF& baseline = containers[c]->baselineAt(i);
            LineSnapshot line{baseline.depth(), texts[i], {}};
            std::unique_ptr<IterRO_IF<LE_IF*>> children = baseline.getChildIteratorRO();
            for (children->first(); !children->isAtEnd(); children->next()) {
                const LE_IF& node = *children->current();
                const auto* item = interfaceCast<LE_CSItem_IF>(node, kLECSItemInterface);
                const PWPosition at = node.getLocation().position;
                // The at() throws if a node stands for an item that is no longer in the flow, so a
                // stale node stops the test.
                line.nodes.push_back({item ? static_cast<double>(indices.at(*item->contentPosition())) : -1.0,
                                      item ? static_cast<double>(item->expansionIndex()) : 0.0, at.x, at.y});
            }
            result.emplace_back(c, std::move(line));
        }
    }
    return result;
}

} // namespace Q7_NS::test
