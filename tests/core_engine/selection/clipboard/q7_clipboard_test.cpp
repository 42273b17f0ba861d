// The engine clipboard: counts and flags, copies of text and images handed to the platform at
// once, a reload that takes only the platform's counts and reads its data on first access.

#include "core_engine/document/q7_content_reader.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/selection/q7_clipboard.h"
#include "core_engine/shapes/q7_shape.h"
#include "support/fake_render_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS::test {
namespace {

// Drives a Clipboard against an in-memory pasteboard whose call log shows when the clipboard turns
// to the platform and when it holds back. The counts announced on the fake are reported only after
// an update, and its texts and images are made only in getData, so the tests can tell counting
// from reading. Copies of text and images go out at once, reloads wait for the first access, and
// lent texts are matched on their return by the generation number taken beforehand. setup has to
// come before the setters; the fixture sees to that, and the last test leaves it out.
std::u32string textOf(const ContentStream_IF& stream)
{
    std::u32string text;
    for (auto it = stream.begin(); it != stream.end(); ++it)
        text += static_cast<char32_t>((*it)->getCodePoint());
    return text;
}

/// A pasteboard in memory that logs the calls the clipboard makes.
class RecordingPlatformClipboard : public PlatformClipboard_IF {
public:
    // Moves the announced counts into the reported ones. Until this runs the count getters keep
    // their old answers, so a test can change the announced fields without the clipboard seeing
    // it.
    void updateAvailableDataTypes() override
    {
        log.push_back("update");
        m_text = announcedText;
        m_images = announcedImages;
    }
    void clear() override
    {
        // The announced counts survive, so a later update brings them back; the lending test
        // announces one text once and clears before each case.
        log.push_back("clear");
        m_text = m_images = 0;
    }
    bool hasFiles() const override { return files; }
    uint64_t getTextCount() const override { return m_text; }
    uint64_t getImageCount() const override { return m_images; }
    // Reads the half-open range from first up to but not including end. Only the latest text is
    // kept in written, and the count becomes 1 rather than growing.
    void setText(const ContentStream_IF&, ContentItemPosition first, ContentItemPosition end) override
    {
        std::u32string text;
        for (; first != end; ++first)
            text += static_cast<char32_t>((*first)->getCodePoint());
        log.push_back("setText");
        written = text;
        m_text = 1;
    }
    void setImages(const std::vector<RenderImage_IF*>& images) override
    {
        // The logged number is the size of the whole list handed over, so a test can tell a full
        // list from the newest images alone.
        log.push_back("setImages " + std::to_string(images.size()));
    }
    void getData(ClipboardTexts& streams, ClipboardImages& images) override
    {
        log.push_back("getData");
        // Delivers as many items as are announced at the time of the read, whatever the last
        // update reported, and adds them to the lists without emptying them first.
        for (uint64_t i = 0; i < announcedText; ++i) {
            auto stream = std::make_unique<ContentStream>();
            appendTextRunItems(*stream, decodeUTF8("from platform"), {});
            streams.push_back(std::move(stream));
        }
        for (uint64_t i = 0; i < announcedImages; ++i)
            images.push_back(std::make_unique<pw_test::FakeRenderImage>(10, 10));
    }

    // The calls in order. The flag and count getters leave no entry, so an expected log need not
    // say how often the clipboard asks for them.
    std::vector<std::string> log;
    std::u32string written;
    // What the next update will report and getData will deliver; set by the tests.
    uint64_t announcedText = 0;
    uint64_t announcedImages = 0;
    // Handed out by hasFiles directly, with no update in between.
    bool files = false;

private:
    // The reported counts, which an update fills and a clear sets to zero; setText touches the
    // text count only.
    uint64_t m_text = 0;
    uint64_t m_images = 0;
};

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { m_clipboard.setup(&m_platform); }

    // Puts the text in front with no paragraph mark of its own, so offsets from begin() count its
    // characters: in "hello world", 6 to 11 is "world".
    Flow& flowWith(const std::string& text)
    {
        Flow& flow = m_flows.createFlow();
        ContentStream content;
        appendTextRunItems(content, decodeUTF8(text), {});
        flow.insert(flow.begin(), content.begin(), content.end());
        return flow;
    }

    FlowManager m_flows;
    RecordingPlatformClipboard m_platform;
    // Declared last and so destroyed first, while the flows and the platform it was given still
    // exist.
    Clipboard m_clipboard;
};

TEST_F(ClipboardTest, CopiedTextIsHeldAndPutOnThePlatformAtOnce)
{
    Flow& flow = flowWith("hello world");
    const Flow& source = flow;
    // The "clear" in the expected log comes from this call; setContentStream does not clear by
    // itself, as the second copy below shows by adding to the held streams.
    m_clipboard.clear();
    m_clipboard.setContentStream(flow, std::next(source.begin(), 6), std::next(source.begin(), 11));
    EXPECT_EQ(m_platform.log, (std::vector<std::string>{"clear", "setText"}));
    EXPECT_EQ(m_platform.written, U"world");
    ASSERT_EQ(m_clipboard.getContentStreams().size(), 1u);
    EXPECT_EQ(textOf(*m_clipboard.getContentStreams()[0]), U"world");
    EXPECT_EQ(m_clipboard.numContentStreams(), 1u);
    // A second copy without clearing still reports one text.
    m_clipboard.setContentStream(flow, source.begin(), std::next(source.begin(), 5));
    EXPECT_EQ(m_clipboard.numContentStreams(), 1u);
    // Count and list part here: the first copy's stream is still held beside the new one, while
    // one text is reported.
    EXPECT_EQ(m_clipboard.getContentStreams().size(), 2u);

    // An empty range is refused with the assertion line and changes nothing.
    ScopedLogCapture log;
    m_clipboard.setContentStream(flow, source.begin(), source.begin());
    EXPECT_TRUE(log.contains("rangeStart != rangeEnd"));
    EXPECT_TRUE(log.contains("engine/source/core_engine/q7_clipboard"));
    EXPECT_EQ(m_clipboard.getContentStreams().size(), 2u);
}

TEST_F(ClipboardTest, AReloadTakesCountsAndReadsTheDataOnceOnFirstAccess)
{
    m_platform.announcedText = 1;
    m_platform.announcedImages = 2;
    m_platform.files = true;
    m_clipboard.updateFromPlatform();
    EXPECT_EQ(m_clipboard.numContentStreams(), 1u);
    EXPECT_EQ(m_clipboard.numImages(), 2u);
    EXPECT_TRUE(m_clipboard.isFromFiles());
    EXPECT_TRUE(m_clipboard.isPlatformDataPending());
    EXPECT_EQ(m_platform.log, std::vector<std::string>{"update"}) << "no data read yet";

    // Asking for graphics is enough to trigger the read, though the platform delivers only texts
    // and images; the list is empty, yet the log gains "getData".
    EXPECT_TRUE(m_clipboard.getGraphics().empty());
    EXPECT_EQ(m_platform.log, (std::vector<std::string>{"update", "getData"}));
    EXPECT_EQ(m_clipboard.getImages().size(), 2u);
    ASSERT_EQ(m_clipboard.getContentStreams().size(), 1u);
    EXPECT_EQ(textOf(*m_clipboard.getContentStreams()[0]), U"from platform");
    EXPECT_EQ(m_platform.log.size(), 2u) << "read once";

    // A setter after a reload cancels the pending read.
    m_clipboard.updateFromPlatform();
    // Setting a style takes the clipboard over. The two announced images must not turn up
    // afterwards, and the log must still end in "update".
    m_clipboard.setShapeStyle(GraphicStyle());
    EXPECT_FALSE(m_clipboard.isPlatformDataPending());
    EXPECT_TRUE(m_clipboard.getImages().empty());
    EXPECT_EQ(m_platform.log.back(), "update");
}

TEST_F(ClipboardTest, LentTextsComeBackOnlyToTheContentsTheyWereLentFrom)
{
    Flow& flow = flowWith("hello world");
    const Flow& source = flow;
    // A paste that takes a while borrows the texts; a change of the clipboard meanwhile would
    // otherwise delete them under it. Whether the clipboard changed while they were out:
    // nothing, another copy, another program's data, a clear.
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas can capture nothing and get the clipboard and
        // the flow as arguments.
        void (*change)(Clipboard&, Flow&);
        // The texts held after the return, joined into one string.
        std::u32string afterwards;
    };
    const Case cases[] = {
        {"unchanged: the same text can be pasted again", [](Clipboard&, Flow&) {}, U"hello"},
        {"another copy keeps its own text",
         [](Clipboard& clipboard, Flow& f) {
             const Flow& read = f;
             clipboard.clear();
             clipboard.setContentStream(f, std::next(read.begin(), 6), std::next(read.begin(), 11));
         },
         U"world"},
        {"another program's data is read instead", [](Clipboard& clipboard, Flow&) { clipboard.updateFromPlatform(); },
         U"from platform"},
        {"cleared: nothing comes back", [](Clipboard& clipboard, Flow&) { clipboard.clear(); }, U""},
    };
    // Matters to the case that reloads; the others never update, so the announcement stays unseen
    // there.
    m_platform.announcedText = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_clipboard.clear();
        m_clipboard.setContentStream(flow, source.begin(), std::next(source.begin(), 5));
        // Read before the change and handed back with the texts. Read any later, it could match
        // the new contents and let "hello" in beside "world".
        const uint64_t generation = m_clipboard.generation();
        ClipboardTexts lent = m_clipboard.lendContentStreams();
        ASSERT_EQ(lent.size(), 1u);
        EXPECT_TRUE(m_clipboard.getContentStreams().empty());
        EXPECT_EQ(m_clipboard.numContentStreams(), 1u) << "the counts stay while the texts are out";
        c.change(m_clipboard, flow);
        // In the reload case the platform's data is still unread at this point; the returned text
        // must be dropped, so that the loop below finds "from platform" alone.
        m_clipboard.giveBackContentStreams(std::move(lent), generation);
        std::u32string held;
        for (const std::unique_ptr<ContentStream_IF>& text : m_clipboard.getContentStreams())
            held += textOf(*text);
        EXPECT_EQ(held, c.afterwards);
    }
}

TEST_F(ClipboardTest, ImagesAndShapesAppendAndClearKeepsStyleValuesButDropsTheirFlags)
{
    pw_test::FakeRenderImage a(4, 4);
    pw_test::FakeRenderImage b(8, 8);
    m_clipboard.setImages({&a, &b});
    // Images append, 2 + 1 = 3, and the platform is given the full list of three again, not just
    // the new one.
    m_clipboard.setImages({&a});
    EXPECT_EQ(m_clipboard.numImages(), 3u);
    EXPECT_EQ(m_platform.log, (std::vector<std::string>{"setImages 2", "setImages 3"}));
    GenericShape square(PWPathDef(PWBounds(5.0, 5.0)), false);
    m_clipboard.setShapes({&square});
    m_clipboard.setShapes({&square, &square});
    EXPECT_EQ(m_clipboard.numShapes(), 3u);

    CSParaStyle indented;
    indented.layout.left_indent = 9.0;
    m_clipboard.setParaStyle(indented);
    m_clipboard.setShapeStyle(GraphicStyle());
    EXPECT_EQ(m_clipboard.hasParaStyle(), 1);
    m_clipboard.clear();
    EXPECT_EQ(m_clipboard.numImages(), 0u);
    EXPECT_EQ(m_clipboard.numShapes(), 0u);
    EXPECT_EQ(m_clipboard.hasParaStyle(), 0);
    EXPECT_EQ(m_clipboard.hasShapeStyle(), 0);
    EXPECT_EQ(m_clipboard.paraStyle().layout.left_indent, 9.0) << "the value stays, only its flag goes";
    // Writing the style's own value back is enough to raise its flag. The paragraph style still
    // holds its indent of 9.0 but must stay unflagged.
    m_clipboard.setCharStyle(m_clipboard.charStyle());
    EXPECT_EQ(m_clipboard.hasCharStyle(), 1);
    EXPECT_EQ(m_clipboard.hasParaStyle(), 0) << "one style's setter does not revive the others";

    // Graphics copied without images or text leave the platform alone; clearing frees their flows.
    Flow& flow = flowWith("frame text");
    // Remains the test's own; the store makes a separate copy and flow from it, and clear has to
    // free that flow.
    std::unique_ptr<DEGraphic> frame = makeDefaultTextDE();
    frame->getBoundedLayoutContainer()->appendToFlow(flow, m_flows);
    m_clipboard.getGraphics().setFromGraphics(std::vector<const DE_IF*>{frame.get()});
    EXPECT_EQ(m_clipboard.getGraphics().flows().size(), 1u);
    // Taken right before the clear, so the one extra entry expected is that call's.
    const std::size_t calls = m_platform.log.size();
    m_clipboard.clear();
    EXPECT_EQ(m_clipboard.getGraphics().flows().size(), 0u);
    EXPECT_EQ(m_platform.log.size(), calls + 1) << "only the platform's counts are cleared";
}

TEST(ClipboardSetup, SettersBeforeSetupAreRefusedAndLogged)
{
    // Built without the fixture, whose SetUp would have given it a platform.
    Clipboard clipboard;
    ScopedLogCapture log;
    clipboard.setShapeStyle(GraphicStyle());
    // With no platform there are no counts to take, so no read may be left pending either.
    clipboard.updateFromPlatform();
    EXPECT_EQ(clipboard.hasShapeStyle(), 0);
    EXPECT_FALSE(clipboard.isPlatformDataPending());
    EXPECT_TRUE(log.contains("setShapeStyle"));
    EXPECT_TRUE(log.contains("updateFromPlatform"));
}

} // namespace
} // namespace Q7_NS::test
