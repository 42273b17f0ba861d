/*
 * Drives the link editor and the spelling check through a real document window and checks what
 * they leave in the document. Fixtures install a fake screen resolution and an application
 * manager, build small documents and show them; the tests then select something, perform window
 * commands, press the editor's buttons and read the result back. The link editor, the popover
 * manager and the spelling service are process-wide, so a test closes what it opened and teardown
 * detaches the spelling service. Undo is checked by comparing the persisted document with a
 * snapshot taken before the edit.
 */
#include "ui/window/DocViewHolder.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/HyperlinkPopover.h"
#include "ui/window/HyperlinkUtils.h"
#include "ui/window/LinkEditing.h"
#include "ui/window/LinkTextStyle.h"
#include "ui/window/SpellingPanel.h"
#include "ui/window/WindowCommands.h"
#include "ui/window/WindowMenus.h"

#include "application/memory_defaults_store.h"
#include "application/q7_application_manager.h"
#include "application/q7_user_defaults.h"
#include "application/q7_spell_controller.h"
#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_flow_words.h"
#include "integration/text/q7_hunspell_checker.h"
#include "support/fake_screen_resolution.h"
#include "support/persisted.h"
#include "support/text_fit.h"
#include "support/text_frames.h"
#include "ui/palettes/PWDocumentThumbViewController.h"
#include "ui/services/PWPopoverManager.h"
#include "ui/widgets/QCPopover.h"
#include "ui/services/ViewChoiceSettings.h"
#include "ui/palettes/PaletteColours.h"
#include "ui/widgets/PWColourWell.h"
#include "ui/widgets/QCCustomSlider.h"
#include "ui/widgets/PW_UIColourManager.h"
#include "ui/widgets/QCImageBrowserView.h"
#include "support/qt_test_application.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Q7_NS;

namespace {

using W = WindowTag;
using Links = PWHyperlinkUtils;

class LinksAndSpellingTest : public ::testing::Test {
protected:
    // The Qt application has to exist before a test makes a widget, so it is asked for first. The
    // completion handler captures this fixture and counts the times the spelling check reports
    // that it has finished.
    void SetUp() override
    {
        pw_test::qtTestApplication();
        m_manager->adoptEngineRegistries();
        DesktopSpelling::instance().setCompletionHandler([this] { ++completions; });
    }
    // The spelling service is a singleton that outlives the fixture. Were the handler left in
    // place, a later completion would increment a counter in a destroyed object. The panel is
    // shared in the same way, so it is hidden lest it stand open in the next test.
    void TearDown() override
    {
        DesktopSpelling::instance().setCompletionHandler({});
        DesktopSpelling::instance().panel().hide();
    }

    // Fixes the screen measurement for the test's lifetime, so results do not depend on the
    // monitor of the machine that runs it.
    ScreenResolutionSeam::Scoped m_screen{
        std::make_shared<pw_test::FakeScreenResolutionService>(ScreenMeasurement{400, 100, 96})};
    // Declared before the seam below, which is given this pointer. Being destroyed in reverse
    // order, the seam is undone while the manager still exists.
    std::shared_ptr<ApplicationManagerImpl> m_manager = std::make_shared<ApplicationManagerImpl>();
    ApplicationManagerSeam::Scoped m_installed{m_manager};
    // Completed checks reported since the fixture was made or since checkRound last reset the
    // count. It tells "a word was found" (still 0) from "nothing is left" (1).
    int completions = 0;

    // Takes the document over and returns a shown, active window. Pointers and references into the
    // document taken beforehand stay usable, because moving the unique_ptr changes the owner and
    // not the object. Callers that need the document afterwards reach it through
    // window->document().
    std::unique_ptr<DocWindowController> show(std::unique_ptr<Document> document)
    {
        auto window = std::make_unique<DocWindowController>(std::move(document), "fixture.pwd");
        // The unique_ptr owns the window. With delete-on-close set, window->close() at the end of
        // a test would destroy it and the unique_ptr would then delete it a second time.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(900, 700);
        window->show();
        window->activateWindow();
        // Activation is asynchronous on most platforms, so the events are run until the window is
        // active before focus-dependent commands are tried.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }
    static DocPresentationContext& context(DocWindowController& window) { return *window.getDocPresentationContext(); }

    // Puts a 40 by 30 rectangle on layer 0 of the first page and returns a pointer for selecting
    // it later. The layer receives the graphic itself, so the caller must not delete the pointer
    // or use it after the document is gone.
    static LE_IF* addRectangle(Document& document, double x, double y)
    {
        std::unique_ptr<DEGraphic> graphic =
            makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(PWBounds(40.0, 30.0)), false));
        graphic->setLocation(PWLocation(PWPosition(x, y), PWOrientation(0.0)));
        Page& page = document.getBodyPages().getPage(0);
        return page.spread->getWorkspace().getLayer(0).appendGraphic(std::move(graphic));
    }

    /// A text frame at (x, y) on the first page whose own new flow holds the text.
    static Flow& addTextFrame(Document& document, double x, double y, const std::string& text)
    {
        return pw_test::addTextFrame(document, PWPosition(x, y), text);
    }

    /// The selected text as UTF-8; empty without a range.
    static std::string selectedText(DocPresentationContext& pc)
    {
        // Both a missing text selection and a bare caret give an empty string, so a comparison
        // with an expected word fails plainly in either case.
        const TextSelection* text = pc.selection().getTextSelection();
        if (text == nullptr || !text->isRange())
            return {};
        return utf8Text(text->getStart().getIterator().position(), text->getEnd().getIterator().position());
    }

    // Selects the items from `from` up to but not including `to`. In "Read the guide today." the
    // range 5 to 14 is "the guide": five items come before it and it is nine long. Equal indexes,
    // as in 0 to 0, leave a caret, which the spelling tests use to start a check from the
    // beginning of a flow. The graphic selection is cleared first so that the text is what the
    // next command acts on.
    static void selectRange(DocPresentationContext& pc, Flow& flow, std::size_t from, std::size_t to)
    {
        FlowCursor first(&flow);
        first.setIterator(flow.iteratorAt(from));
        FlowCursor second(&flow);
        second.setIterator(flow.iteratorAt(to));
        pc.selection().clearGraphicSelection(false);
        pc.selection().setTextRangeSelection(first, second, true, SelectionManager_IF::kCharacterMode);
    }

    /// Opens the link editor through the menu command, as Ctrl+K does.
    static PWHyperlinkPopoverViewController& openEditor(DocWindowController& window)
    {
        // The command goes through the same dispatcher as the menus, and the pending events are
        // then run so that the popover is built and laid out before a test looks at it. The
        // reference is valid only while the editor is open; a test that reopens the editor takes a
        // new one.
        window.commands().perform(W::AddOrEditLink);
        QCoreApplication::processEvents();
        PWHyperlinkPopoverViewController* editor = LinkEditing::openEditor();
        EXPECT_NE(editor, nullptr);
        return *editor;
    }

    // Fills in one of the editor's address boxes, found by its object name, without submitting it.
    // The caller still has to press the add or change button, and the box must belong to the link
    // kind being edited.
    static void typeAddress(PWHyperlinkPopoverViewController& editor, const char* field, const QString& text)
    {
        editor.findChild<QComboBox*>(field)->setEditText(text);
    }
};

// Runs the address check directly, without a window or an editor. It is a static function that
// takes the kind, the text, the mail subject, the document and a page index, so one table can
// cover the accepted and the refused input of the five kinds.
TEST_F(LinksAndSpellingTest, AddressesOfEveryKindAreCheckedAndBuilt)
{
    auto document = std::make_unique<Document>(210.0, 297.0, 3, 1, false);
    // The second page, index 1. The document keeps three pages, so 0 to 2 are valid picks and the
    // table's 3 is the first one past the end.
    const std::string secondPage = document->getPageGUID(1);
    // One input and its outcome. An accepted address has a url and an empty message; a refused one
    // has no url and the text shown to the user. A page of -1 means that none was picked.
    struct Case {
        int target;
        const char* text;
        const char* subject;
        int64_t page;
        std::optional<QString> url;
        const char* message;
    };
    const Case cases[] = {
        {Links::LinkTargetWeb, "  www.example.org/a  ", "", -1, "http://www.example.org/a", ""},
        {Links::LinkTargetWeb, "https://example.org/?q=1", "", -1, "https://example.org/?q=1", ""},
        {Links::LinkTargetWeb, "", "", -1, std::nullopt, "Enter web URL"},
        {Links::LinkTargetWeb, "ftp://example.org/file", "", -1, std::nullopt, "Invalid web URL"},
        {Links::LinkTargetWeb, "exa mple.org", "", -1, std::nullopt, "Invalid web URL"},
        {Links::LinkTargetEmail, "ada@example.com", "", -1, "mailto:ada@example.com", ""},
        {Links::LinkTargetEmail, "ada@example.com", " Tea & cake? ", -1,
         "mailto:ada@example.com?subject=Tea%20%26%20cake%3F", ""},
        {Links::LinkTargetEmail, "mailto:ada@example.com", "", -1, std::nullopt, "Invalid email address"},
        {Links::LinkTargetEmail, "   ", "", -1, std::nullopt, "Enter email address"},
        {Links::LinkTargetFile, "/home/ada/notes.txt", "", -1, "file:///home/ada/notes.txt", ""},
        {Links::LinkTargetFile, "https://example.org/", "", -1, std::nullopt, "Invalid file URL"},
        {Links::LinkTargetFile, "", "", -1, std::nullopt, "Enter file URL"},
        {Links::LinkTargetOther, "ftp://example.org/file", "", -1, "ftp://example.org/file", ""},
        {Links::LinkTargetOther, "not an address", "", -1, std::nullopt, "Invalid custom URL"},
        {Links::LinkTargetPage, "", "", 1, QString::fromStdString("zoziveduvezivazar://page#" + secondPage), ""},
        {Links::LinkTargetPage, "", "", -1, std::nullopt, "Select a page"},
        {Links::LinkTargetPage, "", "", 3, std::nullopt, "Select a page"},
    };
    for (const Case& c : cases) {
        // Names the failing row by its text and kind, as the assertions are the same lines for
        // every row.
        SCOPED_TRACE(std::string(c.text) + " as kind " + std::to_string(c.target));
        const LinkAddressCheck check =
            PWHyperlinkPopoverViewController::checkAddress(c.target, c.text, c.subject, document.get(), c.page);
        EXPECT_EQ(check.url, c.url);
        EXPECT_EQ(check.message, QString::fromLatin1(c.message));
    }
}

// Takes one shape through add, refused change, change and remove, then undoes the lot. Three undos
// must lead back to the first snapshot, which also shows that the refused address left no step of
// its own on the undo stack.
TEST_F(LinksAndSpellingTest, AShapeLinkIsAddedChangedAndRemovedOneStepEachWhileTheMenusWait)
{
    auto owned = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    LE_IF* box = addRectangle(*owned, 30.0, 40.0);
    std::unique_ptr<DocWindowController> window = show(std::move(owned));
    Document& document = window->document();
    DocPresentationContext& pc = context(*window);
    pc.selection().addGraphic(box, true);
    // Taken before the first link is added, as the state that the last undo must restore.
    const std::string before = test::persisted(document);
    // Reads the link afresh from the shape at each call, so the same expression serves after every
    // edit and undo.
    const auto link = [box] { return box->getDE()->getHyperlink().getURL(); };

    ASSERT_TRUE(window->commands().validate(W::AddOrEditLink).enabled);
    PWHyperlinkPopoverViewController& adding = openEditor(*window);
    EXPECT_EQ(adding.popoverTitle(), "Shape Link");
    EXPECT_EQ(adding.popoverSubtitle(), "1 shape selected, not linked");
    // A shape link has no display text to edit. Had the hidden row kept its space, the editor
    // would be taller than its size hint by about the row's whole height; allowing half of it
    // tolerates small layout differences and still catches that.
    EXPECT_LT(adding.height(),
              adding.sizeHint().height() + adding.findChild<QWidget*>("displayTextContainerBox")->sizeHint().height() / 2)
        << "no room kept for a text link's display text";
    // Every item waits while the editor is open, the program's own ones too.
    EXPECT_FALSE(window->commands().validate(W::Undo).enabled);
    EXPECT_FALSE(window->commands().validate(W::AddOrEditLink).enabled);
    EXPECT_FALSE(window->commands().validate(W::Preferences).enabled);
    typeAddress(adding, "webURL", "www.example.org/first");
    adding.addOrEditButtonPressed();
    // Accepting closes the popover, and running the events lets that finish before the commands
    // are validated again. While the editor is open even Undo is disabled.
    QCoreApplication::processEvents();
    EXPECT_FALSE(LinkEditing::popoverOpen());
    EXPECT_EQ(link(), "http://www.example.org/first");
    EXPECT_TRUE(window->commands().validate(W::Undo).enabled);
    // The menu text is refreshed by validation, not by the edit itself, so it must be asked for
    // before the action's text is read.
    window->menus().validateAll();
    EXPECT_EQ(window->menus().action(W::AddOrEditLink)->text(), "Edit Link...");

    PWHyperlinkPopoverViewController& changing = openEditor(*window);
    EXPECT_EQ(changing.popoverSubtitle(), "1 shape selected, linked");
    EXPECT_EQ(changing.findChild<QPushButton*>("addEditButton")->text(), "Change");
    EXPECT_EQ(changing.findChild<QComboBox*>("webURL")->currentText(), "http://www.example.org/first");
    // A bad address keeps the editor open and the link as it was.
    typeAddress(changing, "webURL", "ftp://example.org/");
    changing.addOrEditButtonPressed();
    EXPECT_TRUE(LinkEditing::popoverOpen());
    EXPECT_EQ(changing.lastMessage(), "Invalid web URL");
    EXPECT_EQ(link(), "http://www.example.org/first");
    typeAddress(changing, "webURL", "https://example.org/second");
    changing.addOrEditButtonPressed();
    QCoreApplication::processEvents();
    EXPECT_EQ(link(), "https://example.org/second");

    PWHyperlinkPopoverViewController& removing = openEditor(*window);
    removing.removeButtonPressed();
    QCoreApplication::processEvents();
    EXPECT_EQ(link(), "");

    // The undos run backwards through the edits: the first takes back the removal, the second the
    // change, the third the addition.
    window->commands().perform(W::Undo);
    EXPECT_EQ(link(), "https://example.org/second");
    window->commands().perform(W::Undo);
    EXPECT_EQ(link(), "http://www.example.org/first");
    window->commands().perform(W::Undo);
    EXPECT_EQ(test::persisted(document), before) << "three steps, and undoing them gives the document back exactly";
    window->close();
}

// Linking a range replaces its characters by a single link item that carries both the display text
// and the address, and that replacement has to be one undo step.
TEST_F(LinksAndSpellingTest, ATextRangeBecomesOneLinkAndOneUndoGivesTheTextBack)
{
    auto owned = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    Flow& flow = addTextFrame(*owned, 20.0, 20.0, "Read the guide today.");
    std::unique_ptr<DocWindowController> window = show(std::move(owned));
    DocPresentationContext& pc = context(*window);
    pc.setTool(1);
    // Taken after the tool is chosen and before the range is selected, so that the comparison at
    // the end covers the edit alone.
    const std::string before = test::persisted(window->document());
    selectRange(pc, flow, 5, 14); // "the guide"

    PWHyperlinkPopoverViewController& editor = openEditor(*window);
    EXPECT_EQ(editor.popoverTitle(), "Text Link");
    EXPECT_EQ(editor.popoverSubtitle(), "Text selected, not linked");
    EXPECT_EQ(editor.findChild<QLineEdit*>("displayText")->text(), "the guide");
    // The editor switches to the mail kind before its address box is filled, since each kind has a
    // box of its own.
    editor.selectLinkTarget(Links::LinkTargetEmail);
    typeAddress(editor, "emailAddress", "help@example.org");
    editor.addOrEditButtonPressed();
    QCoreApplication::processEvents();

    // The 21 characters and the flow's closing item make 22. Nine characters go and one link item
    // comes in their place, which leaves 14. The size is asserted first so that the item at index
    // 5 can be read with confidence.
    ASSERT_EQ(flow.size(), 22u - 9u + 1u);
    const auto* link = PWHyperlinkCSItem::from(*flow.iteratorAt(5));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->displayText(), "the guide");
    EXPECT_EQ(link->url(), "mailto:help@example.org");
    window->commands().perform(W::Undo);
    EXPECT_EQ(test::persisted(window->document()), before);
    window->close();
}

// Opens the editor over shapes at five places and over a text range, and each time compares
// rectangles in global screen coordinates: the editor must lie on the screen, leave the selection
// uncovered and stand close to it.
TEST_F(LinksAndSpellingTest, TheLinkEditorOpensBesideTheSelectionOnTheScreenWhereverItIs)
{
    auto owned = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    // Shapes by the page's four corners and in its middle, and a range of text.
    const std::pair<const char*, PWPosition> places[] = {
        {"a shape at (15, 10)", {15.0, 10.0}},   {"a shape at (15, 255)", {15.0, 255.0}},
        {"a shape at (85, 133)", {85.0, 133.0}}, {"a shape at (155, 10)", {155.0, 10.0}},
        {"a shape at (155, 255)", {155.0, 255.0}},
    };
    std::vector<LE_IF*> shapes;
    for (const auto& [what, at] : places)
        shapes.push_back(addRectangle(*owned, at.x, at.y));
    Flow& flow = addTextFrame(*owned, 30.0, 200.0, "Read the guide today.");
    std::unique_ptr<DocWindowController> window = show(std::move(owned));
    // The whole window on the screen, so that only the screen's edges hold the editor back.
    window->resize(700, 520);
    window->move(0, 0);
    // The resize and the move take effect through events. They must be done before the page is
    // fitted, because the mapping from model to device depends on the size of the view.
    QCoreApplication::processEvents();
    DocPresentationContext& pc = context(*window);
    pc.gotoPage(0, kShowFitted);
    // Brings the view up to date before onScreen reads its mapping from model to device
    // coordinates.
    pc.performRedraw();
    DocViewHolder& view = *window->organiser().docViewHolder();
    const QRect screen = view.screen()->availableGeometry();

    // Where a model rectangle shows on the screen: device points (y up) turned into the widget's
    // as the mouse's own conversion does it backwards.
    const auto onScreen = [&](const PWBounds& model) {
        // Two opposite corners are enough for the rectangle. Each goes from model to device, is
        // flipped to the widget's downward y and is then checked against the view's own reverse
        // conversion, so a wrong flip here shows up as such and not as a misplaced editor.
        std::vector<QPointF> corners;
        for (const PWPosition& corner : {model.origin, model.origin + PWPosition(model.extents.width, model.extents.height)}) {
            const PWPosition device = pc.getBoundedView().worldToDevice(corner);
            corners.emplace_back(device.x, view.height() - device.y);
            EXPECT_NEAR(view.viewPosition(corners.back()).y, device.y, 1e-9);
        }
        // Flipping y can leave the first corner below the second, which would make a rectangle of
        // negative height. Normalising it gives a true top left for mapToGlobal.
        const QRectF rect = QRectF(corners[0], corners[1]).normalized();
        return QRect(view.mapToGlobal(rect.topLeft().toPoint()), rect.size().toSize());
    };
    // Checks the open popover against a selection rectangle and then closes it, so the next place
    // starts with a fresh one. It returns nothing because ASSERT_NE can only be used in a function
    // returning void.
    const auto check = [&](const QRect& selection) {
        QCPopover* popover = PWPopoverManager::sharedInstance().hyperlinkPopover();
        ASSERT_NE(popover, nullptr);
        const QRect editor = popover->frameGeometry();
        EXPECT_TRUE(screen.contains(editor)) << "the editor leaves the screen";
        EXPECT_FALSE(editor.intersects(selection)) << "the editor covers the selection";
        // Beside it: just to its left or right at its height, or just above or below it at its
        // place across (the editor keeps a margin round what it points at).
        constexpr int kNear = 24;
        // A gap is the distance from one edge to the facing one. With the selection's right edge
        // at 300, an editor starting at 310 has a gap of 10 and passes, one at 330 has 30 and
        // fails, and a negative gap means it lies on the wrong side.
        const auto near = [](int gap) { return gap >= 0 && gap <= kNear; };
        // Closeness along one axis is not enough: an editor just to the right but far below would
        // pass on the gap alone. The two spans on the other axis must also overlap.
        const bool sideBySide = (near(editor.left() - selection.right()) || near(selection.left() - editor.right())) &&
                                editor.top() <= selection.bottom() && editor.bottom() >= selection.top();
        const bool aboveOrBelow = (near(editor.top() - selection.bottom()) || near(selection.top() - editor.bottom())) &&
                                  editor.left() <= selection.right() && editor.right() >= selection.left();
        EXPECT_TRUE(sideBySide || aboveOrBelow)
            << "the editor at (" << editor.left() << ", " << editor.top() << ")-(" << editor.right() << ", "
            << editor.bottom() << "), the selection at (" << selection.left() << ", " << selection.top() << ")-("
            << selection.right() << ", " << selection.bottom() << ")";
        popover->close();
        QCoreApplication::processEvents();
    };
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(places[i].first);
        // Tool 0 goes with the shapes in this test and tool 1 with the text range. The earlier
        // selection is cleared first, so that exactly one shape is selected when the editor opens.
        pc.setTool(0);
        pc.selection().clearSelection(true);
        pc.selection().addGraphic(shapes[i], true);
        openEditor(*window);
        // The shape's bounds are relative to its spread, so the spread's location is applied
        // before they are turned into screen points.
        check(onScreen(transformBounds(shapeBoundsInSpread(*shapes[i]->getDE()), pc.getSpreadLocation())));
    }
    {
        SCOPED_TRACE("a range of text");
        pc.setTool(1);
        selectRange(pc, flow, 5, 14);
        openEditor(*window);
        // Where the selected characters lie: their laid-out items, each on its spread.
        PWBounds selected;
        // Joins the rectangles of the nine items at indexes 5 to 13. Item bounds are local, so two
        // steps are needed: the item's own location puts them on the spread, and the spread's
        // location then puts them into the model space that onScreen expects.
        for (std::size_t at = 5; at < 14; ++at) {
            FlowCursor cursor(&flow);
            cursor.setIterator(flow.iteratorAt(at));
            const LE_IF* item = cursor.getLayoutItem();
            // An item has a layout item only once the text has been laid out; without one there is
            // no place to compare with.
            ASSERT_NE(item, nullptr);
            PWLocation location;
            leLocationToGlobal(*item, location);
            selected.unite(transformBounds(transformBounds(item->getBounds(), location), pc.getSpreadLocation()));
        }
        check(onScreen(selected));
    }
    window->close();
}

// Looks for texts that are cut off in the link editor and the spelling panel, both open at once,
// for the two layouts of the editor that need the most room and in both appearances.
TEST_F(LinksAndSpellingTest, TheLinkEditorAndTheSpellingPanelShowTheirTextsWholeInBothAppearances)
{
    auto owned = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    Flow& flow = addTextFrame(*owned, 20.0, 20.0, "A site, then a mail address.");
    // The first link goes in at index 2, after "A ", and moves what follows along by one. Index 4
    // is then between the "s" and the "i" of "site", so the links end up at 2 and 4. Both fall
    // within the range 0 to 6 selected below.
    flow.insertItem(flow.iteratorAt(2), std::make_unique<PWHyperlinkCSItem>("site", "https://example.org/", 0, 0));
    flow.insertItem(flow.iteratorAt(4), std::make_unique<PWHyperlinkCSItem>("mail", "mailto:a@example.org", 0, 0));
    // The items were put straight into the flow, so the existing layout is dropped and made anew
    // before the window shows it.
    flow.resetLayout();
    flow.relayout();
    std::unique_ptr<DocWindowController> window = show(std::move(owned));
    DocPresentationContext& pc = context(*window);
    // Links of two kinds: the longest title the target chooser shows.
    selectRange(pc, flow, 0, 6);
    PWHyperlinkPopoverViewController& editor = openEditor(*window);
    EXPECT_EQ(editor.currentLinkTargetType(), Links::LinkTargetMultiple);
    EXPECT_EQ(editor.popoverSubtitle(), "Text range selected, contains 2 links, 2 unique links");
    SpellingPanel& panel = DesktopSpelling::instance().panel();
    // The panel is filled directly and shown without running a check, so this needs no dictionary.
    panel.updateWithMisspelledWord("recieve", {"receive", "relieve", "reprieve"});
    panel.show();
    // Names a widget for the report. Many inner widgets have no object name, so it climbs to the
    // nearest ancestor that has one and falls back to "window" when none has.
    const auto where = [](const QWidget& widget) {
        for (const QWidget* up = &widget; up != nullptr; up = up->parentWidget())
            if (!up->objectName().isEmpty())
                return up->objectName();
        return QStringLiteral("window");
    };
    // The style controls of the display text show with every kind; the page picker is the
    // tallest kind.
    for (const int target : {int(Links::LinkTargetMultiple), int(Links::LinkTargetPage)}) {
        // The editor already opened with the kind for several links, as asserted above, so only
        // the page kind has to be chosen.
        if (target != Links::LinkTargetMultiple)
            editor.selectLinkTarget(target);
        for (const auto appearance : {PW_UIColourManager::Appearance::Light, PW_UIColourManager::Appearance::Dark}) {
            // The appearance is set for the whole application. The events are run so that styles
            // and layouts follow it before the texts are measured.
            PW_UIColourManager::applyAppearance(appearance);
            QCoreApplication::processEvents();
            // Gathers every cut text of both windows for one combination, so a failure lists them
            // together instead of stopping at the first.
            QString report;
            for (QWidget* root : {static_cast<QWidget*>(editor.window()), static_cast<QWidget*>(&panel)})
                for (const QString& line : pw_test::cutTexts(*root, where))
                    report += line + '\n';
            EXPECT_TRUE(report.isEmpty()) << (appearance == PW_UIColourManager::Appearance::Dark ? "dark" : "light")
                                          << " appearance, target " << target << ", cut texts:\n"
                                          << report.toStdString();
        }
    }
    // Puts the light appearance back, since the setting would otherwise carry over into later
    // tests in the same process.
    PW_UIColourManager::applyAppearance(PW_UIColourManager::Appearance::Light);
    editor.cancelButtonPressed();
    QCoreApplication::processEvents();
    EXPECT_FALSE(LinkEditing::popoverOpen());
    window->close();
}

TEST_F(LinksAndSpellingTest, AMailLinkWithFieldsIsShownToTheUserBeforeTheMailProgramGetsIt)
{
    // A plain mail address and one with an attach field naming a local file both lead to the
    // confirming action, so neither goes straight to the mail program.
    EXPECT_EQ(Links::actionForURL(QUrl("mailto:ada@example.com")), Links::LinkAction::ConfirmMail);
    EXPECT_EQ(Links::actionForURL(QUrl("mailto:ada@example.com?attach=/home/ada/.ssh/id_rsa")),
              Links::LinkAction::ConfirmMail);
}

// The checker needs a dictionary; the test command installs the US English one.
/// The program's settings as a fresh installation registers them, installed for one test, the
/// windows' view choices read through a manager of the test's own. The store outlives every
/// test: the process's settings manager, once made over it, keeps it.
class LinkStyleTest : public LinksAndSpellingTest {
protected:
    // Returns the same store each time, emptied of stored values and of its log. The registered
    // defaults are kept, so a setting that was not saved in the current test reads as registered.
    static test::MemoryDefaultsStore& sharedStore()
    {
        // A function-local static is initialised once, so the defaults are registered a single
        // time however many tests use the store.
        static const std::shared_ptr<test::MemoryDefaultsStore> store = [] {
            auto made = std::make_shared<test::MemoryDefaultsStore>();
            registerUserDefaults(*made, UserDefaultsEnvironment{true, "Sans", std::string("1.0")});
            return made;
        }();
        // Each test starts from the registered values alone.
        store->stored.clear();
        // The log is emptied as well, so entries from an earlier test cannot be taken for writes
        // of this one.
        store->log.clear();
        return *store;
    }

    // Must be declared before the members below: they are initialised in order and each of them is
    // built over this store or over something that uses it.
    test::MemoryDefaultsStore& store = sharedStore();
    // A shared_ptr built from an empty owner and an address deletes nothing. The store belongs to
    // the static in sharedStore, and destroying this fixture must not free it.
    UserDefaultsSeam::Scoped m_settings{UserDefaultsPlatform{
        std::shared_ptr<UserDefaultsStore_IF>(std::shared_ptr<void>(), &store), std::string("1.0")}};
    PWUserDefaultsManager m_viewSettings{store, std::string("1.0")};
    // Points the view choices at the manager declared just above. Being destroyed first, it lets
    // go of that manager while it is still alive.
    ScopedViewChoiceSettings m_viewChoices{&m_viewSettings};

    static QCheckBox& check(PWHyperlinkPopoverViewController& editor, const char* name)
    {
        // A missing box is reported by its name before it is dereferenced, so the log tells which
        // control was lost.
        auto* found = editor.findChild<QCheckBox*>(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    /// A click on the box itself, where a user clicks, not on the empty room a form gives it.
    static void click(QCheckBox& box) { QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2)); }
    /// The style of the link item at `index` of the flow.
    static const CSItemStyle& linkStyle(Flow& flow, std::size_t index)
    {
        const auto* link = PWHyperlinkCSItem::from(*flow.iteratorAt(index));
        EXPECT_NE(link, nullptr);
        // An index above zero is looked up as it is; zero and negative ones read style 0. A link
        // with index 3 reads style 3, and one with -1 reads style 0 instead of wrapping to a huge
        // unsigned number in the cast.
        return link->styleIndex() > 0 ? *ContentStyleManagerImpl::instance().getCSItemStyleHandle(
                                            static_cast<uint32_t>(link->styleIndex()))
                                      : *ContentStyleManagerImpl::instance().getCSItemStyleHandle(0);
    }
};

// Covers the stored form of the link style: the registered values, a full save and load, and
// loading when the stored colour is damaged. The key names and the write order are part of what is
// checked, so renaming a key breaks it.
TEST_F(LinkStyleTest, TheFiveStyleSettingsAreReadAndWrittenUnderTheirKeys)
{
    const LinkStyleSettings registered = LinkStyleSettings::load(&store);
    // Colours are compared by rgb(), which reduces them to eight bits a channel, so tiny
    // differences from float conversion do not count.
    EXPECT_EQ(registered.colour.rgb(), QColor::fromRgbF(0.5F, 0.0F, 0.5F).rgb());
    EXPECT_TRUE(registered.underline);
    EXPECT_FALSE(registered.bold);
    EXPECT_FALSE(registered.italic);
    EXPECT_TRUE(registered.useDefaultStyle);
    EXPECT_EQ(LinkStyleSettings::load(nullptr), registered) << "no settings: the registered defaults";

    // The values after the colour are bold, italic, underline and use of the default style, in
    // that order. All four differ from the registered ones, so a setting that was not written or
    // not read back would show.
    LinkStyleSettings chosen{QColor(Qt::red), true, true, false, false};
    chosen.save(store);
    // Saving makes six entries, five values and then the synchronize. The last six are taken, so
    // anything logged earlier in the test does not matter.
    const std::vector<std::string> written(store.log.end() - 6, store.log.end());
    EXPECT_EQ(written, (std::vector<std::string>{"set DefaultLinkTextColour", "set DefaultLinkBold", "set DefaultLinkItalic",
                                                 "set DefaultLinkUnderline", "set DefaultUseDefaultStyle", "synchronize"}));
    EXPECT_EQ(store.stored.at("DefaultLinkTextColour").toString(), "NSCalibratedRGBColorSpace 1 0 0 1");
    EXPECT_TRUE(store.stored.at("DefaultLinkBold").toBool());
    EXPECT_TRUE(store.stored.at("DefaultLinkItalic").toBool());
    EXPECT_FALSE(store.stored.at("DefaultLinkUnderline").toBool());
    EXPECT_FALSE(store.stored.at("DefaultUseDefaultStyle").toBool());
    EXPECT_EQ(LinkStyleSettings::load(&store), chosen);

    // A colour that cannot be read costs the colour only.
    for (const PropertyValue& damaged : {PropertyValue(std::string("NSCalibratedRGBColorSpace 1 zero 0 1")),
                                         PropertyValue(int64_t(7)), PropertyValue(std::string())}) {
        // Written straight into the stored values, since save would put down a well-formed colour.
        // The three cases are a component that is not a number, a value of the wrong type and an
        // empty string.
        store.stored["DefaultLinkTextColour"] = damaged;
        const LinkStyleSettings loaded = LinkStyleSettings::load(&store);
        // The colour falls back to the registered one while bold still comes from the save above,
        // so one unreadable value does not reset the rest.
        EXPECT_EQ(loaded.colour.rgb(), registered.colour.rgb());
        EXPECT_TRUE(loaded.bold);
    }
}

// Follows the style from the settings into the editor's controls and preview, through a change
// made there, and on to the link item in the flow and back to the settings.
TEST_F(LinkStyleTest, TheControlsStartFromTheSettingsAndTheNewLinkGetsTheirStyleInOneStep)
{
    const FontManagerImpl& fonts = FontManagerImpl::instance();
    // Later checks ask for bold and italic together. Without those faces the resolved style would
    // keep the plain one, so the test stops here with a clear reason.
    ASSERT_TRUE(fonts.canSetBold(*fonts.getDefaultFont(), true) && fonts.canSetItalic(*fonts.getDefaultFont(), true))
        << "the default font needs bold and italic faces";
    // Italic on, bold and underline off. This differs from the registered values, which underline,
    // so the controls can only match if they were read from the store.
    LinkStyleSettings{QColor(Qt::red), false, true, false, true}.save(store);
    auto owned = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    Flow& flow = addTextFrame(*owned, 20.0, 20.0, "Read the guide today.");
    std::unique_ptr<DocWindowController> window = show(std::move(owned));
    DocPresentationContext& pc = context(*window);
    pc.setTool(1);
    const std::string before = test::persisted(window->document());
    selectRange(pc, flow, 5, 14); // "the guide"

    PWHyperlinkPopoverViewController& editor = openEditor(*window);
    EXPECT_FALSE(check(editor, "displayTextBold").isChecked());
    EXPECT_TRUE(check(editor, "displayTextItalic").isChecked());
    EXPECT_FALSE(check(editor, "displayTextUnderline").isChecked());
    EXPECT_TRUE(check(editor, "useDefaultStyleCheckBox").isChecked());
    EXPECT_EQ(editor.findChild<PWColourWell*>("displayTextColorWell")->colour().rgb(), QColor(Qt::red).rgb());
    const auto* preview = editor.findChild<PWLinkPreviewText*>("displayPreviewText");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->text(), "the guide");
    EXPECT_TRUE(preview->previewFont().italic());
    EXPECT_FALSE(preview->previewFont().underline());
    EXPECT_EQ(preview->previewColour().rgb(), QColor(Qt::red).rgb());

    // Adds bold to the italic that came from the settings. The resolved style must then hold both,
    // and the preview must follow at once, before the link is accepted.
    click(check(editor, "displayTextBold"));
    EXPECT_TRUE(editor.resolvedDisplayTextItemStyle().font.font->isBold());
    EXPECT_TRUE(editor.resolvedDisplayTextItemStyle().font.font->isItalic());
    EXPECT_GT(preview->previewFont().weight(), QFont::Normal);
    // Changes the display text after the style was changed, to show that the preview follows
    // either control.
    editor.findChild<QLineEdit*>("displayText")->setText("our guide");
    EXPECT_EQ(preview->text(), "our guide");
    typeAddress(editor, "webURL", "www.example.org/guide");
    editor.addOrEditButtonPressed();
    QCoreApplication::processEvents();
    ASSERT_FALSE(LinkEditing::popoverOpen());

    // The link item has taken the place of the selected characters, so it stands at index 5, where
    // the selection began.
    const CSItemStyle& style = linkStyle(flow, 5);
    EXPECT_TRUE(style.font.font->isBold());
    EXPECT_TRUE(style.font.font->isItalic());
    EXPECT_FALSE(style.underline);
    EXPECT_EQ(wellColourFromEngineColour(style.colour).rgb(), QColor(Qt::red).rgb());
    // The choice is the next link's starting point.
    EXPECT_TRUE(LinkStyleSettings::load(&store).bold);

    window->commands().perform(W::Undo);
    EXPECT_EQ(test::persisted(window->document()), before) << "the styled link is one step";
    window->close();
}

// With the default link style switched off, the new link takes over the style of the text it
// replaces, and that choice is saved for the next link.
TEST_F(LinkStyleTest, WithoutTheDefaultStyleTheLinkKeepsTheTextsOwnStyle)
{
    auto owned = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    Flow& flow = addTextFrame(*owned, 20.0, 20.0, "Read the guide today.");
    std::unique_ptr<DocWindowController> window = show(std::move(owned));
    DocPresentationContext& pc = context(*window);
    pc.setTool(1);
    selectRange(pc, flow, 5, 14);
    // Read before the editor opens, because accepting the link replaces the item it comes from.
    const int32_t ownStyle = (*flow.iteratorAt(5))->styleIndex();

    PWHyperlinkPopoverViewController& editor = openEditor(*window);
    ASSERT_TRUE(check(editor, "useDefaultStyleCheckBox").isChecked());
    EXPECT_TRUE(editor.resolvedDisplayTextItemStyle().underline) << "the registered link style underlines";
    // Unticking the box turns the resolved style back into that of the source text, and the bold
    // control is disabled because it no longer has any effect.
    click(check(editor, "useDefaultStyleCheckBox"));
    EXPECT_TRUE(editor.resolvedDisplayTextItemStyle() == editor.sourceItemStyle());
    EXPECT_FALSE(check(editor, "displayTextBold").isEnabled()) << "the controls say nothing now";
    typeAddress(editor, "webURL", "www.example.org");
    editor.addOrEditButtonPressed();
    QCoreApplication::processEvents();

    const auto* link = PWHyperlinkCSItem::from(*flow.iteratorAt(5));
    ASSERT_NE(link, nullptr);
    // Compares the index and not just the look of the style: the link must use the very same
    // registered style as the text did.
    EXPECT_EQ(link->styleIndex(), ownStyle);
    EXPECT_FALSE(LinkStyleSettings::load(&store).useDefaultStyle);
    window->close();
}

// Checks what happens when the font has no bold or italic face: the face is kept and a note tells
// the user. It tries the style functions on their own first and then the same case in the editor.
TEST_F(LinkStyleTest, AFontWithoutTheAskedFaceKeepsItsFaceAndSaysSo)
{
    const FontManagerImpl& fonts = FontManagerImpl::instance();
    // The search leaves the last plain font that can be made neither bold nor italic. The pointer
    // is borrowed from the font manager's list. Which fonts are installed varies by machine, so
    // finding none skips the test.
    Font_IF* plainOnly = nullptr;
    for (const auto& font : fonts.getFonts())
        if (!font->isBold() && !font->isItalic() && !fonts.canSetBold(*font, true) && !fonts.canSetItalic(*font, true))
            plainOnly = font.get();
    if (plainOnly == nullptr)
        GTEST_SKIP() << "no installed font lacks both a bold and an italic face";
    const QString name = QString::fromStdString(plainOnly->getNames().displayName);
    const CSItemStyle source(plainOnly, 4.0);
    // The three switches of the controls and the note expected for them; an empty note means that
    // nothing has to be said.
    struct Case {
        bool bold, italic, useDefault;
        QString note;
    };
    // A note is due only when a face is asked for and the default style is in use. Bold alone
    // names bold, and both together name both. With nothing asked for there is nothing to miss,
    // and with the default style off bold and italic are not applied, so the last two rows have no
    // note.
    const Case cases[] = {
        {true, false, true, QString("Note: \u2018%1\u2019 is not available in bold.\nDefault style settings cannot all be applied.").arg(name)},
        {true, true, true, QString("Note: \u2018%1\u2019 is not available in bold and italic.\nDefault style settings cannot all be applied.").arg(name)},
        {false, false, true, QString()},
        {true, true, false, QString()},
    };
    for (const Case& c : cases) {
        const LinkStyleSettings controls{QColor(Qt::blue), c.bold, c.italic, true, c.useDefault};
        const CSItemStyle resolved = resolveLinkStyle(source, controls);
        // Holds in every row: a missing face must not make the style switch to another font.
        EXPECT_EQ(resolved.font.font, plainOnly);
        EXPECT_EQ(boldItalicNote(resolved, controls), c.note);
    }

    // In the editor, over text in that font, asking for bold shows the note beside the controls.
    auto owned = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    Flow& flow = addTextFrame(*owned, 20.0, 20.0, "Plain words.");
    // Registering the style gives the index that items refer to it by. The items hold this number
    // and not the style itself.
    const int32_t plainStyle = static_cast<int32_t>(ContentStyleManagerImpl::instance().registerCSItemStyle(source));
    // Every character gets the style, but the loop stops before the flow's closing item, which is
    // left as it was.
    for (auto item = flow.begin(); item != std::prev(flow.end()); ++item)
        (*item)->setStyleIndex(plainStyle);
    flow.resetLayout();
    flow.relayout();
    std::unique_ptr<DocWindowController> window = show(std::move(owned));
    // The range 0 to 5 is "Plain", which is now set in the font without the faces.
    selectRange(context(*window), flow, 0, 5);
    PWHyperlinkPopoverViewController& editor = openEditor(*window);
    click(check(editor, "displayTextBold"));
    // The store holds only registered values here, with bold and italic off and the default style
    // on. One click on bold therefore gives the first row of the table, and its note applies.
    EXPECT_EQ(editor.lastMessage(), cases[0].note);
    editor.cancelButtonPressed();
    window->close();
}

// Picks a page by clicking its thumbnail, then reopens the editor and expects the same page to be
// marked. The link stores the page's identifier, so the editor has to find the page index from it
// again.
TEST_F(LinksAndSpellingTest, APageIsPickedFromItsThumbnailAndShownAgainWhenTheLinkIsEdited)
{
    auto owned = std::make_unique<Document>(210.0, 297.0, 3, 1, false);
    LE_IF* box = addRectangle(*owned, 30.0, 40.0);
    // Read while this function still owns the document, which is moved into the window on the next
    // line.
    const std::string secondPage = owned->getPageGUID(1);
    std::unique_ptr<DocWindowController> window = show(std::move(owned));
    DocPresentationContext& pc = context(*window);
    pc.selection().addGraphic(box, true);

    PWHyperlinkPopoverViewController& adding = openEditor(*window);
    adding.selectLinkTarget(Links::LinkTargetPage);
    // Lets the page chooser fill with thumbnails and lay them out before its rows are counted and
    // clicked.
    QCoreApplication::processEvents();
    auto* browser = adding.findChild<QCImageBrowserView*>("imageBrowserView");
    auto* number = adding.findChild<QLineEdit*>("selectedPageNumber");
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(number, nullptr);
    ASSERT_EQ(browser->model()->rowCount(), 3) << "one thumbnail for each page";
    EXPECT_TRUE(number->text().isEmpty());
    EXPECT_EQ(number->placeholderText(), "Click a page to select");
    // Pressing the button with no page picked keeps the editor open with a message and leaves the
    // shape without a link.
    adding.addOrEditButtonPressed();
    EXPECT_EQ(adding.lastMessage(), "Select a page");
    EXPECT_TRUE(box->getDE()->getHyperlink().getURL().empty());

    // visualRect gives coordinates of the viewport, so the click is sent to the viewport and not
    // to the browser widget itself.
    const QRect second = browser->visualRect(browser->model()->index(1, 0));
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, second.center());
    // The index counts from 0 and the number shown to the user from 1, so the second thumbnail is
    // index 1 and reads "2".
    EXPECT_EQ(adding.thumbViewController().selectedPageIndex(), 1);
    EXPECT_EQ(number->text(), "2");
    adding.addOrEditButtonPressed();
    QCoreApplication::processEvents();
    ASSERT_FALSE(LinkEditing::popoverOpen());
    EXPECT_EQ(box->getDE()->getHyperlink().getURL(), "zoziveduvezivazar://page#" + secondPage);

    PWHyperlinkPopoverViewController& editing = openEditor(*window);
    EXPECT_EQ(editing.currentLinkTargetType(), Links::LinkTargetPage);
    QCoreApplication::processEvents();
    EXPECT_EQ(editing.thumbViewController().selectedPageIndex(), 1);
    EXPECT_EQ(editing.findChild<QLineEdit*>("selectedPageNumber")->text(), "2");
    // The stored page must be selected in the browser too, and alone, so that the user sees which
    // one the link leads to.
    const QModelIndexList marked =
        editing.findChild<QCImageBrowserView*>("imageBrowserView")->selectionModel()->selectedIndexes();
    ASSERT_EQ(marked.size(), 1);
    EXPECT_EQ(marked.front().row(), 1);
    editing.cancelButtonPressed();
    window->close();
}

// Adds a dictionary and misspelt documents to the common ground. Its tests move the check on by
// commands and read the found word from the text selection.
class SpellingTest : public LinksAndSpellingTest {
protected:
    // The base set-up comes first because it creates the application and the completion handler.
    // Skipping here returns from this function and keeps the test body from running, so a machine
    // without a dictionary reports a skip and not a failure. The language is fixed because the
    // misspelt words are judged by it.
    void SetUp() override
    {
        LinksAndSpellingTest::SetUp();
        if (!DesktopSpelling::instance().available())
            GTEST_SKIP() << "no Hunspell dictionary installed";
        DesktopSpelling::instance().checker().setLanguage("en_US");
    }

    /// Two frames, each with its own flow: three misspelt words in all.
    static std::unique_ptr<Document> misspelt()
    {
        // In the first text "recieve" lies at 3 to 10 and "teh" at 28 to 31, indexes the tests
        // below rely on. Changing the sentence means changing those as well.
        auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
        addTextFrame(*document, 20.0, 20.0, "We recieve the letters, and teh parcels.");
        addTextFrame(*document, 20.0, 120.0, "Every sentance ends here.");
        return document;
    }

    /// The words Check Next stops at, one round: it wraps round to the first word found.
    std::vector<std::string> checkRound(DocWindowController& window)
    {
        std::vector<std::string> found;
        // The count may be left over from an earlier check in the same test, so each round starts
        // from 0.
        completions = 0;
        // Ends when the check reports completion or when the first word comes round again. Three
        // words take four commands, the fourth of which finds the first word once more and leaves
        // it selected. The limit of ten keeps a check that does neither from running on for ever.
        for (int guard = 0; guard < 10 && completions == 0; ++guard) {
            window.commands().perform(W::CheckSpelling);
            if (completions != 0)
                break;
            const std::string word = selectedText(context(window));
            if (!found.empty() && word == found.front())
                break;
            found.push_back(word);
        }
        return found;
    }
};

TEST_F(SpellingTest, CheckNextVisitsEachMisspeltWordOfBothFlowsInOrderThenSaysItIsDone)
{
    std::unique_ptr<DocWindowController> window = show(misspelt());
    EXPECT_EQ(checkRound(*window), (std::vector<std::string>{"recieve", "teh", "sentance"}));
    // The round ended by coming back to the first word, not by completion: words that are still
    // misspelt keep the check going round.
    EXPECT_EQ(completions, 0) << "the words are still there";

    // The panel offers the checker's guesses for the word found.
    selectRange(context(*window), window->document().getBodyPages().getFlowManager().flowAt(0), 0, 0);
    window->commands().perform(W::StartSpellingCheck);
    EXPECT_EQ(selectedText(context(*window)), "recieve");
    const QListWidget* guesses = DesktopSpelling::instance().panel().guessList();
    EXPECT_FALSE(guesses->findItems("receive", Qt::MatchExactly).isEmpty());
    // Starting again from a selected misspelt word finds that word again.
    window->commands().perform(W::StartSpellingCheck);
    EXPECT_EQ(selectedText(context(*window)), "recieve");

    // Once every word is let pass from the panel, the check reads everything and says so.
    for (const char* word : {"recieve", "teh", "sentance"})
        DesktopSpelling::instance().controller().ignoreSpelling(&context(*window), word);
    window->commands().perform(W::CheckSpelling);
    // With all three words let pass there is nothing left to stop at, so a single command goes
    // through both flows, reports completion once and hides the panel.
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(DesktopSpelling::instance().panel().isVisible());
    window->close();
}

// Replaces the found word through the controller and checks the text, then expects one undo to
// give the document back exactly.
TEST_F(SpellingTest, ChangingAWordIsOneUndoableStep)
{
    std::unique_ptr<DocWindowController> window = show(misspelt());
    const std::string before = test::persisted(window->document());
    window->commands().perform(W::CheckSpelling);
    ASSERT_EQ(selectedText(context(*window)), "recieve");
    // The change applies to the word that the check has just selected, which is why the selection
    // is asserted first.
    ASSERT_TRUE(DesktopSpelling::instance().controller().changeSpelling(&context(*window), "receive"));
    Flow& first = window->document().getBodyPages().getFlowManager().flowAt(0);
    // "We receive" is ten characters long, the same as the misspelt form, so the first ten items
    // show the whole replacement.
    EXPECT_EQ(utf8Text(first.begin(), std::next(first.begin(), 10)), "We receive");
    window->commands().perform(W::Undo);
    EXPECT_EQ(test::persisted(window->document()), before);
    window->close();
}

// Follows an ignored word from the command into the saved file, through reopening, and on to its
// removal, after which the check must stop at it again.
TEST_F(SpellingTest, AnIgnoredWordIsSavedWithTheDocumentAndPassedOverWhenItIsOpenedAgain)
{
    // The folder and the file in it are removed when this goes out of scope at the end of the
    // test.
    QTemporaryDir folder;
    const std::string path = folder.filePath("ignored.pwd").toStdString();
    {
        std::unique_ptr<DocWindowController> window = show(misspelt());
        DocPresentationContext& pc = context(*window);
        window->commands().perform(W::CheckSpelling);
        // The first command stops at "recieve" and the second at "teh", the word to be ignored.
        window->commands().perform(W::CheckSpelling);
        ASSERT_EQ(selectedText(pc), "teh");
        // The two commands are opposites and exchange their state: before ignoring only the first
        // is enabled, and afterwards only the second.
        ASSERT_TRUE(window->commands().validate(W::IgnoreSelectedWord).enabled);
        EXPECT_FALSE(window->commands().validate(W::RemoveSelectedIgnoredWord).enabled);
        window->commands().perform(W::IgnoreSelectedWord);
        EXPECT_FALSE(window->commands().validate(W::IgnoreSelectedWord).enabled) << "stored once";
        EXPECT_TRUE(window->commands().validate(W::RemoveSelectedIgnoredWord).enabled);
        ASSERT_EQ(window->document().getIgnoredWords().size(), 1u);
        // Two words at once cannot be ignored.
        selectRange(pc, window->document().getBodyPages().getFlowManager().flowAt(0), 0, 10);
        EXPECT_FALSE(window->commands().validate(W::IgnoreSelectedWord).enabled);
        std::string error;
        ASSERT_TRUE(saveDocument(window->document(), path, error)) << error;
        // The window and its document go out of scope just after this, so what is reopened below
        // comes from the file alone.
        window->close();
    }
    QFile saved(QString::fromStdString(path));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray xml = saved.readAll();
    // indexOf gives -1 when the text is absent, so any position from 0 up proves that it was
    // written.
    const qsizetype ignored = xml.indexOf("IgnoredWords");
    ASSERT_GE(ignored, 0) << "the file keeps the ignored words";

    DocumentOpenReport report;
    std::unique_ptr<Document> reopened = openDocument(path, report);
    ASSERT_NE(reopened, nullptr) << report.error;
    std::unique_ptr<DocWindowController> window = show(std::move(reopened));
    // "teh" is passed over although this is a newly opened document, so the ignored word came back
    // from the file. The round leaves "recieve" selected again.
    EXPECT_EQ(checkRound(*window), (std::vector<std::string>{"recieve", "sentance"}));

    // Forgetting it makes the checker stop at it again.
    window->commands().perform(W::CheckSpelling);
    ASSERT_EQ(selectedText(context(*window)), "sentance");
    Flow& first = window->document().getBodyPages().getFlowManager().flowAt(0);
    // "teh" has to be selected by its place in the first flow, since the check still passes over
    // it.
    selectRange(context(*window), first, 28, 31);
    ASSERT_EQ(selectedText(context(*window)), "teh");
    window->commands().perform(W::RemoveSelectedIgnoredWord);
    EXPECT_TRUE(window->document().getIgnoredWords().empty());
    // Puts the caret back at the start, so that the round begins with "recieve" and its words come
    // in the expected order.
    selectRange(context(*window), first, 0, 0);
    EXPECT_EQ(checkRound(*window), (std::vector<std::string>{"recieve", "teh", "sentance"}));
    window->close();
}

// The body text has no mistakes, so the only word to find is on a master page. The check has to
// turn the view to the masters to be able to show it.
TEST_F(SpellingTest, AMisspeltWordOnlyOnTheMasterPagesIsShownThere)
{
    auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    addTextFrame(*document, 20.0, 20.0, "All is well.");
    PageManager& masters = document->getMasterPages();
    // The text is built by hand because addTextFrame places its frame on the body pages. The flow
    // belongs to the master pages' own flow manager.
    Flow& flow = masters.getFlowManager().createFlow();
    ContentStream items;
    // Each character becomes one item. The cast to unsigned char keeps a negative char value from
    // turning into a wrong code point.
    for (const char c : std::string("Chapter hedaer"))
        items.pushBack(std::make_unique<CodePointCSItem>(static_cast<unsigned char>(c), 0, 0));
    // Inserted before the flow's closing item, which has to remain the last one.
    flow.insert(std::prev(flow.end()), items.begin(), items.end());
    auto frame = std::make_unique<DEGraphic>(
        std::make_unique<PWGraphic>(std::make_unique<GenericShape>(PWPathDef(PWBounds(150.0, 20.0)), false)));
    // The frame's container is joined to the flow while the frame is still held here; the next
    // statement moves it into the master page's layer.
    frame->getBoundedLayoutContainer()->appendToFlow(flow, masters.getFlowManager());
    masters.getPage(0).spread->getWorkspace().getLayer(0).appendGraphic(std::move(frame));
    flow.resetLayout();
    flow.relayout();

    std::unique_ptr<DocWindowController> window = show(std::move(document));
    window->commands().perform(W::CheckSpelling);
    // No completion means that the check stopped at a word instead of reaching the end.
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(window->document().getMasterPages().getFlowManager().size(), 1u);
    // The presentation now shows the masters, so the selection read next belongs to the header
    // text there.
    EXPECT_EQ(context(*window).getPageManager()->getMaster(), 1);
    EXPECT_EQ(selectedText(context(*window)), "hedaer");
    window->close();
}

} // namespace
