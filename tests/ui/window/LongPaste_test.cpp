// A long text pasted into a document window: made into items over the window's idle turns with
// the strip showing its progress, while keys are refused and the document stays as it was; then
// one undoable step, or, cancelled, nothing at all.

#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocViewHolder.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/IdleContentRelease.h"
#include "ui/window/ImageConversionBar.h"
#include "ui/window/LongPaste.h"
#include "ui/window/WindowBars.h"
#include "ui/window/WindowLayoutSlices.h"

#include "application/q7_application_manager.h"
#include "book/pw_book.h"
#include "core_engine/commands/q7_text_edit_commands.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "support/fake_screen_resolution.h"
#include "support/hang_limit.h"
#include "support/qt_test_application.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Q7_NS;

namespace {

/// The flow's characters as text, paragraph marks as "|".
std::u32string textOf(const Flow& flow)
{
    std::u32string text;
    for (auto item = flow.begin(); item != flow.end(); ++item)
        text += (*item)->isParagraphSeparator() ? U'|' : static_cast<char32_t>((*item)->getCodePoint());
    return text;
}

class LongPasteWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        pw_test::qtTestApplication();
        manager->adoptEngineRegistries();
        std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(2);
        flow = &pw_book::bookFlow(*book);
        flow->resetLayout();
        flow->relayout();
        window = std::make_unique<DocWindowController>(std::move(book), "book.pwd");
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(900, 800);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        context = window->getDocPresentationContext();
        context->setTool(kTextToolId);
        caretAt(10);
    }

    void TearDown() override { window.reset(); }

    void caretAt(std::size_t index)
    {
        FlowCursor caret(flow);
        caret.setIterator(flow->iteratorAt(index));
        context->selection().setTextSelection(caret, true);
    }

    /// Lets the window run until the paste ends.
    void settle(LongPaste& paste)
    {
        QElapsedTimer waited;
        waited.start();
        while (paste.running() && waited.elapsed() < pw_test::hangLimitMs(60000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    ScreenResolutionSeam::Scoped screen{
        std::make_shared<pw_test::FakeScreenResolutionService>(ScreenMeasurement{400, 100, 96})};
    std::shared_ptr<ApplicationManagerImpl> manager = std::make_shared<ApplicationManagerImpl>();
    ApplicationManagerSeam::Scoped installed{manager};
    std::unique_ptr<DocWindowController> window;
    DocPresentationContext* context = nullptr;
    Flow* flow = nullptr;
};

TEST_F(LongPasteWindow, PiecesOverIdleTurnsThenOneUndoableStep)
{
    // Line ends of both kinds and characters beyond the first plane, packed so that pieces are
    // cut next to them everywhere: a cut between CR and LF, or inside a surrogate pair, would
    // make two paragraphs or two characters of one.
    const QString unit = QStringLiteral("ab\r\nc") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("\n");
    QString text;
    // Pieces start at 16 K characters and at most double, up to 1 M, so even a turn no clock
    // could see can't take 2 M in one: that makes the first turn with a piece deterministic.
    while (static_cast<std::size_t>(text.size()) < 8 * LongPaste::kLongPasteCharacters)
        text += unit;
    const std::size_t units = static_cast<std::size_t>(text.size() / unit.size());
    // a b | c emoji |: six items for eight UTF-16 units.
    const std::size_t expected = units * 6;

    LongPaste& paste = *window->longPaste();
    Document& document = window->document();
    const std::u32string before = textOf(*flow);
    const std::size_t undoCount = document.getUndoCount();
    ASSERT_TRUE(paste.startText(text, QStringLiteral("Pasting the test text…")));
    EXPECT_TRUE(LongPaste::busy(document));
    ImageConversionBar& strip = *window->conversionBar();
    EXPECT_TRUE(strip.isVisible());
    EXPECT_EQ(strip.message()->text(), QStringLiteral("Pasting the test text…"));

    // The first turn that takes a piece: the strip moves on, the document waits, and a key is
    // refused.
    for (int turn = 0; turn < 3 && paste.pasted() == 0; ++turn)
        QCoreApplication::processEvents();
    ASSERT_TRUE(paste.running()) << "the whole text in one turn: no piece by piece";
    EXPECT_GT(paste.pasted(), 0u);
    EXPECT_LT(paste.pasted(), paste.total());
    QTest::keyClick(window->organiser().docViewHolder(), 'x');
    EXPECT_EQ(textOf(*flow), before) << "nothing edits the document while the paste runs";
    EXPECT_EQ(document.getUndoCount(), undoCount);

    settle(paste);
    ASSERT_FALSE(paste.running());
    EXPECT_FALSE(LongPaste::busy(document));
    EXPECT_FALSE(strip.isVisible());
    const std::u32string after = textOf(*flow);
    ASSERT_EQ(after.size(), before.size() + expected);
    std::u32string pasted;
    for (std::size_t i = 0; i < units; ++i)
        pasted += U"ab|c\U0001F600|";
    EXPECT_TRUE(after.substr(10, expected) == pasted) << "the text went in whole, at the caret, in order";
    EXPECT_EQ(document.getUndoCount(), undoCount + 1) << "one step in the history";
    // The tool bar refused everything while the paste ran; it offers Undo once it has ended.
    EXPECT_TRUE(window->bars().toolBar()->button(WindowTag::Undo)->isEnabled());

    ASSERT_NE(document.undo(), nullptr);
    EXPECT_TRUE(textOf(*flow) == before) << "one undo takes the whole paste out";
    ASSERT_NE(document.redo(), nullptr);
    EXPECT_TRUE(textOf(*flow) == after);
}

TEST_F(LongPasteWindow, CancelledLeavesNothingPastedAndNoStep)
{
    // Too long for any one turn, however fast (see above).
    const QString text(static_cast<qsizetype>(LongPaste::kLongPasteCharacters * 8), QLatin1Char('w'));
    Document& document = window->document();
    const std::u32string before = textOf(*flow);
    const std::size_t undoCount = document.getUndoCount();
    ImageConversionBar& strip = *window->conversionBar();
    LongPaste& paste = *window->longPaste();
    // The strip's button, Escape in the window, and the window closing.
    struct Case {
        const char* name;
        void (*cancel)(DocWindowController&, ImageConversionBar&);
    };
    const Case cases[] = {
        {"Cancel",
         [](DocWindowController&, ImageConversionBar& bar) { QTest::mouseClick(bar.cancelButton(), Qt::LeftButton); }},
        {"Escape",
         [](DocWindowController& shown, ImageConversionBar&) {
             QTest::keyClick(shown.organiser().docViewHolder(), Qt::Key_Escape);
         }},
        {"the window closing", [](DocWindowController& shown, ImageConversionBar&) { shown.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!window->isVisible()) {
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        }
        caretAt(10);
        ASSERT_TRUE(paste.startText(text, QStringLiteral("Pasting…")));
        QCoreApplication::processEvents();
        ASSERT_TRUE(paste.running());
        c.cancel(*window, strip);
        QCoreApplication::processEvents();
        EXPECT_FALSE(paste.running());
        EXPECT_FALSE(LongPaste::busy(document));
        EXPECT_FALSE(strip.isVisible());
        EXPECT_TRUE(textOf(*flow) == before);
        EXPECT_EQ(document.getUndoCount(), undoCount);
    }
}

TEST_F(LongPasteWindow, StyledTextIsReadOffTheWindowsThreadThenPastedInPiecesAsOneStep)
{
    // Enough RTF that reading it takes the worker a while and its items several turns.
    std::string rtf = "{\\rtf1\\ansi ";
    std::size_t units = 0;
    while (rtf.size() < 8 * LongPaste::kLongPasteCharacters) {
        rtf += "ab {\\b cd}\\par ";
        ++units;
    }
    rtf += "}";
    Document& document = window->document();
    LongPaste& paste = *window->longPaste();
    ImageConversionBar& strip = *window->conversionBar();
    const std::u32string before = textOf(*flow);
    const std::size_t undoCount = document.getUndoCount();

    // Cancelled while the RTF is still being read: nothing pasted, and the window goes on.
    ASSERT_TRUE(paste.startRTF(rtf, false));
    EXPECT_TRUE(paste.running());
    EXPECT_TRUE(strip.isVisible());
    QTest::keyClick(window->organiser().docViewHolder(), Qt::Key_Escape);
    EXPECT_FALSE(paste.running());
    EXPECT_FALSE(LongPaste::busy(document));
    EXPECT_TRUE(textOf(*flow) == before);
    EXPECT_EQ(document.getUndoCount(), undoCount);

    caretAt(10);
    ASSERT_TRUE(paste.startRTF(rtf, false));
    bool pieces = false;
    QElapsedTimer waited;
    waited.start();
    while (paste.running() && waited.elapsed() < pw_test::hangLimitMs(60000)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        pieces = pieces || (paste.pasted() > 0 && paste.pasted() < paste.total());
        if (paste.running()) {
            EXPECT_TRUE(textOf(*flow) == before) << "nothing goes in before the end";
        }
    }
    ASSERT_FALSE(paste.running());
    EXPECT_TRUE(pieces) << "the items were made over several turns";
    EXPECT_FALSE(strip.isVisible());
    std::u32string pasted;
    for (std::size_t i = 0; i < units; ++i)
        pasted += U"ab cd|";
    const std::u32string after = textOf(*flow);
    ASSERT_EQ(after.size(), before.size() + pasted.size());
    EXPECT_TRUE(after.substr(10, pasted.size()) == pasted);
    // The bold run kept its style: its items differ from the plain ones around them.
    auto item = flow->begin();
    std::advance(item, 10);
    const int32_t plainStyle = (*item)->styleIndex();
    std::advance(item, 3);
    EXPECT_NE((*item)->styleIndex(), plainStyle) << "the bold run is styled as such";
    EXPECT_EQ(document.getUndoCount(), undoCount + 1) << "one step in the history";
    ASSERT_NE(document.undo(), nullptr);
    EXPECT_TRUE(textOf(*flow) == before);
}

TEST_F(LongPasteWindow, AnUndonePasteTheNextEditDropsIsFreedOverIdleTurns)
{
    const QString text(static_cast<qsizetype>(LongPaste::kLongPasteCharacters * 4), QLatin1Char('w'));
    LongPaste& paste = *window->longPaste();
    Document& document = window->document();
    IdleContentRelease& release = *IdleContentRelease::instance();
    release.queue().releaseAll();
    const std::u32string before = textOf(*flow);
    ASSERT_TRUE(paste.startText(text, QStringLiteral("Pasting…")));
    settle(paste);
    const std::u32string pasted = textOf(*flow);
    ASSERT_EQ(pasted.size(), before.size() + static_cast<std::size_t>(text.size()));
    ASSERT_NE(document.undo(), nullptr);
    EXPECT_EQ(release.queue().pending(), 0u) << "the undone paste is kept for a redo";

    // The next edit drops it from the history: its items wait for the window's idle turns.
    ASSERT_NE(document.executeCommand(
                  std::make_unique<DocCMD_InsertCodepoint>(TextRangeRef(document.getBodyPages(), *flow, 2), 'q')),
              nullptr);
    EXPECT_EQ(release.queue().pending(), static_cast<std::size_t>(text.size()));
    EXPECT_TRUE(release.isScheduled());
    std::u32string typed = before;
    typed.insert(2, 1, U'q');
    EXPECT_TRUE(textOf(*flow) == typed);

    QElapsedTimer waited;
    waited.start();
    while (release.queue().pending() > 0 && waited.elapsed() < pw_test::hangLimitMs(30000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(release.queue().pending(), 0u);
    EXPECT_FALSE(release.isScheduled());
    // The history goes on as before.
    ASSERT_NE(document.undo(), nullptr);
    EXPECT_TRUE(textOf(*flow) == before);
    ASSERT_NE(document.redo(), nullptr);
    EXPECT_TRUE(textOf(*flow) == typed);
}

TEST_F(LongPasteWindow, TheWindowsTimersTakeTurnsWithThePiecesAndItsEndPaintsLater)
{
    // Too long for a few turns, however fast.
    const QString text(static_cast<qsizetype>(LongPaste::kLongPasteCharacters * 16), QLatin1Char('w'));
    LongPaste& paste = *window->longPaste();
    // A timer due within every turn, as the layout slices and the caret are: it fires between
    // any two of the paste's turns (the last may be too short for it).
    static_assert(LongPaste::kTurnBudget > std::chrono::milliseconds(10));
    std::size_t ticks = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticks += paste.running() ? 1 : 0; });
    ticker.start();
    // Turns of the event loop as the window's own loop runs them (whose timers take their
    // turns at idle priority once they have fired), not as a plain processEvents() does.
    // Not a QEventLoop: once anything quit the application, every one returns at once.
    ASSERT_TRUE(paste.startText(text, QStringLiteral("Pasting…")));
    QElapsedTimer waited;
    waited.start();
    while (paste.running() && waited.elapsed() < pw_test::hangLimitMs(60000))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents |
                                        QEventLoop::EventLoopExec);
    ticker.stop();
    ASSERT_FALSE(paste.running());
    ASSERT_GE(paste.turns(), 4u);
    EXPECT_GE(ticks + 2, paste.turns()) << "the paste's turns kept another timer waiting";

    // The strip going away paints nothing at once (the view beneath is what it uncovers) but in
    // the window's next paint.
    ImageConversionBar& strip = *window->conversionBar();
    strip.showTask(QStringLiteral("Pasting…"), [] {});
    strip.setTaskProgress(40);
    QCoreApplication::processEvents();
    ASSERT_TRUE(strip.isVisible());
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    DocViewHolder* view = window->organiser().docViewHolder();
    view->installEventFilter(&counter);
    strip.endTask();
    EXPECT_FALSE(strip.isVisible());
    EXPECT_EQ(counter.paints, 0) << "the strip's end repainted the view in the middle of its turn";
    waited.restart();
    while (counter.paints == 0 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GT(counter.paints, 0) << "the view under the strip was never painted again";
    view->removeEventFilter(&counter);
}

} // namespace
