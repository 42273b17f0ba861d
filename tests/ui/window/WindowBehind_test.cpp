// Two windows on one document, the second made by Window > New Window: what the window behind
// is sent (a tool's drawing, typing and deleting in a text box, a menu command) acts in that
// window, goes into the document's one history, and leaves the front window's selection alone.
// A click into a window that is not the active one acts there too, and so do the window's own
// keys (Home, Tab, the arrows with Shift or Ctrl), its bars (the zoom field and presets, the page
// pop-up) and its link editor.

#include "ui/documents/DocumentProxy.h"
#include "ui/window/DocViewHolder.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/HyperlinkPopover.h"
#include "ui/window/LinkEditing.h"
#include "ui/window/WindowBars.h"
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

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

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

namespace {

using namespace Q7_NS;

/// Two windows on a three-page document: the one behind holds the keyboard and a text box with
/// "abc def" in it, the other is in front as far as the program is concerned, with the
/// right-hand rectangle selected.
struct TwoWindows {
    DocWindowController& behind;
    DocWindowController& front;
    const DE_IF* left;
};

/// Something a window's own key, bar or control does, and what it leaves in that window.
struct OwnWindowCase {
    const char* name;
    /// Where the window behind starts: the caret after "abc def" or before it, the left
    /// rectangle selected (pointer tool), or the whole paragraph with its mark selected.
    enum class Start { CaretAtEnd, CaretAtStart, LeftRectangle, WholeParagraph } start;
    std::function<void(TwoWindows&)> act;
    std::function<void(TwoWindows&)> check;
};

void PrintTo(const OwnWindowCase& c, std::ostream* out) { *out << c.name; }

class OwnWindowTest : public WindowBehindTest, public ::testing::WithParamInterface<OwnWindowCase> {};

/// The text of the window's selection; empty without a range.
std::u32string selectedText(DocWindowController& window)
{
    std::u32string out;
    const TextSelection* text = window.getDocPresentationContext()->selection().getTextSelection();
    if (text == nullptr || !text->isRange())
        return out;
    const ContentPosition end = text->getEnd().getIterator().position();
    for (ContentPosition at = text->getStart().getIterator().position(); at != end; ++at)
        out.push_back(static_cast<char32_t>((*at)->getCodePoint()));
    return out;
}

using Start = OwnWindowCase::Start;

/// A text case: the keys pressed in the window behind, then "x" typed, which takes the place of
/// what they selected; the text it leaves.
OwnWindowCase textCase(const char* name, Start start, std::initializer_list<QKeyCombination> keys,
                       std::u32string expected)
{
    const std::vector<QKeyCombination> pressed(keys);
    return {name, start,
            [pressed](TwoWindows& w) {
                for (const QKeyCombination key : pressed)
                    QTest::keyClick(w.behind.organiser().docViewHolder(), key.key(), key.keyboardModifiers());
                QTest::keyClicks(w.behind.organiser().docViewHolder(), "x");
            },
            [expected](TwoWindows& w) {
                const TextSelection* text = w.behind.getDocPresentationContext()->selection().getTextSelection();
                ASSERT_NE(text, nullptr);
                ASSERT_FALSE(text->isRange());
                std::u32string out;
                const Flow& flow = *text->getFirstCursor().getFlow();
                for (auto it = flow.begin(); it != flow.end(); ++it)
                    out.push_back(static_cast<char32_t>((*it)->getCodePoint()));
                EXPECT_EQ(out, expected + U"\u2029");
            }};
}

/// Tab or Backtab with the left rectangle selected: the selection steps to another graphic.
OwnWindowCase tabCase(const char* name, Qt::Key key)
{
    return {name, Start::LeftRectangle,
            [key](TwoWindows& w) { QTest::keyClick(w.behind.organiser().docViewHolder(), key); },
            [](TwoWindows& w) {
                const SelectionManager& selection = w.behind.getDocPresentationContext()->selection();
                ASSERT_EQ(selection.numSelectedGraphics(), 1u);
                EXPECT_NE(selection.selectedGraphics().front()->getDE(), w.left) << "the selection stepped on";
            }};
}

OwnWindowCase zoomCase(const char* name, std::function<void(ZoomBar&)> act, double zoom)
{
    return {name, Start::CaretAtEnd, [act](TwoWindows& w) { act(*w.behind.bars().zoomBar()); },
            [zoom](TwoWindows& w) {
                EXPECT_DOUBLE_EQ(w.behind.getDocPresentationContext()->getZoom(), zoom);
                EXPECT_EQ(w.behind.bars().zoomBar()->field()->text(), ZoomBar::zoomText(zoom));
            }};
}

std::vector<OwnWindowCase> ownWindowCases()
{
    using K = QKeyCombination;
    const auto shift = Qt::ShiftModifier;
    const auto control = Qt::ControlModifier;
    const Start end = Start::CaretAtEnd;
    const Start start = Start::CaretAtStart;
    return {
        textCase("Home", end, {K(Qt::Key_Home)}, U"xabc def"),
        textCase("End", start, {K(Qt::Key_End)}, U"abc defx"),
        textCase("ShiftHome", end, {K(shift, Qt::Key_Home)}, U"x"),
        textCase("ShiftEnd", start, {K(shift, Qt::Key_End)}, U"x"),
        textCase("ShiftLeft", end, {K(shift, Qt::Key_Left)}, U"abc dex"),
        textCase("ShiftRight", start, {K(shift, Qt::Key_Right)}, U"xbc def"),
        textCase("CtrlLeft", end, {K(control, Qt::Key_Left)}, U"abc xdef"),
        textCase("CtrlRight", start, {K(control, Qt::Key_Right)}, U"abcx def"),
        textCase("CtrlShiftLeft", end, {K(control | shift, Qt::Key_Left)}, U"abc x"),
        textCase("CtrlShiftRight", start, {K(control | shift, Qt::Key_Right)}, U"x def"),
        textCase("CtrlUp", end, {K(control, Qt::Key_Up)}, U"xabc def"),
        textCase("CtrlDown", start, {K(control, Qt::Key_Down)}, U"abc defx"),
        textCase("CtrlShiftUp", end, {K(control | shift, Qt::Key_Up)}, U"x"),
        textCase("CtrlHome", end, {K(control, Qt::Key_Home)}, U"xabc def"),
        textCase("CtrlEnd", start, {K(control, Qt::Key_End)}, U"abc defx"),
        tabCase("Tab", Qt::Key_Tab),
        tabCase("Backtab", Qt::Key_Backtab),
        zoomCase("ZoomField",
                 [](ZoomBar& bar) {
                     bar.field()->selectAll();
                     QTest::keyClicks(bar.field(), "200");
                     QTest::keyClick(bar.field(), Qt::Key_Return);
                 },
                 200.0),
        zoomCase("ZoomPreset",
                 [](ZoomBar& bar) {
                     const int index = bar.presets()->findText(QStringLiteral("300%"));
                     ASSERT_GE(index, 2);
                     bar.presets()->setCurrentIndex(index);
                     emit bar.presets()->activated(index);
                 },
                 300.0),
        {"PagePopUp", Start::CaretAtEnd,
         [](TwoWindows& w) {
             QComboBox& pages = *w.behind.bars().pageBar()->pages();
             ASSERT_EQ(pages.itemText(4), "3");
             pages.setCurrentIndex(4);
             emit pages.activated(4);
         },
         [](TwoWindows& w) {
             EXPECT_EQ(w.behind.getDocPresentationContext()->getCurrentPageIndex(), 2);
             EXPECT_EQ(w.behind.bars().pageBar()->pages()->itemText(0), "Page 3 of 3");
         }},
        // The link editor links the paragraph's text, not its mark: it takes the mark out of the
        // selection of the window it was opened in.
        {"LinkEditorTrim", Start::WholeParagraph,
         [](TwoWindows& w) {
             ASSERT_TRUE(w.behind.commands().validate(WindowTag::AddOrEditLink).enabled);
             w.behind.commands().perform(WindowTag::AddOrEditLink);
             QCoreApplication::processEvents();
             PWHyperlinkPopoverViewController* editor = LinkEditing::openEditor();
             ASSERT_NE(editor, nullptr);
             editor->cancelButtonPressed();
             QCoreApplication::processEvents();
         },
         [](TwoWindows& w) { EXPECT_EQ(selectedText(w.behind), U"abc def"); }},
    };
}

// The window behind holds the keyboard while the other window on its document is the one in
// front: its keys, its bars and its controls act on it, and leave the window in front as it was.
TEST_P(OwnWindowTest, AKeyOrBarOfTheWindowBehindActsThere)
{
    const OwnWindowCase& c = GetParam();
    NewDocumentSettings settings;
    settings.pageCount = 3;
    QString error;
    std::unique_ptr<DocumentProxy> proxy = DocumentProxy::createNew(settings, *manager, error);
    ASSERT_TRUE(proxy) << error.toStdString();
    for (const double x : {20.0, 120.0})
        addRectangle(*proxy->getQ7Document(), PWPosition(x, 30.0), 60.0, 40.0);
    DocWindowController* behind = shown(new DocWindowController(std::move(proxy)), QSize(800, 700));
    behind->commands().perform(WindowTag::NewWindow);
    ASSERT_EQ(behind->proxy()->windowControllers().size(), 2);
    auto* front = qobject_cast<DocWindowController*>(behind->proxy()->windowControllers().back());
    ASSERT_NE(front, nullptr);
    windows.append(front);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(front));
    Document& document = behind->document();
    LE_IF& left = childAt(layer(document).getLayoutRoot(), 0);
    LE_IF& right = childAt(layer(document).getLayoutRoot(), 1);

    workIn(*behind);
    context(*behind).setSnapToGrid(false);
    context(*behind).setSnapToMargins(false);
    context(*behind).setTool(kTextBoxToolId);
    drag(*behind, widgetPoint(*behind, 20, 120), widgetPoint(*behind, 140, 170));
    ASSERT_EQ(context(*behind).getToolId(), kTextToolId);
    QTest::keyClicks(&view(*behind), "abc def");
    ASSERT_EQ(caretText(*behind), U"abc def\u2029");
    switch (c.start) {
    case Start::CaretAtEnd:
        break;
    case Start::CaretAtStart: {
        FlowCursor caret(context(*behind).selection().getTextSelection()->getFirstCursor().getFlow());
        caret.setIterator(caret.getFlow()->iteratorAt(0));
        context(*behind).selection().setTextSelection(caret, true);
        ASSERT_EQ(selectedText(*behind), U"");
        break;
    }
    case Start::LeftRectangle:
        context(*behind).setTool(kPointerToolId);
        context(*behind).selection().clearSelection(true);
        context(*behind).selection().addGraphic(&left, true);
        break;
    case Start::WholeParagraph: {
        Flow& flow = *context(*behind).selection().getTextSelection()->getFirstCursor().getFlow();
        FlowCursor first(&flow);
        first.setIterator(flow.iteratorAt(0));
        FlowCursor last(&flow);
        last.setIterator(flow.iteratorAt(flow.size()));
        context(*behind).selection().setTextRangeSelection(first, last, true, SelectionManager_IF::kCharacterMode);
        ASSERT_EQ(selectedText(*behind), U"abc def\u2029");
        break;
    }
    }

    manager->activatePC(context(*front));
    context(*front).selection().addGraphic(&right, true);
    ASSERT_EQ(manager->getCurrentPC(), &context(*front));
    const double frontZoom = context(*front).getZoom();
    const int64_t frontPage = context(*front).getCurrentPageIndex();

    TwoWindows w{*behind, *front, left.getDE()};
    c.act(w);
    c.check(w);

    const SelectionManager& frontSelection = context(*front).selection();
    EXPECT_EQ(frontSelection.numSelectedGraphics(), 1u) << "the front window's selection is kept";
    if (frontSelection.numSelectedGraphics() == 1) {
        EXPECT_EQ(frontSelection.selectedGraphics().front()->getDE(), right.getDE());
    }
    EXPECT_EQ(frontSelection.getTextSelection(), nullptr);
    EXPECT_DOUBLE_EQ(context(*front).getZoom(), frontZoom) << "the front window's zoom is kept";
    EXPECT_EQ(context(*front).getCurrentPageIndex(), frontPage) << "the front window's page is kept";
    EXPECT_EQ(manager->getCurrentPC(), &context(*front));
}

INSTANTIATE_TEST_SUITE_P(KeysAndBars, OwnWindowTest, ::testing::ValuesIn(ownWindowCases()),
                         [](const ::testing::TestParamInfo<OwnWindowCase>& info) { return info.param.name; });

} // namespace
