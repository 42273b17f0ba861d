#include "core_engine/file/q7_document_file.h"

#include "core_engine/document/q7_content_reader.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_grouper.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/file/q7_url_cache_if.h"
#include "core_engine/file/q7_xml_load_context.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/shapes/q7_shape.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Q7_NS::test {
namespace {

class RecordingURLCache : public URLCache_IF {
public:
    void addURL(const std::string& url) override { urls.push_back(url); }
    std::vector<std::string> urls;
};

std::string written(const Document& document)
{
    std::ostringstream out;
    writeDocument(out, document);
    return out.str();
}

std::unique_ptr<Document> read(const std::string& file, DocumentOpenReport& report,
                               const DocumentOpenOptions& options = {})
{
    std::unique_ptr<Document> document = readDocumentData(file, report, options);
    EXPECT_TRUE(document != nullptr) << report.error << "\n" << file;
    EXPECT_TRUE(report.error.empty());
    return document;
}

std::vector<DE_IF*> elementsOf(PageManager& pages, std::size_t spread, std::size_t layer)
{
    std::vector<DE_IF*> elements;
    DE_IF* root = pages.getSpread(spread).getWorkspace().getLayer(layer).getDocumentRoot().asDE();
    for (auto child = root->getChildIterator(); !child->isAtEnd(); child->next())
        elements.push_back(child->current());
    return elements;
}

std::string textOf(const ContentStream_IF& stream)
{
    std::string text;
    for (auto item = stream.begin(); item != stream.end(); ++item) {
        const int32_t codePoint = (*item)->getCodePoint();
        text += codePoint == 0x2029 ? "|" : encodeUTF8(CodepointString(1, static_cast<char32_t>(codePoint)));
    }
    return text;
}

std::unique_ptr<DEGraphic> box(double x, double y, double width, double height)
{
    auto element = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(PWBounds(width, height)), false));
    element->setLocation(PWLocation(PWPosition(x, y), PWOrientation(0)));
    return element;
}

/// A document using what the file holds: settings, two layers, linked frames with text on the
/// body, a master graphic, a linked group, page identifiers and ignored words.
std::unique_ptr<Document> sampleDocument()
{
    auto document = std::make_unique<Document>(210.0, 297.0, 4, 2, true);
    document->title = "Report <draft> & \"notes\" ]]> end";
    document->author = "A. N. Author";
    document->getMargins().left = 20.5;
    document->getBleed().use = true;
    document->getBleed().top = 3.0;
    document->getGrid().horizontalInterval = 7.5;
    document->getPageNumbering().startPageNumber = 5;
    document->addIgnoredWordFromCodePoints({'q', 'o', 'x'});
    document->addIgnoredWordFromCodePoints({0x00E9, 't', 0x00E9});
    EXPECT_TRUE(document->createDefaultTextFrames(true, 2, 5.0));

    Flow& flow = document->getBodyPages().getFlowManager().flowAt(0);
    ContentStream text;
    appendTextRunItems(text, decodeUTF8("First ]]> paragraph & <more>"), {});
    text.appendParagraphSeparator(0);
    appendTextRunItems(text, decodeUTF8("Second \xE2\x80\x94 caf\xC3\xA9"), {});
    flow.appendItems(text.begin(), text.end());

    PageManager& master = document->getMasterPages();
    master.getSpread(0).getWorkspace().getLayer(0).appendGraphic(box(10, 10, 30, 20).release());

    auto group = std::make_unique<DEGrouper>();
    group->addMember(box(0, 0, 10, 10).release());
    group->addMember(box(20, 5, 10, 10).release());
    group->updateGroup();
    group->getHyperlink().setURL("https://example.org/page?a=1&b=2");
    document->getBodyPages().getSpread(1).getWorkspace().getLayer(1).appendGraphic(group.release());
    document->getBodyPages().getPageGUID(2);
    return document;
}

TEST(WholeDocumentFileTest, DocumentRoundTripsAndIsByteIdenticalFromTheSecondSave)
{
    const std::unique_ptr<Document> original = sampleDocument();
    const std::string first = written(*original);
    if (getenv("PW_DUMP")) std::ofstream("/tmp/first.xml") << first;

    RecordingURLCache urls;
    DocumentOpenReport report;
    std::unique_ptr<Document> copy = read(first, report, {&urls, nullptr});
    ASSERT_TRUE(copy);
    EXPECT_TRUE(report.warnings.empty()) << report.warnings.front();
    EXPECT_EQ(copy->title, original->title);
    EXPECT_EQ(copy->author, original->author);
    EXPECT_EQ(copy->getMargins().left, 20.5);
    EXPECT_TRUE(copy->getBleed().use);
    EXPECT_EQ(copy->getGrid().horizontalInterval, 7.5);
    EXPECT_EQ(copy->getPageNumbering().startPageNumber, 5);
    EXPECT_EQ(copy->getLayerCount(), 2u);
    ASSERT_EQ(copy->getIgnoredWords().size(), 2u);
    EXPECT_EQ(textOf(copy->getIgnoredWords()[1]), "\xC3\xA9t\xC3\xA9");

    PageManager& body = copy->getBodyPages();
    EXPECT_TRUE(body.isFacingPages());
    EXPECT_EQ(body.getPageCount(), 4u);
    EXPECT_EQ(body.getSpreadCount(), 3u);
    EXPECT_EQ(copy->getMasterPages().getSpreadCount(), 3u) << "today's masters are not converted";
    ASSERT_EQ(body.getFlowManager().size(), 1u);
    Flow& flow = body.getFlowManager().flowAt(0);
    EXPECT_EQ(textOf(flow), "|First ]]> paragraph & <more>|Second \xE2\x80\x94 caf\xC3\xA9|");
    EXPECT_EQ(flow.lcInfos().size(), 4u) << "one frame per page, all linked";

    const std::vector<DE_IF*> frames = elementsOf(body, 1, 0);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]->getBoundedLayoutContainer()->flow(), &flow);
    EXPECT_EQ(frames[1]->getBoundedLayoutContainer()->indexInFlow(), 2);
    const std::vector<DE_IF*> groups = elementsOf(body, 1, 1);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(groups[0]->isGroup());
    EXPECT_EQ(asGroup(*groups[0])->getMembers().size(), 2u);
    EXPECT_EQ(groups[0]->getHyperlink().getURL(), "https://example.org/page?a=1&b=2");
    EXPECT_EQ(urls.urls, (std::vector<std::string>{"https://example.org/page?a=1&b=2"}));
    EXPECT_EQ(elementsOf(copy->getMasterPages(), 0, 0).size(), 1u);
    EXPECT_EQ(copy->findPageByGUID(original->getPageGUID(2)), 2);

    const std::string second = written(*copy);
    DocumentOpenReport again;
    std::unique_ptr<Document> third = read(second, again);
    ASSERT_TRUE(third);
    EXPECT_EQ(written(*third), second);
}

TEST(WholeDocumentFileTest, SavedAtomicallyAndOpenedFromDisk)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pw_whole_document_test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "sample.q7").string();
    const std::unique_ptr<Document> original = sampleDocument();
    std::string error;
    ASSERT_TRUE(saveDocument(*original, path, error)) << error;

    DocumentOpenReport report;
    std::unique_ptr<Document> opened = openDocument(path, report);
    ASSERT_TRUE(opened) << report.error;
    EXPECT_EQ(opened->getBodyPages().getPageCount(), 4u);
    EXPECT_FALSE(opened->isModified());

    EXPECT_FALSE(saveDocument(*original, (folder / "missing" / "x.q7").string(), error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;

    EXPECT_FALSE(openDocument((folder / "absent.q7").string(), report));
    EXPECT_NE(report.error.find("cannot be opened"), std::string::npos) << report.error;
    std::filesystem::remove_all(folder);
}

TEST(WholeDocumentFileTest, ReadFromFileGoesThroughTheRegisteredFormat)
{
    Document document(210.0, 297.0, 1, 1, false);
    document.getMargins().top = 33.0;
    std::ostringstream out;
    registerDocumentFileFormat();
    document.writeToStream(out);
    EXPECT_EQ(out.str(), written(document));
}

} // namespace
} // namespace Q7_NS::test
