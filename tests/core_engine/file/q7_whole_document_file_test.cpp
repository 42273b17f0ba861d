/*
 * Builds documents in code or as XML text, passes them through the writer and the reader, and
 * compares the model, the report and the bytes that come out. Healthy input goes through the
 * helpers written() and read(), usually twice, so that what the reader made is saved and read
 * again. Input that should be refused goes straight to readDocumentData or openDocument, and the
 * error text in the report is checked. Small builders supply the sample models and the XML
 * fragments, while elementsOf, textOf and graphicsOf turn a loaded document into lists and strings
 * that compare easily. Two classes register themselves for the length of a scope, one to interrupt
 * reads and one to leave layout pending, so where they are declared decides what a test proves.
 */
#include "core_engine/file/q7_document_file.h"

#include "core_engine/document/q7_content_reader.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_grouper.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_settings.h"
#include "core_engine/file/q7_url_cache_if.h"
#include "core_engine/file/q7_xml_load_context.h"
#include "core_engine/foundation/q7_interaction_services.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/text/q7_layout_viewers.h"

#include "support/file_round_trip.h"
#include "support/recording_url_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <fstream>
#include <sstream>

namespace Q7_NS::test {
namespace {

std::string written(const Document& document) { return pw_test::writtenDocument(document); }

// Reads input that is expected to open. The checks here do not end the calling test, so a failed
// read still returns null, and callers assert on the result before using it. The failure message
// includes the whole file text, which shows the XML that was refused.
std::unique_ptr<Document> read(const std::string& file, DocumentOpenReport& report,
                               const DocumentOpenOptions& options = {})
{
    std::unique_ptr<Document> document = readDocumentData(file, report, options);
    EXPECT_TRUE(document != nullptr) << report.error << "\n" << file;
    EXPECT_TRUE(report.error.empty());
    return document;
}

// Lists only the direct children of the layer's root, so a group counts as one element and its
// members are not entered. Spread and layer count from 0. The pointers are borrowed from the
// document and must not be used once it is gone.
std::vector<DE_IF*> elementsOf(PageManager& pages, std::size_t spread, std::size_t layer)
{
    std::vector<DE_IF*> elements;
    DE_IF* root = pages.getSpread(spread).getWorkspace().getLayer(layer).getDocumentRoot().asDE();
    for (auto child = root->getChildIterator(); !child->isAtEnd(); child->next())
        elements.push_back(child->current());
    return elements;
}

// Flattens a stream to UTF-8 for comparison, with paragraph boundaries made visible: a flow
// holding one paragraph "Running head" and its separator comes out as "Running head|".
std::string textOf(const ContentStream_IF& stream)
{
    std::string text;
    for (auto item = stream.begin(); item != stream.end(); ++item) {
        const int32_t codePoint = (*item)->getCodePoint();
        // 0x2029 is Unicode's paragraph separator, shown as a bar. Text that itself held a bar
        // could not be told apart from a boundary, so sample texts should avoid that character.
        text += codePoint == 0x2029 ? "|" : encodeUTF8(CodepointString(1, static_cast<char32_t>(codePoint)));
    }
    return text;
}

// The bounds give the size only. The place on the page comes from the location, which is set
// separately with no rotation.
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
    // 210 by 297 with four pages, two layers and facing pages. The round trip relies on these
    // counts: four facing pages make spreads of 1, 2 and 1 pages.
    auto document = std::make_unique<Document>(210.0, 297.0, 4, 2, true);
    // Holds the characters XML gives a meaning to, and "]]>", which would end a CDATA section
    // early. The story text below repeats the trick, so both attribute-like settings and running
    // text are tried.
    document->title = "Report <draft> & \"notes\" ]]> end";
    document->author = "A. N. Author";
    document->getMargins().left = 20.5;
    document->getBleed().use = true;
    document->getBleed().top = 3.0;
    document->getGrid().horizontalInterval = 7.5;
    document->getPageNumbering().startPageNumber = 5;
    // One word is plain ASCII and the other has letters outside it. The round trip compares the
    // second, "été", because it breaks if code points are narrowed to bytes on the way.
    document->addIgnoredWordFromCodePoints({'q', 'o', 'x'});
    document->addIgnoredWordFromCodePoints({0x00E9, 't', 0x00E9});
    // Must come before flowAt(0) below, which uses the flow these linked frames share.
    EXPECT_TRUE(document->createDefaultTextFrames(true, 2, 5.0));

    Flow& flow = document->getBodyPages().getFlowManager().flowAt(0);
    ContentStream text;
    appendTextRunItems(text, decodeUTF8("First ]]> paragraph & <more>"), {});
    // The only separator appended here stands between the two paragraphs. The round trip
    // nevertheless expects three bars, one before the first paragraph and one after the last as
    // well.
    text.appendParagraphSeparator(0);
    appendTextRunItems(text, decodeUTF8("Second \xE2\x80\x94 caf\xC3\xA9"), {});
    flow.appendItems(text.begin(), text.end());

    PageManager& master = document->getMasterPages();
    master.getSpread(0).getWorkspace().getLayer(0).appendGraphic(box(10, 10, 30, 20));

    auto group = std::make_unique<DEGrouper>();
    group->addMember(box(0, 0, 10, 10));
    group->addMember(box(20, 5, 10, 10));
    group->updateGroup();
    // The ampersand has to be escaped in the file and restored on reading. The address is also a
    // valid one, so the reader is expected to hand it to the URL cache.
    group->getHyperlink().setURL("https://example.org/page?a=1&b=2");
    // The group goes on the second spread and the second layer, away from the text frames on the
    // first layer, so a mix-up of spreads or layers in the file would show.
    document->getBodyPages().getSpread(1).getWorkspace().getLayer(1).appendGraphic(std::move(group));
    // The result is dropped on purpose: asking before the save means the page's identifier is
    // there to be written. The round trip asks the original again and expects the copy to find the
    // same page by it.
    document->getBodyPages().getPageGUID(2);
    return document;
}

// Goes from original to first text, to copy, to second text, to third document. The copy is
// compared with the original value by value, and byte equality is demanded only between the second
// text and the one written from the third document.
TEST(WholeDocumentFileTest, DocumentRoundTripsAndIsByteIdenticalFromTheSecondSave)
{
    const std::unique_ptr<Document> original = sampleDocument();
    const std::string first = written(*original);

    RecordingURLCache urls;
    DocumentOpenReport report;
    std::unique_ptr<Document> copy = read(first, report, {&urls, nullptr});
    ASSERT_TRUE(copy);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list. The same pattern is used further down.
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
    // Four facing pages fall into three spreads: the first page alone, two pages together, and the
    // last page alone.
    EXPECT_EQ(body.getSpreadCount(), 3u);
    EXPECT_EQ(copy->getMasterPages().getSpreadCount(), 3u) << "today's masters are not converted";
    ASSERT_EQ(body.getFlowManager().size(), 1u);
    Flow& flow = body.getFlowManager().flowAt(0);
    EXPECT_EQ(textOf(flow), "|First ]]> paragraph & <more>|Second \xE2\x80\x94 caf\xC3\xA9|");
    EXPECT_EQ(flow.lcInfos().size(), 4u) << "one frame per page, all linked";

    const std::vector<DE_IF*> frames = elementsOf(body, 1, 0);
    // Spread 1 shows the second and third pages, so its two frames are numbers 1 and 2 of the
    // chain counted from 0. That is why the right-hand frame is expected at index 2.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]->getBoundedLayoutContainer()->flow(), &flow);
    EXPECT_EQ(frames[1]->getBoundedLayoutContainer()->indexInFlow(), 2);
    const std::vector<DE_IF*> groups = elementsOf(body, 1, 1);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(groups[0]->isGroup());
    EXPECT_EQ(asGroup(*groups[0])->getMembers().size(), 2u);
    EXPECT_EQ(groups[0]->getHyperlink().getURL(), "https://example.org/page?a=1&b=2");
    // Comparing the whole list shows that the link was reported once and that nothing else in the
    // sample was taken for a link.
    EXPECT_EQ(urls.urls, (std::vector<std::string>{"https://example.org/page?a=1&b=2"}));
    EXPECT_EQ(elementsOf(copy->getMasterPages(), 0, 0).size(), 1u);
    EXPECT_EQ(copy->findPageByGUID(original->getPageGUID(2)), 2);

    // The copy is saved without being changed, so any difference between this text and the next
    // comes from the writer or the reader and not from an edit.
    const std::string second = written(*copy);
    DocumentOpenReport again;
    std::unique_ptr<Document> third = read(second, again);
    ASSERT_TRUE(third);
    EXPECT_EQ(written(*third), second);
}

// Starts from a document without flows, whose style list must be empty, then uses a style in a
// master flow alone. A writer that gathered styles from the body only would leave the index in the
// file without its definition.
TEST(WholeDocumentFileTest, OnlyStylesTheDocumentUsesAreWrittenMasterFlowsIncluded)
{
    Document empty(210.0, 297.0, 1, 1, false);
    const std::string bare = written(empty);
    EXPECT_NE(bare.find("<Styles>\n</Styles>\n"), std::string::npos) << "no flows, no styles";
    EXPECT_NE(bare.find("<IndexedColourspace index="), std::string::npos) << "the grid colour's space";

    CSParaStyle indented;
    indented.layout.left_indent = 7.0;
    // The style manager is one shared instance that outlives the documents, so it may hold styles
    // registered by other tests. The document is therefore judged by which styles it refers to,
    // not by which ones exist.
    const uint32_t style = ContentStyleManagerImpl::instance().registerCSParaStyle(indented);
    Document document(210.0, 297.0, 1, 1, false);
    PageManager& master = document.getMasterPages();
    Flow& flow = master.getFlowManager().createFlow();
    std::unique_ptr<DEGraphic> frame = makeDefaultTextDE();
    // The frame is linked while this function still owns it. After the move on the next line the
    // pointer is empty and can no longer be used to reach the container.
    frame->getGraphic()->getBoundedLayoutContainer().appendToFlow(flow, master.getFlowManager());
    master.getSpread(1).getWorkspace().getLayer(0).appendGraphic(std::move(frame));
    ContentStream text;
    appendTextRunItems(text, decodeUTF8("Folio"), {});
    // The paragraph style travels on the separator that ends the paragraph, not on its letters.
    // Without this item nothing in the flow would refer to the registered style.
    text.appendParagraphSeparator(static_cast<int32_t>(style));
    flow.appendItems(text.begin(), text.end());

    const std::string file = written(document);
    EXPECT_NE(file.find("<IndexedCSParaStyle index=\"" + std::to_string(style) + "\""), std::string::npos);
    DocumentOpenReport report;
    std::unique_ptr<Document> copy = read(file, report);
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->getMasterPages().getFlowManager().size(), 1u);
    const Flow& readFlow = copy->getMasterPages().getFlowManager().flowAt(0);
    // The last item is the separator that carries the style. Its number is looked up and the
    // indent compared, rather than the number itself, because the reader may register the style
    // under another index.
    const int32_t readStyle = (*std::prev(readFlow.end()))->styleIndex();
    EXPECT_EQ(ContentStyleManagerImpl::instance().getCSParaStyleHandle(static_cast<uint32_t>(readStyle))
                  ->layout.left_indent,
              7.0);
}

TEST(WholeDocumentFileTest, SavedAtomicallyAndOpenedFromDisk)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pw_whole_document_test";
    // Clears what a run that stopped at an assertion may have left, since such a run never gets to
    // the removal at the end.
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
    // Opening fills in the pages, the text and the settings, yet the result has to count as
    // unmodified.
    EXPECT_FALSE(opened->isModified());

    // The folder "missing" was never created, so the save has to fail, and the message has to
    // contain that part of the path.
    EXPECT_FALSE(saveDocument(*original, (folder / "missing" / "x.q7").string(), error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;

    // The report of the successful read is used again here, so the failed open must put its own
    // message in it.
    EXPECT_FALSE(openDocument((folder / "absent.q7").string(), report));
    EXPECT_NE(report.error.find("cannot be opened"), std::string::npos) << report.error;
    std::filesystem::remove_all(folder);
}

/// Says that long work is to stop from its `from`-th question on, counting the questions;
/// registered while it lives.
class StopFrom final : public WorkInterruption_IF {
public:
    // Registers itself and keeps the earlier handler, which the destructor puts back. Several of
    // these must therefore end in the reverse order of their creation, as they do when each is a
    // local variable.
    explicit StopFrom(int from) : m_from(from), m_previous(setWorkInterruption(this)) {}
    ~StopFrom() override { setWorkInterruption(m_previous); }
    // Copying is ruled out because the registration is tied to this object's address, and a copy's
    // destructor would restore the earlier handler while the original was still in use.
    StopFrom(const StopFrom&) = delete;
    StopFrom& operator=(const StopFrom&) = delete;
    // Counts first and compares afterwards. With a limit of 3 the first two questions get no and
    // the third gets yes, as does any later one. A limit of 1 says yes at once.
    bool stopAsked() const override { return ++asks >= m_from; }

    // Mutable because the question is asked through a const method. Tests read it to see how often
    // the reader asked.
    mutable int asks = 0;

private:
    // Members are set up in the order they are declared, so the count and the limit are ready
    // before the initialiser of m_previous registers the object. Moving m_previous up would
    // register it half built.
    int m_from;
    WorkInterruption_IF* m_previous;
};

// A long read on the window's thread stops between its pieces once long work is asked to stop
// (the program is to end), with nothing of it kept; a read that is not to be stopped (an
// autosave's recovery) never asks.
TEST(WholeDocumentFileTest, AnInterruptibleReadStopsBetweenItsPiecesOnceAskedAndKeepsNothing)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pw_interrupted_read_test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "long.q7").string();
    // A story long enough for the file to be read in several pieces.
    Document book(210.0, 297.0, 2, 1, false);
    ASSERT_TRUE(book.createDefaultTextFrames(true, 1, 5.0));
    ContentStream text;
    // The 6000 paragraphs hold 178,890 characters without their separators: 26 fixed ones each,
    // and 22,890 digits in all. The paragraph markup brings the file above the size demanded
    // below.
    for (int i = 0; i < 6000; ++i) {
        appendTextRunItems(text, decodeUTF8("paragraph " + std::to_string(i) + " of a long story"), {});
        text.appendParagraphSeparator(0);
    }
    book.getBodyPages().getFlowManager().flowAt(0).appendItems(text.begin(), text.end());
    // Counted after the append, so it includes whatever the flow held before. A complete read has
    // to give exactly this number.
    const std::size_t items = book.getBodyPages().getFlowManager().flowAt(0).size();
    std::string error;
    ASSERT_TRUE(saveDocument(book, path, error)) << error;
    const std::string bytes = written(book);
    // Demands more than 524,288 bytes. The check for more than eight questions further down
    // depends on the file being this long, so shortening the story would break that check and not
    // the reader.
    ASSERT_GT(bytes.size(), 8u * 65536u);
    struct Case {
        const char* name;
        bool interruptible;
        int stopFrom;
        bool read;
    };
    // The last row sets the handler to stop at the first question but does not allow interruption.
    // The read can succeed only if the handler is not obeyed, and the count then shows that it was
    // not even asked.
    const Case cases[] = {
        {"asked to stop before its third piece", true, 3, false},
        {"asked to stop before it began", true, 1, false},
        {"never asked to stop", true, 1 << 30, true},
        {"not to be stopped", false, 1, true},
    };
    // The same rows run through openDocument and readDocumentData, since the option has to hold
    // for a file on disk and for bytes in memory alike.
    for (const bool fromDisk : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fromDisk ? ", from disk" : ", from memory"));
            // Made anew for each row, so its count starts at 0 and it is unregistered before the
            // next row begins.
            const StopFrom stop(c.stopFrom);
            DocumentOpenOptions options;
            options.interruptible = c.interruptible;
            DocumentOpenReport report;
            const std::unique_ptr<Document> document =
                fromDisk ? openDocument(path, report, options) : readDocumentData(bytes, report, options);
            EXPECT_EQ(document != nullptr, c.read) << report.error;
            EXPECT_EQ(report.interrupted, !c.read);
            // An exact count matters for the stopped reads. Stopping at the third question must
            // leave the count at 3, because a fourth question would mean that work went on after
            // the answer was yes.
            if (!c.interruptible)
                EXPECT_EQ(stop.asks, 0);
            else if (!c.read)
                EXPECT_EQ(stop.asks, c.stopFrom) << "the read went on after it was asked to stop";
            else
                EXPECT_GT(stop.asks, 8) << "the read did not ask between its pieces";
            if (c.read)
                EXPECT_EQ(document->getBodyPages().getFlowManager().flowAt(0).size(), items);
            else
                EXPECT_FALSE(report.error.empty());
        }
    }
    std::filesystem::remove_all(folder);
}

/// A four-page document of linked two-column frames whose story runs through most of them,
/// laid out.
std::unique_ptr<Document> longStory()
{
    auto document = std::make_unique<Document>(210.0, 297.0, 4, 1, false);
    EXPECT_TRUE(document->createDefaultTextFrames(true, 2, 5.0));
    std::string words;
    // The words grow from "word" to "wordwwwww" and start over, and each 90th is followed by a
    // line break instead of a space. The varied lengths keep the lines from all breaking at the
    // same place.
    for (int i = 0; i < 1500; ++i)
        words += "word" + std::string(static_cast<std::size_t>(i % 6), 'w') + (i % 90 == 89 ? "\n" : " ");
    ContentStream text;
    std::size_t start = 0;
    // The step expression moves start past the line break just used and searches on from there.
    // Only text that ends in a line break is appended, which makes sixteen paragraphs of 90 words,
    // the last break following word 1440.
    for (std::size_t end = words.find('\n'); end != std::string::npos; end = words.find('\n', start = end + 1)) {
        appendTextRunItems(text, decodeUTF8(words.substr(start, end - start)), {});
        text.appendParagraphSeparator(0);
    }
    document->getBodyPages().getFlowManager().flowAt(0).appendItems(text.begin(), text.end());
    return document;
}

/// A window showing only the first column of every story, while it lives: an edit lays out
/// that column at once and leaves the rest pending.
class FirstColumnShown final : public LayoutViewer_IF {
public:
    FirstColumnShown() { addLayoutViewer(*this); }
    ~FirstColumnShown() override { removeLayoutViewer(*this); }
    FirstColumnShown(const FirstColumnShown&) = delete;
    FirstColumnShown& operator=(const FirstColumnShown&) = delete;
    // Containers count from 0, so 0 names the first column as the last one shown, whichever flow
    // is asked about.
    long lastShownContainer(const Flow&) const override { return 0; }
};

// The file holds no layout: a save neither waits for the layout an edit left pending, nor lays
// out any other document's, and what it writes is what the finished layout would have given.
TEST(WholeDocumentFileTest, LayoutLeftPendingIsNotLaidOutBySavesAndTheFileIsTheSameAsAfterIt)
{
    // Two documents with the same content: the first is saved, and the second shows whether that
    // save touches layout belonging to a document it was not asked to write.
    const std::unique_ptr<Document> saved = longStory();
    const std::unique_ptr<Document> other = longStory();
    Flow& savedFlow = saved->getBodyPages().getFlowManager().flowAt(0);
    Flow& otherFlow = other->getBodyPages().getFlowManager().flowAt(0);
    // With fewer columns there might be nothing left to do after the first one, and the pending
    // state this test is about could not arise.
    ASSERT_GE(savedFlow.flowContainers().size(), 4u);
    std::string pendingFile;
    {
        // Has to be registered before the edits and stay so during both saves, because it is what
        // leaves the later columns pending. The closing brace removes it before the layout is
        // finished.
        const FirstColumnShown window;
        for (Flow* flow : {&savedFlow, &otherFlow}) {
            // A separator at the very start pushes the whole story down, so every later column is
            // affected. The assertion after it makes sure that the checks following the save are
            // not passing for want of pending work.
            flow->insertItem(flow->begin(),
                             std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, 0, 0));
            ASSERT_TRUE(flow->layoutPending()) << "a Return at the start left nothing pending";
        }
        // Keeps the text written while layout is still pending. The save to disk below tries the
        // other way of writing under the same conditions.
        pendingFile = written(*saved);
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "pw_pending_layout_test.q7";
        std::string error;
        ASSERT_TRUE(saveDocument(*saved, path.string(), error)) << error;
        std::filesystem::remove(path);
        EXPECT_TRUE(savedFlow.layoutPending()) << "the save laid out its own document";
        EXPECT_TRUE(otherFlow.layoutPending()) << "the save laid out another document";
    }
    // Finishes both documents, so the text written next comes from a complete layout and can be
    // compared with the one kept above.
    Flow::finishAllPendingLayout();
    // Compares inside a plain truth check, so a failure prints the short message instead of two
    // complete files.
    EXPECT_TRUE(pendingFile == written(*saved)) << "the file differs once the layout is finished";

    DocumentOpenReport report;
    const std::unique_ptr<Document> copy = read(pendingFile, report);
    ASSERT_TRUE(copy);
    EXPECT_EQ(textOf(copy->getBodyPages().getFlowManager().flowAt(0)), textOf(savedFlow));
}

// The suite's start-up installs the file format behind the document's own entry points.
TEST(WholeDocumentFileTest, WriteToStreamGoesThroughTheInstalledFormat)
{
    Document document(210.0, 297.0, 1, 1, false);
    // A margin set by hand gives the text something particular to this document, so equal output
    // means that the document's own settings were written.
    document.getMargins().top = 33.0;
    std::ostringstream out;
    document.writeToStream(out);
    EXPECT_EQ(out.str(), written(document));
}

const std::string kFileStart = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<q7:File>\n<Header>\n"
                               "<DocumentVersion year=\"2026\" letter=\"a\" />\n</Header>\n";

// A closed outline 50 wide and 40 high, placed at x and 20. The frame text goes inside the Graphic
// element, and an empty string gives a plain rectangle. std::to_string writes plain decimals, so
// 10 becomes 10.000000 and 1e39 is spelled out in full digits without an exponent.
std::string rectangleElement(double x, const std::string& frame)
{
    return "<DEGraphic x=\"" + std::to_string(x) +
           "\" y=\"20\" angle=\"0\">\n<Graphic>\n<GenericShape>\n<Path>\n<Contour is_closed=\"true\">\n<PolyLine>\n"
           "<Position x=\"0\" y=\"0\"/>\n<Position x=\"0\" y=\"40\"/>\n<Position x=\"50\" y=\"40\"/>\n"
           "<Position x=\"50\" y=\"0\"/>\n</PolyLine>\n</Contour>\n</Path>\n</GenericShape>\n" +
           frame + "</Graphic>\n<Runaround enabled=\"0\"/>\n</DEGraphic>\n";
}

/// A document of the versions with one master spread for all pages: a linked frame and a
/// plain rectangle on it.
std::string legacyDocument(bool facingBody)
{
    // The page width of 200 and the positions 10 and 120 are what the conversion test calculates
    // with. The Body has pages but no spreads of its own, and the frame refers to the flow by the
    // id 3 declared ahead of it.
    return kFileStart + "<Document page_width=\"200\" page_height=\"300\" no_of_layers=\"1\">\n" +
           "<Master no_of_pages=\"1\" facing_pages=\"0\">\n<Flow id=\"3\" no_layout_containers=\"1\">\n"
           "<Para><Text>Running head</Text></Para>\n</Flow>\n<Spread>\n<Layer>\n" +
           rectangleElement(10, "<BoundedLC no_columns=\"1\" flow_ID=\"3\" index_in_flow=\"0\"/>\n") +
           rectangleElement(120, "") + "</Layer>\n</Spread>\n</Master>\n<Body no_of_pages=\"4\" facing_pages=\"" +
           (facingBody ? "1" : "0") + "\">\n</Body>\n</Document>\n</q7:File>\n";
}

// Follows one master page with two elements through the conversion for four body pages. Facing
// pages give master spreads of 1, 2 and 1 pages with 2, 4 and 2 elements, and single pages give 1,
// 1 and 1 with 2 each.
TEST(WholeDocumentFileTest, SingleMasterDocumentsGetFirstInnerAndLastMasterSpreads)
{
    struct Case {
        bool facing;
        std::vector<std::size_t> pagesPerSpread;
        std::vector<std::size_t> elementsPerSpread;
    };
    for (const Case& c : {Case{true, {1, 2, 1}, {2, 4, 2}}, Case{false, {1, 1, 1}, {2, 2, 2}}}) {
        DocumentOpenReport report;
        std::unique_ptr<Document> document = read(legacyDocument(c.facing), report);
        ASSERT_TRUE(document);
        // The header names a version, and a file is not reported as older merely because it has
        // the single master spread.
        EXPECT_TRUE(report.olderVersion == false);
        PageManager& master = document->getMasterPages();
        EXPECT_EQ(master.isFacingPages(), c.facing);
        std::vector<std::size_t> pages;
        std::vector<std::size_t> elements;
        for (std::size_t s = 0; s < master.getSpreadCount(); ++s) {
            pages.push_back(master.getSpread(s).getPageCount());
            elements.push_back(elementsOf(master, s, 0).size());
        }
        EXPECT_EQ(pages, c.pagesPerSpread) << "facing " << c.facing;
        EXPECT_EQ(elements, c.elementsPerSpread) << "facing " << c.facing;

        // Each copy of the frame has a flow of its own holding the master's text.
        FlowManager& flows = master.getFlowManager();
        // One of every two elements is a text frame, so half the inner spread's elements are
        // frames, with one more on the first and on the last spread. Facing pages give 1 + 4 / 2 +
        // 1 = 4 flows, single pages 1 + 2 / 2 + 1 = 3.
        ASSERT_EQ(flows.size(), 1 + c.elementsPerSpread[1] / 2 + 1) << "facing " << c.facing;
        for (std::size_t i = 0; i < flows.size(); ++i) {
            EXPECT_EQ(textOf(flows.flowAt(i)), "Running head|");
            EXPECT_EQ(flows.flowAt(i).lcInfos().size(), 1u);
        }
        // The elements come page by page: 0 and 1 are the frame and rectangle of the left page, 2
        // and 3 their copies on the right page.
        const std::vector<DE_IF*> inner = elementsOf(master, 1, 0);
        const Flow* firstPageFlow = elementsOf(master, 0, 0)[0]->getBoundedLayoutContainer()->flow();
        EXPECT_NE(inner[0]->getBoundedLayoutContainer()->flow(), firstPageFlow);
        if (c.facing) {
            // The page is 200 wide, so the frame at 10 moves to 210 and the rectangle at 120 to
            // 320.
            EXPECT_EQ(inner[2]->getLocation().position.x, 210.0) << "the right page's copy moves one page width";
            EXPECT_EQ(inner[3]->getLocation().position.x, 320.0);
        }

        // Once converted, the document is written and read as it is now.
        const std::string converted = written(*document);
        DocumentOpenReport again;
        std::unique_ptr<Document> reread = read(converted, again);
        ASSERT_TRUE(reread);
        EXPECT_EQ(reread->getMasterPages().getSpreadCount(), 3u);
        EXPECT_EQ(written(*reread), converted);
    }
}

TEST(WholeDocumentFileTest, DamagedWholeDocumentsAreRefusedWithAMessage)
{
    const std::string document = "<Document page_width=\"200\" page_height=\"300\" no_of_layers=\"1\">\n";
    const auto inDocument = [&](const std::string& body) {
        return kFileStart + document + body + "</Document>\n</q7:File>\n";
    };
    // Pages and layers are limited by their product as well as one by one: 100000 pages with 100
    // layers make 10,000,000, far above the 100000 allowed. Frame positions are stored from 0 but
    // reported from 1, so index 5 appears as frame 6. Where a page dimension is left out, the
    // messages show 210 or 297.
    const struct {
        const char* what;
        std::string file;
        const char* message;
    } cases[] = {
        {"no document at all", kFileStart + "</q7:File>\n", "The file holds no Document"},
        {"two documents", kFileStart + document + "</Document>\n" + document + "</Document>\n</q7:File>\n",
         "more than one Document"},
        {"more spreads than pages", inDocument("<Body no_of_pages=\"1\"><Spread/><Spread/></Body>"),
         "more spreads than the 1 pages of Body"},
        {"more layers than the document has",
         inDocument("<Body no_of_pages=\"1\"><Spread><Layer/><Layer/></Spread></Body>"), "more layers"},
        {"a spread outside the pages", inDocument("<Spread/>"), "A Spread lies outside Master and Body"},
        {"a layer outside a spread", inDocument("<Body><Layer/></Body>"), "A Layer lies outside a Spread"},
        {"a huge page count", inDocument("<Body no_of_pages=\"999999999\"/>"), "asks for 999999999 pages and 1 layers"},
        {"more pages of layers than memory should hold",
         kFileStart + "<Document no_of_layers=\"100\"><Body no_of_pages=\"100000\"/></Document></q7:File>",
         "asks for 100000 pages and 100 layers, more than the 100000 pages times layers"},
        {"a negative page count", inDocument("<Master no_of_pages=\"-3\"/>"),
         "The file asks for -3 master pages, but a document has at least one on line 7"},
        {"no body pages", inDocument("<Body no_of_pages=\"0\"/>"),
         "The file asks for 0 body pages, but a document has at least one"},
        {"a huge layer count", kFileStart + "<Document no_of_layers=\"100000\"></Document></q7:File>",
         "The file asks for 100000 layers, but a document has 1 to 100 on line 6"},
        {"no layers", kFileStart + "<Document no_of_layers=\"0\"></Document></q7:File>",
         "The file asks for 0 layers, but a document has 1 to 100"},
        {"a page size that is not a number", kFileStart + "<Document page_width=\"nan\"></Document></q7:File>",
         "The file gives a page size of nan by 297 mm, but a page needs a positive width and height"},
        {"a page size too large to hold", kFileStart + "<Document page_height=\"1e308\"></Document></q7:File>",
         "page size of 210 by inf mm"},
        {"a page without width", kFileStart + "<Document page_width=\"0\"></Document></q7:File>",
         "page size of 0 by 297 mm"},
        {"a frame beyond its flow's chain",
         inDocument("<Body><Flow id=\"1\" no_layout_containers=\"1\"/><Spread><Layer><DEGraphic><Graphic>"
                    "<BoundedLC flow_ID=\"1\" index_in_flow=\"5\"/></Graphic></DEGraphic></Layer></Spread></Body>"),
         "The file is damaged: a text frame is placed as frame 6 of a story that has 1 frames on line"},
        {"a frame of a story with no frames",
         inDocument("<Body><Flow id=\"1\" no_layout_containers=\"0\"/><Spread><Layer><DEGraphic><Graphic>"
                    "<BoundedLC flow_ID=\"1\" index_in_flow=\"0\"/></Graphic></DEGraphic></Layer></Spread></Body>"),
         "The file is damaged: a text frame is placed as frame 1 of a story that has no frames on line"},
        {"a path frame of a story with a billion frames",
         inDocument("<Body><Flow id=\"1\" no_layout_containers=\"1000000000\"/><Spread><Layer><DEGraphic>"
                    "<Graphic><PathLC flow_ID=\"1\" index_in_flow=\"0\"/></Graphic></DEGraphic></Layer></Spread>"
                    "</Body>"),
         "The file is damaged: a text frame is placed as frame 1 of a story that has no frames on line"},
        {"a flow twice",
         inDocument("<Body><Flow id=\"2\"/><Flow id=\"2\"/></Body>"), "The flow 2 appears twice"},
        {"a second body", inDocument("<Master/><Body/><Body/>"), "more than one Body"},
        {"pages remade inside an element",
         inDocument("<Master><Flow id=\"1\" no_layout_containers=\"1\"/><Spread><Layer><DEGraphic><Graphic>"
                    "<BoundedLC flow_ID=\"1\" index_in_flow=\"0\"/><Master/></Graphic></DEGraphic></Layer>"
                    "</Spread></Master>"),
         "A Master lies outside the Document"},
        {"a truncated document", inDocument("<Body no_of_pages=\"2\"><Spread><Layer>").substr(0, 300),
         "on line"},
    };
    // Messages are matched by a part of their text, so some rows also fix the line number and
    // others leave it open. A refused file has to give null, and an error without line breaks.
    for (const auto& c : cases) {
        DocumentOpenReport report;
        EXPECT_EQ(readDocumentData(c.file, report), nullptr) << c.what;
        EXPECT_NE(report.error.find(c.message), std::string::npos) << c.what << ": " << report.error;
        EXPECT_EQ(report.error.find('\n'), std::string::npos) << c.what << ": one line for the user";
    }
}

// A file counts as a document only if a Header comes directly inside the file element and before
// the Document. The error is compared as a whole here, so a change of wording has to be made in
// this test too.
TEST(WholeDocumentFileTest, XMLWithoutTheFileHeaderIsRefusedAsNotADocument)
{
    const std::string page = "<Document page_width=\"200\" page_height=\"300\" no_of_layers=\"1\"><Body/></Document>";
    const struct {
        const char* what;
        std::string file;
    } notDocuments[] = {
        {"a bare Document root", "<?xml version=\"1.0\"?>\n" + page},
        {"the file element without its header", "<q7:File>" + page + "</q7:File>"},
        {"a header inside the document, not before it",
         "<q7:File><Document><Header/><Body/></Document></q7:File>"},
    };
    for (const auto& c : notDocuments) {
        DocumentOpenReport report;
        EXPECT_EQ(readDocumentData(c.file, report), nullptr) << c.what;
        EXPECT_EQ(report.error, "This file is not a Pagewick Vuzuzuzaz document: it has no document header") << c.what;
    }

    // An old file whose header has no version still opens, as an older document.
    DocumentOpenReport report;
    // An empty Header is enough to be accepted. What the missing version changes is the
    // olderVersion flag, which the converted documents above leave unset.
    EXPECT_NE(readDocumentData("<q7:File><Header/>" + page + "</q7:File>", report), nullptr) << report.error;
    EXPECT_TRUE(report.olderVersion);
}

TEST(WholeDocumentFileTest, GraphicLinksKeepTheirTextButOnlyValidURLsReachTheCache)
{
    std::string graphic = rectangleElement(1, "");
    const std::string link = "<GraphicLink><Url>not a url</Url></GraphicLink>\n";
    // Inserts the link just before the closing tag, so it belongs to the element itself and stands
    // beside its Graphic, not inside it.
    graphic.insert(graphic.find("</DEGraphic>"), link);
    // The link follows the member and comes before the group's closing tag, so it is the group
    // that carries the address and not the rectangle.
    const std::string group = "<DEGrouper x=\"0\" y=\"0\">" + rectangleElement(5, "") +
                              "<GraphicLink><Url>mailto:a@example.org</Url></GraphicLink></DEGrouper>\n";
    const std::string file = kFileStart + "<Document>\n<Body>\n<Spread>\n<Layer>\n" + graphic + group +
                             "</Layer>\n</Spread>\n</Body>\n</Document>\n</q7:File>\n";
    RecordingURLCache urls;
    DocumentOpenReport report;
    std::unique_ptr<Document> document = read(file, report, {&urls, nullptr});
    ASSERT_TRUE(document);
    const std::vector<DE_IF*> elements = elementsOf(document->getBodyPages(), 0, 0);
    ASSERT_EQ(elements.size(), 2u);
    // The unusable text is kept in the model, so saving the document again would not lose what the
    // user typed. Only the mailto address is expected in the cache.
    EXPECT_EQ(elements[0]->getHyperlink().getURL(), "not a url");
    EXPECT_EQ(elements[1]->getHyperlink().getURL(), "mailto:a@example.org");
    EXPECT_EQ(urls.urls, (std::vector<std::string>{"mailto:a@example.org"}));
}

TEST(WholeDocumentFileTest, ElementsThatCannotDrawAreDroppedAndRepairsAreReported)
{
    // The first element has no graphic and the first group no members, so both go. The second
    // group has an undefined x, and its rectangle lies at 1e39, beyond the range of a float, so
    // both coordinates are repaired and the group stays.
    const std::string file =
        kFileStart + "<Document no_of_layers=\"1\">\n<Body no_of_pages=\"1\">\n<Spread>\n<Layer>\n" +
        "<DEGraphic x=\"1\" y=\"1\"><Runaround/></DEGraphic>\n<DEGrouper x=\"0\" y=\"0\"></DEGrouper>\n" +
        "<DEGrouper x=\"nan\" y=\"0\">" + rectangleElement(1e39, "") + "</DEGrouper>\n" +
        "</Layer>\n</Spread>\n</Body>\n</Document>\n</q7:File>\n";
    DocumentOpenReport report;
    std::unique_ptr<Document> document = read(file, report);
    ASSERT_TRUE(document);
    const std::vector<DE_IF*> elements = elementsOf(document->getBodyPages(), 0, 0);
    ASSERT_EQ(elements.size(), 1u) << "a graphic-less element and an empty group are dropped";
    EXPECT_TRUE(elements[0]->isGroup());
    // Two repairs of the same kind become one warning with a count at its end, instead of two
    // equal lines.
    const std::string repaired = "Coordinate found with an undefined X value. This has been set to 1. (2 times)";
    EXPECT_EQ(report.warnings, (std::vector<std::string>{repaired}));
}

TEST(WholeDocumentFileTest, UnusableMarginsAndBleedsAreRepairedAndNeverWrittenBack)
{
    // The values cover nan and inf in different spellings, and 1e308 and 1e39, which a double can
    // hold but a float cannot. The usable values 12 and 2 stand among them to show that a repair
    // leaves its neighbours alone.
    const std::string file =
        kFileStart + "<Document>\n<Margins left_margin=\"nan\" right_margin=\"inf\" top_margin=\"1e308\" "
                     "bottom_margin=\"12\"/>\n<Bleed left_bleed=\"-inf\" right_bleed=\"2\" top_bleed=\"NAN\" "
                     "bottom_bleed=\"1e39\" use=\"1\" cutMarkLength=\"nan\"/>\n<Body/>\n</Document>\n</q7:File>\n";
    DocumentOpenReport report;
    std::unique_ptr<Document> document = read(file, report);
    ASSERT_TRUE(document);
    const MarginManager& margins = document->getMargins();
    EXPECT_EQ((std::vector<double>{margins.left, margins.right, margins.top, margins.bottom}),
              (std::vector<double>{15, 15, 15, 12}));
    const BleedInfo& bleed = document->getBleed();
    EXPECT_EQ((std::vector<double>{bleed.left, bleed.right, bleed.top, bleed.bottom, bleed.cutMarkLength}),
              (std::vector<double>{0, 2, 0, 0, 6}));
    // Warnings are gathered by kind, with three margins and three bleeds counted together. The
    // single cut mark repair has no count after it.
    EXPECT_EQ(report.warnings,
              (std::vector<std::string>{"Margin found with an undefined value. This has been set to 15. (3 times)",
                                        "Bleed found with an undefined value. This has been set to 0. (3 times)",
                                        "Cut mark length found with an undefined value. This has been set to 6."}));

    // A value that reached the model some other way is still not written as "nan" or "inf".
    document->getMargins().left = std::numeric_limits<double>::quiet_NaN();
    document->getBleed().top = std::numeric_limits<double>::infinity();
    const std::string saved = written(*document);
    // Searches the whole text and not just these two attributes, so a new element or attribute
    // name containing "nan" or "inf" would fail here as well.
    EXPECT_EQ(saved.find("nan"), std::string::npos);
    EXPECT_EQ(saved.find("inf"), std::string::npos);
    DocumentOpenReport again;
    // Reading the result without a warning shows that the writer put usable numbers in place of
    // the two bad ones, and did not merely spell them differently.
    ASSERT_TRUE(read(saved, again));
    EXPECT_TRUE(again.warnings.empty()) << again.warnings.front();
}

// The index is the frame's place in the chain, counted from 0, and need not follow the order of
// the frames in the file.
std::string frame(int flowId, int index)
{
    return "<BoundedLC no_columns=\"1\" flow_ID=\"" + std::to_string(flowId) + "\" index_in_flow=\"" +
           std::to_string(index) + "\"/>\n";
}

// The text is put in as it stands, without escaping, so it must not contain characters that mean
// something in XML.
std::string flowElement(int id, int containers, const std::string& text)
{
    return "<Flow id=\"" + std::to_string(id) + "\" no_layout_containers=\"" + std::to_string(containers) +
           "\"><Para><Text>" + text + "</Text></Para></Flow>\n";
}

/// The elements of the body's first layer, group members in place of their groups.
std::vector<DE_IF*> graphicsOf(Document& document)
{
    std::vector<DE_IF*> graphics;
    std::vector<DE_IF*> pending = elementsOf(document.getBodyPages(), 0, 0);
    // Walks by index because the list grows during the loop, and an insertion would invalidate
    // iterators. Members are added at the end, so groups inside groups are opened in their turn,
    // and members come after the elements that stood on the layer itself.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (Group_IF* group = asGroup(*pending[i]))
            pending.insert(pending.end(), group->getMembers().begin(), group->getMembers().end());
        else
            graphics.push_back(pending[i]);
    }
    return graphics;
}

TEST(WholeDocumentFileTest, TextWhoseFramesNameAMissingFlowIsPlacedInThoseFrames)
{
    // These texts are compared in full, and a repair made twice gets " (2 times)" added to the
    // first of them in the rows below.
    const std::string placed = "Text found whose frames name a missing flow. It has been placed in those frames.";
    const std::string removed = "Text found without a frame to show it. It has been removed.";
    // Flows whose id no frame names are given the frames that name a missing id, in file order:
    // with flows 1 and 2 and frames naming 8 and then 7, the frame of 8 gets "One" and that of 7
    // gets "Two". A flow that a frame does name keeps it, and a flow left without a frame is
    // removed with a warning.
    const struct {
        const char* what;
        std::string body; // the one spread's layer follows the flows written before it
        std::string layer;
        std::string flowsAfter;
        std::vector<std::string> texts;       // of the body's flows, in order
        // Chain order is not file order. In the first row the frame at x 10 has index 1 and the
        // one at 20 has index 0, so the expected list is 20, 10.
        std::vector<std::vector<double>> xs;  // of each flow's frames, in chain order
        std::vector<std::string> warnings;
    } cases[] = {
        {"all frames name a missing flow", flowElement(3, 2, "Lost"),
         rectangleElement(10, frame(9, 1)) + rectangleElement(20, frame(9, 0)), "", {"Lost|"}, {{20, 10}},
         {placed}},
        {"flows read after the frames that name them", "",
         rectangleElement(10, frame(5, 0)) + rectangleElement(20, frame(3, 0)),
         flowElement(3, 1, "Three") + flowElement(5, 1, "Five"), {"Three|", "Five|"}, {{20}, {10}},
         {placed + " (2 times)"}},
        {"frames of two missing flows go to the unclaimed flows in file order",
         flowElement(1, 1, "One") + flowElement(2, 1, "Two"),
         rectangleElement(10, frame(8, 0)) + rectangleElement(20, frame(7, 0)), "", {"One|", "Two|"},
         {{10}, {20}}, {placed + " (2 times)"}},
        {"a claimed flow keeps its frames", flowElement(1, 1, "Kept") + flowElement(2, 1, "Lost"),
         rectangleElement(10, frame(1, 0)) + rectangleElement(20, frame(9, 0)), "", {"Kept|", "Lost|"},
         {{10}, {20}}, {placed}},
        {"frames in a group", flowElement(3, 1, "Grouped"),
         "<DEGrouper x=\"0\" y=\"0\">" + rectangleElement(10, frame(9, 0)) + rectangleElement(20, "") +
             "</DEGrouper>\n",
         "", {"Grouped|"}, {{10}}, {placed}},
        {"no frame at all", flowElement(4, 1, "Gone"), rectangleElement(10, ""), "", {}, {}, {removed}},
        // The next graphic may well take the dropped one's place in memory.
        {"the only frame belonged to a graphic that was dropped", flowElement(4, 1, "Gone"),
         "<Graphic>" + frame(9, 0) + "</Graphic>\n" + rectangleElement(30, ""), "", {}, {}, {removed}},
    };
    for (const auto& c : cases) {
        const std::string file = kFileStart + "<Document>\n<Body no_of_pages=\"1\">\n" + c.body +
                                 "<Spread>\n<Layer>\n" + c.layer + "</Layer>\n</Spread>\n" + c.flowsAfter +
                                 "</Body>\n</Document>\n</q7:File>\n";
        DocumentOpenReport report;
        std::unique_ptr<Document> document = read(file, report);
        ASSERT_TRUE(document) << c.what;
        EXPECT_EQ(report.warnings, c.warnings) << c.what;
        const std::vector<DE_IF*> elements = graphicsOf(*document);
        FlowManager& flows = document->getBodyPages().getFlowManager();
        std::vector<std::string> texts;
        std::vector<std::vector<double>> xs;
        for (std::size_t i = 0; i < flows.size(); ++i) {
            texts.push_back(textOf(flows.flowAt(i)));
            // Starts an empty list for each flow even if no frame is found for it, so that both
            // result lists stay in step and a flow without frames shows up as a difference.
            xs.emplace_back();
            // A flow knows its containers but not where they lie on the page, so each one is
            // matched by address with the graphic that owns it, and that graphic's x identifies
            // the frame.
            for (const LCInfo& info : flows.flowAt(i).lcInfos())
                for (DE_IF* element : elements)
                    if (element->getBoundedLayoutContainer() == info.layoutContainer())
                        xs.back().push_back(element->getLocation().position.x);
        }
        EXPECT_EQ(texts, c.texts) << c.what;
        EXPECT_EQ(xs, c.xs) << c.what;

        // Saved, the repaired links read without a warning.
        DocumentOpenReport again;
        // The flow count is compared again after the save, because a repair that existed only in
        // memory would leave the wrong links in the file and bring the warning back.
        std::unique_ptr<Document> reread = read(written(*document), again);
        ASSERT_TRUE(reread) << c.what;
        EXPECT_TRUE(again.warnings.empty()) << c.what << ": " << again.warnings.front();
        EXPECT_EQ(reread->getBodyPages().getFlowManager().size(), c.texts.size()) << c.what;
    }
}

} // namespace
} // namespace Q7_NS::test
