#include "core_engine/file/q7_document_writer.h"

#include "core_engine/document/q7_content_reader.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_grouper.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_settings.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/geometry/q7_bezier.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_para_style.h"

#include "support/fake_render_image.h"
#include "support/files.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS::test {
namespace {

/// An image that writes the bytes it was given, as pictures do, and takes them back on reading.
class BytesImage final : public pw_test::FakeRenderImage {
public:
    BytesImage() : FakeRenderImage(4, 4) {}
    void persist(Archiver_IF& archiver) const override
    {
        ArchiverElement element = archiver.beginElement("Image", {{"uti", "public.png"}});
        archiver.writeBytes(m_data.data(), static_cast<uint32_t>(m_data.size()));
    }
    std::unique_ptr<RenderImage_IF> clone() const override { return std::make_unique<BytesImage>(*this); }
    void setData(std::vector<uint8_t> data) override { m_data = std::move(data); }

private:
    std::vector<uint8_t> m_data;
};

/// The styles the varied document registers, by the names its recorded file gives their indices.
struct VariedStyles {
    std::vector<std::pair<std::string, uint32_t>> items;
    std::vector<std::pair<std::string, uint32_t>> paragraphs;
};

uint32_t itemStyle(double size, double tracking, bool underline, std::vector<std::pair<std::string, uint32_t>>& named,
                   const std::string& name)
{
    CSItemStyle style(nullptr, size);
    style.tracking = tracking;
    style.underline = underline;
    const uint32_t index = ContentStyleManagerImpl::instance().registerCSItemStyle(style);
    named.emplace_back(name, index);
    return index;
}

uint32_t paraStyle(int32_t justification, double leftIndent, std::vector<std::pair<std::string, uint32_t>>& named,
                   const std::string& name)
{
    // Sizes the file's six decimals hold exactly, so that the style read back is this one.
    CSParaStyle style;
    style.itemStyle = CSItemStyle(nullptr, 4.25);
    style.layout.justification_type = justification;
    style.layout.left_indent = leftIndent;
    style.layout.padding_before = 2.5;
    style.layout.tab_stop = 12.5;
    style.updateLineHeight();
    const uint32_t index = ContentStyleManagerImpl::instance().registerCSParaStyle(style);
    named.emplace_back(name, index);
    return index;
}

void text(ContentStream& stream, const std::u32string& codePoints, uint32_t style, int32_t custom = 0)
{
    appendTextRunItems(stream, codePoints, {static_cast<int32_t>(style), custom});
}

/// Every kind of text the file holds: paragraphs in styles of their own, runs of styles and
/// custom indices, page numbers and links, empty paragraphs, and the characters the writer
/// must escape or replace ("]]>" in and across runs, CR, TAB, controls, non-characters, lone
/// surrogates, letters of two, three and four bytes).
void addStory(Flow& flow, const VariedStyles& styles)
{
    const uint32_t plain = styles.items[0].second;
    const uint32_t strong = styles.items[1].second;
    const uint32_t indented = styles.paragraphs[0].second;
    const uint32_t centred = styles.paragraphs[1].second;
    ContentStream story;
    text(story, U"Plain words, then ", 0);
    text(story, U"styled ones", plain);
    text(story, U" and custom ones", plain, 3);
    text(story, U" back to plain.", 0);
    story.appendParagraphSeparator(static_cast<int32_t>(indented));
    text(story, U"Markup ]]> in a run, ]]]> and ]]>]]> twice, ] ]> apart, ]", 0);
    text(story, U"]> across styles, <tags> & \"quotes\" 'too'.", strong);
    story.appendParagraphSeparator(0);
    story.appendParagraphSeparator(static_cast<int32_t>(centred));
    text(story, U"CR\rTAB\tLF-less \x0001 control \xFFFE non-character \xD800 surrogate.", plain);
    story.appendParagraphSeparator(0);
    text(story, U"caf\u00E9 \u4E2D\u6587 \U0001F600 and \u00A0 no-break.", strong, 7);
    story.appendParagraphSeparator(static_cast<int32_t>(indented));
    text(story, U"Page ", 0);
    story.appendItem(makePageNumberItem({static_cast<int32_t>(plain), 0}));
    text(story, U" of the book; see ", 0);
    story.appendItem(makeHyperlinkItem("https://example.org/a?b=1&c=<2>", "the ]]> site", {static_cast<int32_t>(strong), 0}));
    text(story, U".", 0);
    story.appendParagraphSeparator(static_cast<int32_t>(centred));
    story.appendItem(makePageNumberItem({0, 2}));
    story.appendParagraphSeparator(0);
    flow.appendItems(story.begin(), story.end());
}

std::unique_ptr<DEGraphic> placed(std::unique_ptr<DEGraphic> element, double x, double y, double angle = 0.0)
{
    element->setLocation(PWLocation(PWPosition(x, y), PWOrientation(angle)));
    return element;
}

/// Graphics of every kind on the body's second spread: a curved outline with rounded corners,
/// stroke and shadow; a star wrapped around by text; a picture; a grouped pair with a link;
/// text along a path.
void addGraphics(Document& document, Flow& pathFlow)
{
    Workspace& spread = document.getBodyPages().getSpread(1).getWorkspace();

    auto curved = placed(makeDefaultShapeDE(std::make_unique<GenericShape>(test::curvedPath(), true)), 30, 40, 0.25);
    GraphicStyle style = curved->getGraphicStyle();
    style.setHasFillets(true);
    style.setFilletType(2);
    style.setFilletSize(1.5);
    style.setHasStroke(true);
    style.setStrokeWidth(0.75);
    style.setStrokeColour(ColourManagerBody::instance().makeRGBColour(0.25, 0.5, 0.75));
    style.setHasShadow(true);
    style.setShadowOffset(2.0);
    style.setShadowColour(ColourManagerBody::instance().makeRGBColour(0.0, 0.125, 0.0));
    curved->setGraphicStyle(style);
    spread.getLayer(0).appendGraphic(std::move(curved));

    auto star = placed(makeDefaultShapeDE(std::make_unique<StarShape>(5.0, 12.0, 7)), 120, 200);
    star->getRunaround().setEnabled(true);
    star->getRunaround().setType(Runaround::kTightShape);
    star->getRunaround().setOutset(3.5);
    spread.getLayer(0).appendGraphic(std::move(star));

    auto picture = placed(makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(PWBounds(40, 30)), false)), 20, 150);
    auto image = std::make_unique<BytesImage>();
    image->setData({0x89, 'P', 'N', 'G', 0x00, 0xFF, 0x10, 0x7F, 0x80, 0x01});
    picture->getGraphic()->setImage(std::move(image));
    spread.getLayer(0).appendGraphic(std::move(picture));

    auto group = std::make_unique<DEGrouper>();
    group->addMember(placed(makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(PWBounds(10, 10)), false)), 0, 0));
    group->addMember(placed(makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(PWBounds(8, 12)), false)), 20, 5));
    group->updateGroup();
    group->getHyperlink().setURL("https://example.org/page?a=1&b=\"2\"");
    spread.getLayer(0).appendGraphic(std::move(group));

    auto along = placed(makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(PWBounds(60, 20)), false)), 100, 60);
    PathLayoutContainer& path = along->getGraphic()->getPathLayoutContainer();
    path.appendToFlow(pathFlow, document.getBodyPages().getFlowManager());
    path.setStartDist(2.0);
    spread.getLayer(0).appendGraphic(std::move(along));
}

/// A document with something of every kind a file holds.
std::unique_ptr<Document> variedDocument(VariedStyles& styles)
{
    itemStyle(4.25, 0.5, false, styles.items, "@ITEM1@");
    itemStyle(6.5, 0.0, true, styles.items, "@ITEM2@");
    paraStyle(2, 7.0, styles.paragraphs, "@PARA1@");
    paraStyle(1, 0.0, styles.paragraphs, "@PARA2@");

    auto document = std::make_unique<Document>(210.0, 297.0, 4, 2, true);
    document->title = "Report <draft> & \"notes\" ]]> end";
    document->author = "A. N. Author\twith a tab";
    document->getMargins().left = 20.5;
    document->getBleed().use = true;
    document->getBleed().top = 3.0;
    document->getGrid().horizontalInterval = 7.5;
    document->getPageNumbering().startPageNumber = 5;
    document->addIgnoredWordFromCodePoints({'q', 'o', 'x'});
    document->addIgnoredWordFromCodePoints({0x00E9, 't', 0x00E9});
    EXPECT_TRUE(document->createDefaultTextFrames(true, 2, 5.0));
    addStory(document->getBodyPages().getFlowManager().flowAt(0), styles);

    Flow& pathFlow = document->getBodyPages().getFlowManager().createFlow();
    ContentStream onPath;
    text(onPath, U"Along the path", styles.items[1].second);
    onPath.appendParagraphSeparator(0);
    pathFlow.appendItems(onPath.begin(), onPath.end());
    addGraphics(*document, pathFlow);

    PageManager& master = document->getMasterPages();
    Flow& head = master.getFlowManager().createFlow();
    std::unique_ptr<DEGraphic> frame = placed(makeDefaultTextDE(), 15, 280);
    frame->getGraphic()->getBoundedLayoutContainer().appendToFlow(head, master.getFlowManager());
    master.getSpread(1).getWorkspace().getLayer(0).appendGraphic(std::move(frame));
    ContentStream running;
    text(running, U"Running head, page ", 0);
    running.appendItem(makePageNumberItem({0, 0}));
    running.appendParagraphSeparator(static_cast<int32_t>(styles.paragraphs[1].second));
    head.appendItems(running.begin(), running.end());
    for (const char* guid : {"861BA39A-7DD7-4247-A697-88DACCAB276B", "F912AADB-7C9E-45D6-8379-B9636E95890F"})
        document->getBodyPages().getSpread(1).addPageGUID(guid);
    // A new flow's first mark has the default paragraph style registered under an index of its
    // own, which comes back from the file as another (its sizes are not whole hundredths).
    for (Flow* flow : {&document->getBodyPages().getFlowManager().flowAt(0), &pathFlow, &head})
        (*flow->begin())->setStyleIndex(0);
    return document;
}

std::string written(const Document& document)
{
    std::ostringstream out;
    writeDocument(out, document);
    return out.str();
}

/// Where the style indices stand in a file: item styles, then paragraph styles.
const std::vector<std::string> kItemStylePlaces{"<IndexedCSItemStyle index=\"", "<Text style =\"",
                                                "<PageNumber style=\"", "<DisplayText style=\""};
const std::vector<std::string> kParaStylePlaces{"<IndexedCSParaStyle index=\"", "<Para style=\""};

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

/// The recorded file with the indices the styles have in this run in place of their names.
std::string withIndices(std::string file, const VariedStyles& styles)
{
    for (const auto* named : {&styles.items, &styles.paragraphs})
        for (const auto& [name, index] : *named)
            replaceAll(file, name, std::to_string(index));
    return file;
}

/// A written file with the names of the styles in place of their indices, as it is recorded.
std::string withNames(std::string file, const VariedStyles& styles)
{
    const auto name = [&](const std::vector<std::string>& places, const std::vector<std::pair<std::string, uint32_t>>& named) {
        for (const auto& [label, index] : named)
            for (const std::string& place : places)
                replaceAll(file, place + std::to_string(index) + "\"", place + label + "\"");
    };
    name(kItemStylePlaces, styles.items);
    name(kParaStylePlaces, styles.paragraphs);
    return file;
}

std::filesystem::path recordedFile()
{
    const char* source = std::getenv("PW_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "tests" / "core_engine" / "file" / "recorded" /
           "varied_document.xml";
}

// The writer's bytes are the file format: a document with something of every kind is written
// exactly as recorded, and what the reader makes of that file is written the same again.
TEST(DocumentWriterTest, AVariedDocumentIsWrittenByteForByteAsRecordedAndReadsBackTheSame)
{
    const RenderImageFactorySeam::Scoped images{[](const std::string&) -> std::unique_ptr<RenderImage_IF> {
        return std::make_unique<BytesImage>();
    }};
    const std::string recorded = pw_test::readAll(recordedFile());
    ASSERT_FALSE(recorded.empty()) << "missing " << recordedFile();
    VariedStyles styles;
    const std::unique_ptr<Document> document = variedDocument(styles);
    const std::string expected = withIndices(recorded, styles);
    // A file that differs is kept in the build folder with its styles named, to be looked at
    // (and, for a meant change of the format, recorded).
    const auto compare = [&](const std::string& file, const char* name, const char* what) {
        if (file == expected)
            return;
        const char* build = std::getenv("PW_BUILD_DIR");
        const std::filesystem::path kept = std::filesystem::path(build ? build : ".") / name;
        std::ofstream(kept, std::ios::binary) << withNames(file, styles);
        ADD_FAILURE() << what << "; it is in " << kept;
    };
    compare(written(*document), "varied_document.written.xml", "the written file differs from the recorded one");

    DocumentOpenReport report;
    const std::unique_ptr<Document> read = readDocumentData(expected, report);
    ASSERT_TRUE(read) << report.error;
    EXPECT_TRUE(report.warnings.empty()) << report.warnings.front();
    compare(written(*read), "varied_document.reread.xml", "the recorded file read back is written otherwise");
}

} // namespace
} // namespace Q7_NS::test
