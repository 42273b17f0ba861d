// The benchmark book, with graphics that text runs around, laid out as opening it lays it out:
// every line's page, depth, free segments and node positions must stay exactly as recorded.
// Speed work on line setting, free segments and glyph nodes must not move a single glyph.

#include "book/pw_book.h"

#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_runaround.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/portrayal/q7_element_layout_factory_impl.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "integration/q7_platform_services.h"
#include "integration/render_test_support.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

using namespace Q7_NS;

namespace {

constexpr int kPages = 12;
constexpr int kMarginGraphics = 20;

/// A closed outline through the points, in the graphic's own coordinates.
PWPathDef polygon(const std::vector<PWPosition>& points)
{
    PWPolyLineDef outline;
    for (const PWPosition& point : points)
        outline.appendPoint(point);
    outline.update();
    PWContourDef contour;
    contour.appendCurve(outline, /*join=*/false);
    contour.update();
    PWPathDef path;
    path.appendContour(contour, /*update=*/false);
    path.closeAll();
    path.update();
    return path;
}

/// A graphic with a runaround of the given type and outset, placed on the page.
void addRunaround(Document& book, int64_t page, PWPathDef outline, const PWLocation& at, int type, double outset)
{
    std::unique_ptr<DEGraphic> graphic = makeDefaultShapeDE(std::make_unique<GenericShape>(std::move(outline), false));
    graphic->getRunaround().setEnabled(true);
    graphic->getRunaround().setType(type);
    graphic->getRunaround().setOutset(outset);
    graphic->update();
    Page& target = book.getBodyPages().getPage(page);
    graphic->setLocation(PWLocation(target.position + at.position, at.orientation));
    target.spread->getWorkspace().getLayer(0).appendGraphic(std::move(graphic));
}

/// The book with runarounds across one column, across the gutter, slanted, turned and
/// covering a column's whole width, besides the plain rectangles in the bottom margins.
std::unique_ptr<Document> bookWithRunarounds()
{
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(kPages, kMarginGraphics);
    addRunaround(*book, 0, PWPathDef(PWBounds(40.0, 30.0)), PWLocation(PWPosition(30.0, 200.0), PWOrientation(0.0)),
                 Runaround::kBoundingBox, 2.0);
    addRunaround(*book, 1, PWPathDef(PWBounds(50.0, 25.0)), PWLocation(PWPosition(80.0, 120.0), PWOrientation(0.0)),
                 Runaround::kBoundingBox, 0.0);
    addRunaround(*book, 2,
                 polygon({PWPosition(0.0, 0.0), PWPosition(60.0, 10.0), PWPosition(20.0, 55.0)}),
                 PWLocation(PWPosition(25.0, 90.0), PWOrientation(0.0)), Runaround::kTightShape, 1.5);
    addRunaround(*book, 3, PWPathDef(PWBounds(45.0, 20.0)),
                 PWLocation(PWPosition(120.0, 150.0), PWOrientation(std::numbers::pi / 7.0)),
                 Runaround::kTightShape, 3.0);
    addRunaround(*book, 5, PWPathDef(PWBounds(200.0, 18.0)), PWLocation(PWPosition(5.0, 230.0), PWOrientation(0.0)),
                 Runaround::kBoundingBox, 0.0);
    addRunaround(*book, 7,
                 polygon({PWPosition(0.0, 0.0), PWPosition(30.0, 0.0), PWPosition(30.0, 12.0), PWPosition(15.0, 30.0),
                          PWPosition(0.0, 12.0)}),
                 PWLocation(PWPosition(95.0, 60.0), PWOrientation(0.0)), Runaround::kTightShape, 0.5);
    return book;
}

/// The shortest text that reads back as the same double: any change of a position shows.
void appendNumber(std::string& out, double value)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, error == std::errc() ? end : buffer);
    out.push_back(' ');
}

/// 64-bit FNV-1a.
uint64_t digestOf(const std::string& text)
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

/// One page's lines: how many there are and a digest of their containers, depths, free
/// segments, and the content index, code point and position of every node on them.
struct PageRecord {
    int lines = 0;
    uint64_t digest = 0;
    bool operator==(const PageRecord&) const = default;
};

std::map<long, PageRecord> recordOf(const Flow& flow)
{
    std::map<long, std::string> texts;
    std::map<long, int> lines;
    std::unordered_map<const ContentStreamItem_IF*, std::size_t> indices;
    for (auto at = flow.begin(); at != flow.end(); ++at)
        indices.emplace(*at, indices.size());
    const std::vector<LEFlowContainer_IF*>& containers = flow.flowContainers();
    for (std::size_t c = 0; c < containers.size(); ++c) {
        const long page = textLayout()->pageNumberOf(*containers[c]);
        std::string& text = texts[page];
        for (std::size_t i = 0; i < containers[c]->baselineCount(); ++i) {
            const LEBaseline_IF& baseline = containers[c]->baselineAt(i);
            ++lines[page];
            text += "container " + std::to_string(c) + " depth ";
            appendNumber(text, baseline.depth());
            text += "segments ";
            for (const auto& segment : baseline.segments()) {
                appendNumber(text, segment->startOffset());
                appendNumber(text, segment->length());
            }
            text += "nodes ";
            std::unique_ptr<IterRO_IF<LE_IF*>> children = baseline.getChildIteratorRO();
            for (children->first(); !children->isAtEnd(); children->next()) {
                const LE_IF& node = *children->current();
                if (const auto* item = interfaceCast<LE_CSItem_IF>(node, kLECSItemInterface)) {
                    text += std::to_string(indices.at(*item->contentPosition())) + ":" +
                            std::to_string(item->expansionIndex()) + ":" +
                            std::to_string((**item->contentPosition()).getCodePoint()) + " ";
                } else {
                    text += "- ";
                }
                appendNumber(text, node.getLocation().position.x);
                appendNumber(text, node.getLocation().position.y);
            }
            text += "\n";
        }
    }
    std::map<long, PageRecord> records;
    for (const auto& [page, text] : texts)
        records[page] = PageRecord{lines[page], digestOf(text)};
    return records;
}

/// The suite's environment has started the engine on the platform's fonts.
class BookLayoutRecord : public ::testing::Test {};

// Recorded from the layout the engine gave before its line setting was made faster.
const std::map<long, PageRecord> kRecorded = {
    {1, {120, 0x5c2cae8963f56693ull}},
    {2, {120, 0xdd9dc1d30980f25dull}},
    {3, {120, 0x73b527b8dafcdac1ull}},
    {4, {120, 0x723e98babce46b3cull}},
    {5, {120, 0x8566f00f1378dedfull}},
    {6, {120, 0x5d66b523666c020bull}},
    {7, {120, 0x4decd93fb330385eull}},
    {8, {120, 0x436d739f0099d2e5ull}},
    {9, {108, 0x4c2cd5050ca58513ull}},
    {10, {0, 0xcbf29ce484222325ull}},
    {11, {0, 0xcbf29ce484222325ull}},
    {12, {0, 0xcbf29ce484222325ull}},
};

TEST_F(BookLayoutRecord, EveryLineAndNodeSitsWhereTheRecordHasIt)
{
    const std::string path = pw_test::temporaryPath("book_layout_record.q7");
    std::string error;
    ASSERT_TRUE(saveDocument(*bookWithRunarounds(), path, error)) << error;
    DocumentOpenReport report;
    std::unique_ptr<Document> book = openDocument(path, report);
    ASSERT_TRUE(book) << report.error;
    const Flow& flow = pw_book::bookFlow(*book);
    EXPECT_FALSE(flow.overflow());

    // The fixture is only worth its record if the runarounds split and shorten lines.
    int splitLines = 0;
    for (const LEFlowContainer_IF* container : flow.flowContainers())
        for (std::size_t i = 0; i < container->baselineCount(); ++i)
            splitLines += container->baselineAt(i).segments().size() > 1 ? 1 : 0;
    EXPECT_GT(splitLines, 10);

    const std::map<long, PageRecord> record = recordOf(flow);
    ASSERT_EQ(record.size(), kRecorded.size());
    for (const auto& [page, entry] : kRecorded) {
        ASSERT_TRUE(record.count(page)) << "page " << page;
        EXPECT_EQ(record.at(page).lines, entry.lines) << "page " << page;
        EXPECT_EQ(record.at(page).digest, entry.digest) << "page " << page;
    }
}

} // namespace
