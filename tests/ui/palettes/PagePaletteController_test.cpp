/*
 * Drives the page palette against a real document and checks both the controls and the document
 * behind them. A fixture makes a document current through the application manager, places it at a
 * spread and builds the palette last; the tests then choose pop-up items, fill in number fields
 * and press buttons or call their handlers. Changes in the document travel back through a relay to
 * the recording context, which is how the palette's labels and fields follow an add, a removal, a
 * numbering change or an undo. Many tests save the document as text beforehand and compare it
 * after an undo or a refused action, so leftover differences in the persisted state show up.
 */
#include "ui/palettes/PagePaletteController.h"

#include "inspector_palette_checks.h"
#include "palette_input.h"
#include "support/fake_interaction.h"
#include "support/persisted.h"
#include "support/qt_test_application.h"
#include "support/recording_context.h"
#include "ui/palettes/InspectorPaletteRegistry.h"
#include "ui/palettes/PaletteManager.h"
#include "ui/palettes/QCInspectorController.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWStepper.h"

#include "application/q7_application_manager.h"
#include "application/q7_user_defaults.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Q7_NS;

namespace {

using Palette = PagePaletteController;

/// Passes the document's page-count and numbering notifications on as the context's, as the
/// real context relays them to the application manager.
class ContextRelay : public DocumentObserverImpl {
public:
    // Keeps a reference, so the context has to outlive the relay; the fixture below declares the
    // context first for that reason.
    explicit ContextRelay(pw_test::RecordingPresentationContext& context) : m_context(context) {}
    void receivePageCountChange(Document&) override { m_context.notifyAllDocumentPageCountChange(); }
    void receivePageNumberingChange(Document&) override { m_context.notifyAllDocumentPageNumberingChange(); }

private:
    pw_test::RecordingPresentationContext& m_context;
};

/// A page palette over a document made current through the application manager, at a spread.
struct PagePalette {
    // The order matters: the context gets its document and page manager before at() looks pages up
    // in them, the relay subscribes before an edit can happen, and the palette is built last, so
    // that it starts with a window already active.
    PagePalette(uint64_t pages, bool facing, int64_t spread = 0) : document(210.0, 297.0, pages, 1, facing)
    {
        context.document = &document;
        context.pageManager = &document.getBodyPages();
        at(spread);
        relay.subscribe(&document);
        manager->activatePC(context);
        palette = std::make_unique<Palette>();
    }

    /// Makes the spread current, as the window does when the user scrolls to it.
    void at(int64_t spread)
    {
        // Spread and page are both set before the notification goes out, so an observer reading
        // the context in response sees a matching pair. In a facing document of 5 pages, spread 1
        // gives the index of page 2, the first page on it.
        context.currentSpread = spread;
        context.currentPage = document.getBodyPages().getFirstPageIdxOfSpread(static_cast<std::size_t>(spread));
        context.notifyAllCurrentPageChange();
    }

    /// Chooses the pop-up item of the tag as the user does.
    static void choose(QComboBox& popUp, int tag)
    {
        // Items are found by tag and not by position, so the tests don't depend on the order of
        // the pop-up. A failed assertion here leaves only this helper; the calling test carries on
        // with the old choice.
        const int index = popUp.findData(tag);
        ASSERT_GE(index, 0) << "no item with tag " << tag;
        pw_test::choose(popUp, index);
    }

    std::size_t spreads() { return document.getBodyPages().getSpreadCount(); }
    uint64_t pages() { return document.getBodyPages().getPageCount(); }
    // The document in its persisted form; two equal strings mean that nothing which gets saved has
    // changed.
    std::string saved() { return pw_test::persisted(document); }

    // Members are built in this order and destroyed in reverse. The QApplication has to exist
    // before a widget is made, the manager before it is installed, and the palette comes last so
    // that it goes away while the manager, document and context it worked with are still there.
    QApplication& application = pw_test::qtTestApplication();
    std::shared_ptr<ApplicationManagerImpl> manager = std::make_shared<ApplicationManagerImpl>();
    ApplicationManagerSeam::Scoped installed{manager};
    Document document;
    pw_test::RecordingPresentationContext context;
    ContextRelay relay{context};
    std::unique_ptr<Palette> palette;
};

// Tags are returned in pop-up order, and the tests compare whole vectors, so an expected list has
// to name its tags in that order too.
std::vector<int> disabledTags(const QComboBox& popUp)
{
    std::vector<int> tags;
    // A QComboBox uses a QStandardItemModel unless it is given another model. The cast is
    // unchecked, so a palette that installs its own model would break this helper.
    const auto* model = static_cast<const QStandardItemModel*>(popUp.model());
    for (int i = 0; i < popUp.count(); ++i)
        if (!model->item(i)->isEnabled())
            tags.push_back(popUp.itemData(i).toInt());
    return tags;
}

TEST(PagePalette, ShowsWhereTheUserIsAndOffersOnlyWhatTheDocumentAllows)
{
    // In a facing document page 1 stands alone and the rest go in pairs: 5 pages make [1] [2,3]
    // [4,5], so spread index 1 reads "2 of 3 [p2,3]". With 4 pages the last spread is just [4]: it
    // can take a right page, but nothing may follow it while it is half full. The spread index
    // counts from 0, the label from 1.
    const struct {
        const char* name;
        uint64_t pages;
        bool facing;
        int64_t spread;
        const char* position;
        std::vector<int> addOff;
        int addSelected;
        const char* firstRemoveItem;
        std::vector<int> removeOff;
        int removeSelected;
        bool removable;
    } cases[] = {
        {"facing, 5 pages, middle spread", 5, true, 1, "Current Spread: 2 of 3 [p2,3]", {Palette::kAddRightPageToLastSpread},
         Palette::kAddAfterCurrent, "Current Spread", {Palette::kRemoveLastSinglePage}, Palette::kRemoveCurrent, true},
        {"facing, 4 pages, last single page", 4, true, 2, "Current Spread: 3 of 3 [p4]",
         {Palette::kAddAfterCurrent, Palette::kAddAtEnd, Palette::kAddSinglePageAtEnd}, Palette::kAddBeforeCurrent,
         "Current Single Page", {Palette::kRemoveRightPageFromLastSpread}, Palette::kRemoveCurrent, true},
        {"facing, 5 pages, first spread", 5, true, 0, "Current Spread: 1 of 3 [p1]",
         {Palette::kAddBeforeCurrent, Palette::kAddRightPageToLastSpread}, Palette::kAddAfterCurrent, "Current Spread",
         {Palette::kRemoveCurrent, Palette::kRemoveLastSinglePage}, Palette::kRemoveAllExceptFirst, true},
        {"facing, 1 page", 1, true, 0, "Current Spread: 1 of 1 [p1]",
         {Palette::kAddBeforeCurrent, Palette::kAddRightPageToLastSpread}, Palette::kAddAfterCurrent, "Current Spread", {},
         Palette::kRemoveCurrent, false},
        {"single pages, 1 page", 1, false, 0, "Current Page: 1 of 1", {}, Palette::kAddAfterCurrent, "Current Page", {},
         Palette::kRemoveCurrent, false},
        {"single pages, 4 pages", 4, false, 2, "Current Page: 3 of 4", {}, Palette::kAddAfterCurrent, "Current Page", {},
         Palette::kRemoveCurrent, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so that no selection or enabled state carries over from the
        // one before.
        PagePalette page(c.pages, c.facing, c.spread);
        Palette& p = *page.palette;
        EXPECT_EQ(p.currentPageOrSpread().text().toStdString(), c.position);
        EXPECT_EQ(disabledTags(p.whereToAdd()), c.addOff);
        EXPECT_EQ(p.whereToAdd().currentData().toInt(), c.addSelected);
        EXPECT_EQ(p.whatToRemove().itemText(0).toStdString(), c.firstRemoveItem);
        // An empty list doesn't mean that removal is possible. With one page no single item is
        // off, yet the pop-up and the button are disabled as a whole, which the removable flag
        // covers.
        EXPECT_EQ(disabledTags(p.whatToRemove()), c.removeOff);
        EXPECT_EQ(p.whatToRemove().currentData().toInt(), c.removeSelected);
        EXPECT_EQ(p.removeButton().isEnabled(), c.removable);
        EXPECT_EQ(p.whatToRemove().isEnabled(), c.removable);
        // The range is only typed for a range removal.
        EXPECT_FALSE(p.removeFromText().isEnabled());
        EXPECT_FALSE(p.removeToText().isEnabled());
        EXPECT_TRUE(p.addButton().isEnabled());
        EXPECT_TRUE(p.startAtPageText().isEnabled());
        // A document with nothing to remove has the pop-up disabled, so the switch to a range is
        // tried just where a user could make it.
        if (c.removable) {
            PagePalette::choose(p.whatToRemove(), Palette::kRemoveRange);
            EXPECT_TRUE(p.removeFromText().isEnabled());
            EXPECT_TRUE(p.removeToText().isEnabled());
        }
    }
}

TEST(PagePalette, MoveAndDuplicateFollowTheDocumentsRules)
{
    // Single pages move freely between the ends. With facing pages, 7 pages make [1] [2,3] [4,5]
    // [6,7]: the opening page is fixed, so the second spread can't move up past it but can move
    // down. With 6 pages the last spread holds page 6 alone, and such a half spread can be neither
    // moved nor duplicated.
    const struct {
        const char* name;
        uint64_t pages;
        bool facing;
        int64_t spread;
        bool up, down, duplicate;
    } cases[] = {
        {"single pages, first", 3, false, 0, false, true, true},
        {"single pages, last", 3, false, 2, true, false, true},
        {"facing, opening page", 7, true, 0, false, false, false},
        {"facing, second spread", 7, true, 1, false, true, true},
        {"facing, closing left page", 6, true, 3, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PagePalette page(c.pages, c.facing, c.spread);
        EXPECT_EQ(page.palette->moveUpButton().isEnabled(), c.up);
        EXPECT_EQ(page.palette->moveDownButton().isEnabled(), c.down);
        EXPECT_EQ(page.palette->duplicateButton().isEnabled(), c.duplicate);
    }
}

TEST(PagePalette, WithoutADocumentWindowEverythingIsOffAndEmpty)
{
    // The palette is first filled from an active window and then loses it, so this checks that old
    // values are cleared, and not just that a new palette starts out empty.
    PagePalette page(5, true, 1);
    page.manager->deactivatePC();
    Palette& p = *page.palette;
    EXPECT_EQ(p.currentPageOrSpread().text().toStdString(), "Current Page: <N/A>");
    for (QWidget* control : std::initializer_list<QWidget*>{&p.moveUpButton(), &p.addButton(), &p.whereToAdd(),
                                                             &p.removeButton(), &p.copyCurrentSwitch(),
                                                             &p.startAtPageText(), &p.startPageNumText()})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(p.startAtPageText().isEmpty());
    EXPECT_TRUE(p.removeFromText().isEmpty());
    // Clicking what a user cannot reach changes nothing either.
    const std::string before = page.saved();
    // The handlers are called directly because QPushButton::click() does nothing on a disabled
    // button; each handler has to hold back by itself when no window is active.
    p.clickAddButton();
    p.clickRemoveButton();
    p.changeStartAtPageText();
    EXPECT_EQ(page.saved(), before);
}

// The document stays current here while the context's page manager switches to the master pages.
// The numbering belongs to the document and not to the pages being shown, so its two fields remain
// usable.
TEST(PagePalette, MasterPagesLeaveOnlyTheNumberingOn)
{
    PagePalette page(5, true, 1);
    page.context.pageManager = &page.document.getMasterPages();
    // Setting the pointer tells nobody; the palette reacts to this notification.
    page.context.notifyAllPageContextChange();
    Palette& p = *page.palette;
    for (QWidget* control : std::initializer_list<QWidget*>{&p.moveUpButton(), &p.moveDownButton(), &p.duplicateButton(),
                                                             &p.addButton(), &p.howManyText(), &p.removeButton(),
                                                             &p.copyCurrentSwitch()})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(p.startAtPageText().isEnabled());
    EXPECT_TRUE(p.startPageNumText().isEnabled());
    // The undo count shows that the handler didn't even record a command, which a comparison of
    // the page count alone could miss.
    const std::size_t before = page.document.getUndoCount();
    p.clickAddButton();
    EXPECT_EQ(page.document.getUndoCount(), before);
}

TEST(PagePalette, AddingPutsTheNewPagesWhereChosenAndUndoesExactly)
{
    // The count is in pages for single pages and in spreads for facing ones: 2 spreads added to 5
    // facing pages give 5 + 2 * 2 = 9 pages on 5 spreads. The last column is where the formerly
    // current spread ends up: adding 2 pages before index 1 pushes it to 3, while adding behind it
    // leaves it in place.
    const struct {
        const char* name;
        uint64_t pages;
        bool facing;
        int64_t spread;
        int where;
        int count;
        uint64_t pagesAfter;
        std::size_t spreadsAfter;
        std::size_t currentSpreadAfter;
    } cases[] = {
        {"3 pages after the only page", 1, false, 0, Palette::kAddAfterCurrent, 3, 4, 4, 0},
        {"2 pages before page 2", 3, false, 1, Palette::kAddBeforeCurrent, 2, 5, 5, 3},
        {"2 pages at the end", 3, false, 1, Palette::kAddAtEnd, 2, 5, 5, 1},
        {"2 spreads after spread 2", 5, true, 1, Palette::kAddAfterCurrent, 2, 9, 5, 1},
        {"a spread before spread 2", 5, true, 1, Palette::kAddBeforeCurrent, 1, 7, 4, 2},
        {"a spread at the end", 5, true, 1, Palette::kAddAtEnd, 1, 7, 4, 1},
        {"a single page at the end, whatever the count", 5, true, 1, Palette::kAddSinglePageAtEnd, 4, 6, 4, 1},
        {"the right page to the last spread", 4, true, 1, Palette::kAddRightPageToLastSpread, 3, 5, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PagePalette page(c.pages, c.facing, c.spread);
        // The spread is remembered by address. New blank pages may look just like the old ones, so
        // identity is what proves on which side of the current spread they were put.
        const Spread* current = &page.document.getBodyPages().getSpread(static_cast<std::size_t>(c.spread));
        const std::string before = page.saved();
        PagePalette::choose(page.palette->whereToAdd(), c.where);
        // The right-page choice leaves the count field enabled too, although it adds one page
        // whatever is entered: the last case enters 3 and goes from 4 pages to 5.
        EXPECT_EQ(page.palette->howManyText().isEnabled(), c.where != Palette::kAddSinglePageAtEnd);
        page.palette->howManyText().setIntValue(c.count);
        page.palette->addButton().click();
        EXPECT_EQ(page.pages(), c.pagesAfter);
        EXPECT_EQ(page.spreads(), c.spreadsAfter);
        // The index comes from the table and not from the context, whose current spread this test
        // doesn't rely on after the add.
        EXPECT_EQ(&page.document.getBodyPages().getSpread(c.currentSpreadAfter), current);
        // The palette heard the change and counts the new pages.
        EXPECT_NE(page.palette->currentPageOrSpread().text().indexOf(QStringLiteral(" of %1").arg(c.facing ? c.spreadsAfter : c.pagesAfter)), -1)
            << page.palette->currentPageOrSpread().text().toStdString();
        page.document.undo();
        EXPECT_EQ(page.saved(), before);
    }
}

TEST(PagePalette, AnAddOfNothingOrPastTheLimitOnlyBeeps)
{
    {
        // Zero and a negative count are refused before a command is made, hence no undo step at
        // all.
        PagePalette page(3, false, 0);
        page.palette->howManyText().setIntValue(0);
        page.palette->clickAddButton();
        page.palette->howManyText().setIntValue(-2);
        page.palette->clickAddButton();
        EXPECT_EQ(page.pages(), 3u);
        EXPECT_EQ(page.document.getUndoCount(), 0u);
    }
    {
        // The largest document has 9999 pages. 9990 + 10 would be 10000, so the whole request is
        // refused and not cut down to what fits; 9990 + 9 lands exactly on the limit and goes
        // through.
        PagePalette page(9990, false, 0);
        page.palette->howManyText().setIntValue(10);
        page.palette->clickAddButton();
        EXPECT_EQ(page.pages(), 9990u);
        page.palette->howManyText().setIntValue(9);
        page.palette->clickAddButton();
        EXPECT_EQ(page.pages(), 9999u);
    }
}

TEST(PagePalette, RemovingARangeIsOneUndoStep)
{
    // Six spreads: [1] [2,3] [4,5] [6,7] [8,9] [10,11].
    PagePalette page(11, true, 0);
    ASSERT_EQ(page.spreads(), 6u);
    // Spread number 5, at index 4, is the first to survive behind the range; it should close up to
    // index 1.
    const Spread* fifth = &page.document.getBodyPages().getSpread(4);
    const std::string before = page.saved();
    PagePalette::choose(page.palette->whatToRemove(), Palette::kRemoveRange);
    // Both ends count from 1 and are included: spreads 2 to 4 are [2,3] [4,5] [6,7], so 6 of the
    // 11 pages go and 5 remain on 3 spreads.
    page.palette->removeFromText().setIntValue(2);
    page.palette->removeToText().setIntValue(4);
    page.palette->removeButton().click();
    EXPECT_EQ(page.spreads(), 3u);
    EXPECT_EQ(page.pages(), 5u);
    EXPECT_EQ(&page.document.getBodyPages().getSpread(1), fifth);
    // Three spreads went, but a user takes them back with a single undo.
    EXPECT_EQ(page.document.getUndoCount(), 1u);
    EXPECT_EQ(page.palette->currentPageOrSpread().text().toStdString(), "Current Spread: 1 of 3 [p1]");
    page.document.undo();
    EXPECT_EQ(page.spreads(), 6u);
    EXPECT_EQ(page.saved(), before);
    // Redo has to work from the restored document, with the same range removed again.
    page.document.redo();
    EXPECT_EQ(page.spreads(), 3u);
}

TEST(PagePalette, TheOtherRemovalsTakeWhatTheirItemsSay)
{
    // Seven facing pages make four spreads and six make [1] [2,3] [4,5] [6]. Taking the right page
    // from 7 leaves 6 pages on the same 4 spreads, since page 6 still needs one; taking the last
    // single page from 6 empties its spread, so 3 remain.
    const struct {
        const char* name;
        uint64_t pages;
        bool facing;
        int64_t spread;
        int what;
        uint64_t pagesAfter;
        std::size_t spreadsAfter;
    } cases[] = {
        {"the current spread", 7, true, 2, Palette::kRemoveCurrent, 5, 3},
        {"the current single page", 6, true, 3, Palette::kRemoveCurrent, 5, 3},
        {"all except the first page", 7, true, 0, Palette::kRemoveAllExceptFirst, 1, 1},
        {"the last single page", 6, true, 1, Palette::kRemoveLastSinglePage, 5, 3},
        {"the right page of the last spread", 7, true, 1, Palette::kRemoveRightPageFromLastSpread, 6, 4},
        {"the current page", 4, false, 2, Palette::kRemoveCurrent, 3, 3},
        {"all pages but the first", 4, false, 2, Palette::kRemoveAllExceptFirst, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PagePalette page(c.pages, c.facing, c.spread);
        const std::string before = page.saved();
        PagePalette::choose(page.palette->whatToRemove(), c.what);
        page.palette->removeButton().click();
        EXPECT_EQ(page.pages(), c.pagesAfter);
        EXPECT_EQ(page.spreads(), c.spreadsAfter);
        // Removing all but the first page is also one step, however many pages it takes.
        EXPECT_EQ(page.document.getUndoCount(), 1u);
        page.document.undo();
        EXPECT_EQ(page.saved(), before);
    }
}

TEST(PagePalette, AnInvalidRemovalAlertsAndChangesNothing)
{
    const char* const spreadMessage = "Please specify a valid spread range to delete.\n\nNote: a document must have at "
                                      "least one spread, \nand you cannot delete Spread 1.";
    const char* const pageMessage = "Please specify a valid page range to delete.\nNote: a document must have at least "
                                    "one page.";
    // Two rules meet here. A facing document refuses a range that touches spread 1 even if others
    // would remain, as with 1 to 3 of six spreads. A document of single pages refuses a range that
    // would leave no page, as with 1 to 4 of four. Range ends out of order, below 1 or past the
    // last spread are refused as well; 11 facing pages have 6 spreads, so 7 is too far.
    const struct {
        const char* name;
        uint64_t pages;
        bool facing;
        int64_t spread;
        int what;
        int from, to;
        const char* title;
        const char* message;
    } cases[] = {
        {"to before from", 11, true, 1, Palette::kRemoveRange, 4, 3, "Invalid Spread Range", spreadMessage},
        {"from 0", 11, true, 1, Palette::kRemoveRange, 0, 2, "Invalid Spread Range", spreadMessage},
        {"spread 1 of a facing document", 11, true, 1, Palette::kRemoveRange, 1, 3, "Invalid Spread Range", spreadMessage},
        {"past the last spread", 11, true, 1, Palette::kRemoveRange, 5, 7, "Invalid Spread Range", spreadMessage},
        {"the current spread when it is spread 1", 11, true, 0, Palette::kRemoveCurrent, 0, 0, "Invalid Spread Range",
         spreadMessage},
        {"every page", 4, false, 0, Palette::kRemoveRange, 1, 4, "Invalid Page Range", pageMessage},
        {"from 0, single pages", 4, false, 0, Palette::kRemoveRange, 0, 1, "Invalid Page Range", pageMessage},
        {"the only page", 1, false, 0, Palette::kRemoveCurrent, 0, 0, "Invalid Page Range", pageMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stands in for the modal dialog, which would otherwise wait for a user, and records each
        // question asked. It is set up before the palette can raise one.
        pw_test::ScriptedModalAlert alerts;
        PagePalette page(c.pages, c.facing, c.spread);
        const std::string before = page.saved();
        Palette& p = *page.palette;
        const int index = p.whatToRemove().findData(c.what);
        ASSERT_GE(index, 0);
        // The index is set directly because some of these choices are disabled for a user, such as
        // the current spread when it is spread 1. The handler is called directly below for the
        // same reason: with one page the button is off.
        p.whatToRemove().setCurrentIndex(index);
        p.removeFromText().setIntValue(c.from);
        p.removeToText().setIntValue(c.to);
        p.clickRemoveButton();
        // Exactly one alert, and an assertion that ends the test, because the next lines read the
        // first entry.
        ASSERT_EQ(alerts.asked.size(), 1u);
        EXPECT_EQ(alerts.asked[0].title, c.title);
        EXPECT_EQ(alerts.asked[0].message, c.message);
        EXPECT_EQ(alerts.asked[0].buttons, std::vector<std::string>{"OK"});
        EXPECT_EQ(page.saved(), before);
        EXPECT_EQ(page.document.getUndoCount(), 0u);
    }
}

TEST(PagePalette, MovingPastEitherEndDoesNothing)
{
    PagePalette page(3, false, 0);
    const std::string before = page.saved();
    // The button is disabled at the first page, so its handler is called directly; the same goes
    // for moving down from the last page.
    page.palette->clickMoveUpButton();
    page.at(2);
    page.palette->clickMoveDownButton();
    EXPECT_EQ(page.saved(), before);
    EXPECT_EQ(page.document.getUndoCount(), 0u);

    // A move that can happen swaps the spreads and undoes exactly; a duplicate goes right after.
    const Spread* last = &page.document.getBodyPages().getSpread(2);
    page.palette->moveUpButton().click();
    EXPECT_EQ(&page.document.getBodyPages().getSpread(1), last);
    page.document.undo();
    EXPECT_EQ(page.saved(), before);
    // Back to the middle, which makes the duplicate land between existing pages and not at an end.
    page.at(1);
    page.palette->duplicateButton().click();
    EXPECT_EQ(page.spreads(), 4u);
    page.document.undo();
    EXPECT_EQ(page.saved(), before);
}

TEST(PagePalette, NumberingBelowOneIsStoredAsOne)
{
    const struct {
        const char* name;
        bool startAtPage;
        int typed;
        int64_t stored;
    } cases[] = {
        {"start page 0", true, 0, 1},     {"start page -4", true, -4, 1},  {"start page 7", true, 7, 7},
        {"first number 0", false, 0, 1},  {"first number -1", false, -1, 1}, {"first number 12", false, 12, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PagePalette page(6, false, 0);
        // Both values are set directly in the document, before it is saved for comparison. 3 and 5
        // differ from each other and from every expected result, so each case is a real change
        // with something to undo, and a value written to the wrong member would be noticed.
        NumberManager& numbering = page.document.getPageNumbering();
        numbering.startPage = 3;
        numbering.startPageNumber = 5;
        const std::string before = page.saved();
        Palette& p = *page.palette;
        if (c.startAtPage) {
            // Setting the value and calling the handler goes round the keyboard, so the lower
            // limit is checked in the handler's own path; the next test types instead.
            p.startAtPageText().setIntValue(c.typed);
            p.changeStartAtPageText();
        } else {
            p.startPageNumText().setIntValue(c.typed);
            p.changeStartPageNumText();
        }
        EXPECT_EQ(c.startAtPage ? numbering.startPage : numbering.startPageNumber, c.stored);
        // The other number must stay as it was: 5 for the first page number when the start page
        // changes, 3 for the start page in the opposite case.
        EXPECT_EQ(c.startAtPage ? numbering.startPageNumber : numbering.startPage, c.startAtPage ? 5 : 3);
        // The fields show the stored value again.
        EXPECT_EQ((c.startAtPage ? p.startAtPageText() : p.startPageNumText()).intValue(), c.stored);
        page.document.undo();
        EXPECT_EQ(page.saved(), before);
    }
}

TEST(PagePalette, TypingAndSteppingTheNumberingFields)
{
    PagePalette page(6, false, 0);
    Palette& p = *page.palette;
    NumberManager& numbering = page.document.getPageNumbering();
    // Starting from 5 makes the typed 0 a visible change to 1. The value is written past the
    // palette, so the notification after it, passed on by the relay, is what brings the 5 into the
    // field.
    numbering.startPageNumber = 5;
    page.document.notifyPageNumberingChange();
    ASSERT_EQ(p.startPageNumText().intValue(), 5);
    // Typed as a user types: 0 is taken as 1, the least the field holds.
    pw_test::type(p.startPageNumText(), QStringLiteral("0"));
    EXPECT_EQ(numbering.startPageNumber, 1);
    pw_test::type(p.startAtPageText(), QStringLiteral("4"));
    EXPECT_EQ(numbering.startPage, 4);
    // Counted after the typing, so the checks below measure what each step adds.
    const std::size_t commands = page.document.getUndoCount();

    p.startAtPageStepper().click(PWStepper::Direction::Up);
    EXPECT_EQ(numbering.startPage, 5);
    EXPECT_EQ(page.document.getUndoCount(), commands + 1);
    // A step below the field's least value is ignored and sends nothing.
    p.startPageNumStepper().click(PWStepper::Direction::Down);
    // The number was already 1, so a step down has nowhere to go; an undo step here would leave
    // the user with an undo that does nothing.
    EXPECT_EQ(numbering.startPageNumber, 1);
    EXPECT_EQ(page.document.getUndoCount(), commands + 1);
    p.startPageNumStepper().click(PWStepper::Direction::Up);
    EXPECT_EQ(numbering.startPageNumber, 2);
    // Takes back the last step alone, from 2 to 1, and the field has to follow the document
    // without being touched.
    page.document.undo();
    EXPECT_EQ(numbering.startPageNumber, 1);
    EXPECT_EQ(p.startPageNumText().intValue(), 1);
}

// Here the palette is the one the inspector panel makes for itself, and not the fixture's own.
TEST(PagePalette, TheInspectorPanelHoldsThePagePaletteAndItsOpenStateIsKept)
{
    // The window has to be active before the panel is used, since the label is expected to show
    // this document's spread.
    PagePalette page(5, true, 1);
    QCInspectorController panel;
    auto* const found = pw_test::inspectorPalette<PagePaletteController>(panel);
    ASSERT_NE(found, nullptr);
    PaletteController& pagePalette = *found;
    EXPECT_EQ(pagePalette.paletteView().title(), QStringLiteral("Page & Spread"));
    EXPECT_EQ(static_cast<PagePaletteController&>(pagePalette).currentPageOrSpread().text(),
              QStringLiteral("Current Spread: 2 of 3 [p2,3]"));
    ASSERT_NE(inspectorPalettes().find(kPageInspector), nullptr);
    // An empty list means that the registry turned down no palette's key.
    EXPECT_TRUE(inspectorPalettes().refusedKeys().empty());

    // The getter and setter are passed as member pointers, which ties the shared check to this
    // palette's own setting.
    pw_test::expectOpenStateKept<Palette>(&PWUserDefaultsManager::pageInspectorOpen,
                                          &PWUserDefaultsManager::setPageInspectorOpen);
}

} // namespace
