// The program behind another one: the window worked in keeps its context, its caret and its
// selection while another program's window has the keyboard, its caret resting meanwhile; back
// in front, typing goes on at the caret. A dialog of the program keeps them too; a window closed
// meanwhile hands over to the next one worked in.

#include "ui/documents/DocumentProxy.h"
#include "ui/window/DocViewHolder.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindowController.h"

#include "application/q7_application_manager.h"
#include "core_engine/commands/q7_tool_ids.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/tools/q7_text_tool.h"
#include "core_engine/tools/q7_visible_caret.h"
#include "ui/document_windows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Q7_NS;

class ProgramBehindTest : public pw_test::DocumentWindowsTest {
protected:
    DocWindowController* newWindow() { return shown(new DocWindowController(newDocument()), QSize(800, 700)); }

    static DocViewHolder& view(DocWindowController& window) { return *window.organiser().docViewHolder(); }
    static DocPresentationContext& context(DocWindowController& window) { return *window.getDocPresentationContext(); }

    /// A text box drawn in the window worked in and typed into; the caret stands after the text.
    static void typeIntoNewBox(DocWindowController& window, const char* text)
    {
        DocPresentationContext& pc = context(window);
        pc.setSnapToGrid(false);
        pc.setSnapToMargins(false);
        pc.setTool(kTextBoxToolId);
        const auto at = [&](double x, double y) {
            return view(window).widgetPoint(
                pc.getBoundedView().worldToDevice(pc.getSpreadLocation().position + PWPosition(x, y)));
        };
        const QPointF from = at(20, 40);
        const QPointF to = at(140, 90);
        mouse(view(window), QEvent::MouseMove, from, Qt::NoButton);
        mouse(view(window), QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int step = 1; step <= 10; ++step)
            mouse(view(window), QEvent::MouseMove, from + (to - from) * (step / 10.0), Qt::LeftButton);
        mouse(view(window), QEvent::MouseButtonRelease, to, Qt::NoButton);
        QTest::keyClicks(&view(window), text);
    }
    static void mouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    }
    /// The text of the flow the window's caret stands in, and where the caret stands in it.
    static std::pair<std::u32string, long> caret(DocWindowController& window)
    {
        const TextSelection* text = context(window).selection().getTextSelection();
        if (text == nullptr || text->isRange() || text->getFirstCursor().getFlow() == nullptr)
            return {};
        const Flow& flow = *text->getFirstCursor().getFlow();
        std::u32string out;
        for (auto it = flow.begin(); it != flow.end(); ++it)
            out.push_back(static_cast<char32_t>((*it)->getCodePoint()));
        return {out, static_cast<long>(flow.indexOf(text->getFirstCursor().getIterator().position()))};
    }
    static VisibleCaret* textCaret(DocWindowController& window)
    {
        auto* tool = dynamic_cast<TextTool*>(context(window).getTool());
        return tool != nullptr ? tool->caret() : nullptr;
    }

    /// Another program's window takes the keyboard: none of the program's has it.
    static void anotherProgramInFront()
    {
        QApplication::setActiveWindow(nullptr);
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    }
    /// The user comes back to the window.
    static void backTo(DocWindowController& window)
    {
        QApplication::setActiveWindow(&window);
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
    }
};

TEST_F(ProgramBehindTest, TheWindowWorkedInKeepsItsCaretWhileAnotherProgramHasTheKeyboard)
{
    DocWindowController* window = newWindow();
    workIn(*window);
    typeIntoNewBox(*window, "abc");
    ASSERT_EQ(caret(*window), std::make_pair(std::u32string(U"abc\u2029"), 3L));
    ASSERT_NE(textCaret(*window), nullptr);

    anotherProgramInFront();
    ASSERT_FALSE(window->isActiveWindow());
    EXPECT_EQ(manager->getCurrentPC(), &context(*window)) << "the palettes would lose the window's selection";
    EXPECT_TRUE(context(*window).isActive());
    EXPECT_EQ(caret(*window), std::make_pair(std::u32string(U"abc\u2029"), 3L)) << "the caret went";
    ASSERT_NE(textCaret(*window), nullptr);
    EXPECT_TRUE(textCaret(*window)->isResting());
    EXPECT_FALSE(textCaret(*window)->isTimerRunning());

    backTo(*window);
    ASSERT_NE(textCaret(*window), nullptr);
    EXPECT_FALSE(textCaret(*window)->isResting());
    EXPECT_TRUE(textCaret(*window)->isTimerRunning()) << "back in front, the caret blinks again";
    QTest::keyClicks(&view(*window), "d");
    EXPECT_EQ(caret(*window), std::make_pair(std::u32string(U"abcd\u2029"), 4L)) << "typing was refused or went astray";
}

TEST_F(ProgramBehindTest, ADialogOfTheProgramKeepsTheWindowWorkedInAndAnotherWindowEndsIt)
{
    DocWindowController* first = newWindow();
    DocWindowController* second = newWindow();
    workIn(*first);
    typeIntoNewBox(*first, "ab");
    ASSERT_EQ(caret(*first).second, 2L);

    // A dialog of the program's own that is no sheet of the window (Preferences, say).
    QWidget dialog(nullptr, Qt::Dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_EQ(QApplication::activeWindow(), &dialog);
    EXPECT_EQ(manager->getCurrentPC(), &context(*first));
    EXPECT_EQ(caret(*first).second, 2L) << "the dialog ended the window's caret";
    dialog.close();

    // Another document window worked in ends them.
    QApplication::setActiveWindow(second);
    EXPECT_EQ(manager->getCurrentPC(), &context(*second));
    EXPECT_FALSE(context(*first).isActive());
    EXPECT_TRUE(caret(*first).first.empty()) << "the window left kept its caret";
}

TEST_F(ProgramBehindTest, AWindowClosedWhileAnotherProgramIsInFrontHandsOverToTheNextWorkedIn)
{
    DocWindowController* closing = newWindow();
    DocWindowController* staying = newWindow();
    workIn(*closing);
    typeIntoNewBox(*closing, "ab");
    anotherProgramInFront();
    closing->setUnsavedChangesReviewed(true);
    ASSERT_TRUE(closing->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(manager->getCurrentPC(), nullptr) << "the closed window's context stayed current";

    backTo(*staying);
    EXPECT_EQ(manager->getCurrentPC(), &context(*staying));
    EXPECT_TRUE(context(*staying).isActive());
    EXPECT_TRUE(context(*staying).isProgramInFront());
}

} // namespace
