/*
 * Exercises writing and reading of the document file format in memory, then saving to disk. A test
 * fills flows with items that carry style indices, gathers those indices in StylesInUse, and hands
 * both to the writer, which puts the styles ahead of the body. For the way back, the Fragment
 * wrapper is cut out of the text and the parser leaves the flows in its load context, from which
 * they are fetched. Styles are registered with one shared manager, so tests use the indices it
 * returns and write out only index 0.
 */
#include "core_engine/file/q7_document_writer.h"
#include "core_engine/file/q7_xml_reader.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_font_manager.h"

#include "support/fake_fonts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace Q7_NS::test {
namespace {

/// What a document is here: the flows and graphics the file's body holds, written in order.
class Fragment : public Persist_IF {
public:
    // Borrowed pointers: each part must outlive the write. They are written in vector order.
    std::vector<const Persist_IF*> parts;
    void persist(Archiver_IF& archiver) const override
    {
        ArchiverElement body("Fragment", archiver);
        for (const Persist_IF* part : parts)
            body.writeChild(*part);
    }
};

std::string written(const Fragment& fragment, const StylesInUse& inUse)
{
    std::ostringstream out;
    writeDocumentFile(out, inUse, fragment);
    return out.str();
}

// Picks out the held objects of type T by dynamic_cast and skips the others. The pointers are
// borrowed, so the context must outlive their use.
template <class T>
std::vector<T*> detached(XMLLoadContext& context)
{
    std::vector<T*> objects;
    for (auto& [name, object] : context.detachedObjects)
        if (auto* held = dynamic_cast<HeldObject<T>*>(object.get()))
            objects.push_back(held->get());
    return objects;
}

/// A file's fragment body is not a document element; the reader is told to take it as one.
std::string asReadable(std::string file)
{
    // Each tag is removed with its newline, at its first occurrence only; a tag that is absent is
    // passed over, since erase at npos would throw.
    for (const char* tag : {"<Fragment>\n", "</Fragment>\n"}) {
        const std::size_t at = file.find(tag);
        if (at != std::string::npos)
            file.erase(at, std::strlen(tag));
    }
    return file;
}

class DocumentFileTest : public ::testing::Test {
protected:
    void SetUp() override { installStandardFonts(); }

    uint32_t itemStyle(const std::string& fontName, double size, bool underline)
    {
        CSItemStyle style(nullptr, size);
        MarkupFont font = style.font;
        font.setFontByName(fontName);
        style.setMarkupFont(font);
        style.underline = underline;
        return ContentStyleManagerImpl::instance().registerCSItemStyle(style);
    }
    uint32_t paraStyle(int32_t justification)
    {
        CSParaStyle style;
        style.layout.justification_type = justification;
        // The layout has to be complete before registration, because the returned index is all
        // that leaves this function.
        style.updateLineHeight();
        return ContentStyleManagerImpl::instance().registerCSParaStyle(style);
    }
};

// The same item field holds a paragraph style index for U+2029 and an item style index for any
// other character. With style 5 and paragraph 2, "a" followed by U+2029 gives an item with 5, then
// one with 2.
void appendText(Flow& flow, const std::u32string& text, uint32_t style, uint32_t paragraph)
{
    for (char32_t c : text) {
        if (c == U'\u2029')
            flow.pushBack(std::make_unique<CodePointCSItem>(0x2029, static_cast<int32_t>(paragraph), 0));
        else
            flow.pushBack(std::make_unique<CodePointCSItem>(static_cast<int32_t>(c), static_cast<int32_t>(style), 0));
    }
}

TEST_F(DocumentFileTest, FileFrameStartsWithDeclarationRootAndVersions)
{
    Fragment nothing;
    const std::string file = written(nothing, StylesInUse());
    // rfind with position 0 can match only at the very start, so a result of 0 means the file
    // begins with this text.
    EXPECT_EQ(file.rfind("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<q7:File xmlns:xsi=\""
                         "http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"" +
                             std::string(kDocumentNamespace) + " quovant.xsd\" xmlns:q7=\"" + kDocumentNamespace +
                             "\" >\n<Header>\n<ApplicationVersionNumber major=\"1\" minor=\"0\" revision=\"0\" />\n"
                             "<DocumentVersion year=\"2026\" letter=\"a\" />\n</Header>\n<Colourspaces>\n"
                             "</Colourspaces>\n<Styles>\n</Styles>\n",
                         0),
              0u)
        << file;
    // The closing tag is 10 characters and its newline makes 11.
    EXPECT_EQ(file.substr(file.size() - 11), "</q7:File>\n");
}

TEST_F(DocumentFileTest, StyledTextRoundTripsByteIdenticalAndKeepsAMissingFontsName)
{
    const uint32_t plain = itemStyle("FakeSerif", 4.0, false);
    const uint32_t gone = itemStyle("GoneFont", 6.0, true);
    const uint32_t centred = paraStyle(2);
    Flow flow;
    appendText(flow, U"Hi ", plain, centred);
    appendText(flow, U"there]]>\u2029", gone, centred);
    // An empty paragraph in style 0. The item style 0 passed here reaches no item, as the text is
    // a separator alone, so it is absent from the item styles expected below.
    appendText(flow, U"\u2029", 0, 0);
    flow.enableRelayout();

    StylesInUse inUse;
    inUse.addContent(flow);
    EXPECT_EQ(inUse.itemStyles(), (std::set<uint32_t>{plain, gone}));
    EXPECT_EQ(inUse.paraStyles(), (std::set<uint32_t>{0, centred}));
    Fragment fragment;
    fragment.parts = {&flow};
    const std::string first = written(fragment, inUse);

    XMLLoadContext context;
    // Must be set before parsing, so that a flow read outside a document is kept for detached() to
    // find.
    context.keepDetachedObjects = true;
    ASSERT_TRUE(parseXMLData(asReadable(first), context)) << context.message << "\n" << first;
    EXPECT_FALSE(context.olderVersion);
    EXPECT_EQ(context.missingFontNames, (std::set<std::string>{"GoneFont"}));
    EXPECT_EQ(context.usedFontNames, (std::set<std::string>{"FakeSans", "FakeSerif"}));
    const std::vector<Flow*> flows = detached<Flow>(context);
    ASSERT_EQ(flows.size(), 1u);
    // A "]]>" that lost or gained a character on the way would change this count; 3 + 9 + 1 = 13
    // items were appended.
    EXPECT_EQ(flows[0]->size(), flow.size());

    // Sizes come back at the six decimals they were written with, so a style may intern anew
    // once; from the second save on the file stays the same.
    const auto resave = [](const Flow& content) {
        // Styles are collected again from the content just read, whose items may carry other
        // indices than the original flow.
        StylesInUse inUse;
        inUse.addContent(content);
        Fragment fragment;
        fragment.parts = {&content};
        return written(fragment, inUse);
    };
    const std::string second = resave(*flows[0]);
    XMLLoadContext again;
    again.keepDetachedObjects = true;
    ASSERT_TRUE(parseXMLData(asReadable(second), again)) << again.message;
    const std::vector<Flow*> readAgain = detached<Flow>(again);
    ASSERT_EQ(readAgain.size(), 1u);
    EXPECT_EQ(resave(*readAgain[0]), second);
    EXPECT_EQ(ContentStyleManagerImpl::instance().getCSItemStyleHandle(gone)->font.getFontName(), "GoneFont");
}

TEST_F(DocumentFileTest, SavingReplacesTheFileOnlyWhenTheWholeFileWasWritten)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(::testing::TempDir()) / "q7_document_save";
    // Clears what an aborted run left behind; a stray file would upset the entry count below.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "doc.q7").string();
    // The temporary stream closes at the end of the statement, so "old" is on disk before the save
    // starts.
    std::ofstream(path) << "old";

    /// Fails half-way through its element, as a model error would.
    class FailingPart : public Persist_IF {
    public:
        void persist(Archiver_IF& archiver) const override
        {
            ArchiverElement element("Half", archiver);
            // The exception unwinds through this element and the Fragment's; the save has to turn
            // it into a false result and an error text.
            throw std::runtime_error("model fault");
        }
    } failing;
    Fragment fragment;
    fragment.parts = {&failing};
    std::string error;
    EXPECT_FALSE(saveDocumentFile(path, StylesInUse(), fragment, error));
    EXPECT_NE(error.find("model fault"), std::string::npos) << error;
    std::stringstream kept;
    kept << std::ifstream(path).rdbuf();
    EXPECT_EQ(kept.str(), "old");
    // One entry means that the failed save left no partial file beside doc.q7.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);

    Fragment nothing;
    ASSERT_TRUE(saveDocumentFile(path, StylesInUse(), nothing, error)) << error;
    XMLLoadContext context;
    // The Fragment tags are left in here, so the parser stops at them; its message also shows that
    // the new content has replaced "old".
    EXPECT_FALSE(parseXMLDocument(path, context)) << "a bare fragment is no document";
    EXPECT_EQ(context.message.rfind("Unknown XML element Fragment", 0), 0u) << context.message;
    fs::remove_all(folder);
}

} // namespace
} // namespace Q7_NS::test
