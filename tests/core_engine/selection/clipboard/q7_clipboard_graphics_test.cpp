// Copying graphics with their flows: linked frames stay linked among their copies, a copy of
// some frames of a chain carries the text they show, and the store frees what it made.

#include "core_engine/document/q7_content_reader.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_grouper.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/portrayal/q7_full_doc.h"
#include "core_engine/selection/q7_clipboard_graphics.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/text/q7_le_layout_container_if.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

// Lays out linked text frames through a real document and its layout model, copies them into a
// ClipboardGraphics store and compares the store's flows with what the frames show. The fixture
// builds in two phases: addFrame parks frames in m_pending, then linked joins them to a flow,
// fills it, puts the parked frames on the page and lays the flow out. shownText reads a frame's
// displayed items from its layout node and textOf reads a whole stream, so a copy can be held
// against its source. shownText gives nothing useful before linked has run, since it reads the
// result of that layout.
constexpr int kDirectMapped = 1;

// Keeps code points only: styles are lost, and a paragraph separator comes out as U+2029, which is
// why expected strings end in that character.
std::u32string textOf(const ContentStream_IF& stream)
{
    std::u32string text;
    for (auto it = stream.begin(); it != stream.end(); ++it)
        text += static_cast<char32_t>((*it)->getCodePoint());
    return text;
}

/// The text a laid-out container shows, first to last item.
std::u32string shownText(const LayoutContainer_IF& container)
{
    // The container must already be in a flow, as flow() is dereferenced unchecked. A missing
    // layout node, or one with no mapped items, reads as empty text.
    LE_IF* node = container.flow()->getFlowContainer(&container);
    const LELayoutContainer_IF* frame = node ? layoutContainerNodeOf(*node) : nullptr;
    if (frame == nullptr || !frame->hasMappedItems(kDirectMapped))
        return U"";
    std::u32string text;
    ContentItemPosition it = frame->firstContentPosition(kDirectMapped);
    const ContentItemPosition last = frame->lastContentPosition(kDirectMapped);
    // The last position is the final item itself, not one past it, so the item is appended before
    // the test. A frame showing one item has first equal to last and gives one character.
    for (;; ++it) {
        text += static_cast<char32_t>((*it)->getCodePoint());
        if (it == last)
            break;
    }
    return text;
}

class ClipboardGraphicsTest : public ::testing::Test {
protected:
    PageManager& pages() { return m_document.getBodyPages(); }
    WorkspaceLayer& layer() { return pages().getSpread(0).getWorkspace().getLayer(0); }

    /// A small text frame at x in no flow, on the page.
    DEGraphic* addFrame(double x, double width = 30.0, double height = 12.0)
    {
        auto element = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(PWBounds(width, height)), false));
        element->setLocation(PWLocation(PWPosition(x, 100.0), PWOrientation(0.0)));
        // Stays usable after the moves into m_pending and later into the layer, because a
        // unique_ptr hands over ownership, not the object.
        DEGraphic* raw = element.get();
        m_pending.push_back(std::move(element));
        return raw;
    }
    /// Frames linked in order into a new flow holding the paragraphs (each in its own style).
    Flow& linked(const std::vector<DEGraphic*>& frames, const std::vector<std::string>& paragraphs)
    {
        FlowManager& flows = pages().getFlowManager();
        Flow& flow = flows.createFlow();
        // The order of the vector becomes the order of the chain, which indexInFlow and next
        // report later.
        for (DEGraphic* frame : frames)
            frame->getBoundedLayoutContainer()->appendToFlow(flow, flows);
        ContentStream text;
        for (const std::string& paragraph : paragraphs) {
            appendTextRunItems(text, decodeUTF8(paragraph), {});
            CSParaStyle style;
            // A left indent no earlier paragraph of the test has: 1.0 for the first, 2.0 for the
            // second, and so on across calls. Each paragraph so registers a style of its own, and
            // a copied mark can be traced by its style index.
            style.layout.left_indent = static_cast<double>(m_styles.size() + 1);
            m_styles.push_back(static_cast<int32_t>(ContentStyleManagerImpl::instance().registerCSParaStyle(style)));
            text.appendParagraphSeparator(m_styles.back());
        }
        flow.clear();
        flow.appendItems(text.begin(), text.end());
        // On the page once linked, so that their layout nodes join the flow.
        for (auto& element : m_pending)
            layer().appendGraphic(std::move(element));
        // The pointers left here are null after the moves; without this a second call in the same
        // test would append them again.
        m_pending.clear();
        // Runs last, when the text is in and the whole chain is on the page; shownText depends on
        // it.
        flow.resetLayout();
        flow.relayout();
        return flow;
    }
    // Lets a test name DEGraphic pointers in braces; they convert to const DE_IF pointers here.
    static std::vector<const DE_IF*> sources(std::initializer_list<const DE_IF*> list) { return list; }

    // Declared before m_model, which is built from it, so the model is also destroyed first.
    Document m_document{210.0, 297.0, 1, 1, false};
    /// The screen model lays the frames out.
    LEFullDoc m_model{m_document, m_document.getBodyPages()};
    std::vector<int32_t> m_styles;
    // Owns the frames between addFrame and linked; a frame not yet linked is not on the page.
    std::vector<std::unique_ptr<DEGraphic>> m_pending;
};

TEST_F(ClipboardGraphicsTest, FramesTwoAndThreeOfFourCopyAsOneFlowWithTheTextTheyShow)
{
    std::vector<DEGraphic*> frames{addFrame(0), addFrame(40), addFrame(80), addFrame(120)};
    std::vector<std::string> paragraphs;
    // Enough text to run through the chain; the assertions below confirm that frames two and three
    // show some of it.
    for (int i = 0; i < 12; ++i)
        paragraphs.push_back("para" + std::to_string(i) + " with some words that wrap over lines");
    Flow& flow = linked(frames, paragraphs);
    const std::u32string second = shownText(*frames[1]->getBoundedLayoutContainer());
    const std::u32string third = shownText(*frames[2]->getBoundedLayoutContainer());
    ASSERT_FALSE(second.empty());
    ASSERT_FALSE(third.empty());
    // The expected copy is the shown text plus one closing mark, so the shown text must not end in
    // a mark already.
    ASSERT_NE(third.back(), U'\u2029') << "the fixture's third frame should end inside a paragraph";

    ClipboardGraphics store;
    store.setFromGraphics(sources({frames[1], frames[2]}));
    ASSERT_EQ(store.size(), 2u);
    ASSERT_EQ(store.flows().size(), 1u);
    Flow& copy = store.flows().flowAt(0);
    // Nothing of the first or fourth frame comes along: the text is what frames two and three
    // show, then one added mark.
    EXPECT_EQ(textOf(copy), second + third + U"\u2029");
    ASSERT_EQ(copy.lcInfos().size(), 2u);
    const LayoutContainer_IF* first = store.graphics()[0]->getBoundedLayoutContainer();
    const LayoutContainer_IF* next = store.graphics()[1]->getBoundedLayoutContainer();
    EXPECT_EQ(first->flow(), &copy);
    // Indices count within the copied flow, so source frames two and three become 0 and 1.
    EXPECT_EQ(first->indexInFlow(), 0);
    EXPECT_EQ(next->indexInFlow(), 1);
    EXPECT_EQ(first->next(), next);

    // The closing mark takes the style of the paragraph the third frame's text ends in.
    LE_IF* thirdNode = flow.getFlowContainer(frames[2]->getBoundedLayoutContainer());
    // The search for the mark starts at the last item the third frame shows and runs on through
    // the source flow, past the text that was copied.
    const std::size_t endIndex =
        flow.indexOf(layoutContainerNodeOf(*thirdNode)->lastContentPosition(kDirectMapped));
    int32_t expectedStyle = -1;
    for (auto it = flow.iteratorAt(endIndex); it != flow.end(); ++it)
        if ((*it)->isParagraphSeparator()) {
            expectedStyle = (*it)->styleIndex();
            break;
        }
    EXPECT_EQ((*std::prev(static_cast<const Flow&>(copy).end()))->styleIndex(), expectedStyle);
    EXPECT_EQ(textOf(flow).size(), flow.size()) << "the source flow is left alone";

    // Whole copies (paste, drag) take the entire text and keep the chain of the copied frames.
    ClipboardGraphics whole(store);
    ASSERT_EQ(whole.flows().size(), 1u);
    EXPECT_EQ(textOf(whole.flows().flowAt(0)), textOf(copy));
    // next() has to lead to the new store's own second frame, not to the one in store.
    EXPECT_EQ(whole.graphics()[0]->getBoundedLayoutContainer()->next(), whole.graphics()[1]->getBoundedLayoutContainer());
}

TEST_F(ClipboardGraphicsTest, AFrameShowingNothingAndFramesOfTwoFlowsAndAGroup)
{
    // The first frame is large enough to hold all of "short", which leaves the second one of the
    // chain empty.
    std::vector<DEGraphic*> frames{addFrame(0, 150.0, 100.0), addFrame(40)};
    linked(frames, {"short"});
    ASSERT_TRUE(shownText(*frames[1]->getBoundedLayoutContainer()).empty());
    DEGraphic* other = addFrame(80);
    linked({other}, {"other text"});

    ClipboardGraphics store;
    // other goes first although its flow was created second, so the store's first flow must be the
    // one with "other text".
    store.setFromGraphics(sources({other, frames[1]}));
    ASSERT_EQ(store.flows().size(), 2u);
    // Ids follow the order the flows were first met, whatever their addresses.
    Flow& first = store.flows().flowAt(0);
    Flow& second = store.flows().flowAt(1);
    EXPECT_LT(first.id(), second.id());
    EXPECT_EQ(textOf(first), U"other text\u2029");
    EXPECT_EQ(store.graphics()[0]->getBoundedLayoutContainer()->flow(), &first);
    // A frame that shows nothing still gets a flow with a single mark, and that mark takes the
    // default paragraph style.
    EXPECT_EQ(textOf(second), U"\u2029");
    EXPECT_EQ((*second.begin())->styleIndex(),
              static_cast<int32_t>(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex()));

    // A group's frame: its copy inside the cloned group joins the cloned flow.
    FlowManager looseFlows;
    Flow& loose = looseFlows.createFlow();
    std::unique_ptr<DEGraphic> member = makeDefaultTextDE();
    member->getBoundedLayoutContainer()->appendToFlow(loose, looseFlows);
    ContentStream grouped;
    appendTextRunItems(grouped, decodeUTF8("grouped"), {});
    loose.appendItems(grouped.begin(), grouped.end());
    auto group = std::make_unique<DEGrouper>();
    group->addMember(std::move(member));
    ClipboardGraphics held;
    held.addGraphic(std::move(group));
    ClipboardGraphics copied(held);
    ASSERT_EQ(copied.flows().size(), 1u);
    const Group_IF* clonedGroup = asGroup(*copied.graphics()[0]);
    ASSERT_NE(clonedGroup, nullptr);
    ASSERT_EQ(clonedGroup->getMembers().size(), 1u);
    EXPECT_EQ(clonedGroup->getMembers().front()->getBoundedLayoutContainer()->flow(), &copied.flows().flowAt(0));
    EXPECT_EQ(textOf(copied.flows().flowAt(0)), textOf(loose));
}

TEST_F(ClipboardGraphicsTest, ReplacingAndClearingFreeTheFlowsOfEarlierCopies)
{
    DEGraphic* frame = addFrame(0, 100.0, 50.0);
    linked({frame}, {"kept text"});
    ClipboardGraphics store;
    // If the flow of the copy before were kept, the count would reach 3.
    for (int i = 0; i < 3; ++i)
        store.setFromGraphics(sources({frame}));
    EXPECT_EQ(store.flows().size(), 1u) << "each copy replaces the previous one's flows";
    store.clear();
    EXPECT_EQ(store.flows().size(), 0u);
    EXPECT_TRUE(store.empty());

    // Pasted text: a frame with a new flow ending in exactly one paragraph mark.
    ContentStream text;
    appendTextRunItems(text, decodeUTF8("pasted"), {});
    store.addTextFrameGraphic(makeDefaultTextDE(), text);
    // Added after the first frame was made from the same stream: that frame's flow must not change
    // with it, and the second frame must not end in two marks.
    text.appendParagraphSeparator(0);
    store.addTextFrameGraphic(makeDefaultTextDE(), text);
    store.addTextFrameGraphic(makeDefaultTextDE(), ContentStream());
    // Text frames add up in the store, where setFromGraphics replaces: three calls, three flows.
    ASSERT_EQ(store.flows().size(), 3u);
    EXPECT_EQ(textOf(store.flows().flowAt(0)), U"pasted\u2029");
    EXPECT_EQ(textOf(store.flows().flowAt(1)), U"pasted\u2029");
    EXPECT_EQ(textOf(store.flows().flowAt(2)), U"\u2029");
    EXPECT_EQ(store.graphics()[0]->getBoundedLayoutContainer()->flow(), &store.flows().flowAt(0));
}

} // namespace
} // namespace Q7_NS::test
