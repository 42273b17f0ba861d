/*
 * Drives a document window through its commands, menus, bars, dialogs and keys, then checks what
 * the document, the selection, the written files and the widgets show. Most cases share one
 * fixture, whose show() turns a Document into an active window that owns it from then on. The
 * usual path is to build the document and keep raw pointers to its graphics or flow, show the
 * window, set a selection in its presentation context, run a command and read the state back. Many
 * cases then undo and compare a persisted snapshot with one taken earlier. Scripted dialogs must
 * be installed before the command that asks, since they give the answer a user would.
 */
#include "ui/window/WindowCommands.h"

#include "ui/window/DocViewHolder.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/HyperlinkUtils.h"
#include "ui/window/PrintDialog.h"
#include "ui/window/SlidingBar.h"
#include "ui/window/TextDragImage.h"
#include "ui/window/WebPages.h"
#include "ui/window/WindowBars.h"
#include "ui/window/WindowFontMenus.h"
#include "ui/window/WindowMenus.h"
#include "ui/services/TopLevelLoop.h"
#include "ui/widgets/DesktopOpening.h"
#include "ui/widgets/FileChooser.h"
#include "ui/widgets/PW_UIColourManager.h"

#include "application/q7_application_manager.h"
#include "book/pw_book.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_style_accessor.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/tools/q7_tool_base.h"
#include "integration/images/q7_image_conversion.h"
#include "support/commands.h"
#include "support/fake_screen_resolution.h"
#include "support/persisted.h"
#include "support/qt_test_application.h"
#include "support/text_frames.h"
#include "ui/scripted_window_dialogs.h"
#include "ui/wait_until.h"

#include <QAction>
#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSpinBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QLayout>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <numbers>
#include <set>

using namespace Q7_NS;

namespace {

using W = WindowTag;
using P = PresentationCommandId;
using D = DocumentCommandId;

using ScriptedDialogs = pw_test::ScriptedWindowDialogs;

/// Records what following a link asked of the desktop.
class RecordingDesktop : public LinkDesktop_IF {
public:
    // Nothing is opened. The URL is kept in call order, so a test can compare the whole list with
    // the one it expects, including an empty list where no opening may happen.
    void open(const QUrl& url) override { opened.push_back(url); }
    // Answers inside the call: with agree set, agreed runs before confirm returns, otherwise it is
    // dropped. An open() made by agreed is therefore already recorded when the caller gets control
    // back, and the tests need no waiting.
    void confirm(const QString& question, std::function<void()> agreed) override
    {
        questions.push_back(question);
        if (agree)
            agreed();
    }
    // Keeps the title and drops the text, because the tests that use this class just count alerts.
    void alert(const QString& title, const QString&) override { alerts.push_back(title); }

    // False at the start, so a test that leaves it alone plays a user who declines each question.
    bool agree = false;
    std::vector<QUrl> opened;
    QStringList questions;
    QStringList alerts;
};

// Members are built in the order of their declaration and destroyed in reverse. The screen
// measurement is therefore in place before the manager is made, and m_installed, declared last,
// ends its scope while m_manager still holds the manager. Keep that order when adding members that
// depend on the manager.
class WindowCommandsTest : public ::testing::Test {
protected:
    // Runs after the fixture's members are constructed, so the manager is already installed here.
    // The application object is asked for first because Qt needs one before a widget can be made.
    void SetUp() override
    {
        pw_test::qtTestApplication();
        m_manager->adoptEngineRegistries();
        // The bars and rulers come and go at once.
        SlidingBar::setSlideDuration(0);
    }
    // The duration belongs to the class and not to one bar, so it is reset after each test;
    // otherwise the zero would carry over into later tests of the same process.
    void TearDown() override { SlidingBar::setSlideDuration(std::nullopt); }

    // Gives the engine fixed screen figures for as long as the fixture lives, so that results
    // computed from them do not vary with the machine the tests run on.
    ScreenResolutionSeam::Scoped m_screen{
        std::make_shared<pw_test::FakeScreenResolutionService>(ScreenMeasurement{400, 100, 96})};
    std::shared_ptr<ApplicationManagerImpl> m_manager = std::make_shared<ApplicationManagerImpl>();
    ApplicationManagerSeam::Scoped m_installed{m_manager};

    /// A shown, active window over the document; closed by the test's end.
    std::unique_ptr<DocWindowController> show(std::unique_ptr<Document> document)
    {
        // The window takes the document over, so tests that need it later go through
        // window->document(). Only the owning pointer moves, not the document itself, which is why
        // pointers to graphics and flows taken before this call can still be used after it.
        auto window = std::make_unique<DocWindowController>(std::move(document), "fixture.pwd");
        // The returned unique_ptr owns the window. With delete-on-close left on, Qt would delete
        // the window after a test calls close(), and the unique_ptr would then delete it again.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // Tests that scroll by screenfuls or look at how much of the tool bar fits work at this
        // size, unless they resize the window themselves.
        window->resize(900, 700);
        window->show();
        window->activateWindow();
        // Activation comes from the window system some time after the request, and shortcuts reach
        // an active window, so the tests wait for it. EXPECT is used because a failing ASSERT
        // returns without a value, which a function with a result cannot do.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }

    /// A rectangle on the first page, with the link given.
    static LE_IF* addRectangle(Document& document, const PWPosition& at, const std::string& link = {})
    {
        // Makes an unrotated shape 40 wide and 30 high. It goes to layer 0 of the spread that
        // holds the first page, and that layer takes ownership. The returned pointer is borrowed:
        // it serves for selecting the graphic later and must not be used once the graphic has been
        // deleted.
        auto shape = std::make_unique<GenericShape>(PWPathDef(PWBounds(40.0, 30.0)), false);
        std::unique_ptr<DEGraphic> graphic = makeDefaultShapeDE(std::move(shape));
        graphic->setLocation(PWLocation(at, PWOrientation(0.0)));
        graphic->getHyperlink() = PWGraphicHyperlink(link);
        Page& page = document.getBodyPages().getPage(0);
        return page.spread->getWorkspace().getLayer(0).appendGraphic(std::move(graphic));
    }

    // Dereferences without a check, so it is meant for windows that have a presentation context,
    // as those returned by show() do.
    static DocPresentationContext& context(DocWindowController& window) { return *window.getDocPresentationContext(); }
};

/// The title of a menu item after its menu was validated.
QString titleOf(DocWindowController& window, CommandTag tag)
{
    // Titles change with the document and the selection. Validating first brings them up to date;
    // reading the action alone could return the title left by an earlier validation.
    window.menus().validateAll();
    return window.menus().action(tag)->text();
}

} // namespace

// Visits the last spread in three documents, because the titles and states of the page items
// depend on whether facing pages are on and on how many pages the last spread holds.
TEST_F(WindowCommandsTest, PageAndSpreadItemsFollowFacingPagesAndTheLastSpread)
{
    // The numbered fields each belong to one item below: enabled171 to LastSinglePageToSpread,
    // enabled172 to LastSpreadToSinglePage and hidden168 to AddSinglePageAtEnd. With facing pages
    // exactly one of the two conversions is possible at a time; without them neither is.
    const struct {
        uint64_t pages;
        bool facing;
        const char* removeTitle;
        bool enabled171, enabled172, hidden168;
    } cases[] = {
        // Spreads of 1, 2 and 1 pages: the last is a single page.
        {4, true, "Remove Current Single Page", true, false, false},
        {5, true, "Remove Current Spread", false, true, false},
        {3, false, "Remove Current Page", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages);
        std::unique_ptr<DocWindowController> window =
            show(std::make_unique<Document>(210.0, 297.0, c.pages, 1, c.facing));
        // "Current" in the remove item's title means the spread in view, so the view goes to the
        // end first. On the first spread, which is a single page with facing pages on, the
        // five-page case would not see the title for a spread.
        window->commands().perform(P::GotoLastPage);
        // Indices start at zero: four facing pages lie as 1, 2|3 and 4, which makes three spreads
        // and a last index of 2. Five pages also make three spreads, with 4|5 as the last.
        const auto last = static_cast<int64_t>(window->document().getBodyPages().getSpreadCount()) - 1;
        ASSERT_EQ(context(*window).getCurrentSpreadIndex(), last);
        const MenuItemState remove = window->commands().validate(W::RemoveSpread);
        EXPECT_TRUE(remove.enabled);
        EXPECT_EQ(titleOf(*window, W::RemoveSpread), c.removeTitle);
        EXPECT_EQ(window->commands().validate(W::LastSinglePageToSpread).enabled, c.enabled171);
        EXPECT_EQ(window->commands().validate(W::LastSpreadToSinglePage).enabled, c.enabled172);
        EXPECT_EQ(window->commands().validate(W::AddSinglePageAtEnd).hidden, c.hidden168);
        // titleOf() has just validated all menus, so the action's visibility is current here. The
        // conversion item is shown in the facing-pages cases and gone from the menu in the other,
        // not merely greyed.
        EXPECT_EQ(window->menus().action(W::LastSinglePageToSpread)->isVisible(), c.facing);
        // Hidden and enabled are separate answers of validate(). Without facing pages the item for
        // adding a single page is hidden and still reports itself enabled, so neither may be
        // worked out from the other.
        if (!c.facing) {
            EXPECT_TRUE(window->commands().validate(W::AddSinglePageAtEnd).enabled) << "hidden, yet enabled";
            EXPECT_TRUE(window->commands().validate(W::RemoveLastSinglePage).enabled);
        }
        // Closed within the pass, so that this window is gone before the next one asks to be
        // activated.
        window->close();
    }
}

TEST_F(WindowCommandsTest, ConvertingTheLastSinglePageMakesItASpreadAndUndoTakesItBack)
{
    // Four facing pages end in a single page, 1, 2|3, 4, which is the state the conversion needs
    // in order to be enabled.
    std::unique_ptr<DocWindowController> window = show(std::make_unique<Document>(210.0, 297.0, 4, 1, true));
    PageManager& body = window->document().getBodyPages();
    // The single page 4 gets a partner and becomes 4|5, so the count goes from 4 to 5. The two
    // conversion items then swap states, since the last spread is no longer a single page.
    window->commands().perform(W::LastSinglePageToSpread);
    EXPECT_EQ(body.getPageCount(), 5u);
    EXPECT_FALSE(window->commands().validate(W::LastSinglePageToSpread).enabled);
    EXPECT_TRUE(window->commands().validate(W::LastSpreadToSinglePage).enabled);
    window->commands().perform(W::Undo);
    EXPECT_EQ(body.getPageCount(), 4u);
    // The image display items check the quality chosen, one at a time.
    for (W tag : {W::ImagesMediumQuality, W::ImagesFast, W::ImagesFullQuality}) {
        // All three items are looked at after each choice. That finds an earlier item which stays
        // checked beside the new one, as well as a new one which is not checked.
        window->commands().perform(tag);
        for (W other : {W::ImagesFullQuality, W::ImagesMediumQuality, W::ImagesFast})
            EXPECT_EQ(window->commands().validate(other).state, other == tag ? 1 : 0)
                << windowTagName(static_cast<int>(tag)) << " " << windowTagName(static_cast<int>(other));
    }
    window->close();
}

// Each row of the table selects one graphic more than the row before, so the number at which each
// group of items becomes enabled can be read off the table.
TEST_F(WindowCommandsTest, ArrangeItemsFollowHowManyGraphicsAreSelected)
{
    auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    // The shapes are 40 wide and stand at x = 20, 70 and 120, so there is a gap of 10 between
    // neighbours and none overlaps another.
    std::vector<LE_IF*> graphics;
    for (int i = 0; i < 3; ++i)
        graphics.push_back(addRectangle(*document, PWPosition(20.0 + 50.0 * i, 40.0)));
    std::unique_ptr<DocWindowController> window = show(std::move(document));
    SelectionManager& selection = context(*window).selection();
    // Ordering, rotating, aligning and deleting need one graphic and grouping needs two.
    // Distributing needs three, because the outer two stay put and there must be something between
    // them to move.
    const struct {
        std::size_t selected;
        bool order, align, group, distribute, deleteItem;
    } cases[] = {
        {0, false, false, false, false, false},
        {1, true, true, false, false, true},
        {2, true, true, true, false, true},
        {3, true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        // Starting from an empty selection makes each row independent of the one before. The first
        // c.selected graphics are then added, so the row for 2 holds graphics 0 and 1.
        selection.clearSelection(true);
        for (std::size_t i = 0; i < c.selected; ++i)
            selection.addGraphic(graphics[i], true);
        WindowCommands& commands = window->commands();
        EXPECT_EQ(commands.validate(W::BringForwards).enabled, c.order);
        EXPECT_EQ(commands.validate(W::AlignLeft).enabled, c.align);
        EXPECT_EQ(commands.validate(W::Rotate90Clockwise).enabled, c.order);
        EXPECT_EQ(commands.validate(W::Group).enabled, c.group);
        EXPECT_EQ(commands.validate(W::DistributeHorizontally).enabled, c.distribute);
        EXPECT_EQ(commands.validate(W::DistributeVertically).enabled, c.distribute);
        EXPECT_EQ(commands.validate(W::DeleteSelection).enabled, c.deleteItem);
        // The tool bar's buttons agree with the menu.
        EXPECT_EQ(window->bars().toolBar()->button(W::Group)->isEnabled(), c.group);
        // No event is processed between the selection change and these checks, so the bar has to
        // have followed the selection by itself and not at some later idle moment.
        EXPECT_EQ(window->bars().toolBar()->button(W::BringToFront)->isEnabled(), c.order);
    }
    window->close();
}

TEST_F(WindowCommandsTest, RestackingKeepsTheSameGraphicSelectedForTheNextCommand)
{
    // Three overlapping graphics, bottom to top; the selected one moves through the stack and
    // must stay the selection wherever it lands, so that Delete takes it and nothing else.
    auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    // The elements are kept and not their layout nodes, because an element survives being deleted
    // and brought back. The shapes are offset by 15 and 10 while measuring 40 by 30, so each
    // covers part of the next.
    std::vector<DE_IF*> elements;
    for (int i = 0; i < 3; ++i)
        elements.push_back(addRectangle(*document, PWPosition(30.0 + 15.0 * i, 40.0 + 10.0 * i))->getDE());
    std::unique_ptr<DocWindowController> window = show(std::move(document));
    WorkspaceLayer& workspace = window->document().getBodyPages().getSpread(0).getWorkspace().getLayer(0);
    DE_IF& layer = *workspace.getDocumentRoot().asDE();
    // Searches the layout tree afresh on each call, because a node found earlier may have been
    // replaced by a deletion and its undo. The result is null when the element has no node at the
    // moment, so it is for elements that are in the document.
    const auto nodeOf = [&](DE_IF* element) -> LE_IF* {
        for (auto it = workspace.getLayoutRoot().getChildIteratorRO(); !it->isAtEnd(); it->next())
            if (it->current()->getDE() == element)
                return it->current();
        return nullptr;
    };
    // The stack bottom to top, each graphic by its place in `elements` (3 for one not there):
    // the elements outlive a deletion and its undo, their layout nodes do not.
    const auto stack = [&] {
        // Turns the layer's child order into indices. After graphic 0 is brought to the front the
        // children are elements 1, 2 and 0, giving {1, 2, 0}. An unknown child makes std::find
        // return the end, which comes out as 3 and cannot match an expected list.
        std::vector<int> order;
        for (auto it = layer.getChildIteratorRO(); !it->isAtEnd(); it->next())
            order.push_back(static_cast<int>(std::find(elements.begin(), elements.end(), it->current()) -
                                             elements.begin()));
        return order;
    };
    SelectionManager& selection = context(*window).selection();
    // The key and its modifiers matter only in rows with byKey set. One place up from the bottom
    // turns {0, 1, 2} into {1, 0, 2}. Graphic 1 has a single neighbour below it, so Send Backwards
    // and Send to Back give the same result for it.
    const struct {
        W tag;
        bool byKey;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int selected;
        std::vector<int> after;
    } cases[] = {
        {W::BringToFront, false, {}, {}, 0, {1, 2, 0}},
        {W::BringToFront, true, Qt::Key_BracketRight, Qt::ControlModifier | Qt::ShiftModifier, 0, {1, 2, 0}},
        {W::BringForwards, false, {}, {}, 0, {1, 0, 2}},
        {W::BringForwards, true, Qt::Key_BracketRight, Qt::ControlModifier, 1, {0, 2, 1}},
        {W::SendBackwards, false, {}, {}, 2, {0, 2, 1}},
        {W::SendBackwards, true, Qt::Key_BracketLeft, Qt::ControlModifier, 1, {1, 0, 2}},
        {W::SendToBack, false, {}, {}, 2, {2, 0, 1}},
        {W::SendToBack, true, Qt::Key_BracketLeft, Qt::ControlModifier | Qt::ShiftModifier, 1, {1, 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(windowTagName(static_cast<int>(c.tag))) + (c.byKey ? " by its key" : " from the menu") +
                     ", graphic " + std::to_string(c.selected));
        // Each row starts from the same stack. If the undo at the end of the previous row did not
        // restore it, the test stops here and later rows do not fail for a reason that is not
        // theirs.
        ASSERT_EQ(stack(), (std::vector<int>{0, 1, 2}));
        selection.clearSelection(true);
        selection.addGraphic(nodeOf(elements[c.selected]), true);
        // The same command is reached once by its shortcut and once by its menu item, so a wrong
        // key binding fails in the rows marked as going by key.
        if (c.byKey)
            QTest::keyClick(window.get(), c.key, c.modifiers);
        else
            window->menus().action(c.tag)->trigger();
        EXPECT_EQ(stack(), c.after);
        // The node is looked up again after the command, so the check holds whether or not
        // restacking gave the element a new one. Comparing whole lists also rules out a second
        // selected graphic.
        EXPECT_EQ(selection.getSelectedGraphics(), std::vector<LE_IF*>{nodeOf(elements[c.selected])});

        // The next command acts on what is shown selected.
        window->menus().action(W::DeleteSelection)->trigger();
        // The expected remainder is the restacked order without the selected graphic: for graphic
        // 0 brought to the front, {1, 2, 0} becomes {1, 2}. The other two must keep their order as
        // well.
        std::vector<int> left = c.after;
        left.erase(std::find(left.begin(), left.end(), c.selected));
        EXPECT_EQ(stack(), left) << "another graphic than the restacked one went";

        // Undoing the deletion and the restacking gives back the stack, the graphic selected.
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
        // Deleting and restacking are one step each, so the second undo is the one that takes back
        // the restacking. One undo alone would leave c.after on the page.
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(stack(), (std::vector<int>{0, 1, 2}));
        // Compares document elements and not layout nodes, because the undone deletion puts a new
        // node in the layout for the same element.
        EXPECT_EQ(selection.getSelectedDENodes(), std::vector<DE_IF*>{elements[c.selected]});
    }
    window->close();
}

TEST_F(WindowCommandsTest, RotateClockwiseTurnsTheGraphicTo270DegreesAndCtrlZUndoesIt)
{
    auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    LE_IF* graphic = addRectangle(*document, PWPosition(50.0, 50.0));
    std::unique_ptr<DocWindowController> window = show(std::move(document));
    SelectionManager& selection = context(*window).selection();
    selection.addGraphic(graphic, true);
    // The stored angle is in radians and could be reported as -90 or 270 for the same turn. Taking
    // fmod, adding 360 and taking fmod again brings both to one value: -90 becomes 270, 270
    // becomes 630 and then 270, and 0 stays 0.
    const auto angle = [&selection] {
        const double degrees = selection.getSelectedDENodes().front()->getLocation().orientation.angle * 180.0 /
                               std::numbers::pi;
        return std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    };
    EXPECT_FALSE(window->bars().toolBar()->saveButton()->isEnabled()) << "nothing to save yet";
    EXPECT_TRUE(window->bars().toolBar()->printButton()->isEnabled());
    // Angles count anticlockwise, so a quarter turn clockwise from 0 reads as 270. The turn is
    // also the document's first change, which is what enables the Save button and Undo.
    window->menus().action(W::Rotate90Clockwise)->trigger();
    EXPECT_NEAR(angle(), 270.0, 1e-9);
    EXPECT_TRUE(window->bars().toolBar()->saveButton()->isEnabled());
    EXPECT_TRUE(window->commands().validate(W::Undo).enabled);
    // The rotation was the only step, so one undo empties the undo side and fills the redo side.
    // Both are checked, since a command that recorded two steps would leave Undo enabled.
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(angle(), 0.0, 1e-9);
    EXPECT_FALSE(window->commands().validate(W::Undo).enabled);
    EXPECT_TRUE(window->commands().validate(W::Redo).enabled);
    window->close();
}

TEST_F(WindowCommandsTest, ToolBarCatchesUpWithASelectionChangedWhileTheButtonIsDown)
{
    // A click into text or onto the paper changes the selection while the pointer is still
    // down: the commands refuse to validate then, and the bar must look again after the click.
    auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    LE_IF* graphic = addRectangle(*document, PWPosition(50.0, 50.0));
    std::unique_ptr<DocWindowController> window = show(std::move(document));
    DocPresentationContext& presentation = context(*window);
    presentation.selection().addGraphic(graphic, true);
    // Gives the document a step to undo. Undo is then known to be enabled before the press, so a
    // bar that went dark while validation was refused, and stayed dark, shows up on that button
    // too.
    window->menus().action(W::Rotate90Clockwise)->trigger();
    DocToolBar& bar = *window->bars().toolBar();
    ASSERT_TRUE(bar.button(W::Undo)->isEnabled());
    // The graphic is deselected so that Bring to Front starts out disabled. Its change to enabled
    // can then only come from the selection made while the button is down.
    presentation.selection().clearSelection(true);
    ASSERT_FALSE(bar.button(W::BringToFront)->isEnabled());
    // Press, selection and release follow each other with no events processed between them. The
    // selection thus changes exactly while the commands refuse to validate, and no other selection
    // change comes afterwards to prompt the bar.
    presentation.mouseDown(PWPosition(2.0, 2.0), 0, 1);
    presentation.selection().addGraphic(graphic, true);
    presentation.mouseUp(PWPosition(2.0, 2.0), 0, 1);
    // The bar may look again after the release and not during it, so the test allows up to a
    // second and goes on as soon as the button is enabled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.button(W::BringToFront)->isEnabled(); }, 1000));
    EXPECT_TRUE(bar.button(W::Undo)->isEnabled());
    // Undo and Snap to Grid do not depend on the selected graphic. They must be enabled as well,
    // which shows that the whole bar was refreshed and not just the ordering buttons.
    EXPECT_TRUE(bar.button(W::SnapToGrid)->isEnabled());
    window->close();
}

TEST_F(WindowCommandsTest, TheMenusHoldOneItemPerRowWithItsTitleAndShortcut)
{
    std::unique_ptr<DocWindowController> window = show(std::make_unique<Document>(210.0, 297.0, 2, 1, false));
    WindowMenus& menus = window->menus();
    // Two counts are compared in this test: the table rows that should make an item, and the items
    // really found in the menus. Looking up each row finds an item that was never made; the equal
    // counts find one made twice or made by no row.
    std::size_t items = 0;
    for (const WindowCommandRow& row : windowCommandRows()) {
        // Rows without a menu serve commands reached in other ways, and separators are lines
        // without a command, so neither is counted as an item.
        if (row.menu == nullptr || row.tag.value == kSeparator)
            continue;
        ++items;
        // Some items carry a name and are kept with the document actions; the others are found by
        // tag. The lookup has to match the row's kind.
        QAction* item = row.name != nullptr ? menus.documentAction(row.name) : menus.action(row.tag);
        ASSERT_NE(item, nullptr) << row.title;
        EXPECT_EQ(item->text(), QString::fromUtf8(row.title));
        EXPECT_EQ(item->shortcut(), row.keys.sequence()) << row.title;
    }
    std::size_t shown = 0;
    // findChildren goes down the whole tree, so submenus are visited as menus of their own. The
    // action that opens a submenu is left out of the count, because it stands for a menu and not
    // for a row.
    for (QMenu* menu : menus.menuBar()->findChildren<QMenu*>())
        for (QAction* item : menu->actions())
            shown += item->isSeparator() || item->menu() != nullptr ? 0 : 1;
    EXPECT_EQ(shown, items) << "an item that no row made, or a row made twice";
    ASSERT_NE(menus.action(W::PageOrSpreadMenu), nullptr);
    EXPECT_NE(menus.action(W::PageOrSpreadMenu)->menu(), nullptr) << "the page and spread submenu carries its tag";
    // Choosing an item runs its row: the rulers toggle.
    const bool rulers = window->organiser().rulersVisible();
    menus.action(W::Rulers)->trigger();
    EXPECT_NE(window->organiser().rulersVisible(), rulers);
    window->close();
}

TEST_F(WindowCommandsTest, EveryItemIsDisabledWhileTheWindowIsNotActive)
{
    std::unique_ptr<DocWindowController> window = show(std::make_unique<Document>(210.0, 297.0, 4, 1, true));
    // Shows that Rulers is enabled in the active window first; otherwise its disabled state below
    // would prove nothing about deactivation.
    EXPECT_TRUE(window->commands().validate(W::Rulers).enabled);
    context(*window).deactivate();
    // The tags are taken from all sides: window commands, presentation commands, a document
    // command, a submenu's own tag and a generated point size. A rule applied to one of these
    // groups alone would fail on the others.
    const CommandTag tags[] = {W::ExportFlowToRTF, W::Undo,  W::Paste,      W::Rulers,       W::PageOrSpreadMenu,
                               W::RemoveSpread,    P::ZoomTo100, P::SelectAllShapesOnCanvas, D::JustifyLeft,
                               pointSizeTag(12)};
    for (CommandTag tag : tags)
        EXPECT_FALSE(window->commands().validate(tag).enabled) << tag.value;
    window->close();
}

TEST_F(WindowCommandsTest, ZoomBarShowsTheRoundedZoomAndIgnoresTextThatIsNoPositiveNumber)
{
    // Halves round away from zero, on both sides of it: 37.5 shows as 38 and -2.5 as -3, while
    // 37.49 goes down to 37.
    const struct {
        double percent;
        const char* shown;
    } shown[] = {{37.5, "38%"}, {37.49, "37%"}, {99.5, "100%"}, {33.33, "33%"}, {-2.5, "-3%"}};
    for (const auto& c : shown)
        EXPECT_EQ(ZoomBar::zoomText(c.percent), c.shown) << c.percent;

    // Blanks and one percent sign around the number are accepted. Text after the number refuses
    // the whole entry, so "50abc" is not read as 50. "nan", "inf" and the overflowing "1e400" do
    // not give a finite number, and 0 and -50 are not positive; all of them come back empty.
    const struct {
        const char* text;
        std::optional<double> zoom;
    } typed[] = {{"150", 150.0}, {" 80 % ", 80.0}, {"12.5%", 12.5}, {"", std::nullopt},   {"abc", std::nullopt},
                 {"0", std::nullopt}, {"-50", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
                 {"1e400", std::nullopt}, {"50abc", std::nullopt}};
    for (const auto& c : typed)
        EXPECT_EQ(ZoomBar::parseZoom(c.text), c.zoom) << c.text;

    std::unique_ptr<DocWindowController> window = show(std::make_unique<Document>(210.0, 297.0, 1, 1, false));
    ZoomBar& bar = *window->bars().zoomBar();
    // The view keeps the exact 37.5 while the field and the first preset show 38%. The text is
    // therefore a rounded display and no source for the zoom in force.
    context(*window).setZoom(37.5);
    EXPECT_EQ(bar.field()->text(), "38%");
    EXPECT_EQ(bar.presets()->itemText(0), "38%");
    // Entries that are refused must leave the zoom at exactly 37.5, not at the 38 on display, and
    // the field must return to the valid text instead of keeping what was typed.
    for (const char* text : {"abc", "-20", "0"}) {
        bar.field()->setText(text);
        // setText() does not send editingFinished, which Qt emits for Return or loss of focus, so
        // the signal is sent by hand to stand for the end of typing.
        emit bar.field()->editingFinished();
        EXPECT_DOUBLE_EQ(context(*window).getZoom(), 37.5) << text;
        EXPECT_EQ(bar.field()->text(), "38%") << text;
    }
    bar.field()->setText("200");
    emit bar.field()->editingFinished();
    EXPECT_DOUBLE_EQ(context(*window).getZoom(), 200.0);
    EXPECT_EQ(bar.field()->text(), "200%");
    window->close();
}

TEST_F(WindowCommandsTest, PageBarListsThePagesAndShowsTheCurrentOne)
{
    std::unique_ptr<DocWindowController> window = show(std::make_unique<Document>(210.0, 297.0, 3, 1, false));
    QComboBox& pages = *window->bars().pageBar()->pages();
    // Three pages give five rows: row 0 tells the current page and the page numbers end with page
    // 3 in row 4. The count is asserted because the checks that follow read rows by index.
    ASSERT_EQ(pages.count(), 5);
    EXPECT_EQ(pages.itemText(0), "Page 1 of 3");
    EXPECT_EQ(pages.itemText(4), "3");
    window->commands().perform(P::GotoLastPage);
    // Row 0 is rewritten when the page in view changes, from "Page 1 of 3" to "Page 3 of 3". A new
    // page then adds a row, five becoming six.
    EXPECT_EQ(pages.itemText(0), "Page 3 of 3");
    window->commands().perform(W::AddSpreadAtEnd);
    EXPECT_EQ(pages.count(), 6) << "a page added refills the list";
    window->close();
}

TEST_F(WindowCommandsTest, ToolkitPressesTheButtonOfTheCurrentToolOnly)
{
    // Several tool numbers share the pointer's button, since tools such as 2, 4 and 8 are reached
    // through it. Numbers without a button here, and numbers no tool has, such as -1, give no
    // command, so no button is pressed for them.
    const struct {
        long tool;
        std::optional<P> command;
    } cases[] = {{0, P::SelectPointerTool},   {1, P::SelectTextTool},    {2, P::SelectPointerTool},
                 {4, P::SelectPointerTool},   {8, P::SelectPointerTool}, {9, P::SelectPointerTool},
                 {14, P::SelectPointerTool},  {6, P::SelectReshapeTool}, {16, P::SelectTextBoxTool},
                 {15, P::SelectImageTool},    {17, std::nullopt},        {30, std::nullopt},
                 {100, std::nullopt},         {-1, std::nullopt}};
    for (const auto& c : cases) {
        // The table holds the command enum while the bar answers with a plain int, so the value is
        // converted and an empty optional stays empty.
        const std::optional<int> expected =
            c.command ? std::optional<int>(static_cast<int>(*c.command)) : std::nullopt;
        EXPECT_EQ(ToolkitBar::commandForTool(c.tool), expected) << c.tool;
    }

    std::unique_ptr<DocWindowController> window = show(std::make_unique<Document>(210.0, 297.0, 1, 1, false));
    ToolkitBar& toolkit = *window->bars().toolkit();
    EXPECT_TRUE(toolkit.button(P::SelectPointerTool)->isChecked()) << "the pointer tool is current";
    // The zoom tool's button stands in the zoom bar. Choosing that tool must release the pointer
    // button in the toolkit and press the other one, so exactly one of the two bars shows the
    // current tool.
    window->commands().perform(P::SelectZoomTool);
    EXPECT_EQ(context(*window).getToolId(), kZoomToolId);
    EXPECT_FALSE(toolkit.button(P::SelectPointerTool)->isChecked());
    EXPECT_TRUE(window->bars().zoomBar()->zoomToolButton()->isChecked());
    // The press and the release are sent separately because the tool has to be current already
    // between them; a click sent as a whole could not tell a change on the press from one on the
    // release.
    QTest::mousePress(toolkit.button(P::SelectReshapeTool), Qt::LeftButton);
    EXPECT_EQ(context(*window).getToolId(), kReshapeToolId) << "the tool changes on the press";
    QTest::mouseRelease(toolkit.button(P::SelectReshapeTool), Qt::LeftButton);
    EXPECT_TRUE(toolkit.button(P::SelectReshapeTool)->isChecked());
    EXPECT_FALSE(window->bars().zoomBar()->zoomToolButton()->isChecked());
    window->close();
}

TEST_F(WindowCommandsTest, EveryToolkitButtonStandsInItsPlaceAndTakesUpItsOwnTool)
{
    // The buttons in their order, found by name (assistive tools and scripts do), each with its
    // picture, and the tool its press makes current.
    const struct {
        const char* name;
        const char* picture;
        long tool;
    } buttons[] = {{"Arrow", "tool-pointer", 0},     {"Text", "tool-text", 1},
                   {"Image", "tool-image", 15},      {"Box", "tool-text-box", 16},
                   {"Rotate", "tool-rotate", 3},     {"Path Text", "tool-text-path", 5},
                   {"Nodes", "tool-reshape", 6},     {"Link", "tool-flow-link", 7},
                   {"Line", "tool-line", 10},        {"Poly", "tool-multi-line", 11},
                   {"Curve", "tool-curve", 12},      {"Free", "tool-scribble", 13}};
    std::unique_ptr<DocWindowController> window = show(std::make_unique<Document>(210.0, 297.0, 1, 1, false));
    ToolkitBar& toolkit = *window->bars().toolkit();
    // The list comes in the bar's order, so comparing it with the table by index checks the
    // position of each button as well as its name and picture.
    const std::vector<QToolButton*> shown = toolkit.buttons();
    ASSERT_EQ(shown.size(), std::size(buttons));
    // Each button is pressed in turn, and afterwards all twelve are checked: the one pressed must
    // be down and the other eleven up. Going through the row this way also shows that the button
    // before is released each time.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(buttons[i].name);
        QToolButton* button = shown[i];
        EXPECT_EQ(button->text(), buttons[i].name);
        EXPECT_EQ(button->objectName(), buttons[i].picture);
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
        EXPECT_EQ(context(*window).getToolId(), buttons[i].tool);
        for (QToolButton* other : shown)
            EXPECT_EQ(other->isChecked(), other == button) << other->text().toStdString();
    }
    // The zoom tool is chosen like the others although its button belongs to another bar, so it
    // gets the same checks on name, tool number and pressed state.
    QToolButton* zoom = window->bars().zoomBar()->zoomToolButton();
    EXPECT_EQ(zoom->text(), "Zoom");
    EXPECT_EQ(zoom->toolTip(), "Zoom Tool");
    QTest::mousePress(zoom, Qt::LeftButton);
    QTest::mouseRelease(zoom, Qt::LeftButton);
    EXPECT_EQ(context(*window).getToolId(), 30);
    EXPECT_TRUE(zoom->isChecked());
    window->close();
}

namespace {

/// A tool whose information the test sets.
class InfoTool : public ToolBase {
public:
    const char* toolName() const override { return "Sample Tool"; }
    void reset() override {}
    void buildFeedback() override {}
    void buildOverlay(std::vector<PWBounds>&) override {}
    // Read from the public field on each call. A test changes the field and passes the tool to the
    // bar again, which is when the new text is taken over.
    std::string mouseActionText() const override { return message; }
    std::vector<PWToolUserAction> keyActionList() const override { return actions; }
    void updateState(int, uint64_t) override {}

    std::string message;
    std::vector<PWToolUserAction> actions;
};

} // namespace

TEST(ToolInfoBar, ShowsTheToolsNameMessageAndAtMostNineActions)
{
    pw_test::qtTestApplication();
    ToolInfoBar bar(nullptr);
    // The bar is far wider than the hints need, so in this first part a group can be hidden for
    // want of an action but not for want of room.
    bar.resize(3000, 30);
    bar.show();
    InfoTool tool;
    // Twelve actions are offered and the bar has room for kGroups of them, so the surplus has to
    // be dropped. The last flag is false for action 2 alone, and that one is expected to be dimmed
    // to 0.25 below while action 1 keeps full opacity.
    for (int i = 0; i < 12; ++i)
        tool.actions.push_back(PWToolUserAction::shiftClickWithMsg("action " + std::to_string(i), i == 1, i != 2));
    tool.message = "Drag to move";
    bar.receiveToolInfoChange(tool);
    EXPECT_EQ(bar.toolName()->text(), "Sample Tool:");
    EXPECT_EQ(bar.contextualMessage()->text(), "Drag to move");
    // The message keeps 15 pixels free on its right to stand off from the hints. Further down the
    // message is cleared and the margin must fall to 0 with it.
    EXPECT_EQ(bar.contextualMessage()->contentsMargins().right(), 15);
    for (int i = 0; i < ToolInfoBar::kGroups; ++i) {
        EXPECT_TRUE(bar.group(i)->isVisible()) << i;
        EXPECT_EQ(bar.message(i)->text(), QString("action %1").arg(i));
    }
    EXPECT_DOUBLE_EQ(bar.groupOpacity(2), 0.25);
    EXPECT_DOUBLE_EQ(bar.groupOpacity(1), 1.0);

    EXPECT_EQ(bar.trigger(0)->text(), "Shift Click") << "the key and the gesture in one box";
    // Shrinking from twelve actions to two checks that groups filled earlier are hidden again and
    // do not keep their old text on show.
    tool.actions.resize(2);
    tool.actions[1] = PWToolUserAction::escWithMsg("cancel", false, true);
    tool.message.clear();
    bar.receiveToolInfoChange(tool);
    EXPECT_EQ(bar.contextualMessage()->contentsMargins().right(), 0);
    EXPECT_TRUE(bar.group(0)->isVisible());
    EXPECT_TRUE(bar.group(1)->isVisible());
    EXPECT_EQ(bar.trigger(1)->text(), "esc") << "a key alone shows no gesture";
    for (int i = 2; i < ToolInfoBar::kGroups; ++i)
        EXPECT_FALSE(bar.group(i)->isVisible()) << i;

    // A narrow window shows the first hints whole and hides the rest; none is cut.
    tool.actions.assign(9, PWToolUserAction::shiftWithMsg("a hint of some length", false, true));
    bar.receiveToolInfoChange(tool);
    bar.resize(420, 30);
    // The layout is recalculated by a posted event after the resize, so events are processed
    // before visibility and geometry are read.
    QCoreApplication::processEvents();
    int shown = 0;
    // Counts the visible groups from the left up to the first hidden one. The loop below then
    // proves that none is visible after it, so the shown hints are an unbroken run from the start.
    while (shown < ToolInfoBar::kGroups && bar.group(shown)->isVisible())
        ++shown;
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, ToolInfoBar::kGroups);
    for (int i = shown; i < ToolInfoBar::kGroups; ++i)
        EXPECT_FALSE(bar.group(i)->isVisible()) << i;
    // Ending inside the bar is not enough, because a layout can also squeeze a hint to make it
    // fit. The width is therefore compared with the size hint as well.
    EXPECT_LE(bar.group(shown - 1)->geometry().right(), bar.width());
    EXPECT_GE(bar.group(shown - 1)->width(), bar.group(shown - 1)->sizeHint().width()) << "the last hint shown is whole";
    bar.resize(3000, 30);
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar.group(ToolInfoBar::kGroups - 1)->isVisible()) << "widening shows them again";

    // Hints written over shown ones in place, each longer than the one before it, show whole.
    tool.actions.assign(3, PWToolUserAction::shiftClickWithMsg("short", false, true));
    bar.receiveToolInfoChange(tool);
    QCoreApplication::processEvents();
    // The three groups are visible already when they receive the longer text. Their widths have to
    // be worked out anew, since the ones for "short" would cut it off.
    tool.actions.assign(3, PWToolUserAction::shiftClickWithMsg("drag and drop selection", false, true));
    bar.receiveToolInfoChange(tool);
    QCoreApplication::processEvents();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(bar.group(i)->isVisible()) << i;
        EXPECT_GE(bar.message(i)->width(), bar.message(i)->sizeHint().width()) << "hint " << i << " is cut";
    }
    // A bar a little narrower than the three need shows two whole, with no contextual message
    // (which keeps its place, and its spacing, in the bar) as with one.
    for (const std::string message : {"", "Drag to move"}) {
        tool.message = message;
        bar.receiveToolInfoChange(tool);
        bar.resize(3000, 30);
        QCoreApplication::processEvents();
        // Measured while the bar is wide and all three hints are shown, this is the width they
        // need together. At three pixels less the third cannot fit, so it has to go while the
        // first two stay whole.
        const int needed = bar.layout()->sizeHint().width();
        bar.resize(needed - 3, 30);
        QCoreApplication::processEvents();
        EXPECT_FALSE(bar.group(2)->isVisible()) << "message '" << message << "'";
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(bar.group(i)->isVisible()) << i;
            EXPECT_GE(bar.message(i)->width(), bar.message(i)->sizeHint().width())
                << "hint " << i << " is cut, message '" << message << "'";
        }
    }
}

TEST_F(WindowCommandsTest, FlowExportFailuresAlertWithTheReasonAndLeaveNoFileBehind)
{
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(2);
    Flow& flow = pw_book::bookFlow(*book);
    flow.resetLayout();
    flow.relayout();
    std::unique_ptr<DocWindowController> window = show(std::move(book));
    // A caret in the flow is enough to enable the export: the command takes the story the caret
    // stands in and needs no selected range.
    context(*window).selection().setTextSelection(FlowCursor(&flow), true);
    EXPECT_TRUE(window->commands().validate(W::ExportFlowToRTF).enabled);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    // Each format first fails and then succeeds in the same window, which also shows that a failed
    // export does not stop the next one.
    for (bool epub : {false, true}) {
        SCOPED_TRACE(epub ? "EPUB" : "RTF");
        QStringList alerts;
        const QString suffix = epub ? "epub" : "rtf";
        // A folder that does not exist: nothing can be written there.
        const QString missing = folder.filePath("no such folder/book." + suffix);
        // The scripted dialogs answer the question for a file name with this path and put alerts
        // into the list given, so no real dialog comes up. They are replaced for each attempt
        // because the path is fixed when they are made.
        window->commands().setDialogs(std::make_unique<ScriptedDialogs>(&alerts, missing));
        window->commands().exportFlow(epub);
        // Asserted, since the next line reads the first entry, which an empty list does not have.
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_TRUE(alerts.front().contains(missing)) << alerts.front().toStdString();
        EXPECT_FALSE(QFile::exists(missing));

        // A good path writes the file and says nothing.
        alerts.clear();
        const QString good = folder.filePath("book." + suffix);
        window->commands().setDialogs(std::make_unique<ScriptedDialogs>(&alerts, good));
        // The failing attempt called exportFlow() directly; this one goes through the command, so
        // the link from each tag to its format is checked too.
        window->commands().perform(epub ? W::ExportFlowToEPub : W::ExportFlowToRTF);
        EXPECT_TRUE(alerts.isEmpty()) << alerts.join("\n").toStdString();
        EXPECT_GT(QFileInfo(good).size(), 0);
    }
    window->close();
}

TEST_F(WindowCommandsTest, PdfExportWritesTheFileAndAFailureIsAnAlert)
{
    std::unique_ptr<DocWindowController> window = show(std::make_unique<Document>(210.0, 297.0, 2, 1, false));
    QTemporaryDir folder;
    QStringList alerts;
    window->commands().setDialogs(std::make_unique<ScriptedDialogs>(&alerts, folder.filePath("out.pdf")));
    // The scripted path is taken as the user's answer and the file is written before trigger()
    // returns, so it can be opened right away.
    window->menus().documentAction("export-pdf")->trigger();
    EXPECT_TRUE(alerts.isEmpty());
    QFile pdf(folder.filePath("out.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file begins with these five bytes, so they show that a PDF was written and not an
    // empty or a text file.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    // The folder named here does not exist, so the file cannot be created. The failure is told
    // twice: false to the caller and one alert to the user.
    EXPECT_FALSE(window->commands().exportPDFTo(0, folder.filePath("missing/out.pdf")));
    EXPECT_EQ(alerts.size(), 1);
    window->close();
}

TEST(HyperlinkActions, WebAndMailOpenAtOnceOthersAskAndProgramsAreNeverRun)
{
    pw_test::qtTestApplication();
    QTemporaryDir folder;
    const QString program = folder.filePath("tool.sh");
    const QString text = folder.filePath("notes.txt");
    const QString launcher = folder.filePath("start.desktop");
    // The files are really created, because the answer for a local file depends on the file itself
    // and not just on its address.
    for (const QString& path : {program, text, launcher}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // Only the script gets the execute bit. The launcher goes without it and is still expected to
    // be treated as a program, so that bit cannot be the sole test.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    using Action = PWHyperlinkUtils::LinkAction;
    // QUrl puts schemes into lower case, so "HTTP:" and "MAILTO:" are classed like the
    // small-letter forms. "example.org/page" has no scheme at all and therefore counts as another
    // kind of target, which is asked about and not taken for a web page.
    const struct {
        QUrl url;
        Action action;
        int kind;
    } cases[] = {
        {QUrl("http://example.org/a"), Action::Open, PWHyperlinkUtils::LinkTargetWeb},
        {QUrl("https://example.org/a"), Action::Open, PWHyperlinkUtils::LinkTargetWeb},
        {QUrl("mailto:someone@example.org"), Action::ConfirmMail, PWHyperlinkUtils::LinkTargetEmail},
        {QUrl("MAILTO:someone@example.org?attach=/etc/passwd"), Action::ConfirmMail, PWHyperlinkUtils::LinkTargetEmail},
        {QUrl::fromLocalFile(text), Action::ConfirmOpen, PWHyperlinkUtils::LinkTargetFile},
        {QUrl::fromLocalFile(folder.path()), Action::ConfirmOpen, PWHyperlinkUtils::LinkTargetFile},
        {QUrl::fromLocalFile(program), Action::ConfirmShowFolder, PWHyperlinkUtils::LinkTargetFile},
        {QUrl::fromLocalFile(launcher), Action::ConfirmShowFolder, PWHyperlinkUtils::LinkTargetFile},
        {QUrl("ftp://example.org/file"), Action::ConfirmOpen, PWHyperlinkUtils::LinkTargetOther},
        {QUrl("HTTP://example.org"), Action::Open, PWHyperlinkUtils::LinkTargetWeb},
        {QUrl("example.org/page"), Action::ConfirmOpen, PWHyperlinkUtils::LinkTargetOther},
        {QUrl("zoziveduvezivazar:#A1B2"), Action::GotoPage, PWHyperlinkUtils::LinkTargetPage},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PWHyperlinkUtils::actionForURL(c.url), c.action) << c.url.toString().toStdString();
        EXPECT_EQ(PWHyperlinkUtils::linkTargetTypeForURL(c.url), c.kind) << c.url.toString().toStdString();
    }
}

TEST_F(WindowCommandsTest, TestingALinkAsksBeforeFilesAndShowsTheFolderOfAProgram)
{
    QTemporaryDir folder;
    const QString program = folder.filePath("install.sh");
    {
        // The block ends the file's life, so its contents are written out and the file is closed
        // before its permissions are changed.
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    // The cases below name these by index: 0 and 2 are the same web page, 1 is the program, 3 is
    // the ftp address and 4 is the mail link. The repeated page makes it possible to select two
    // graphics that agree on one target.
    const std::string links[] = {"https://example.org/", QUrl::fromLocalFile(program).toString().toStdString(),
                                 "https://example.org/", "ftp://example.org/x",
                                 "mailto:ada@example.org?attach=/etc/passwd"};
    auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    std::vector<LE_IF*> graphics;
    for (int i = 0; i < 5; ++i)
        graphics.push_back(addRectangle(*document, PWPosition(20.0 + 35.0 * i, 40.0), links[i]));
    std::unique_ptr<DocWindowController> window = show(std::move(document));
    DocPresentationContext& pc = context(*window);
    // Replaces the selection as a whole, so a case does not inherit graphics from the one before.
    const auto select = [&pc, &graphics](std::initializer_list<int> which) {
        pc.selection().clearSelection(true);
        for (int i : which)
            pc.selection().addGraphic(graphics[static_cast<std::size_t>(i)], true);
    };
    // Two graphics with the same link count as one link and open it once. With different links, as
    // in {0, 3}, nothing is opened or asked. For the program, agreeing opens the folder it lies in
    // and not the file.
    const struct {
        std::initializer_list<int> selected;
        bool agree;
        std::vector<QUrl> opened;
        int questions;
        const char* testTitle;
    } cases[] = {
        {{0}, false, {QUrl("https://example.org/")}, 0, "Open Link in Browser"},
        {{0, 2}, false, {QUrl("https://example.org/")}, 0, "Open Link in Browser"},
        {{1}, false, {}, 1, "Open Linked File"},
        {{1}, true, {QUrl::fromLocalFile(folder.path())}, 1, "Open Linked File"},
        {{3}, false, {}, 1, "Test Custom Link"},
        {{3}, true, {QUrl("ftp://example.org/x")}, 1, "Test Custom Link"},
        {{0, 3}, true, {}, 0, "Test Link"},
        // A mail link's address and what it asks of the mail program are shown first.
        {{4}, false, {}, 1, "Open in Mail App"},
        {{4}, true, {QUrl("mailto:ada@example.org?attach=/etc/passwd")}, 1, "Open in Mail App"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.testTitle);
        select(c.selected);
        // Made anew for each case, so the opened addresses and questions compared below belong to
        // that case alone.
        RecordingDesktop desktop;
        desktop.agree = c.agree;
        PWHyperlinkUtils::testSelectedLink(pc, desktop);
        EXPECT_EQ(desktop.opened, c.opened);
        ASSERT_EQ(desktop.questions.size(), c.questions);
        if (c.questions != 0) {
            // The first selected graphic tells which link was asked about. Its text is passed
            // through QUrl because the question shows the address in the form QUrl prints, which
            // may differ from the stored string.
            const QString address = QUrl(QString::fromStdString(links[c.selected.begin()[0]])).toString();
            EXPECT_TRUE(desktop.questions.front().contains(address)) << "the question names the address";
        }
        EXPECT_EQ(*window->commands().validate(W::TestLink).title, c.testTitle);
    }
    // Two different links give the titles their plural forms. After removal the target type is
    // None, and after a single undo it is Multiple again, so both links came back in one step.
    select({0, 3});
    EXPECT_EQ(*window->commands().validate(W::RemoveLinks).title, "Remove Links");
    EXPECT_EQ(*window->commands().validate(W::AddOrEditLink).title, "Edit Links...");
    window->commands().perform(W::RemoveLinks);
    EXPECT_EQ(PWHyperlinkUtils::selectedLinkTargetType(pc), PWHyperlinkUtils::LinkTargetNone);
    window->commands().perform(W::Undo);
    EXPECT_EQ(PWHyperlinkUtils::selectedLinkTargetType(pc), PWHyperlinkUtils::LinkTargetMultiple);
    window->close();
}

TEST_F(WindowCommandsTest, TextItemsCheckTheSelectionsSizeAndUnderlineAndChangeThem)
{
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(2);
    Flow& flow = pw_book::bookFlow(*book);
    flow.resetLayout();
    flow.relayout();
    std::unique_ptr<DocWindowController> window = show(std::move(book));
    SelectionManager& selection = context(*window).selection();
    FlowCursor from(&flow);
    FlowCursor to(&flow);
    // The range runs from the start of the flow up to, and not including, item 7, so it covers the
    // first seven items.
    to.setIterator(flow.iteratorAt(7));
    WindowCommands& commands = window->commands();

    // A caret: nothing to restyle, so neither the size nor the underline item is enabled.
    selection.setTextSelection(from, true);
    EXPECT_FALSE(commands.validate(W::Underline).enabled);
    EXPECT_FALSE(commands.validate(pointSizeTag(10)).enabled);
    EXPECT_TRUE(commands.validate(D::JustifyLeft).enabled) << "justification applies at a caret";
    // Word moves apply at a caret; sentence moves have no command behind them.
    EXPECT_TRUE(commands.validate(P::SelectForwardsOneWord).enabled);
    EXPECT_FALSE(commands.validate(P::SelectForwardsToSentenceEnd).enabled);
    EXPECT_FALSE(commands.validate(P::MoveBackwardsToColumnStart).enabled);
    // The book's paragraphs are left ragged: that item alone is checked.
    for (int tag = toLong(D::JustifyLeft); tag <= toLong(D::JustifyLastLineRight); ++tag)
        EXPECT_EQ(commands.validate(tag).state, tag == toLong(D::JustifyLeft) ? 1 : 0) << tag;
    // Placeholder text goes in at the caret as one step.
    const std::size_t length = flow.size();
    commands.perform(W::InsertPlaceholderText);
    EXPECT_GT(flow.size(), length + 100);
    commands.perform(W::Undo);
    EXPECT_EQ(flow.size(), length);
    // Inserting and undoing changed the flow under the old cursors, so their positions are not
    // used again. Both are rebuilt from the flow before the range is set.
    from = FlowCursor(&flow);
    to = FlowCursor(&flow);
    to.setIterator(flow.iteratorAt(7));

    selection.setTextRangeSelection(from, to, true, SelectionManager_IF::kCharacterMode);
    // The book's text is 10 pt: that size alone is checked.
    const struct {
        int tag;
        int state;
    } sizes[] = {{pointSizeTag(10).value, 1}, {pointSizeTag(9).value, 0}, {pointSizeTag(11).value, 0},
                 {pointSizeTag(12).value, 0}};
    for (const auto& c : sizes)
        EXPECT_EQ(commands.validate(c.tag).state, c.state) << c.tag;
    window->menus().action(pointSizeTag(12))->trigger();
    EXPECT_EQ(commands.validate(pointSizeTag(12)).state, 1);
    EXPECT_EQ(commands.validate(pointSizeTag(10)).state, 0);

    EXPECT_EQ(commands.validate(W::Underline).state, 0);
    QTest::keyClick(window.get(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(commands.validate(W::Underline).state, 1) << "Ctrl+U underlines the selection";
    // A selection reaching past the underlined characters is mixed. The text was laid out
    // anew: cursors are made afresh.
    FlowCursor start(&flow);
    // The second range covers twelve items, of which only the first seven were underlined. A
    // selection with both kinds gives the state -1, apart from 1 for all underlined and 0 for
    // none.
    FlowCursor further(&flow);
    further.setIterator(flow.iteratorAt(12));
    selection.setTextRangeSelection(start, further, true, SelectionManager_IF::kCharacterMode);
    EXPECT_EQ(commands.validate(W::Underline).state, -1);
    window->close();
}

TEST_F(WindowCommandsTest, ToolBarCutCopyAndDuplicateWaitForASelectionAndABareCaretLeavesThemOff)
{
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(2);
    Flow& flow = pw_book::bookFlow(*book);
    flow.resetLayout();
    flow.relayout();
    std::unique_ptr<DocWindowController> window = show(std::move(book));
    SelectionManager& selection = context(*window).selection();
    DocToolBar& bar = *window->bars().toolBar();
    const WindowTag clipboardTags[] = {WindowTag::Cut, WindowTag::Copy, WindowTag::Duplicate};
    // Counts how many of the three buttons are enabled. With 0 or 3 expected, one number states
    // that all are off or all are on, and a button that lags behind shows as 1 or 2.
    const auto enabledButtons = [&] {
        int enabled = 0;
        for (WindowTag tag : clipboardTags)
            enabled += bar.button(tag)->isEnabled();
        return enabled;
    };
    struct Case {
        const char* name;
        int rangeEnd; // -1: no text selection, 0: a bare caret
        int enabled;
    };
    // The caret comes a second time after the range, to show that the buttons are switched off
    // again and not just off at the start.
    for (const Case& c : {Case{"a bare caret", 0, 0}, Case{"a range", 7, 3}, Case{"a caret again", 0, 0}}) {
        SCOPED_TRACE(c.name);
        FlowCursor from(&flow);
        FlowCursor to(&flow);
        to.setIterator(flow.iteratorAt(c.rangeEnd));
        // A caret and a range are set by different calls. The end cursor is made in both cases and
        // used for the range.
        if (c.rangeEnd == 0)
            selection.setTextSelection(from, true);
        else
            selection.setTextRangeSelection(from, to, true, SelectionManager_IF::kCharacterMode);
        // Gives the bar the chance to follow the new selection before its buttons are counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(enabledButtons(), c.enabled);
    }
    window->close();
}

TEST_F(WindowCommandsTest, ToolBarButtonsAreNamedAsTheirMenuItemsAndTellWhatTheyDo)
{
    std::unique_ptr<DocWindowController> window = show(pw_book::makeBenchmarkBook(1));
    DocToolBar& bar = *window->bars().toolBar();
    // Menu titles mark their access key with "&", which the buttons do not show, so it is taken
    // out before comparing. The title is passed by value because remove() changes it.
    const auto plain = [](QString title) { return title.remove(QLatin1Char('&')); };
    // One title per command: every button of the bar's items is named as its menu item.
    std::size_t named = 0;
    ASSERT_FALSE(bar.menuForms().empty());
    // The menu forms list the bar's commands with the tag in each entry's data. Going through them
    // reaches all those commands without a second table here.
    for (QToolButton* form : bar.menuForms())
        for (QAction* entry : form->menu()->actions()) {
            const int tag = entry->data().toInt();
            SCOPED_TRACE(tag);
            QToolButton* button = bar.button(tag);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), plain(window->menus().action(tag)->text()));
            ++named;
        }
    // The count guards against a loop that passes because it met too little. It is the sum over
    // the eleven menus: 2 + 4 + 2 + 2 + 4 + 2 + 3 + 3 + 2 + 2 + 2.
    EXPECT_EQ(named, 28u);
    // The tips say more than the title where the title alone is short.
    const struct {
        CommandTag tag;
        const char* text;
        const char* tip;
    } cases[] = {
        {WindowTag::Cut, "Cut", "Cut to Clipboard"},
        {WindowTag::Paste, "Paste", "Paste from Clipboard"},
        {WindowTag::CrossHairs, "Cross-hairs", "Show Cross-hairs"},
        {WindowTag::ShowGrid, "Grid", "Show Grid"},
        {WindowTag::AlignCentre, "Centre", "Align Centre"},
        {WindowTag::BringToFront, "Bring to Front", "Bring to Front"},
        {WindowTag::Rotate5Anticlockwise, "Rotate 5\u00B0 Anticlockwise", "Rotate 5\u00B0 Anticlockwise"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QToolButton* button = bar.button(c.tag);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.tip));
    }
    // Save and Print are named as their File menu items, without the dots of a dialog to come.
    EXPECT_EQ(bar.saveButton()->text(), "Save");
    EXPECT_EQ(bar.saveButton()->toolTip(), "Save the document");
    EXPECT_EQ(bar.printButton()->text(), "Print");
    EXPECT_EQ(bar.printButton()->toolTip(), "Print the document");
    window->close();
}

TEST_F(WindowCommandsTest, ToolBarShowsIconsWithTheirItemsLabelsFitsAWindowAndKeepsTheChosenDisplayMode)
{
    std::unique_ptr<DocWindowController> window = show(pw_book::makeBenchmarkBook(1));
    DocToolBar& bar = *window->bars().toolBar();
    // The chosen mode is kept from one window to the next, so it is set here and not assumed; an
    // earlier window may have left the bar in another mode.
    bar.setDisplayMode(DocToolBar::DisplayMode::IconsAndLabels);
    for (WindowTag tag : {WindowTag::Undo, WindowTag::Paste, WindowTag::SnapToGrid, WindowTag::SendToBack,
                          WindowTag::AlignBottom, WindowTag::FlipVertically, WindowTag::Rotate5Anticlockwise}) {
        QToolButton* button = bar.button(tag);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->icon().isNull()) << button->toolTip().toStdString();
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_FALSE(button->toolTip().isEmpty());
    }
    EXPECT_FALSE(bar.saveButton()->icon().isNull());
    const QList<QLabel*> captions = bar.findChildren<QLabel*>(QStringLiteral("toolbarItemLabel"));
    // One caption for each item that is no separator or space: Save, Print, the eleven groups of
    // commands and the three web pages.
    ASSERT_EQ(captions.size(), 16);
    // Items the 900-wide window cannot hold go to the bar's overflow; none is hidden by the mode.
    for (QLabel* caption : captions)
        EXPECT_FALSE(caption->isHidden()) << caption->text().toStdString();
    // The whole bar, labels included, fits a window of the usual width: nothing goes to the
    // overflow menu at the size a new window opens at.
    EXPECT_LE(bar.sizeHint().width(), 1000);

    struct Case {
        DocToolBar::DisplayMode mode;
        bool captions;
        Qt::ToolButtonStyle style;
    };
    // The mode with icons and labels was checked above, so the loop takes the other two. In both
    // the captions under the icons go: with labels alone the button carries the text itself.
    for (const Case& c : {Case{DocToolBar::DisplayMode::LabelsOnly, false, Qt::ToolButtonTextOnly},
                          Case{DocToolBar::DisplayMode::IconsOnly, false, Qt::ToolButtonIconOnly}}) {
        bar.setDisplayMode(c.mode);
        EXPECT_EQ(!captions.front()->isHidden(), c.captions);
        EXPECT_EQ(bar.saveButton()->toolButtonStyle(), c.style);
        // The next window opens with the bar as the user left it.
        std::unique_ptr<DocWindowController> next = show(pw_book::makeBenchmarkBook(1));
        EXPECT_EQ(next->bars().toolBar()->displayMode(), c.mode);
        next->close();
    }
    window->close();
}

TEST_F(WindowCommandsTest, ToolBarHoldsItsItemsInOrderWithTheWebPagesAtItsFarEnd)
{
    const QString line = DocToolBar::kSeparatorItem;
    const QString gap = DocToolBar::kSpaceItem;
    const QString rest = DocToolBar::kFlexibleSpaceItem;
    // The order matters in both lists. The flexible space near the end takes up spare width, which
    // is what pushes the three web items away from the commands.
    const QStringList defaults = {
        line, "Save", "Print",
        line, "UndoRedo", "CutCopyPaste",
        line, "Snap", "Guides",
        line, "Order", "Grouping", "HAlign", "VAlign", "Flip", "Rotate 90", "Rotate 5",
        line, rest, "Videos", "Templates", "Home"};
    const QStringList allowed = {
        line, gap, rest,
        "Save", "Print", "UndoRedo", "CutCopyPaste", "Snap", "Guides", "Grouping", "Order", "VAlign", "HAlign",
        "Flip", "Rotate 90", "Rotate 5", "Home", "Videos", "Templates"};
    EXPECT_EQ(DocToolBar::defaultItemIdentifiers(), defaults);
    EXPECT_EQ(DocToolBar::allowedItemIdentifiers(), allowed);

    std::unique_ptr<DocWindowController> window = show(std::make_unique<Document>(210.0, 297.0, 1, 1, false));
    // Much wider than the items need, so that the flexible space has room to take and the
    // distances checked below become large.
    window->resize(1600, 700);
    DocToolBar& bar = *window->bars().toolBar();
    bar.setDisplayMode(DocToolBar::DisplayMode::IconsAndLabels);
    EXPECT_EQ(bar.itemIdentifiers(), defaults);
    // The window system applies the new size some time after the request, so the positions are
    // read once the bar itself has grown.
    PW_WAIT_UNTIL(bar.width() >= 1500, 2000);
    // After the flexible space the web items stand at the bar's far end, Videos, Templates, Home.
    const auto left = [&bar](QWidget* widget) { return widget->mapTo(&bar, QPoint()).x(); };
    const int lastCommand = left(bar.button(WindowTag::Rotate5Anticlockwise));
    // Each button must start to the right of the one before, beginning with the last command. That
    // proves the order and also that the web items come after the commands.
    int previous = lastCommand;
    for (const char* identifier : {"Videos", "Templates", "Home"}) {
        QToolButton* button = bar.webButton(QString::fromLatin1(identifier));
        ASSERT_NE(button, nullptr) << identifier;
        EXPECT_TRUE(button->isVisible()) << identifier;
        EXPECT_GT(left(button), previous) << identifier;
        previous = left(button);
    }
    EXPECT_GT(left(bar.webButton("Home")), bar.width() - 120) << "pushed to the end, not beside Rotate";
    EXPECT_GT(left(bar.webButton("Videos")) - lastCommand, 400) << "the flexible space takes the room left";
    window->close();
}

TEST_F(WindowCommandsTest, ToolBarWebItemsOpenTheirPagesAsLinksAreFollowedAndSaySoWhenThereIsNone)
{
    std::unique_ptr<DocWindowController> window = show(std::make_unique<Document>(210.0, 297.0, 1, 1, false));
    DocToolBar& bar = *window->bars().toolBar();
    RecordingDesktop desktop;
    // The program's own addresses, opened through a desktop that records them.
    {
        // The desktop is handed over without ownership, so it has to live longer than the route.
        // It is declared before this block and the route ends with the block, which puts the two
        // in the right order.
        const WebPageSeam::Scoped route({unowned<LinkDesktop_IF>(desktop), nullptr});
        const struct {
            const char* identifier;
            const char* label;
            const char* tip;
            const char* page;
        } items[] = {
            {"Home", "Website", "Go to Pagewick Vuzuzuzaz Website", "https://pagewick.example/"},
            {"Videos", "Videos", "Watch Pagewick Vuzuzuzaz Video Tutorials",
             "https://pagewick.example/video-tutorials/"},
            {"Templates", "Templates", "Browse Pagewick Vuzuzuzaz Templates", "https://pagewick.example/templates/"},
        };
        for (const auto& item : items) {
            SCOPED_TRACE(item.identifier);
            QToolButton* button = bar.webButton(QString::fromLatin1(item.identifier));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), item.label);
            EXPECT_EQ(button->toolTip(), item.tip);
            EXPECT_FALSE(button->icon().isNull());
            EXPECT_TRUE(button->isEnabled());
            // Emptied before each click, so the list compared below holds what this one button
            // opened, and a page opened twice would show as two entries.
            desktop.opened.clear();
            button->click();
            EXPECT_EQ(desktop.opened, std::vector<QUrl>{QUrl(item.page)});
        }
        EXPECT_TRUE(desktop.questions.isEmpty()) << "web pages open without a question";
        EXPECT_TRUE(desktop.alerts.isEmpty());
    }
    // A table without the page's address: the item says so, and nothing opens.
    const struct {
        const char* name;
        const char* addresses;
        bool agree;
        int questions, alerts, opened;
    } cases[] = {
        {"no address for videos", "3000 https://site.example/\n", false, 0, 1, 0},
        {"an address that does not parse", "3001 ht!tp://\n", false, 0, 1, 0},
        {"a file address, refused", "3001 file:///tmp/videos.html\n", false, 1, 0, 0},
        {"a file address, agreed", "3001 file:///tmp/videos.html\n", true, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDesktop other;
        other.agree = c.agree;
        // Made inside the loop after the desktop it refers to, so it is destroyed first and the
        // next case starts with a table and a desktop of its own.
        const WebPageSeam::Scoped route(
            {unowned<LinkDesktop_IF>(other), std::make_shared<const WebPages>(std::string(c.addresses))});
        bar.webButton("Videos")->click();
        EXPECT_EQ(other.questions.size(), c.questions);
        EXPECT_EQ(other.alerts.size(), c.alerts);
        EXPECT_EQ(static_cast<int>(other.opened.size()), c.opened);
    }
    window->close();
}

TEST_F(WindowCommandsTest, AWebItemWhosePageNothingOpensSaysSoWithTheAddressOverItsWindow)
{
    std::unique_ptr<DocWindowController> window = show(std::make_unique<Document>(210.0, 297.0, 1, 1, false));
    DocToolBar& bar = *window->bars().toolBar();
    // The program's own desktop and addresses; its opener finds no browser, as on a desktop
    // without one, and ends with a failure code.
    const WebPageSeam::Scoped route({});
    // "false" is a standard command that does nothing and exits with a failure code. It stands for
    // a desktop where the program that opens addresses finds no browser.
    const DesktopOpenerSeam::Scoped opener({QStringLiteral("false")});
    // Returns the first visible message box of the application, or null. The null is cast so that
    // both return statements have the same type, from which the lambda's result is deduced.
    const auto alert = [] {
        for (QWidget* shown : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(shown); box != nullptr && box->isVisible())
                return box;
        return static_cast<QMessageBox*>(nullptr);
    };
    ASSERT_EQ(alert(), nullptr);
    // An alert that held the click until it was answered would hold the window up with it.
    bool clicking = true;
    // Set if an alert is up while click() has not returned yet. That can happen only when the
    // click runs an event loop of its own.
    bool heldUp = false;
    QTimer guard;
    guard.setSingleShot(true);
    // If the click blocks in a loop of its own, this handler runs there, notes the fact and closes
    // the box, so the test fails and does not hang. If the click returns at once, clicking is
    // false before the timer can fire and the handler does nothing.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QMessageBox* box = alert(); box != nullptr && clicking) {
            heldUp = true;
            box->close();
        }
    });
    guard.start(0);
    bar.webButton("Videos")->click();
    clicking = false;
    ASSERT_FALSE(heldUp) << "the window waited for the opener and its alert";
    // The opener is a separate process whose failure is reported when it ends. The alert therefore
    // comes some time after the click, and the test waits up to ten seconds for it.
    PW_WAIT_UNTIL(alert() != nullptr, 10000);
    QMessageBox* box = alert();
    EXPECT_TRUE(box->text().contains("https://pagewick.example/video-tutorials/")) << box->text().toStdString();
    EXPECT_EQ(box->parentWidget(), window.get()) << "the alert stands over the window whose item was clicked";
    EXPECT_TRUE(box->textInteractionFlags() & Qt::TextSelectableByMouse) << "the address can be copied";
    box->close();
    window->close();
}

TEST_F(WindowCommandsTest, TextOnlyToolBarShowsEachItemAsAMenuOfItsCommandsThatActLikeTheButtons)
{
    auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    LE_IF* graphic = addRectangle(*document, PWPosition(50.0, 50.0));
    std::unique_ptr<DocWindowController> window = show(std::move(document));
    DocToolBar& bar = *window->bars().toolBar();
    bar.setDisplayMode(DocToolBar::DisplayMode::LabelsOnly);
    QCoreApplication::processEvents();

    // One entry per item, titled with the item's label, in the bar's order; each holds the
    // item's commands by tag.
    std::vector<std::pair<QString, std::vector<int>>> forms;
    // Collects the title and the tags of each menu in the order of the bar, so that one comparison
    // below covers the titles, the commands and both orders.
    for (QToolButton* form : bar.menuForms()) {
        EXPECT_TRUE(form->isVisible()) << form->text().toStdString();
        EXPECT_EQ(form->popupMode(), QToolButton::InstantPopup);
        ASSERT_NE(form->menu(), nullptr);
        EXPECT_EQ(form->menu()->title(), form->text());
        std::vector<int> tags;
        for (QAction* entry : form->menu()->actions())
            tags.push_back(entry->data().toInt());
        forms.emplace_back(form->text(), tags);
    }
    // The numbers are the command tags stored in the entries. The tests below take the menus at
    // places 3 and 4 of this list, Show and Order, so a change of order here needs a change there.
    const std::vector<std::pair<QString, std::vector<int>>> expected = {
        {"Undo Redo", {41, 42}},        {"Clipboard", {43, 44, 60, 70}},     {"Snap", {134, 135}},
        {"Show", {106, 105}},           {"Order", {201, 200, 202, 203}},     {"Grouping", {216, 217}},
        {"H-Align", {204, 205, 206}},   {"V-Align", {207, 208, 209}},        {"Flip", {214, 215}},
        {"Rotate 90\u00B0", {240, 241}}, {"Rotate 5\u00B0", {242, 243}}};
    EXPECT_EQ(forms, expected);
    // The buttons give way to the menu forms; Save and Print say what they do.
    EXPECT_FALSE(bar.button(WindowTag::Undo)->isVisible());
    EXPECT_TRUE(bar.saveButton()->isVisible());
    EXPECT_EQ(bar.saveButton()->toolButtonStyle(), Qt::ToolButtonTextOnly);

    QMenu& order = *bar.menuForms()[4]->menu();
    QMenu& show = *bar.menuForms()[3]->menu();
    // Finds an entry by the tag in its data, or gives null when the menu has none. The callers use
    // the result at once, so they ask only for tags that the list above puts into that menu.
    const auto entry = [](QMenu& menu, WindowTag tag) {
        for (QAction* action : menu.actions())
            if (action->data().toInt() == static_cast<int>(tag))
                return action;
        return static_cast<QAction*>(nullptr);
    };
    EXPECT_EQ(entry(order, WindowTag::SendToBack)->text(), "Send to Back");
    // Entries are enabled as their buttons are: nothing selected, nothing to order.
    emit order.aboutToShow();
    EXPECT_FALSE(entry(order, WindowTag::SendToBack)->isEnabled());
    context(*window).selection().addGraphic(graphic, true);
    // No menu is really popped up, so the signal that opening one would send is sent by hand. The
    // entry was disabled a moment ago with nothing selected and has to be enabled when the menu is
    // about to show again.
    emit order.aboutToShow();
    EXPECT_TRUE(entry(order, WindowTag::SendToBack)->isEnabled());

    // An entry runs its command as the button would: the grid shows, and the entry says so.
    const auto gridShown = [&] { return (context(*window).getPortrayContext(0).options & (uint64_t{1} << 11)) != 0; };
    const bool before = gridShown();
    // Whether the grid was shown at first does not matter: the flag must change, and the entry and
    // the button must agree with its new value.
    entry(show, WindowTag::ShowGrid)->trigger();
    EXPECT_NE(gridShown(), before);
    emit show.aboutToShow();
    EXPECT_TRUE(entry(show, WindowTag::ShowGrid)->isCheckable());
    EXPECT_EQ(entry(show, WindowTag::ShowGrid)->isChecked(), gridShown());
    EXPECT_EQ(bar.button(WindowTag::ShowGrid)->isChecked(), gridShown());

    // Back to icons: the buttons return and the menu forms go.
    bar.setDisplayMode(DocToolBar::DisplayMode::IconsAndLabels);
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar.button(WindowTag::Undo)->isVisible());
    ASSERT_FALSE(bar.menuForms().empty());
    for (QToolButton* form : bar.menuForms())
        EXPECT_FALSE(form->isVisible()) << form->text().toStdString();
    window->close();
}

TEST_F(WindowCommandsTest, EveryToolkitButtonShowsItsPictureInBothAppearancesWithItsTipAndName)
{
    std::unique_ptr<DocWindowController> window = show(std::make_unique<Document>(210.0, 297.0, 1, 1, false));
    ToolkitBar& toolkit = *window->bars().toolkit();
    ASSERT_EQ(toolkit.buttons().size(), 12u);
    // The appearance applies to the whole application, so the present one is remembered and put
    // back at the end; other tests would otherwise run in the last one set here.
    const PW_UIColourManager::Appearance kept = PW_UIColourManager::currentAppearance();
    // Ink pixels: dark on the light appearance, light on the dark one.
    const auto inkPixels = [](const QImage& image, bool darkInk) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() > 128 && (darkInk ? pixel.lightness() < 90 : pixel.lightness() > 200))
                    ++count;
            }
        return count;
    };
    // Equal pictures fall together in a set, so twelve entries at the end mean that no two tools
    // share a picture.
    std::set<QByteArray> pictures;
    ASSERT_FALSE(toolkit.buttons().empty());
    for (QToolButton* button : toolkit.buttons()) {
        const std::string name = button->accessibleName().toStdString();
        EXPECT_FALSE(button->accessibleName().isEmpty());
        EXPECT_EQ(button->accessibleName(), button->text()) << "the button is still found by its name";
        EXPECT_FALSE(button->toolTip().isEmpty()) << name;
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << name;
        ASSERT_FALSE(button->icon().isNull()) << name;
        EXPECT_GE(button->sizeHint().width(), button->iconSize().width()) << name;
        for (const auto appearance : {PW_UIColourManager::Appearance::Light, PW_UIColourManager::Appearance::Dark}) {
            PW_UIColourManager::applyAppearance(appearance);
            // The picture is asked for after the appearance has been applied, so the icon has to
            // draw itself for the present one. A pixmap kept from the light pass would fail in the
            // dark one.
            const QImage drawn = button->icon().pixmap(QSize(40, 40)).toImage();
            const bool light = appearance == PW_UIColourManager::Appearance::Light;
            // Two conditions together: enough ink of the right kind, so the picture is not empty
            // or invisible, and none of the wrong kind, so no part of it keeps the other
            // appearance's colour.
            EXPECT_GT(inkPixels(drawn, light), 20) << name << (light ? ": light" : ": dark");
            EXPECT_EQ(inkPixels(drawn, !light), 0) << name << (light ? ": light" : ": dark")
                                                    << " shows ink of the other appearance";
            if (light) {
                // Only the light drawings are collected, one for each button. The bytes are copied
                // here, because the image is gone at the end of the pass while the set is needed
                // after the loops.
                QByteArray bytes(reinterpret_cast<const char*>(drawn.constBits()), drawn.sizeInBytes());
                pictures.insert(bytes);
            }
        }
    }
    PW_UIColourManager::applyAppearance(kept);
    EXPECT_EQ(pictures.size(), 12u) << "each tool has a picture of its own";
    window->close();
}

TEST_F(WindowCommandsTest, TheCurrentToolsButtonStandsOutInBothAppearances)
{
    std::unique_ptr<DocWindowController> window = show(std::make_unique<Document>(210.0, 297.0, 1, 1, false));
    ToolkitBar& toolkit = *window->bars().toolkit();
    ASSERT_GE(toolkit.buttons().size(), 2u);
    QToolButton* pointer = toolkit.buttons()[0];
    QToolButton* text = toolkit.buttons()[1];
    const auto choose = [](QToolButton* button) {
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
    };
    // How far apart the button's two looks are: the mean difference of its pixels' channels.
    const auto apart = [](const QImage& a, const QImage& b) {
        double sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QColor p = a.pixelColor(x, y);
                const QColor q = b.pixelColor(x, y);
                sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
            }
        return sum / (3.0 * a.width() * a.height());
    };
    const PW_UIColourManager::Appearance kept = PW_UIColourManager::currentAppearance();
    for (const auto appearance : {PW_UIColourManager::Appearance::Light, PW_UIColourManager::Appearance::Dark}) {
        SCOPED_TRACE(appearance == PW_UIColourManager::Appearance::Dark ? "dark" : "light");
        PW_UIColourManager::applyAppearance(appearance);
        QCoreApplication::processEvents(); // the palette reaches the buttons
        // Choosing the pointer releases the text button. The same button is then grabbed idle and
        // pressed, so its picture and size are the same in both images and what differs is the
        // look of the pressed state.
        choose(pointer);
        ASSERT_FALSE(text->isChecked());
        // Converted to a format without transparency so that the colours compared are those the
        // widget shows.
        const QImage idle = text->grab().toImage().convertToFormat(QImage::Format_RGB32);
        choose(text);
        ASSERT_TRUE(text->isChecked());
        const QImage current = text->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(idle.size(), current.size());
        // The light appearance's pressed shade stands about 20 apart; a dark one's was under 10.
        EXPECT_GT(apart(idle, current), 15.0) << "the current tool's button looks as the others do";
    }
    PW_UIColourManager::applyAppearance(kept);
    window->close();
}

TEST_F(WindowCommandsTest, RemovingTheLinksOfATextRangeKeepsTheirTextsAndOneUndoBringsThemBack)
{
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(2);
    Flow& flow = pw_book::bookFlow(*book);
    // "General" then a web link, a word, a mail link, as the start of the book's text.
    flow.insertItem(flow.iteratorAt(8), std::make_unique<PWHyperlinkCSItem>("Site", "https://example.org/", 0, 0));
    flow.insertItem(flow.iteratorAt(10), std::make_unique<PWHyperlinkCSItem>("Mail", "mailto:a@example.org", 0, 0));
    // The items were put straight into the flow and not by a command, so the layout is reset and
    // made again before the window shows the text.
    flow.resetLayout();
    flow.relayout();
    // Writes the first items as text, with each link as its display text in brackets. A link is
    // one item whatever the length of its text, so twelve items here print as more than twelve
    // characters. The count may exceed the flow's size.
    const auto text = [&flow](std::size_t count) {
        QString shown;
        for (std::size_t i = 0; i < count && i < flow.size(); ++i) {
            const ContentStreamItem_IF& item = **flow.iteratorAt(i);
            if (const auto* link = PWHyperlinkCSItem::from(&item))
                shown += "[" + QString::fromStdString(link->displayText()) + "]";
            else
                shown += QString::fromUcs4(std::u32string(1, static_cast<char32_t>(item.getCodePoint())).c_str(), 1);
        }
        return shown;
    };
    const QString linked = text(12);
    ASSERT_EQ(linked, "General [Site]c[Mail]o") << linked.toStdString();
    std::unique_ptr<DocWindowController> window = show(std::move(book));
    DocPresentationContext& pc = context(*window);
    FlowCursor from(&flow);
    FlowCursor to(&flow);
    // Ends before item 11, so the range covers items 0 to 10, which takes in both links and leaves
    // the letter after them outside.
    to.setIterator(flow.iteratorAt(11));
    pc.selection().setTextRangeSelection(from, to, true, SelectionManager_IF::kCharacterMode);
    EXPECT_EQ(PWHyperlinkUtils::selectedLinkTargetType(pc), PWHyperlinkUtils::LinkTargetMultiple);
    EXPECT_TRUE(window->commands().validate(W::RemoveLinks).enabled);

    window->commands().perform(W::RemoveLinks);
    // Each removed link turns into the four letters of its text. The twelve items become 8 + 4 + 1
    // + 4 + 1 = 18, which is why more items are read now, and the brackets are gone because no
    // link is left.
    EXPECT_EQ(text(18), "General SitecMailo") << text(18).toStdString();
    EXPECT_EQ(PWHyperlinkUtils::selectedLinkTargetType(pc), PWHyperlinkUtils::LinkTargetNone);
    window->commands().perform(W::Undo);
    EXPECT_EQ(text(12), linked) << "one undo brings both links back";
    window->close();
}

namespace {

/// A rectangle of the size given on the first page.
LE_IF* addBox(Document& document, double x, double y, double width, double height)
{
    // Like the fixture's rectangle, but with a size of its own and without a link. The layer owns
    // the graphic; the pointer returned is borrowed. The position is a corner, so a box at x = 20
    // that is 20 wide has its centre at 30.
    auto shape = std::make_unique<GenericShape>(PWPathDef(PWBounds(width, height)), false);
    std::unique_ptr<DEGraphic> graphic = makeDefaultShapeDE(std::move(shape));
    graphic->setLocation(PWLocation(PWPosition(x, y), PWOrientation(0.0)));
    Page& page = document.getBodyPages().getPage(0);
    return page.spread->getWorkspace().getLayer(0).appendGraphic(std::move(graphic));
}

/// A small PNG of the colour given, written into the folder.
QString writePng(const QTemporaryDir& folder, const QString& name, QColor colour, QSize size = QSize(40, 30))
{
    // A new QImage has undefined contents, so it is filled before saving. The save is checked with
    // EXPECT because the function returns a value, which a failing ASSERT could not supply.
    QImage pixels(size, QImage::Format_RGB32);
    pixels.fill(colour);
    const QString path = folder.filePath(name);
    EXPECT_TRUE(pixels.save(path, "PNG"));
    return path;
}

} // namespace

TEST_F(WindowCommandsTest, EachDistributionSpacesOneEdgeOrCentreEvenlyAsOneStep)
{
    // Three boxes of different sizes: only the middle one moves.
    auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    // In x the boxes take 20 to 40, 60 to 120 and 150 to 190; in y 30 to 50, 70 to 130 and 160 to
    // 200. The sizes differ on purpose: with equal boxes, spacing the edges and spacing the
    // centres would give the same place.
    std::vector<LE_IF*> boxes = {addBox(*document, 20, 30, 20, 20), addBox(*document, 60, 70, 60, 60),
                                 addBox(*document, 150, 160, 40, 40)};
    std::unique_ptr<DocWindowController> window = show(std::move(document));
    SelectionManager& selection = context(*window).selection();
    for (LE_IF* box : boxes)
        selection.addGraphic(box, true);
    Document& doc = window->document();
    const std::string before = Q7_NS::test::persisted(doc);
    const auto middle = [&] { return boxes[1]->getDE()->getLocation().position; };
    // The left edges at 20 and 150 put the middle one at 85. The centres at 30 and 170 give 100,
    // so a box 60 wide starts at 70. The right edges at 40 and 190 give 115, so it starts at 55.
    // Heights count upwards, so the top edges at 50 and 200 give 125 and a start at 65.
    const struct {
        const char* name;
        CommandTag tag;
        double x, y;
    } cases[] = {
        {"left edges", W::DistributeLeftEdges, 85, 70},     {"centres", W::DistributeHorizontally, 70, 70},
        {"right edges", W::DistributeRightEdges, 55, 70},   {"top edges", W::DistributeTopEdges, 60, 65},
        {"middles", W::DistributeVertically, 60, 80},                       {"bottom edges", W::DistributeBottomEdges, 60, 95},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(window->commands().validate(c.tag).enabled);
        ASSERT_NE(window->menus().action(c.tag), nullptr) << "offered in the Arrange menu";
        window->menus().action(c.tag)->trigger();
        // Both coordinates are compared, because distributing along one axis must leave the other
        // where it was: y stays 70 for the first three rows and x stays 60 for the rest.
        EXPECT_NEAR(middle().x, c.x, 1e-9);
        EXPECT_NEAR(middle().y, c.y, 1e-9);
        EXPECT_EQ(doc.getUndoCount(), 1u) << "one step";
        window->commands().perform(W::Undo);
        // Comparing the persisted document also covers the outer boxes and anything else the step
        // might have changed, not just the place of the middle one. It also gives the next row the
        // same start.
        EXPECT_EQ(Q7_NS::test::persisted(doc), before);
    }
    selection.removeGraphic(boxes[2], true);
    EXPECT_FALSE(window->commands().validate(W::DistributeLeftEdges).enabled) << "two graphics have nothing between";
    window->close();
}

TEST_F(WindowCommandsTest, FlippingImagesFlipsAllUnlessAllAreFlippedAndEachIsOneStep)
{
    QTemporaryDir folder;
    const QString png = writePng(folder, "photo.png", Qt::darkCyan);
    auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    std::vector<LE_IF*> boxes = {addBox(*document, 20, 30, 40, 30), addBox(*document, 90, 30, 40, 30)};
    std::unique_ptr<DocWindowController> window = show(std::move(document));
    QStringList alerts;
    auto dialogs = std::make_unique<ScriptedDialogs>(&alerts, QString());
    dialogs->openPaths = {png};
    // The window takes the dialogs over in the next line, so a reference is kept for reading what
    // they were asked. It can be used until other dialogs are set or the window goes.
    ScriptedDialogs& asked = *dialogs;
    window->commands().setDialogs(std::move(dialogs));
    SelectionManager& selection = context(*window).selection();
    for (LE_IF* box : boxes)
        selection.addGraphic(box, true);
    // An image flip needs a graphic with an image. The boxes are selected but still empty, so it
    // is disabled until the file has filled them.
    EXPECT_FALSE(window->commands().validate(W::FlipImageHorizontally).enabled) << "no image yet";
    // One image file with graphics selected fills them.
    window->menus().action(W::InsertImageFromFile)->trigger();
    EXPECT_EQ(asked.openTitle, QStringLiteral("Choose Image"));
    EXPECT_TRUE(asked.openSuffixes.contains("png"));
    ASSERT_TRUE(alerts.isEmpty()) << alerts.join("\n").toStdString();
    ASSERT_TRUE(window->commands().validate(W::FlipImageHorizontally).enabled);
    Document& doc = window->document();
    const std::string filled = Q7_NS::test::persisted(doc);
    // Filling the boxes has already left steps behind, so the flips are counted from this number
    // on.
    const std::size_t steps = doc.getUndoCount();

    // Gives the flips of both boxes along one axis, so that one comparison covers the box that
    // should change and the one that should not.
    const auto flips = [&](bool horizontal) {
        std::vector<bool> values;
        for (LE_IF* box : boxes)
            values.push_back(horizontal ? box->getDE()->getImageHorizFlip() : box->getDE()->getImageVertFlip());
        return values;
    };
    for (bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        const CommandTag tag = horizontal ? W::FlipImageHorizontally : W::FlipImageVertically;
        // One flipped and one not: both end up flipped, then both come back.
        selection.clearSelection(true);
        selection.addGraphic(boxes[0], true);
        window->menus().action(tag)->trigger();
        EXPECT_EQ(flips(horizontal), (std::vector<bool>{true, false}));
        selection.addGraphic(boxes[1], true);
        // With one flipped and one not, both are set to flipped. Turning each one over would give
        // {false, true} instead. Once both are flipped, the same command clears both.
        window->menus().action(tag)->trigger();
        EXPECT_EQ(flips(horizontal), (std::vector<bool>{true, true}));
        window->menus().action(tag)->trigger();
        EXPECT_EQ(flips(horizontal), (std::vector<bool>{false, false}));
        EXPECT_EQ(doc.getUndoCount(), steps + 3) << "each flip one step";
        // Three flips were made and each is one step, so three undos must lead back to the filled
        // document, from which the other axis then starts.
        for (int i = 0; i < 3; ++i)
            window->commands().perform(W::Undo);
        EXPECT_EQ(Q7_NS::test::persisted(doc), filled);
    }
    window->close();
}

// A picture put into a selected frame out of view replaces the frame's picture and brings
// the frame into view, so that the user sees what changed.
TEST_F(WindowCommandsTest, AnImageInsertedIntoASelectedFrameOutOfViewScrollsTheFrameIntoView)
{
    QTemporaryDir folder;
    const QString png = writePng(folder, "photo.png", Qt::darkMagenta);
    auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    LE_IF* box = addBox(*document, 160, 250, 30, 30);
    std::unique_ptr<DocWindowController> window = show(std::move(document));
    DocPresentationContext& pc = context(*window);
    // At this zoom the window shows a small part of the page. Scrolling both ways to the fraction
    // 0 then leaves the frame outside it, which is asserted before the picture goes in.
    pc.setZoom(400.0);
    const double top = 0.0;
    pc.scrollToFraction(0, &top);
    pc.scrollToFraction(1, &top);
    // Tests whether the centre of the frame lies in the visible area. The frame's place counts
    // from its spread, so the spread's own location is added to it; the visible area is moved by
    // the view's offset. Frame and area are then in the same coordinates.
    const auto boxInView = [&] {
        const BoundedView& view = pc.getBoundedView();
        const PWBounds visible = view.getVisibleArea();
        const PWPosition offset = view.getOffset();
        const PWBounds bounds = box->getDE()->getBounds();
        const PWPosition at = pc.getSpreadLocation().position;
        const double x = box->getDE()->getLocation().position.x + at.x + bounds.extents.width / 2.0;
        const double y = box->getDE()->getLocation().position.y + at.y + bounds.extents.height / 2.0;
        const double left = visible.origin.x + offset.x;
        const double bottom = visible.origin.y + offset.y;
        return x >= left && x <= left + visible.extents.width && y >= bottom && y <= bottom + visible.extents.height;
    };
    ASSERT_FALSE(boxInView()) << "the fixture starts with the frame out of view";
    QStringList alerts;
    auto dialogs = std::make_unique<ScriptedDialogs>(&alerts, QString());
    dialogs->openPaths = {png};
    window->commands().setDialogs(std::move(dialogs));
    context(*window).selection().addGraphic(box, true);
    window->commands().perform(W::InsertImageFromFile);
    ASSERT_TRUE(alerts.isEmpty()) << alerts.join("\n").toStdString();
    EXPECT_NE(box->getDE()->getImage(), nullptr) << "the frame's picture is replaced";
    // Filling the frame is one step for the user. Scrolling to it only moves the view and must not
    // add a second one.
    EXPECT_EQ(window->document().getUndoCount(), 1u);
    EXPECT_TRUE(boxInView());
    window->close();
}

// Each PDF form asks in a dialog that says what it exports and proposes a name of its own,
// so that confirming the proposal never replaces another form's file; nothing is written
// before the answer, which may come long after the question.
TEST_F(WindowCommandsTest, EachPDFFormAsksWithItsOwnTitleAndNameAndWritesOnceAnswered)
{
    PW_REQUIRE_TOOL("pdfinfo");
    auto document = std::make_unique<Document>(210.0, 297.0, 4, 1, true);
    // The names proposed below are built from the document's name, with an ending of its own for
    // each of the two special forms.
    document->name = "news";
    std::unique_ptr<DocWindowController> window = show(std::move(document));
    QTemporaryDir folder;
    QStringList alerts;
    auto dialogs = std::make_unique<ScriptedDialogs>(&alerts, QString());
    ScriptedDialogs& asked = *dialogs;
    // The question is noted but not answered until answerHeld() is called. That gives the test a
    // moment between the question and the answer, in which no file may appear.
    asked.holdAnswers = true;
    window->commands().setDialogs(std::move(dialogs));
    const struct {
        const char* item;
        const char* title;
        const char* name;
        const char* pages; // four pages: each page; spreads 1, 2|3, 4; two sides of one sheet
    } forms[] = {
        {"export-pdf", "Export as PDF", "news.pdf", "4"},
        {"export-spreads", "Export Reader Spreads as PDF", "news-spreads.pdf", "3"},
        {"export-booklet", "Export Booklet as PDF", "news-booklet.pdf", "2"},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.item);
        window->menus().documentAction(form.item)->trigger();
        EXPECT_EQ(asked.offeredTitle, QString::fromLatin1(form.title));
        EXPECT_EQ(QFileInfo(asked.offeredPath).fileName(), QString::fromLatin1(form.name));
        const QString target = folder.filePath(QString::fromLatin1(form.name));
        // Set after the question was asked: the held answer takes the path when it is given, so
        // the test can read the proposal first and then decide.
        asked.savePath = target;
        // Gives an export that did not wait for its answer the chance to run and be noticed by the
        // next check.
        QCoreApplication::processEvents();
        EXPECT_FALSE(QFile::exists(target)) << "nothing is written before the answer";
        ASSERT_TRUE(asked.answerHeld());
        EXPECT_TRUE(alerts.isEmpty()) << alerts.join("\n").toStdString();
        // pdfinfo prints the page count on one line. The number is looked for between a blank and
        // the end of the line, so "4" does not match inside a longer number such as 14.
        const std::string info = pw_test::runCommand("pdfinfo '" + target.toStdString() + "' | grep '^Pages:'").output;
        EXPECT_NE(info.find(std::string(" ") + form.pages + "\n"), std::string::npos) << info;
    }
    // Cancelled: nothing is written and nothing is said.
    asked.savePath.clear();
    window->menus().documentAction("export-booklet")->trigger();
    ASSERT_TRUE(asked.answerHeld());
    // The three files are those of the three forms above. A fourth would mean that the cancelled
    // booklet was written all the same.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(alerts.isEmpty());
    window->close();
}

/// The story's text, its paragraph marks as "|".
std::string storyText(const Flow& flow)
{
    // Each code point is cut down to one char, so this is for stories in plain ASCII, as the test
    // below writes them.
    std::string text;
    for (auto at = flow.begin(); at != flow.end(); ++at)
        text += (*at)->isParagraphSeparator() ? '|' : static_cast<char>((*at)->getCodePoint());
    return text;
}

TEST_F(WindowCommandsTest, TextFromAFileIsItsOwnParagraphsInAnEmptyFrameOrANewOne)
{
    QTemporaryDir folder;
    // A line end closes a paragraph and does not open another, so "two\n" gives no empty third
    // one. The text after the last line end becomes a paragraph too, "\r\n" counts as one end,
    // "\n\n" leaves an empty paragraph, and an empty file still gives one paragraph mark.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* story;
    } cases[] = {
        {"ended.txt", "one\ntwo\n", "one|two|"},
        {"unended.txt", "one\r\ntwo", "one|two|"},
        {"blank-last.txt", "one\n\n", "one||"},
        {"empty.txt", "", "|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(folder.filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closed at once so that the bytes are on disk before the window reads the file.
        file.close();
        auto owned = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
        Flow& frame = pw_test::addTextFrame(*owned, PWPosition(20.0, 20.0), "");
        std::unique_ptr<DocWindowController> window = show(std::move(owned));
        Document& doc = window->document();
        QStringList alerts;
        auto dialogs = std::make_unique<ScriptedDialogs>(&alerts, QString());
        dialogs->openPaths = {file.fileName()};
        window->commands().setDialogs(std::move(dialogs));
        const std::string before = Q7_NS::test::persisted(doc);

        // The caret in the empty frame: the file's paragraphs are the story, the caret after them.
        SelectionManager& selection = context(*window).selection();
        selection.setTextSelection(FlowCursor(&frame), true);
        window->commands().perform(W::InsertTextFromFile);
        EXPECT_TRUE(alerts.isEmpty()) << alerts.join("\n").toStdString();
        EXPECT_EQ(storyText(frame), c.story);
        ASSERT_NE(selection.getTextCursor(), nullptr);
        // The caret stands before the final paragraph mark, where typing would go on. For
        // "one|two|" the story has eight items and the caret's index is 7.
        EXPECT_EQ(frame.indexOf(selection.getTextCursor()->getIterator().position()), frame.size() - 1);
        window->commands().perform(W::Undo);
        EXPECT_EQ(Q7_NS::test::persisted(doc), before);

        // Nothing selected: a new frame whose story is the file's paragraphs.
        selection.clearSelection(true);
        window->commands().perform(W::InsertTextFromFile);
        FlowManager& flows = doc.getBodyPages().getFlowManager();
        // The frame made at the start is still there and empty again after the undo, so the new
        // frame's story is the second one, at index 1.
        ASSERT_EQ(flows.size(), 2u);
        EXPECT_EQ(storyText(flows.flowAt(1)), c.story);
        window->close();
    }
}

TEST_F(WindowCommandsTest, InsertedFilesBecomeCentredGraphicsOrReplaceTheSelectedTextAndBadFilesAlert)
{
    QTemporaryDir folder;
    // A photo larger than the page, at 72 pixels an inch: it is fitted into the page.
    const QString png = writePng(folder, "photo.png", Qt::darkRed, QSize(3000, 2000));
    // Writes the bytes and returns the full path. The file object goes out of scope on return,
    // which closes the file before anybody reads it.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString plain = write("notes.txt", "Plain words\n");
    const QString rich = write("styled.rtf", "{\\rtf1\\ansi{\\fonttbl\\f0 DejaVu Sans;}\\f0 Rich {\\b words}\\par}");
    const QString strange = write("picture.xyz", "nothing");
    const QString broken = write("broken.png", "not a picture");

    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(2);
    Flow& flow = pw_book::bookFlow(*book);
    flow.resetLayout();
    flow.relayout();
    std::unique_ptr<DocWindowController> window = show(std::move(book));
    Document& doc = window->document();
    QStringList alerts;
    auto dialogs = std::make_unique<ScriptedDialogs>(&alerts, QString());
    ScriptedDialogs& asked = *dialogs;
    window->commands().setDialogs(std::move(dialogs));
    SelectionManager& selection = context(*window).selection();
    const std::string before = Q7_NS::test::persisted(doc);
    // The number of graphics on the page tells whether an insertion made a new frame or went into
    // text that was there, which the length of the story alone would not show.
    const std::size_t graphics = context(*window).getCurrentPageItemCount();

    // One file with text selected: its text replaces the selection, in one step.
    FlowCursor from(&flow);
    FlowCursor to(&flow);
    to.setIterator(flow.iteratorAt(7));
    selection.setTextRangeSelection(from, to, true, SelectionManager_IF::kCharacterMode);
    const std::size_t length = flow.size();
    // The reference kept from above lets the test change the next answer without installing new
    // dialogs.
    asked.openPaths = {rich};
    window->menus().action(W::InsertTextFromFile)->trigger();
    EXPECT_EQ(asked.openTitle, QStringLiteral("Choose Text File"));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join("\n").toStdString();
    EXPECT_EQ(doc.getUndoCount(), 1u);
    EXPECT_NE(flow.size(), length);
    EXPECT_EQ(context(*window).getCurrentPageItemCount(), graphics) << "no new frame";
    window->commands().perform(W::Undo);
    EXPECT_EQ(Q7_NS::test::persisted(doc), before);

    // Two files: two new frames centred on the page, the selected text untouched; a file that
    // is no text is an alert and the others still go in. (Undo made new items: new cursors.)
    from = FlowCursor(&flow);
    to = FlowCursor(&flow);
    to.setIterator(flow.iteratorAt(7));
    selection.setTextRangeSelection(from, to, true, SelectionManager_IF::kCharacterMode);
    // The unsupported file stands between two good ones. Both must still go in, so one alert and
    // two new frames are expected: a failure must neither end the round nor undo what was done.
    asked.openPaths = {plain, strange, rich};
    window->commands().perform(W::InsertTextFromFile);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.front().startsWith("Unable to Insert Text: Unsupported file format:")) << alerts.front().toStdString();
    EXPECT_TRUE(alerts.front().contains(strange));
    // With several files the selected text is not replaced, so the story keeps the length it had
    // before the first insertion.
    EXPECT_EQ(flow.size(), length);
    EXPECT_EQ(context(*window).getCurrentPageItemCount(), graphics + 2);
    EXPECT_EQ(doc.getUndoCount(), 2u) << "one step each";
    ASSERT_EQ(selection.numSelectedGraphics(), 1u);
    const PWPosition centre = context(*window).getCurrentPageCentre();
    const PWBounds framed = selection.getSelectedDENodes().front()->getBounds();
    const PWPosition at = selection.getSelectedDENodes().front()->getLocation().position;
    // The position is a corner of the frame, so half its size is added to get the centre that is
    // compared with the page's.
    EXPECT_NEAR(at.x + framed.extents.width / 2.0, centre.x, 1e-6);
    EXPECT_NEAR(at.y + framed.extents.height / 2.0, centre.y, 1e-6);
    window->commands().perform(W::Undo);
    window->commands().perform(W::Undo);
    EXPECT_EQ(Q7_NS::test::persisted(doc), before);

    // An image with nothing selected: a new graphic within 80 % of the page; a file that
    // cannot be read is an alert naming it.
    alerts.clear();
    selection.clearSelection(true);
    // The unreadable file comes first, so an insertion that stopped at the first failure would
    // leave nothing selected below.
    asked.openPaths = {broken, png};
    window->commands().perform(W::InsertImageFromFile);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.front().startsWith("Unable to Insert Image: Cannot read the file:")) << alerts.front().toStdString();
    EXPECT_TRUE(alerts.front().contains(broken));
    ASSERT_EQ(selection.numSelectedGraphics(), 1u);
    const PWBounds image = selection.getSelectedDENodes().front()->getBounds();
    const PWExtents page = context(*window).getCurrentPageExtents();
    EXPECT_LE(image.extents.width, page.width * 0.8 + 1e-4);
    EXPECT_LE(image.extents.height, page.height * 0.8 + 1e-4);
    // Both ratios may be at most 1, and the larger one has to reach 1: the picture is scaled until
    // one side meets its limit, while the other follows in proportion. A picture that is merely
    // small enough would pass the two checks above and fail here.
    EXPECT_NEAR(std::max(image.extents.width / (page.width * 0.8), image.extents.height / (page.height * 0.8)), 1.0,
                1e-4)
        << "fitted to the page";
    EXPECT_EQ(doc.getUndoCount(), 1u);
    window->commands().perform(W::Undo);
    EXPECT_EQ(Q7_NS::test::persisted(doc), before);
    window->close();
}

// In the program PDF and EPS pictures are converted off the window's thread: a file inserted
// from the menu goes in at once as the conversion's placeholder, as a dropped one does, and the
// picture replaces it when done; only a file that is no picture is refused.
TEST_F(WindowCommandsTest, AnEPSOrPDFInsertedFromAFileIsConvertedBesideTheWindow)
{
    PW_REQUIRE_TOOL("gs");
    // Conversion in the background is switched on for the whole process. The destructor switches
    // it off again, also when a failed assertion leaves the test early, so later tests do not get
    // placeholders they do not expect.
    struct Asynchronous {
        Asynchronous() { ImageConversions::setAsynchronous(true); }
        ~Asynchronous() { ImageConversions::setAsynchronous(false); }
    } asynchronous;
    QTemporaryDir folder;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // A blue rectangle that fills its bounding box of 144 by 72 points. It is a complete picture,
    // so its conversion can finish, while the other file has a PDF's first bytes and nothing
    // usable after them.
    const QString eps = write("box.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 144 72\n"
                                         "0 0 1 setrgbcolor 0 0 144 72 rectfill showpage\n%%EOF\n");
    const QString notPDF = write("nothing.pdf", "%PDF-1.4 but nothing more");
    std::unique_ptr<DocWindowController> window = show(std::make_unique<Document>(210.0, 297.0, 1, 1, false));
    Document& doc = window->document();
    QStringList alerts;
    auto dialogs = std::make_unique<ScriptedDialogs>(&alerts, QString());
    dialogs->openPaths = {notPDF, eps};
    window->commands().setDialogs(std::move(dialogs));
    const std::size_t graphics = context(*window).getCurrentPageItemCount();

    window->commands().perform(W::InsertGraphicFromFile);
    // The refused file has its alert by the time the command returns, and the good one its
    // graphic, although its conversion may still be running.
    ASSERT_EQ(alerts.size(), 1) << alerts.join("\n").toStdString();
    EXPECT_TRUE(alerts.front().contains(notPDF)) << alerts.front().toStdString();
    ASSERT_EQ(context(*window).getCurrentPageItemCount(), graphics + 1);
    EXPECT_EQ(doc.getUndoCount(), 1u);
    ASSERT_EQ(context(*window).selection().numSelectedGraphics(), 1u);
    const DE_IF* placed = context(*window).selection().getSelectedDENodes().front();
    // The cast succeeds only while the graphic's picture is one that belongs to a conversion. An
    // ordinary image here would mean that the file had been converted before the command returned.
    const auto* converting = dynamic_cast<const ConvertingImage*>(placed->getImage());
    ASSERT_NE(converting, nullptr) << "the picture is the conversion's";
    // The conversion runs an external program, so up to thirty seconds are allowed. The same
    // picture object then stops being a placeholder, and the undo count stays at 1 because its
    // completion is not a step of the user's.
    PW_WAIT_UNTIL(converting->conversion()->state() == ImageConversion::State::Finished, 30000);
    EXPECT_FALSE(converting->isPlaceholder());
    EXPECT_EQ(doc.getUndoCount(), 1u) << "the finished picture stays";
    window->close();
}

TEST_F(WindowCommandsTest, TheFontMenuListsEveryFontInItsFaceAndChoosingOneIsOneStep)
{
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(2);
    Flow& flow = pw_book::bookFlow(*book);
    flow.resetLayout();
    flow.relayout();
    std::unique_ptr<DocWindowController> window = show(std::move(book));
    WindowFontMenus& fonts = window->menus().fontMenus();
    // Fills the menu and brings the states of its items up to date. It is called again after each
    // change below, since nobody opens the menu here.
    fonts.refresh();
    // Every installed family (fontconfig) is there, each item drawn in that family.
    int items = 0;
    // The menu may hold items that are not fonts, so those carrying the font tag are the ones
    // counted. Their number has to match the fonts the font manager knows.
    for (QAction* item : fonts.fontMenu()->actions())
        if (item->data().toInt() == static_cast<int>(W::FontEntry)) {
            ++items;
            EXPECT_EQ(item->font().family(), QFont(item->font()).family());
        }
    EXPECT_EQ(items, static_cast<int>(FontManagerImpl::instance().getFonts().size()));
    QAction* serif = fonts.fontItem(QStringLiteral("DejaVu Serif"));
    ASSERT_NE(serif, nullptr);
    EXPECT_EQ(serif->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_FALSE(serif->isEnabled()) << "no text selected";

    SelectionManager& selection = context(*window).selection();
    FlowCursor from(&flow);
    FlowCursor to(&flow);
    to.setIterator(flow.iteratorAt(7));
    selection.setTextRangeSelection(from, to, true, SelectionManager_IF::kCharacterMode);
    Document& doc = window->document();
    const std::string before = Q7_NS::test::persisted(doc);
    // The item found earlier is used again after this call: the refresh enables the same action
    // and does not put another in its place.
    fonts.refresh();
    ASSERT_TRUE(serif->isEnabled());
    EXPECT_FALSE(serif->isChecked());
    serif->trigger();
    EXPECT_EQ(doc.getUndoCount(), 1u);
    TextStyleAccessor& summary = context(*window).getTextStyleAccessor();
    // The accessor holds a summary of the selected text. It is updated before the font is read, so
    // that the font found is the one just applied.
    summary.update();
    ASSERT_NE(summary.getItemStyle().font.font, nullptr);
    EXPECT_EQ(summary.getItemStyle().font.font->getNames().displayName, "DejaVu Serif");
    // Checked now, and offered among the recent fonts.
    fonts.refresh();
    EXPECT_TRUE(serif->isChecked());
    // Stays false when the font is not in the recent menu at all, and also when it is there
    // without its check mark, so one check covers both.
    bool recent = false;
    for (QAction* item : fonts.recentFontMenu()->actions())
        if (item->data().toInt() == static_cast<int>(W::FontEntryOther) && item->property("fontDisplayName") == "DejaVu Serif")
            recent = item->isChecked();
    EXPECT_TRUE(recent);
    window->commands().perform(W::Undo);
    EXPECT_EQ(Q7_NS::test::persisted(doc), before);

    // A name no font has is an alert, and nothing changes.
    QStringList alerts;
    window->commands().setDialogs(std::make_unique<ScriptedDialogs>(&alerts, QString()));
    // Called with a name as text, because no menu item exists for a font that is not installed.
    // The snapshot shows that the alert came before anything was changed.
    window->commands().chooseFont(QStringLiteral("No Such Face"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.front().contains("Bad Display Name")) << alerts.front().toStdString();
    EXPECT_EQ(Q7_NS::test::persisted(doc), before);
    window->close();
}

TEST_F(WindowCommandsTest, PrintingAsksWhereAndWritesTheChosenPagesOrAlerts)
{
    PW_REQUIRE_TOOL("pdfinfo");
    auto document = std::make_unique<Document>(210.0, 297.0, 5, 1, false);
    document->name = "Quarterly";
    std::unique_ptr<DocWindowController> window = show(std::move(document));
    QTemporaryDir folder;
    QStringList alerts;
    auto dialogs = std::make_unique<ScriptedDialogs>(&alerts, QString());
    ScriptedDialogs& asked = *dialogs;
    window->commands().setDialogs(std::move(dialogs));
    // Cancelled: nothing is printed. A file is proposed a name of its own, never the exported
    // PDF's.
    window->commands().print();
    EXPECT_EQ(asked.printPageCount, 5);
    EXPECT_TRUE(asked.offeredPath.endsWith("Quarterly-print.pdf")) << asked.offeredPath.toStdString();
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    // A range of 0 to 0 means the whole document, five pages. Otherwise both ends count, so 2 to 3
    // prints two pages and 5 to 5 prints one.
    const struct {
        int first, last;
        const char* pages;
    } ranges[] = {{0, 0, "5"}, {2, 3, "2"}, {5, 5, "1"}};
    for (const auto& range : ranges) {
        PrintChoice choice;
        // Named after the first page, so each range writes a file of its own. The one for the
        // whole document, printed-0.pdf, is read again for its title below.
        choice.pdfPath = folder.filePath(QStringLiteral("printed-%1.pdf").arg(range.first));
        choice.firstPage = range.first;
        choice.lastPage = range.last;
        asked.print = choice;
        window->commands().print();
        EXPECT_TRUE(alerts.isEmpty()) << alerts.join("\n").toStdString();
        const std::string info =
            pw_test::runCommand("pdfinfo '" + choice.pdfPath.toStdString() + "' | grep '^Pages:'").output;
        EXPECT_NE(info.find(std::string(" ") + range.pages + "\n"), std::string::npos) << info;
    }
    // A title never chosen: the PDF is titled after the document, which keeps its own title.
    const auto titleOf = [](const QString& pdf) {
        return pw_test::runCommand("pdfinfo '" + pdf.toStdString() + "' | sed -n 's/^Title: *//p'").output;
    };
    EXPECT_EQ(titleOf(folder.filePath("printed-0.pdf")), "Quarterly\n");
    // The name was used for the PDF alone; the document's own title is left as it was. Once a
    // title has been set, it goes into the PDF in place of the name.
    EXPECT_EQ(window->document().title, "Untitled");
    window->document().title = "Annual report";
    ASSERT_TRUE(window->commands().exportPDFTo(0, folder.filePath("exported.pdf")));
    EXPECT_EQ(titleOf(folder.filePath("exported.pdf")), "Annual report\n");
    // A queue that does not exist: an alert with the reason.
    PrintChoice queue;
    // Naming a printer instead of a path sends the job to a queue. The failure reported for it
    // must reach the user as one alert.
    queue.printer = QStringLiteral("pw-no-such-queue");
    asked.print = queue;
    window->commands().print();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.front().startsWith("Unable to Print:")) << alerts.front().toStdString();
    window->close();
}

TEST(PrintDialog, OffersTheDefaultQueueOrAPdfFileAndReturnsTheChosenPages)
{
    pw_test::qtTestApplication();
    {
        // The second value of the list is the default queue. "lab" stands second among the queues,
        // so a dialog that simply showed the first would fail.
        PrintDialog dialog(PrinterList{{"office", "lab"}, "lab"}, 12, QStringLiteral("/tmp/doc.pdf"));
        EXPECT_EQ(dialog.printerPopUp().currentText(), QStringLiteral("lab"));
        EXPECT_FALSE(dialog.pdfPathField().isEnabled());
        dialog.copiesField().setValue(3);
        dialog.toField().setValue(4);
        dialog.fromField().setValue(2);
        // The range was never chosen as such; entering page numbers is enough for the choice to
        // report 2 to 4 and not the whole document. With a queue chosen, no path is reported.
        const PrintChoice choice = dialog.choice();
        EXPECT_EQ(choice.printer, QStringLiteral("lab"));
        EXPECT_TRUE(choice.pdfPath.isEmpty());
        EXPECT_EQ(choice.copies, 3);
        EXPECT_EQ(choice.firstPage, 2) << "typing a page number chooses a range";
        EXPECT_EQ(choice.lastPage, 4);
    }
    // Without a queue the file is the only way to print, so its entry is chosen and its field
    // enabled. The proposed path has no suffix here, and the choice is expected to add ".pdf".
    PrintDialog dialog(PrinterList{}, 3, QStringLiteral("/tmp/doc"));
    EXPECT_EQ(dialog.printerPopUp().currentText(), PrintDialog::pdfFileEntry()) << "no queue: a PDF file";
    EXPECT_TRUE(dialog.pdfPathField().isEnabled());
    EXPECT_EQ(dialog.fromField().maximum(), 3);
    PrintChoice choice = dialog.choice();
    EXPECT_EQ(choice.pdfPath, QStringLiteral("/tmp/doc.pdf"));
    // Page fields left alone mean the whole document, reported as 0, just as the print command
    // takes it.
    EXPECT_EQ(choice.firstPage, 0);
    dialog.pdfPathField().clear();
    EXPECT_FALSE(dialog.printButton().isEnabled()) << "a PDF file needs a name";
}

TEST(PrintDialog, OpensWithTheKeyboardWhereTheUserGoesOn)
{
    pw_test::qtTestApplication();
    QTemporaryDir folder;
    QWidget window;
    window.show();
    // With a queue the keys choose the printer; with the PDF file a name typed at once takes
    // the place of the proposed one, in its folder, and Return prints to it.
    const struct {
        const char* what;
        PrinterList printers;
        QString proposed;
        QString typed;
        QString printer;
        QString pdfPath;
    } cases[] = {
        {"a queue", PrinterList{{"office", "lab"}, "lab"}, folder.filePath("news.pdf"), QStringLiteral("o"),
         QStringLiteral("office"), QString()},
        {"the PDF file", PrinterList{}, folder.filePath("news.PDF"), QStringLiteral("report"), QString(),
         folder.filePath("report.PDF")},
        {"the PDF file, named without its suffix", PrinterList{}, folder.filePath("news"), QStringLiteral("report"),
         QString(), folder.filePath("report.pdf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrintDialog dialog(c.printers, 3, c.proposed, &window);
        PrintChoice printed;
        // The choice is taken at the moment of acceptance, which is when a caller that opened the
        // dialog without waiting would read it.
        QObject::connect(&dialog, &QDialog::accepted, [&] { printed = dialog.choice(); });
        // open() returns at once, unlike exec(), so the test can go on to type into the dialog.
        dialog.open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // The widget that has the keyboard is looked up and not set, because where the dialog puts
        // it is the very thing being tested.
        QWidget* keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr);
        EXPECT_EQ(keys, c.printer.isEmpty() ? static_cast<QWidget*>(&dialog.pdfPathField())
                                            : static_cast<QWidget*>(&dialog.printerPopUp()));
        QTest::keyClicks(keys, c.typed);
        // Sent to whichever widget has the keyboard after typing, as a real key would be. The
        // dialog has to accept, so Return must not be used up by the field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(printed.printer, c.printer);
        EXPECT_EQ(printed.pdfPath, c.pdfPath);
    }
}

TEST(PrintDialog, PrintingToAFileThatIsThereAsksFirstAndReturnKeepsIt)
{
    pw_test::qtTestApplication();
    QTemporaryDir folder;
    const QString there = folder.filePath("news-print.pdf");
    {
        QFile file(there);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("printed before");
    }
    QWidget window;
    window.show();
    const struct {
        const char* what;
        QString path;
        bool asks;
    } cases[] = {{"a new file", folder.filePath("fresh.pdf"), false}, {"a file that is there", there, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a dialog of its own, deleted by hand at the end of the pass. Otherwise it
        // would stay a child of the window and live until the window goes.
        auto* dialog = new PrintDialog(PrinterList{}, 3, c.path, &window);
        QPointer<PrintDialog> alive(dialog);
        dialog->open();
        dialog->printButton().click();
        // Both answers are tried on one dialog. Return takes the harmless answer and leaves the
        // dialog up; a second press of Print asks again, and the Replace button then lets it
        // through.
        if (c.asks) {
            ASSERT_NE(dialog->replaceQuestion(), nullptr);
            // A dialog's result is 0 until it is accepted, so this shows that pressing Print has
            // only raised the question.
            EXPECT_EQ(dialog->result(), 0) << "not printed before the answer";
            QTest::keyClick(dialog->replaceQuestion(), Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_TRUE(dialog->isVisible()) << "Return keeps the file and the dialog";
            dialog->printButton().click();
            ASSERT_NE(dialog->replaceQuestion(), nullptr);
            dialog->replaceQuestion()->findChild<QAbstractButton*>("replaceButton")->click();
        } else {
            EXPECT_EQ(dialog->replaceQuestion(), nullptr);
        }
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_FALSE(dialog->isVisible());
        delete dialog;
    }
}

// The window's own dialogs and alerts run no loop of their own: each call returns at once with
// the dialog up over the window, which holds back what waits for the window's dialogs; alerts
// come one at a time; and an answer never reaches a window that has gone.
TEST_F(WindowCommandsTest, TheWindowsDialogsReturnAtOnceAndAnswerLaterAndAlertsComeOneAtATime)
{
    auto owned = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    owned->name = "news";
    // Ownership is given up on purpose: the window has to delete itself when closed, as in the
    // program. The QPointer becomes null at that moment, which is how the end of the test sees
    // that the window has gone.
    QPointer<DocWindowController> window = show(std::move(owned)).release();
    window->setAttribute(Qt::WA_DeleteOnClose, true);
    // Looks among the visible top-level widgets for those with the given name that belong to this
    // window. Counting them shows whether a second alert is up beside the first.
    const auto shown = [&window](const char* name) {
        QList<QWidget*> found;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == QLatin1String(name) && top->parentWidget() == window.data())
                found.push_back(top);
        return found;
    };
    // These are the window's own dialogs. No scripted ones are installed in this test, because
    // their real behaviour is what it checks.
    WindowDialogs_IF& dialogs = window->commands().dialogs();
    dialogs.alert("First", "one");
    dialogs.alert("Second", "two");
    ASSERT_EQ(shown("windowAlert").size(), 1) << "one alert at a time";
    EXPECT_EQ(qobject_cast<QMessageBox*>(shown("windowAlert").front())->text(), "one");
    EXPECT_EQ(shown("windowAlert").front()->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(TopLevelLoop::dialogOpenOver(window.data()));
    // Answering the first alert lets the waiting one come up, once events have been processed. A
    // second Return leaves nothing waiting.
    QTest::keyClick(shown("windowAlert").front(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(shown("windowAlert").size(), 1);
    EXPECT_EQ(qobject_cast<QMessageBox*>(shown("windowAlert").front())->text(), "two");
    QTest::keyClick(shown("windowAlert").front(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown("windowAlert").isEmpty());

    // Export Booklet as PDF: the chooser is up, titled for what it exports, the call is over.
    struct WaitingChooser {
        // The program behind the chooser is replaced by a probe told to wait, so the chooser stays
        // open until the test rejects it. The destructor puts the setting back however the test
        // ends.
        WaitingChooser() { FileChooser::setChooserProgram(PW_CHOOSER_PROBE, {"--wait", "--"}); }
        ~WaitingChooser() { FileChooser::setChooserProgram(QString()); }
    } waiting;
    window->menus().documentAction("export-booklet")->trigger();
    ASSERT_EQ(shown("fileChooser").size(), 1);
    auto* chooser = qobject_cast<FileChooser*>(shown("fileChooser").front());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->windowTitle(), "Export Booklet as PDF");
    EXPECT_EQ(chooser->windowModality(), Qt::WindowModal);
    EXPECT_EQ(chooser->question().name, "news-booklet.pdf");
    EXPECT_TRUE(TopLevelLoop::dialogOpenOver(window.data()));
    // Dismisses the question so that nothing is exported and no dialog is left over the window
    // when the print dialog opens.
    chooser->reject();
    QCoreApplication::processEvents();

    // The print dialog likewise; a close of the window that comes due under it waits for the
    // answer, then happens.
    window->commands().print();
    ASSERT_EQ(shown("printDialog").size(), 1);
    EXPECT_EQ(shown("printDialog").front()->windowModality(), Qt::WindowModal);
    // The close is refused while the dialog is up. It is remembered, not dropped, so the user need
    // not close the window again after answering.
    EXPECT_FALSE(window->close());
    // Carries out deletions that are already waiting. A window that had queued its own deletion
    // would be gone after this line, and the next check would find it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.isNull()) << "closed under its print dialog";
    ASSERT_EQ(shown("printDialog").size(), 1);
    qobject_cast<QDialog*>(shown("printDialog").front())->reject();
    // Nothing closes the window again here: rejecting the dialog is what lets the remembered close
    // happen, followed by the window's deletion.
    PW_WAIT_UNTIL(window.isNull(), 2000);
}

TEST_F(WindowCommandsTest, SaveAsProposesTheDocumentsName)
{
    auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    document->name = "Untitled-4";
    std::unique_ptr<DocWindowController> window = show(std::move(document));
    QStringList alerts;
    auto dialogs = std::make_unique<ScriptedDialogs>(&alerts, QString());
    ScriptedDialogs& asked = *dialogs;
    window->commands().setDialogs(std::move(dialogs));
    // The scripted answer is an empty path, so nothing is saved. What counts is the name proposed,
    // which is the document's name with the ending of its own format.
    window->commands().saveAs();
    EXPECT_EQ(QFileInfo(asked.offeredPath).fileName(), QStringLiteral("Untitled-4.pwd"));
    window->close();
}

TEST_F(WindowCommandsTest, TheViewsContextMenuFollowsTheSelectionAndRunsItsItems)
{
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(2);
    Flow& flow = pw_book::bookFlow(*book);
    flow.resetLayout();
    flow.relayout();
    LE_IF* box = addBox(*book, 20, 30, 40, 30);
    std::unique_ptr<DocWindowController> window = show(std::move(book));
    DocViewHolder& view = *window->organiser().docViewHolder();
    SelectionManager& selection = context(*window).selection();
    // Sends the signal that opening the menu would send, so that the items are brought up to date
    // first. Whatever follows a tab in a title is its shortcut, and only the part before it is
    // kept.
    const auto titles = [](QMenu* menu) {
        menu->aboutToShow();
        QStringList shown;
        for (QAction* item : menu->actions())
            if (!item->isSeparator())
                shown << item->text().section('\t', 0, 0);
        return shown;
    };
    // The view picks its menu by what is selected: one for nothing, one for graphics and one for
    // text. The test goes through the three states in that order and compares the menu objects
    // themselves.
    EXPECT_EQ(view.contextMenuForSelection(), view.noSelectionPopupMenu());
    EXPECT_TRUE(titles(view.noSelectionPopupMenu()).contains("Insert I&mage from File..."));

    selection.addGraphic(box, true);
    QMenu* graphics = view.contextMenuForSelection();
    ASSERT_EQ(graphics, view.shapeSelectionPopupMenu());
    // Titles are compared as the menu holds them, with their access keys: "Cu&t" is meant to
    // include the "&".
    const QStringList shown = titles(graphics);
    for (const char* title : {"Cu&t", "&Copy", "Bring to Front", "Flip Horizontally", "Rotate 90\u00B0 Clockwise"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(title))) << title;
    // Its items run the window's commands: one step each.
    for (QAction* item : graphics->actions())
        if (item->data().toInt() == static_cast<int>(W::Rotate90Clockwise)) {
            // The menu was brought up to date by titles() while the box was selected, so its item
            // has to be enabled; triggering it must go through the same undoable command as the
            // main menu.
            EXPECT_TRUE(item->isEnabled());
            item->trigger();
        }
    EXPECT_EQ(window->document().getUndoCount(), 1u);

    // The graphic is deselected before the caret is set, so the choice of menu follows from the
    // text alone.
    selection.clearSelection(true);
    selection.setTextSelection(FlowCursor(&flow), true);
    QMenu* text = view.contextMenuForSelection();
    ASSERT_EQ(text, view.textPopupMenu());
    EXPECT_TRUE(titles(text).contains("&Bold"));
    window->close();
}

TEST(TextDragImage, ShowsTheTextAtSixtyPercentAndOnlyItsFirstLines)
{
    pw_test::qtTestApplication();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(12.0);
    EXPECT_TRUE(TextDragImage::make(QString(), font).isNull());
    EXPECT_TRUE(TextDragImage::make(QStringLiteral("\u2029\n"), font).isNull()) << "nothing but paragraph marks";

    const QImage word = TextDragImage::make(QStringLiteral("Dragged"), font).toImage();
    ASSERT_FALSE(word.isNull());
    // Smoothed letter edges are fainter than their insides, so the strongest pixel is the one that
    // tells the opacity: 60 % of 255 is 153.
    int strongest = 0;
    for (int y = 0; y < word.height(); ++y)
        for (int x = 0; x < word.width(); ++x)
            strongest = std::max(strongest, qAlpha(word.pixel(x, y)));
    EXPECT_NEAR(strongest, 153, 3) << "ink at 60 % opacity";

    const QFontMetricsF metrics(font);
    // Paragraph separators, line separators and newlines all start a new line. The nine lines of
    // the last row exceed what the picture shows, so its height stops at the maximum.
    const struct {
        QString text;
        int lines;
    } cases[] = {{QStringLiteral("one"), 1},
                 {QStringLiteral("one\u2029two\u2028three"), 3},
                 {QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9"), TextDragImage::kMaximumLines}};
    for (const auto& c : cases) {
        const QPixmap image = TextDragImage::make(c.text, font);
        // The height is the line spacing times the number of lines, rounded up, plus 2 pixels. The
        // same 2 pixels are allowed for in the width, which otherwise stays within its limit.
        EXPECT_EQ(image.height(), static_cast<int>(std::ceil(metrics.lineSpacing() * c.lines)) + 2)
            << c.text.toStdString();
        EXPECT_LE(image.width(), TextDragImage::kMaximumWidth + 2);
    }
}

TEST_F(WindowCommandsTest, EveryPageDownAndPageUpShowsItsScreenfulAtOnce)
{
    std::unique_ptr<DocWindowController> window = show(std::make_unique<Document>(210.0, 297.0, 4, 1, false));
    DocViewHolder& holder = *window->organiser().docViewHolder();
    QScrollBar& bar = *window->organiser().verticalScroller();
    context(*window).setZoom(100.0);
    context(*window).performRedraw();
    QCoreApplication::processEvents();
    // What the screen shows: the window's backing store, which holds only what was painted.
    const auto picture = [&holder] {
        QWidget& top = *holder.window();
        const QPoint at = holder.mapTo(&top, QPoint(0, 0));
        return top.screen()->grabWindow(top.winId(), at.x(), at.y(), holder.width(), holder.height()).toImage();
    };
    // Each press is drawn before the next key comes: the picture and the scroll bar move with
    // every one, not only when something else later has the window drawn again.
    std::vector<std::pair<QImage, int>> seen{{picture(), bar.value()}};
    for (int press = 1; press <= 3; ++press) {
        SCOPED_TRACE(press);
        // One key, then the events, then the check: a view that draws only when the next key comes
        // would still show the picture before and fail.
        QTest::keyClick(&holder, Qt::Key_PageDown);
        QCoreApplication::processEvents();
        EXPECT_NE(picture(), seen.back().first) << "the screen stayed where it was";
        EXPECT_GT(bar.value(), seen.back().second) << "the scroll bar stayed where it was";
        seen.emplace_back(picture(), bar.value());
    }
    // Counts down so that the index fits: the first Page Up, at press 3, must show what was seen
    // after two presses, and the last one the start.
    for (int press = 3; press >= 1; --press) {
        SCOPED_TRACE(press);
        QTest::keyClick(&holder, Qt::Key_PageUp);
        QCoreApplication::processEvents();
        EXPECT_EQ(bar.value(), seen[static_cast<std::size_t>(press - 1)].second);
        EXPECT_EQ(picture(), seen[static_cast<std::size_t>(press - 1)].first) << "Page Up goes back the same way";
    }
    window->close();
}

TEST_F(WindowCommandsTest, PageDownReachesTheViewWhateverWasClickedInTheWindow)
{
    std::unique_ptr<DocWindowController> window = show(std::make_unique<Document>(210.0, 297.0, 4, 1, false));
    DocViewHolder& holder = *window->organiser().docViewHolder();
    context(*window).setZoom(100.0);
    // Only the view and the fields typed into may take the keyboard with a click: anything else
    // that did would take Page Up and Page Down from the view (a scroll area scrolls itself, a
    // pop-up steps through its items).
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // Focus policies that include clicks all contain this bit, so a widget that also accepts
        // the Tab key or the wheel is found too. Each offender adds a failure with its class and
        // name, and the loop goes on to list the rest.
        if (child->isVisible() && (child->focusPolicy() & Qt::ClickFocus) && child != &holder &&
            qobject_cast<QLineEdit*>(child) == nullptr)
            ADD_FAILURE() << child->metaObject()->className() << " " << child->objectName().toStdString()
                          << " takes the keyboard when clicked";
    }
    const auto named = [&window](const char* name) { return window->findChild<QWidget*>(name); };
    const auto firstButtonOf = [&window](const char* bar) {
        QWidget* parent = window->findChild<QWidget*>(bar);
        return parent != nullptr ? parent->findChild<QToolButton*>() : nullptr;
    };
    const std::pair<const char*, QWidget*> clicked[] = {
        {"a shape of the library", named("shapeTool200")},
        {"a tool of the tool-kit", firstButtonOf("toolkitBar")},
        {"a button of the page bar", firstButtonOf("pageBar")},
        {"the vertical scroll bar", window->organiser().verticalScroller()},
    };
    // Each widget is clicked after the view was given the keyboard, so any loss of it comes from
    // that click.
    for (const auto& [what, widget] : clicked) {
        SCOPED_TRACE(what);
        ASSERT_NE(widget, nullptr);
        holder.setFocus();
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QCoreApplication::processEvents();
        const double top = 0.0;
        // Back to the start of the document, so that each Page Down has a whole screenful below it
        // and is not cut short at the end.
        context(*window).scrollToFraction(1, &top);
        const double before = context(*window).getBoundedView().getLocation().position.y;
        const double screenful = context(*window).getBoundedView().getVisibleExtents().height;
        // The key goes to whatever holds the keyboard now, as it would for a user. Sending it to
        // the view directly would pass even if the click had taken the keyboard away.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        // Heights count upwards, so moving down makes the view's y smaller; the difference has to
        // be exactly one visible height.
        EXPECT_NEAR(before - context(*window).getBoundedView().getLocation().position.y, screenful, 1e-6)
            << "Page Down went to " << QApplication::focusWidget()->metaObject()->className();
    }
    // A zoom typed into its field gives the keys back to the view.
    auto* field = window->findChild<QLineEdit*>("zoomField");
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field, Qt::LeftButton);
    // The field shows the present zoom, so its text is selected first and the typed number
    // replaces it instead of being added to it.
    field->selectAll();
    QTest::keyClicks(field, "150");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_NEAR(context(*window).getZoom(), 150.0, 1e-9);
    EXPECT_EQ(QApplication::focusWidget(), &holder);
    window->close();
}

TEST_F(WindowCommandsTest, PageDownAndPageUpScrollAScreenfulWhateverTheTool)
{
    std::unique_ptr<DocWindowController> window = show(std::make_unique<Document>(210.0, 297.0, 4, 1, false));
    DocViewHolder& holder = *window->organiser().docViewHolder();
    // At this zoom the document is many times taller than the window, so a screenful down is not
    // stopped by the end of the document.
    context(*window).setZoom(400.0);
    // A tool may use keys for itself; the text tool, for one, moves a caret. Page Down and Page Up
    // have to scroll with each of these three all the same.
    for (long tool : {static_cast<long>(kPointerToolId), static_cast<long>(kTextToolId),
                      static_cast<long>(kScribbleToolId)}) {
        SCOPED_TRACE(tool);
        context(*window).setTool(tool);
        const double top = 0.0;
        // The view keeps its place when the tool changes, so it is put back to the start for each
        // tool and the distances are measured from there.
        context(*window).scrollToFraction(1, &top);
        const double before = context(*window).getBoundedView().getLocation().position.y;
        const double screenful = context(*window).getBoundedView().getVisibleExtents().height;
        QTest::keyClick(&holder, Qt::Key_PageDown);
        const double down = context(*window).getBoundedView().getLocation().position.y;
        EXPECT_NEAR(before - down, screenful, 1e-6) << "the view goes down one screenful";
        // Going up again must end exactly where the view started, which shows that both keys move
        // by the same amount.
        QTest::keyClick(&holder, Qt::Key_PageUp);
        EXPECT_NEAR(context(*window).getBoundedView().getLocation().position.y, before, 1e-6);
    }
    window->close();
}
