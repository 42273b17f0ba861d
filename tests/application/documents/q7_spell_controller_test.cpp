// The spelling controller's change of a word over real presentation contexts: it is made in the
// window it was asked for, as one undoable step of that window's document, whichever window is in
// front.

#include "core_engine/presentation/presentation_fixture.h"

#include "application/q7_spell_controller.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_flow_words.h"
#include "support/fake_application_manager.h"
#include "support/spelling_fakes.h"
#include "support/text_frames.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Q7_NS::test {
namespace {

/// A window's context on a document of one text frame, with the misspelt word selected.
struct Window {
    explicit Window(const std::string& text) : flow(pw_test::addTextFrame(document, PWPosition(20, 20), text))
    {
        FlowCursor from(&flow);
        from.setIterator(flow.iteratorAt(3));
        FlowCursor to(&flow);
        to.setIterator(flow.iteratorAt(10));
        context.selection().setTextRangeSelection(from, to, true, SelectionManager_IF::kWordMode);
    }
    std::string text() const { return utf8Text(flow.begin(), std::prev(flow.end())); }

    Document document{210.0, 297.0, 1, 1, false};
    Flow& flow;
    std::unique_ptr<BoundedView> view = makeRecordingView(PWExtents(400, 300));
    DocPresentationContext context{document, *view};
};

TEST(SpellController, AChangeIsMadeInTheWindowAskedForAsOneStepOfItsDocument)
{
    PlatformTimerSeam::Scoped timers{makeStillTimer};
    pw_test::FakeApplicationManager app;
    Window front("We recieve letters.");
    Window asked("So recieve parcels.");
    app.currentPC = &front.context;
    pw_test::KnowingSpellChecker checker;
    pw_test::SilentSpellingPanel panel;
    SpellController spelling(checker, panel);

    ASSERT_TRUE(spelling.changeSpelling(&asked.context, "receive"));
    EXPECT_EQ(asked.text(), "So receive parcels.");
    EXPECT_EQ(asked.document.getUndoCount(), 1U) << "one step, in the history of the window asked for";
    EXPECT_EQ(front.text(), "We recieve letters.");
    EXPECT_EQ(front.document.getUndoCount(), 0U) << "the window in front is not touched";
    asked.document.undo();
    EXPECT_EQ(asked.text(), "So recieve parcels.");
}

} // namespace
} // namespace Q7_NS::test
