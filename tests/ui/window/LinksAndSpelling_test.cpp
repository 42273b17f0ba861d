#include "ui/window/DocWindowController.h"
#include "ui/window/HyperlinkPopover.h"
#include "ui/window/HyperlinkUtils.h"
#include "ui/window/LinkEditing.h"
#include "ui/window/SpellingPanel.h"
#include "ui/window/WindowCommands.h"
#include "ui/window/WindowMenus.h"

#include "application/q7_application_manager.h"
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
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_flow_words.h"
#include "integration/text/q7_hunspell_checker.h"
#include "support/fake_screen_resolution.h"
#include "support/persisted.h"
#include "support/text_fit.h"
#include "ui/widgets/PW_UIColourManager.h"
#include "support/qt_test_application.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Q7_NS;

namespace {

using W = WindowTag;
using Links = PWHyperlinkUtils;

class LinksAndSpellingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pw_test::qtTestApplication();
        m_manager->adoptEngineRegistries();
        DesktopSpelling::instance().setCompletionHandler([this] { ++completions; });
    }
    void TearDown() override
    {
        DesktopSpelling::instance().setCompletionHandler({});
        DesktopSpelling::instance().panel().hide();
    }

    ScreenResolutionSeam::Scoped m_screen{
        std::make_shared<pw_test::FakeScreenResolutionService>(ScreenMeasurement{400, 100, 96})};
    std::shared_ptr<ApplicationManagerImpl> m_manager = std::make_shared<ApplicationManagerImpl>();
    ApplicationManagerSeam::Scoped m_installed{m_manager};
    int completions = 0;

    std::unique_ptr<DocWindowController> show(std::unique_ptr<Document> document)
    {
        auto window = std::make_unique<DocWindowController>(std::move(document), "fixture.pwd");
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(900, 700);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }
    static DocPresentationContext& context(DocWindowController& window) { return *window.getDocPresentationContext(); }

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
        PageManager& body = document.getBodyPages();
        Flow& flow = body.getFlowManager().createFlow();
        ContentStream items;
        for (const char c : text)
            items.pushBack(std::make_unique<CodePointCSItem>(static_cast<unsigned char>(c), 0, 0));
        flow.insert(std::prev(flow.end()), items.begin(), items.end());
        auto frame = std::make_unique<DEGraphic>(
            std::make_unique<PWGraphic>(std::make_unique<GenericShape>(PWPathDef(PWBounds(150.0, 40.0)), false)));
        frame->getBoundedLayoutContainer()->appendToFlow(flow, body.getFlowManager());
        frame->setLocation(PWLocation(PWPosition(x, y), PWOrientation(0.0)));
        body.getPage(0).spread->getWorkspace().getLayer(0).appendGraphic(std::move(frame));
        flow.resetLayout();
        flow.relayout();
        return flow;
    }

    /// The selected text as UTF-8; empty without a range.
    static std::string selectedText(DocPresentationContext& pc)
    {
        const TextSelection* text = pc.selection().getTextSelection();
        if (text == nullptr || !text->isRange())
            return {};
        return utf8Text(text->getStart().getIterator().position(), text->getEnd().getIterator().position());
    }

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
        window.commands().perform(W::AddOrEditLink);
        QCoreApplication::processEvents();
        PWHyperlinkPopoverViewController* editor = LinkEditing::openEditor();
        EXPECT_NE(editor, nullptr);
        return *editor;
    }

    static void typeAddress(PWHyperlinkPopoverViewController& editor, const char* field, const QString& text)
    {
        editor.findChild<QComboBox*>(field)->setEditText(text);
    }
};

TEST_F(LinksAndSpellingTest, AddressesOfEveryKindAreCheckedAndBuilt)
{
    auto document = std::make_unique<Document>(210.0, 297.0, 3, 1, false);
    const std::string secondPage = document->getPageGUID(1);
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
        SCOPED_TRACE(std::string(c.text) + " as kind " + std::to_string(c.target));
        const LinkAddressCheck check =
            PWHyperlinkPopoverViewController::checkAddress(c.target, c.text, c.subject, document.get(), c.page);
        EXPECT_EQ(check.url, c.url);
        EXPECT_EQ(check.message, QString::fromLatin1(c.message));
    }
}

TEST_F(LinksAndSpellingTest, AShapeLinkIsAddedChangedAndRemovedOneStepEachWhileTheMenusWait)
{
    auto owned = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    LE_IF* box = addRectangle(*owned, 30.0, 40.0);
    std::unique_ptr<DocWindowController> window = show(std::move(owned));
    Document& document = window->document();
    DocPresentationContext& pc = context(*window);
    pc.selection().addGraphic(box, true);
    const std::string before = test::persisted(document);
    const auto link = [box] { return box->getDE()->getHyperlink().getURL(); };

    ASSERT_TRUE(window->commands().validate(W::AddOrEditLink).enabled);
    PWHyperlinkPopoverViewController& adding = openEditor(*window);
    EXPECT_EQ(adding.popoverTitle(), "Shape Link");
    EXPECT_EQ(adding.popoverSubtitle(), "1 shape selected, not linked");
    // Every item waits while the editor is open, the program's own ones too.
    EXPECT_FALSE(window->commands().validate(W::Undo).enabled);
    EXPECT_FALSE(window->commands().validate(W::AddOrEditLink).enabled);
    EXPECT_FALSE(window->commands().validate(W::Preferences).enabled);
    typeAddress(adding, "webURL", "www.example.org/first");
    adding.addOrEditButtonPressed();
    QCoreApplication::processEvents();
    EXPECT_FALSE(LinkEditing::popoverOpen());
    EXPECT_EQ(link(), "http://www.example.org/first");
    EXPECT_TRUE(window->commands().validate(W::Undo).enabled);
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

    window->commands().perform(W::Undo);
    EXPECT_EQ(link(), "https://example.org/second");
    window->commands().perform(W::Undo);
    EXPECT_EQ(link(), "http://www.example.org/first");
    window->commands().perform(W::Undo);
    EXPECT_EQ(test::persisted(document), before) << "three steps, and undoing them gives the document back exactly";
    window->close();
}

TEST_F(LinksAndSpellingTest, ATextRangeBecomesOneLinkAndOneUndoGivesTheTextBack)
{
    auto owned = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    Flow& flow = addTextFrame(*owned, 20.0, 20.0, "Read the guide today.");
    std::unique_ptr<DocWindowController> window = show(std::move(owned));
    DocPresentationContext& pc = context(*window);
    pc.setTool(1);
    const std::string before = test::persisted(window->document());
    selectRange(pc, flow, 5, 14); // "the guide"

    PWHyperlinkPopoverViewController& editor = openEditor(*window);
    EXPECT_EQ(editor.popoverTitle(), "Text Link");
    EXPECT_EQ(editor.popoverSubtitle(), "Text selected, not linked");
    EXPECT_EQ(editor.findChild<QLineEdit*>("displayText")->text(), "the guide");
    editor.selectLinkTarget(Links::LinkTargetEmail);
    typeAddress(editor, "emailAddress", "help@example.org");
    editor.addOrEditButtonPressed();
    QCoreApplication::processEvents();

    ASSERT_EQ(flow.size(), 22u - 9u + 1u);
    const auto* link = dynamic_cast<const PWHyperlinkCSItem*>(*flow.iteratorAt(5));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->displayText(), "the guide");
    EXPECT_EQ(link->url(), "mailto:help@example.org");
    window->commands().perform(W::Undo);
    EXPECT_EQ(test::persisted(window->document()), before);
    window->close();
}

TEST_F(LinksAndSpellingTest, TheLinkEditorAndTheSpellingPanelShowTheirTextsWholeInBothAppearances)
{
    auto owned = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    Flow& flow = addTextFrame(*owned, 20.0, 20.0, "A site, then a mail address.");
    flow.insertItem(flow.iteratorAt(2), std::make_unique<PWHyperlinkCSItem>("site", "https://example.org/", 0, 0));
    flow.insertItem(flow.iteratorAt(4), std::make_unique<PWHyperlinkCSItem>("mail", "mailto:a@example.org", 0, 0));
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
    panel.updateWithMisspelledWord("recieve", {"receive", "relieve", "reprieve"});
    panel.show();
    const auto where = [](const QWidget& widget) {
        for (const QWidget* up = &widget; up != nullptr; up = up->parentWidget())
            if (!up->objectName().isEmpty())
                return up->objectName();
        return QStringLiteral("window");
    };
    for (const auto appearance : {PW_UIColourManager::Appearance::Light, PW_UIColourManager::Appearance::Dark}) {
        PW_UIColourManager::applyAppearance(appearance);
        QCoreApplication::processEvents();
        QString report;
        for (QWidget* root : {static_cast<QWidget*>(editor.window()), static_cast<QWidget*>(&panel)})
            for (const QString& line : pw_test::cutTexts(*root, where))
                report += line + '\n';
        EXPECT_TRUE(report.isEmpty()) << (appearance == PW_UIColourManager::Appearance::Dark ? "dark" : "light")
                                      << " appearance, cut texts:\n"
                                      << report.toStdString();
    }
    PW_UIColourManager::applyAppearance(PW_UIColourManager::Appearance::Light);
    editor.cancelButtonPressed();
    QCoreApplication::processEvents();
    EXPECT_FALSE(LinkEditing::popoverOpen());
    window->close();
}

TEST_F(LinksAndSpellingTest, AMailLinkWithFieldsIsShownToTheUserBeforeTheMailProgramGetsIt)
{
    EXPECT_EQ(Links::actionForURL(QUrl("mailto:ada@example.com")), Links::LinkAction::ConfirmMail);
    EXPECT_EQ(Links::actionForURL(QUrl("mailto:ada@example.com?attach=/home/ada/.ssh/id_rsa")),
              Links::LinkAction::ConfirmMail);
}

// The checker needs a dictionary; the test command installs the US English one.
class SpellingTest : public LinksAndSpellingTest {
protected:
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
        auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
        addTextFrame(*document, 20.0, 20.0, "We recieve the letters, and teh parcels.");
        addTextFrame(*document, 20.0, 120.0, "Every sentance ends here.");
        return document;
    }

    /// The words Check Next stops at, one round: it wraps round to the first word found.
    std::vector<std::string> checkRound(DocWindowController& window)
    {
        std::vector<std::string> found;
        completions = 0;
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
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(DesktopSpelling::instance().panel().isVisible());
    window->close();
}

TEST_F(SpellingTest, ChangingAWordIsOneUndoableStep)
{
    std::unique_ptr<DocWindowController> window = show(misspelt());
    const std::string before = test::persisted(window->document());
    window->commands().perform(W::CheckSpelling);
    ASSERT_EQ(selectedText(context(*window)), "recieve");
    ASSERT_TRUE(DesktopSpelling::instance().controller().changeSpelling(&context(*window), "receive"));
    Flow& first = window->document().getBodyPages().getFlowManager().flowAt(0);
    EXPECT_EQ(utf8Text(first.begin(), std::next(first.begin(), 10)), "We receive");
    window->commands().perform(W::Undo);
    EXPECT_EQ(test::persisted(window->document()), before);
    window->close();
}

TEST_F(SpellingTest, AnIgnoredWordIsSavedWithTheDocumentAndPassedOverWhenItIsOpenedAgain)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("ignored.pwd").toStdString();
    {
        std::unique_ptr<DocWindowController> window = show(misspelt());
        DocPresentationContext& pc = context(*window);
        window->commands().perform(W::CheckSpelling);
        window->commands().perform(W::CheckSpelling);
        ASSERT_EQ(selectedText(pc), "teh");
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
        window->close();
    }
    QFile saved(QString::fromStdString(path));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray xml = saved.readAll();
    const qsizetype ignored = xml.indexOf("IgnoredWords");
    ASSERT_GE(ignored, 0) << "the file keeps the ignored words";

    DocumentOpenReport report;
    std::unique_ptr<Document> reopened = openDocument(path, report);
    ASSERT_NE(reopened, nullptr) << report.error;
    std::unique_ptr<DocWindowController> window = show(std::move(reopened));
    EXPECT_EQ(checkRound(*window), (std::vector<std::string>{"recieve", "sentance"}));

    // Forgetting it makes the checker stop at it again.
    window->commands().perform(W::CheckSpelling);
    ASSERT_EQ(selectedText(context(*window)), "sentance");
    Flow& first = window->document().getBodyPages().getFlowManager().flowAt(0);
    selectRange(context(*window), first, 28, 31);
    ASSERT_EQ(selectedText(context(*window)), "teh");
    window->commands().perform(W::RemoveSelectedIgnoredWord);
    EXPECT_TRUE(window->document().getIgnoredWords().empty());
    selectRange(context(*window), first, 0, 0);
    EXPECT_EQ(checkRound(*window), (std::vector<std::string>{"recieve", "teh", "sentance"}));
    window->close();
}

TEST_F(SpellingTest, AMisspeltWordOnlyOnTheMasterPagesIsShownThere)
{
    auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    addTextFrame(*document, 20.0, 20.0, "All is well.");
    PageManager& masters = document->getMasterPages();
    Flow& flow = masters.getFlowManager().createFlow();
    ContentStream items;
    for (const char c : std::string("Chapter hedaer"))
        items.pushBack(std::make_unique<CodePointCSItem>(static_cast<unsigned char>(c), 0, 0));
    flow.insert(std::prev(flow.end()), items.begin(), items.end());
    auto frame = std::make_unique<DEGraphic>(
        std::make_unique<PWGraphic>(std::make_unique<GenericShape>(PWPathDef(PWBounds(150.0, 20.0)), false)));
    frame->getBoundedLayoutContainer()->appendToFlow(flow, masters.getFlowManager());
    masters.getPage(0).spread->getWorkspace().getLayer(0).appendGraphic(std::move(frame));
    flow.resetLayout();
    flow.relayout();

    std::unique_ptr<DocWindowController> window = show(std::move(document));
    window->commands().perform(W::CheckSpelling);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(window->document().getMasterPages().getFlowManager().size(), 1u);
    EXPECT_EQ(context(*window).getPageManager()->getMaster(), 1);
    EXPECT_EQ(selectedText(context(*window)), "hedaer");
    window->close();
}

} // namespace
