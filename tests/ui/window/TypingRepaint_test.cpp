// What the screen shows after typing over a text selection that runs from one page onto the
// next, painted as the window system paints it (only the regions the view asked for): every
// pixel of the view must equal a fresh paint of the whole view. A region the view draws but
// never asks the window system to show keeps the old text and highlight until scrolled.

#include "ui/window/DocViewHolder.h"
#include "ui/window/long_story_window.h"
#include "ui/window/view_frames.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/portrayal/q7_page_number_context.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "core_engine/tools/q7_text_tool.h"
#include "core_engine/tools/q7_visible_caret.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

using namespace Q7_NS;

namespace {

/// The content position of the first character on the middle line of a container.
std::optional<ContentPosition> middleOf(const LEFlowContainer_IF& container)
{
    if (container.baselineCount() == 0)
        return std::nullopt;
    const LEBaseline_IF& line = container.baselineAt(container.baselineCount() / 2);
    std::unique_ptr<IterRO_IF<LE_IF*>> children = line.getChildIteratorRO();
    for (children->first(); !children->isAtEnd(); children->next())
        if (const auto* item = interfaceCast<LE_CSItem_IF>(*children->current(), kLECSItemInterface))
            return item->contentPosition();
    return std::nullopt;
}

/// Whether the text tool's caret is in the shown half of its blink.
bool caretBlinkOn(const DocPresentationContext& context)
{
    const auto* tool = dynamic_cast<const TextTool*>(context.getTool());
    return tool && tool->caret() && tool->caret()->isBlinkOn();
}

TEST(TypingRepaint, TypingOverASelectionAcrossTwoPagesLeavesNoStalePixels)
{
    constexpr int kPages = 16;
    pw_test::LongStoryWindow story(kPages, QSize(900, 1000));
    ASSERT_TRUE(story.showExposed());
    Flow& flow = story.flow();
    DocPresentationContext& context = story.context();
    DocViewHolder& view = story.view();
    view.setFocus();
    context.setZoom(20.0);
    context.gotoPage(0, kShowAtCurrentZoom);
    context.setTool(kTextToolId);
    story.settle();

    // The first container of the flow on a later spread than the first: the next page's text.
    const std::vector<LEFlowContainer_IF*>& containers = flow.flowContainers();
    const Spread* firstSpread = PageNumberContext::instance().spreadOf(*containers.front());
    std::size_t next = 1;
    while (next < containers.size() && PageNumberContext::instance().spreadOf(*containers[next]) == firstSpread)
        ++next;
    ASSERT_LT(next, containers.size()) << "the story never reaches a second page";

    // Several rounds: the fault showed in about every second one.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::optional<ContentPosition> from = middleOf(*containers[next - 1]);
        const std::optional<ContentPosition> to = middleOf(*containers[next]);
        ASSERT_TRUE(from && to);
        FlowCursor start(&flow);
        start.setIterator(*from);
        FlowCursor end(&flow);
        end.setIterator(*to);
        context.selection().setTextRangeSelection(start, end, true, SelectionManager_IF::kCharacterMode);
        context.performRedraw();
        story.settle();
        const std::vector<const Spread*> shown = context.shownSpreads();
        ASSERT_NE(std::find(shown.begin(), shown.end(), PageNumberContext::instance().spreadOf(*containers[next])),
                  shown.end())
            << "the second page is not in view";

        const std::size_t before = flow.size();
        QTest::keyClick(&view, static_cast<char>('a' + round));
        ASSERT_LT(flow.size(), before) << "the key did not replace the selection";
        story.settle();
        const bool blinkOn = caretBlinkOn(context);
        const QImage painted = pw_test::onScreen(view);

        // The caret blinks on its own timer, and a slow build (the sanitizers) can pass a blink
        // between the two frames: the fresh frame is the first whose caret shows as it did.
        QImage fresh;
        for (int attempt = 0; attempt < 8; ++attempt) {
            context.requestRedraw(RA_FullModelRedraw);
            context.performRedraw();
            story.settle();
            fresh = pw_test::onScreen(view);
            if (caretBlinkOn(context) == blinkOn)
                break;
        }
        EXPECT_EQ(pw_test::frameDifference(painted, fresh), "");
    }
}

} // namespace
