// Two windows on one document, the second made by Window > New Window: what the window behind
// is sent (a tool's drawing, typing and deleting in a text box, a menu command) acts in that
// window, goes into the document's one history, and leaves the front window's selection alone.
// A click into a window that is not the active one acts there too.

#include "ui/services/DocumentProxy.h"
#include "ui/window/DocViewHolder.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/WindowCommands.h"

#include "application/q7_application_manager.h"
#include "core_engine/commands/q7_record_lookup.h"
#include "core_engine/commands/q7_tool_ids.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "ui/document_windows.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace Q7_NS;

class WindowBehindTest : public pw_test::DocumentWindowsTest {
protected:
    /// A window on a new one-page document holding two rectangles, side by side.
    DocWindowController* firstWindow()
    {
        std::unique_ptr<DocumentProxy> proxy = newDocument();
        for (const double x : {20.0, 120.0})
            addRectangle(*proxy->getQ7Document(), PWPosition(x, 30.0), 60.0, 40.0);
        return shown(new DocWindowController(std::move(proxy)), QSize(800, 700));
    }

    static DocViewHolder& view(DocWindowController& window) { return *window.organiser().docViewHolder(); }
    static DocPresentationContext& context(DocWindowController& window) { return *window.getDocPresentationContext(); }
    /// The view's widget point over a point of the current spread (millimetres).
    static QPointF widgetPoint(DocWindowController& window, double x, double y)
    {
        DocPresentationContext& pc = context(window);
        return view(window).widgetPoint(
            pc.getBoundedView().worldToDevice(pc.getSpreadLocation().position + PWPosition(x, y)));
    }
    static void mouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    }
    /// A press, moves with the button held (the first few are taken as a hand's jitter), the release.
    static void drag(DocWindowController& window, QPointF from, QPointF to)
    {
        DocViewHolder& holder = view(window);
        mouse(holder, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        mouse(holder, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 10; ++step)
            mouse(holder, QEvent::MouseMove, from + (to - from) * (step / 10.0), Qt::NoButton, Qt::LeftButton);
        mouse(holder, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    static void click(DocWindowController& window, QPointF at)
    {
        mouse(view(window), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        mouse(view(window), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        mouse(view(window), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    /// The text of the flow the window's caret stands in; empty without a caret.
    static std::u32string caretText(DocWindowController& window)
    {
        std::u32string out;
        const TextSelection* text = context(window).selection().getTextSelection();
        if (text == nullptr || text->getFirstCursor().getFlow() == nullptr)
            return out;
        const Flow& flow = *text->getFirstCursor().getFlow();
        for (auto it = flow.begin(); it != flow.end(); ++it)
            out.push_back(static_cast<char32_t>((*it)->getCodePoint()));
        return out;
    }
};

TEST_F(WindowBehindTest, WhatTheWindowBehindIsSentActsThereInTheDocumentsOneHistory)
{
    DocWindowController* back = firstWindow();
    ASSERT_TRUE(back->commands().validate(WindowTag::NewWindow).enabled);
    back->commands().perform(WindowTag::NewWindow);
    ASSERT_EQ(back->proxy()->windowControllers().size(), 2);
    auto* front = qobject_cast<DocWindowController*>(back->proxy()->windowControllers().back());
    ASSERT_NE(front, nullptr);
    windows.append(front);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(front));
    Document& document = back->document();
    ASSERT_EQ(&front->document(), &document);
    context(*back).setSnapToGrid(false);
    context(*back).setSnapToMargins(false);

    // The back window is worked in: a text box drawn and typed into. Then the other window comes
    // in front as far as the program is concerned, with the right-hand rectangle selected, while
    // the keyboard and the mouse stay with the window behind.
    workIn(*back);
    context(*back).setTool(kTextBoxToolId);
    drag(*back, widgetPoint(*back, 20, 120), widgetPoint(*back, 140, 170));
    ASSERT_EQ(context(*back).getToolId(), kTextToolId) << "the text tool follows a text box";
    QTest::keyClicks(&view(*back), "abc");
    ASSERT_EQ(caretText(*back), U"abc\u2029");
    ASSERT_EQ(layer(document).getLayoutRoot().getChildCount(), 3u);
    LE_IF& left = childAt(layer(document).getLayoutRoot(), 0);
    LE_IF& right = childAt(layer(document).getLayoutRoot(), 1);
    const DE_IF* const rightElement = right.getDE();
    manager->activatePC(context(*front));
    context(*front).selection().addGraphic(&right, true);
    ASSERT_EQ(manager->getCurrentPC(), &context(*front));
    const auto frontSelectionKept = [&] {
        const SelectionManager& selection = context(*front).selection();
        return selection.numSelectedGraphics() == 1 && selection.selectedGraphics().front()->getDE() == rightElement &&
               selection.getTextSelection() == nullptr;
    };
    std::size_t history = document.getUndoCount();

    QTest::keyClick(&view(*back), Qt::Key_Backspace);
    EXPECT_EQ(caretText(*back), U"ab\u2029") << "deleted at the back window's caret";
    EXPECT_EQ(document.getUndoCount(), history + 1);
    EXPECT_TRUE(frontSelectionKept());

    // A tool's drawing: a line, from one click to the next.
    context(*back).setTool(kLineSegToolId);
    history = document.getUndoCount();
    click(*back, widgetPoint(*back, 20, 200));
    click(*back, widgetPoint(*back, 120, 240));
    ASSERT_EQ(layer(document).getLayoutRoot().getChildCount(), 4u);
    EXPECT_EQ(document.getUndoCount(), history + 1);
    EXPECT_TRUE(frontSelectionKept());

    // A menu command of the window behind deletes that window's selection.
    context(*back).setTool(kPointerToolId);
    context(*back).selection().clearSelection(true);
    context(*back).selection().addGraphic(&left, true);
    history = document.getUndoCount();
    back->commands().perform(WindowTag::DeleteSelection);
    ASSERT_EQ(layer(document).getLayoutRoot().getChildCount(), 3u);
    EXPECT_EQ(childAt(layer(document).getLayoutRoot(), 0).getDE(), rightElement) << "the left rectangle went";
    EXPECT_EQ(document.getUndoCount(), history + 1);
    EXPECT_TRUE(frontSelectionKept());
    EXPECT_EQ(manager->getCurrentPC(), &context(*front));

    // One history for both windows: the front window's Undo takes back, newest first, the
    // deletion, the line and the backspace made in the window behind.
    front->commands().perform(WindowTag::Undo);
    EXPECT_EQ(layer(document).getLayoutRoot().getChildCount(), 4u);
    front->commands().perform(WindowTag::Undo);
    EXPECT_EQ(layer(document).getLayoutRoot().getChildCount(), 3u);
    front->commands().perform(WindowTag::Undo);
    EXPECT_EQ(caretText(*back), U"abc\u2029") << "the character is back, at the back window's caret";
    EXPECT_EQ(document.getUndoCount(), history - 2);
}

} // namespace

namespace {

using namespace Q7_NS;

// A click into a window that is not the active one (the keyboard is with another window, or
// with a panel such as the inspector) acts at once: the window becomes the one worked in and
// the click selects what it lands on, as it would in the active window.
TEST_F(WindowBehindTest, TheFirstClickIntoAWindowThatIsNotActiveActsThere)
{
    DocWindowController* clicked = firstWindow();
    DocWindowController* other = firstWindow();
    workIn(*other);
    ASSERT_FALSE(clicked->isActiveWindow());
    ASSERT_EQ(manager->getCurrentPC(), &context(*other));
    LE_IF& left = childAt(layer(clicked->document()).getLayoutRoot(), 0);
    ASSERT_EQ(context(*clicked).selection().numSelectedGraphics(), 0u);

    click(*clicked, widgetPoint(*clicked, 50, 50));
    EXPECT_EQ(manager->getCurrentPC(), &context(*clicked)) << "the clicked window is the one worked in";
    ASSERT_EQ(context(*clicked).selection().numSelectedGraphics(), 1u) << "the click selected the rectangle";
    EXPECT_EQ(context(*clicked).selection().selectedGraphics().front()->getDE(), left.getDE());
}

} // namespace
