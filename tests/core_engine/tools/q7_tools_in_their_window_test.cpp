// Tools act in the window they belong to: a context behind the one in front (the application
// manager's current one) draws, types and deletes in its own document, through that document's
// history, at its own caret, and leaves the front window's document and selection alone.

#include "core_engine/presentation/presentation_fixture.h"

#include "core_engine/commands/q7_record_lookup.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/tools/q7_tool_registry.h"
#include "support/fake_application_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Q7_NS::test {
namespace {

/// One window: a context over a document in a 400 by 300 mm view of its own.
struct Window {
    explicit Window(Document& document) : view(makeRecordingView(PWExtents(400, 300))), context(document, *view) {}
    ~Window() { context.deactivate(); }

    std::unique_ptr<BoundedView> view;
    DocPresentationContext context;
};

/// Two windows: the back one opened first and still active, then the front one, which the
/// application manager holds as current. Each tool is the application's one instance, as the
/// program has them; the front window keeps the pointer tool so that no tool is in both.
class ToolsBehindTheFront : public ::testing::Test {
protected:
    void SetUp() override
    {
        MouseManager::instance().setImpl(std::make_unique<RecordingCursor>());
        for (const long id : {kPointerToolId, kTextToolId, kTextBoxToolId, kLineSegToolId}) {
            m_tools[id] = (*toolFactories().find(id))();
            app.tools[id] = m_tools[id].get();
        }
    }
    void TearDown() override
    {
        front.reset();
        back.reset();
        MouseManager::instance().setImpl(nullptr);
    }

    /// Opens the back window on one document with the tool current, then the front one on the
    /// other (or the same) document, which becomes current.
    void open(Document& backDocument, Document& frontDocument, long backTool)
    {
        back = std::make_unique<Window>(backDocument);
        showFirstPageFitted(back->context, *back->view);
        back->context.setTool(backTool);
        front = std::make_unique<Window>(frontDocument);
        showFirstPageFitted(front->context, *front->view);
        ASSERT_EQ(app.getCurrentPC(), &front->context);
        ASSERT_TRUE(back->context.isActiveFlag());
    }

    PWPosition at(double x, double y)
    {
        return back->view->worldToDevice(back->context.getSpreadLocation().position + PWPosition(x, y));
    }
    /// A drag in the back window: a press, the drags the context takes as jitter, the release.
    void dragInBack(double x0, double y0, double x1, double y1)
    {
        DocPresentationContext& context = back->context;
        context.mouseMoved(at(x0, y0), 0, 0);
        context.mouseDown(at(x0, y0), 0, 1);
        for (int i = 0; i < 4; ++i)
            context.mouseDragged(at(x0, y0), PWPosition(), 0);
        context.mouseDragged(at((x0 + x1) / 2, (y0 + y1) / 2), PWPosition(), 0);
        context.mouseDragged(at(x1, y1), PWPosition(), 0);
        context.mouseUp(at(x1, y1), 0, 1);
    }

    void clickInBack(double x, double y)
    {
        back->context.mouseMoved(at(x, y), 0, 0);
        back->context.mouseDown(at(x, y), 0, 1);
        back->context.mouseUp(at(x, y), 0, 1);
    }

    static WorkspaceLayer& layer(Document& document)
    {
        return document.getBodyPages().getSpread(0).getWorkspace().getLayer(0);
    }
    static std::size_t graphicCount(Document& document) { return layer(document).getLayoutRoot().getChildCount(); }
    /// The text of the flow the context's caret stands in.
    static std::u32string caretText(DocPresentationContext& context)
    {
        std::u32string out;
        const TextSelection* text = context.selection().getTextSelection();
        if (text == nullptr || text->getFirstCursor().getFlow() == nullptr)
            return out;
        const Flow& flow = *text->getFirstCursor().getFlow();
        for (auto it = flow.begin(); it != flow.end(); ++it)
            out.push_back(static_cast<char32_t>((*it)->getCodePoint()));
        return out;
    }

    PlatformTimerSeam::Scoped timers{makeStillTimer};
    pw_test::FakeApplicationManager app;
    std::map<long, std::unique_ptr<Tool_IF>> m_tools;
    Document backDocument{210.0, 297.0, 1, 1, true};
    Document frontDocument{210.0, 297.0, 1, 1, true};
    std::unique_ptr<Window> back;
    std::unique_ptr<Window> front;
};

TEST_F(ToolsBehindTheFront, DrawingTypingAndDeletingGoIntoTheBackWindowsOwnHistory)
{
    open(backDocument, frontDocument, kLineSegToolId);
    struct Step {
        const char* name;
        std::function<void()> act;
        std::size_t graphics;
        std::size_t history;
        std::u32string text;
    };
    const Step steps[] = {
        {"a line drawn, from one click to the next",
         [this] {
             clickInBack(20, 20);
             clickInBack(80, 60);
         },
         1, 1, U""},
        {"a text box drawn",
         [this] {
             back->context.setTool(kTextBoxToolId);
             dragInBack(20, 100, 120, 140);
         },
         2, 2, U"\u2029"},
        {"typed",
         [this] {
             for (const char32_t c : std::u32string(U"abc"))
                 back->context.keyTyped(static_cast<uint32_t>(c));
         },
         2, 5, U"abc\u2029"},
        {"deleted backwards", [this] { back->context.deleteBackward(); }, 2, 6, U"ab\u2029"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(graphicCount(backDocument), step.graphics);
        EXPECT_EQ(backDocument.getUndoCount(), step.history) << "the back window's document keeps its edits";
        EXPECT_EQ(caretText(back->context), step.text);
        EXPECT_EQ(graphicCount(frontDocument), 0u);
        EXPECT_EQ(frontDocument.getUndoCount(), 0u) << "nothing went into the front window's history";
        EXPECT_EQ(app.getCurrentPC(), &front->context) << "the front window stays in front";
    }
    while (backDocument.undo() != nullptr) {
    }
    EXPECT_EQ(graphicCount(backDocument), 0u) << "the back window's history takes every edit back";
}

TEST_F(ToolsBehindTheFront, KeysInTheBackWindowEditAtItsCaretAndLeaveTheFrontSelection)
{
    // One document in both windows: the back one types into a text box of its own, the front
    // one has that box selected as a graphic.
    open(backDocument, backDocument, kTextBoxToolId);
    dragInBack(20, 100, 120, 140);
    for (const char32_t c : std::u32string(U"abc"))
        back->context.keyTyped(static_cast<uint32_t>(c));
    ASSERT_EQ(caretText(back->context), U"abc\u2029");
    ASSERT_EQ(graphicCount(backDocument), 1u);
    LE_IF& box = childAt(layer(backDocument).getLayoutRoot(), 0);
    front->context.selection().addGraphic(&box, true);
    const std::size_t history = backDocument.getUndoCount();

    back->context.deleteBackward();
    EXPECT_EQ(caretText(back->context), U"ab\u2029") << "deleted at the back window's caret";
    EXPECT_EQ(backDocument.getUndoCount(), history + 1);
    EXPECT_EQ(front->context.selection().numSelectedGraphics(), 1u) << "the front window's selection stays";
    EXPECT_EQ(front->context.selection().getTextSelection(), nullptr);

    ASSERT_NE(backDocument.undo(), nullptr);
    EXPECT_EQ(caretText(back->context), U"abc\u2029") << "the undo puts the caret back in the back window";
    EXPECT_EQ(front->context.selection().numSelectedGraphics(), 1u);
}

} // namespace
} // namespace Q7_NS::test
