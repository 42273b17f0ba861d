#include "ui/window/WindowCommands.h"

#include "ui/shell/Desktop_Q7Builder.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/HyperlinkUtils.h"
#include "ui/window/WindowBars.h"
#include "ui/window/WindowMenus.h"

#include "application/q7_application_manager.h"
#include "book/pw_book.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/tools/q7_tool_base.h"
#include "support/fake_screen_resolution.h"
#include "support/qt_test_application.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Q7_NS;

namespace {

using W = WindowTag;
using P = PresentationCommandId;
using D = DocumentCommandId;

/// Answers the window's questions from the test: records alerts, offers a fixed path.
class ScriptedDialogs : public WindowDialogs_IF {
public:
    ScriptedDialogs(QStringList* alerts, QString path) : m_alerts(alerts), m_path(std::move(path)) {}
    void alert(const QString& title, const QString& message) override { m_alerts->push_back(title + ": " + message); }
    QString chooseSavePath(const QString&, const QString&, const QString&) override { return m_path; }

private:
    QStringList* m_alerts;
    QString m_path;
};

/// Records what following a link asked of the desktop.
class RecordingDesktop : public LinkDesktop_IF {
public:
    void open(const QUrl& url) override { opened.push_back(url); }
    bool confirm(const QString& question) override
    {
        questions.push_back(question);
        return agree;
    }
    void alert(const QString& title, const QString&) override { alerts.push_back(title); }

    bool agree = false;
    std::vector<QUrl> opened;
    QStringList questions;
    QStringList alerts;
};

class WindowCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pw_test::qtTestApplication();
        Desktop_Q7Builder::registerTools(*m_manager);
        Desktop_Q7Builder::registerPresentationCommands(*m_manager);
    }

    ScreenResolutionSeam::Scoped m_screen{
        std::make_shared<pw_test::FakeScreenResolutionService>(ScreenMeasurement{400, 100, 96})};
    std::shared_ptr<ApplicationManagerImpl> m_manager = std::make_shared<ApplicationManagerImpl>();
    ApplicationManagerSeam::Scoped m_installed{m_manager};

    /// A shown, active window over the document; closed by the test's end.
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

    /// A rectangle on the first page, with the link given.
    static LE_IF* addRectangle(Document& document, const PWPosition& at, const std::string& link = {})
    {
        auto shape = std::make_unique<GenericShape>(PWPathDef(PWBounds(40.0, 30.0)), false);
        std::unique_ptr<DEGraphic> graphic = makeDefaultShapeDE(std::move(shape));
        graphic->setLocation(PWLocation(at, PWOrientation(0.0)));
        graphic->getHyperlink() = PWGraphicHyperlink(link);
        Page& page = document.getBodyPages().getPage(0);
        return page.spread->getWorkspace().getLayer(0).appendGraphic(std::move(graphic));
    }

    static DocPresentationContext& context(DocWindowController& window) { return *window.getDocPresentationContext(); }
};

/// The title of a menu item after its menu was validated.
QString titleOf(DocWindowController& window, CommandTag tag)
{
    window.menus().validateAll();
    return window.menus().action(tag)->text();
}

} // namespace

TEST_F(WindowCommandsTest, PageAndSpreadItemsFollowFacingPagesAndTheLastSpread)
{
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
        window->commands().perform(P::GotoLastPage);
        const auto last = static_cast<int64_t>(window->document().getBodyPages().getSpreadCount()) - 1;
        ASSERT_EQ(context(*window).getCurrentSpreadIndex(), last);
        const MenuItemState remove = window->commands().validate(W::RemoveSpread);
        EXPECT_TRUE(remove.enabled);
        EXPECT_EQ(titleOf(*window, W::RemoveSpread), c.removeTitle);
        EXPECT_EQ(window->commands().validate(W::LastSinglePageToSpread).enabled, c.enabled171);
        EXPECT_EQ(window->commands().validate(W::LastSpreadToSinglePage).enabled, c.enabled172);
        EXPECT_EQ(window->commands().validate(W::AddSinglePageAtEnd).hidden, c.hidden168);
        EXPECT_EQ(window->menus().action(W::LastSinglePageToSpread)->isVisible(), c.facing);
        if (!c.facing) {
            EXPECT_TRUE(window->commands().validate(W::AddSinglePageAtEnd).enabled) << "hidden, yet enabled";
            EXPECT_TRUE(window->commands().validate(W::RemoveLastSinglePage).enabled);
        }
        window->close();
    }
}

TEST_F(WindowCommandsTest, ConvertingTheLastSinglePageMakesItASpreadAndUndoTakesItBack)
{
    std::unique_ptr<DocWindowController> window = show(std::make_unique<Document>(210.0, 297.0, 4, 1, true));
    PageManager& body = window->document().getBodyPages();
    window->commands().perform(W::LastSinglePageToSpread);
    EXPECT_EQ(body.getPageCount(), 5u);
    EXPECT_FALSE(window->commands().validate(W::LastSinglePageToSpread).enabled);
    EXPECT_TRUE(window->commands().validate(W::LastSpreadToSinglePage).enabled);
    window->commands().perform(W::Undo);
    EXPECT_EQ(body.getPageCount(), 4u);
    // The image display items check the quality chosen, one at a time.
    for (W tag : {W::ImagesMediumQuality, W::ImagesFast, W::ImagesFullQuality}) {
        window->commands().perform(tag);
        for (W other : {W::ImagesFullQuality, W::ImagesMediumQuality, W::ImagesFast})
            EXPECT_EQ(window->commands().validate(other).state, other == tag ? 1 : 0)
                << windowTagName(static_cast<int>(tag)) << " " << windowTagName(static_cast<int>(other));
    }
    window->close();
}

TEST_F(WindowCommandsTest, ArrangeItemsFollowHowManyGraphicsAreSelected)
{
    auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    std::vector<LE_IF*> graphics;
    for (int i = 0; i < 3; ++i)
        graphics.push_back(addRectangle(*document, PWPosition(20.0 + 50.0 * i, 40.0)));
    std::unique_ptr<DocWindowController> window = show(std::move(document));
    SelectionManager& selection = context(*window).selection();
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
        EXPECT_EQ(window->bars().toolBar()->button(W::BringToFront)->isEnabled(), c.order);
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
    const auto angle = [&selection] {
        const double degrees = selection.getSelectedDENodes().front()->getLocation().orientation.angle * 180.0 /
                               std::numbers::pi;
        return std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    };
    EXPECT_FALSE(window->bars().toolBar()->saveButton()->isEnabled()) << "nothing to save yet";
    EXPECT_TRUE(window->bars().toolBar()->printButton()->isEnabled());
    window->menus().action(W::Rotate90Clockwise)->trigger();
    EXPECT_NEAR(angle(), 270.0, 1e-9);
    EXPECT_TRUE(window->bars().toolBar()->saveButton()->isEnabled());
    EXPECT_TRUE(window->commands().validate(W::Undo).enabled);
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(angle(), 0.0, 1e-9);
    EXPECT_FALSE(window->commands().validate(W::Undo).enabled);
    EXPECT_TRUE(window->commands().validate(W::Redo).enabled);
    window->close();
}

TEST_F(WindowCommandsTest, TheMenusHoldOneItemPerRowWithItsTitleAndShortcut)
{
    std::unique_ptr<DocWindowController> window = show(std::make_unique<Document>(210.0, 297.0, 2, 1, false));
    WindowMenus& menus = window->menus();
    std::size_t items = 0;
    for (const WindowCommandRow& row : windowCommandRows()) {
        if (row.menu == nullptr || row.tag.value == kSeparator)
            continue;
        ++items;
        QAction* item = row.name != nullptr ? menus.documentAction(row.name) : menus.action(row.tag);
        ASSERT_NE(item, nullptr) << row.title;
        EXPECT_EQ(item->text(), QString::fromUtf8(row.title));
        EXPECT_EQ(item->shortcut(), row.keys.sequence()) << row.title;
    }
    std::size_t shown = 0;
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
    EXPECT_TRUE(window->commands().validate(W::Rulers).enabled);
    context(*window).deactivate();
    const CommandTag tags[] = {W::ExportFlowToRTF, W::Undo,  W::Paste,      W::Rulers,       W::PageOrSpreadMenu,
                               W::RemoveSpread,    P::ZoomTo100, P::SelectAllShapesOnCanvas, D::JustifyLeft,
                               pointSizeTag(12)};
    for (CommandTag tag : tags)
        EXPECT_FALSE(window->commands().validate(tag).enabled) << tag.value;
    window->close();
}

TEST_F(WindowCommandsTest, ZoomBarShowsTheRoundedZoomAndIgnoresTextThatIsNoPositiveNumber)
{
    const struct {
        double percent;
        const char* shown;
    } shown[] = {{37.5, "38%"}, {37.49, "37%"}, {99.5, "100%"}, {33.33, "33%"}, {-2.5, "-3%"}};
    for (const auto& c : shown)
        EXPECT_EQ(ZoomBar::zoomText(c.percent), c.shown) << c.percent;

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
    context(*window).setZoom(37.5);
    EXPECT_EQ(bar.field()->text(), "38%");
    EXPECT_EQ(bar.presets()->itemText(0), "38%");
    for (const char* text : {"abc", "-20", "0"}) {
        bar.field()->setText(text);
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
    ASSERT_EQ(pages.count(), 5);
    EXPECT_EQ(pages.itemText(0), "Page 1 of 3");
    EXPECT_EQ(pages.itemText(4), "3");
    window->commands().perform(P::GotoLastPage);
    EXPECT_EQ(pages.itemText(0), "Page 3 of 3");
    window->commands().perform(W::AddSpreadAtEnd);
    EXPECT_EQ(pages.count(), 6) << "a page added refills the list";
    window->close();
}

TEST_F(WindowCommandsTest, ToolkitPressesTheButtonOfTheCurrentToolOnly)
{
    const struct {
        long tool;
        std::optional<P> command;
    } cases[] = {{0, P::SelectPointerTool},   {1, P::SelectTextTool},    {2, P::SelectPointerTool},
                 {4, P::SelectPointerTool},   {8, P::SelectPointerTool}, {9, P::SelectPointerTool},
                 {14, P::SelectPointerTool},  {6, P::SelectReshapeTool}, {16, P::SelectTextBoxTool},
                 {15, P::SelectImageTool},    {17, std::nullopt},        {30, std::nullopt},
                 {100, std::nullopt},         {-1, std::nullopt}};
    for (const auto& c : cases) {
        const std::optional<int> expected =
            c.command ? std::optional<int>(static_cast<int>(*c.command)) : std::nullopt;
        EXPECT_EQ(ToolkitBar::commandForTool(c.tool), expected) << c.tool;
    }

    std::unique_ptr<DocWindowController> window = show(std::make_unique<Document>(210.0, 297.0, 1, 1, false));
    ToolkitBar& toolkit = *window->bars().toolkit();
    EXPECT_TRUE(toolkit.button(P::SelectPointerTool)->isChecked()) << "the pointer tool is current";
    window->commands().perform(P::SelectZoomTool);
    EXPECT_EQ(context(*window).getToolId(), kZoomToolId);
    EXPECT_FALSE(toolkit.button(P::SelectPointerTool)->isChecked());
    EXPECT_TRUE(window->bars().zoomBar()->zoomToolButton()->isChecked());
    QTest::mousePress(toolkit.button(P::SelectReshapeTool), Qt::LeftButton);
    EXPECT_EQ(context(*window).getToolId(), kReshapeToolId) << "the tool changes on the press";
    QTest::mouseRelease(toolkit.button(P::SelectReshapeTool), Qt::LeftButton);
    EXPECT_TRUE(toolkit.button(P::SelectReshapeTool)->isChecked());
    EXPECT_FALSE(window->bars().zoomBar()->zoomToolButton()->isChecked());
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
    bar.resize(3000, 30);
    bar.show();
    InfoTool tool;
    for (int i = 0; i < 12; ++i)
        tool.actions.push_back(PWToolUserAction::shiftClickWithMsg("action " + std::to_string(i), i == 1, i != 2));
    tool.message = "Drag to move";
    bar.receiveToolInfoChange(tool);
    EXPECT_EQ(bar.toolName()->text(), "Sample Tool:");
    EXPECT_EQ(bar.contextualMessage()->text(), "Drag to move");
    EXPECT_EQ(bar.contextualMessage()->contentsMargins().right(), 15);
    for (int i = 0; i < ToolInfoBar::kGroups; ++i) {
        EXPECT_TRUE(bar.group(i)->isVisible()) << i;
        EXPECT_EQ(bar.message(i)->text(), QString("action %1").arg(i));
    }
    EXPECT_DOUBLE_EQ(bar.groupOpacity(2), 0.25);
    EXPECT_DOUBLE_EQ(bar.groupOpacity(1), 1.0);

    EXPECT_EQ(bar.trigger(0)->text(), "Shift Click") << "the key and the gesture in one box";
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
    QCoreApplication::processEvents();
    int shown = 0;
    while (shown < ToolInfoBar::kGroups && bar.group(shown)->isVisible())
        ++shown;
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, ToolInfoBar::kGroups);
    for (int i = shown; i < ToolInfoBar::kGroups; ++i)
        EXPECT_FALSE(bar.group(i)->isVisible()) << i;
    EXPECT_LE(bar.group(shown - 1)->geometry().right(), bar.width());
    EXPECT_GE(bar.group(shown - 1)->width(), bar.group(shown - 1)->sizeHint().width()) << "the last hint shown is whole";
    bar.resize(3000, 30);
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar.group(ToolInfoBar::kGroups - 1)->isVisible()) << "widening shows them again";
}

TEST_F(WindowCommandsTest, FlowExportFailuresAlertWithTheReasonAndLeaveNoFileBehind)
{
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(2);
    Flow& flow = pw_book::bookFlow(*book);
    flow.resetLayout();
    flow.relayout();
    std::unique_ptr<DocWindowController> window = show(std::move(book));
    context(*window).selection().setTextSelection(FlowCursor(&flow), true);
    EXPECT_TRUE(window->commands().validate(W::ExportFlowToRTF).enabled);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    for (bool epub : {false, true}) {
        SCOPED_TRACE(epub ? "EPUB" : "RTF");
        QStringList alerts;
        const QString suffix = epub ? "epub" : "rtf";
        // A folder that does not exist: nothing can be written there.
        const QString missing = folder.filePath("no such folder/book." + suffix);
        window->commands().setDialogs(std::make_unique<ScriptedDialogs>(&alerts, missing));
        EXPECT_FALSE(window->commands().exportFlow(epub));
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_TRUE(alerts.front().contains(missing)) << alerts.front().toStdString();
        EXPECT_FALSE(QFile::exists(missing));

        // A good path writes the file and says nothing.
        alerts.clear();
        const QString good = folder.filePath("book." + suffix);
        window->commands().setDialogs(std::make_unique<ScriptedDialogs>(&alerts, good));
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
    window->menus().documentAction("export-pdf")->trigger();
    EXPECT_TRUE(alerts.isEmpty());
    QFile pdf(folder.filePath("out.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_FALSE(window->commands().exportPDF(0, folder.filePath("missing/out.pdf")));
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
    for (const QString& path : {program, text, launcher}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    using Action = PWHyperlinkUtils::LinkAction;
    const struct {
        QUrl url;
        Action action;
        int kind;
    } cases[] = {
        {QUrl("http://example.org/a"), Action::Open, PWHyperlinkUtils::LinkTargetWeb},
        {QUrl("https://example.org/a"), Action::Open, PWHyperlinkUtils::LinkTargetWeb},
        {QUrl("mailto:someone@example.org"), Action::Open, PWHyperlinkUtils::LinkTargetEmail},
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
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    const std::string links[] = {"https://example.org/", QUrl::fromLocalFile(program).toString().toStdString(),
                                 "https://example.org/", "ftp://example.org/x"};
    auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    std::vector<LE_IF*> graphics;
    for (int i = 0; i < 4; ++i)
        graphics.push_back(addRectangle(*document, PWPosition(20.0 + 40.0 * i, 40.0), links[i]));
    std::unique_ptr<DocWindowController> window = show(std::move(document));
    DocPresentationContext& pc = context(*window);
    const auto select = [&pc, &graphics](std::initializer_list<int> which) {
        pc.selection().clearSelection(true);
        for (int i : which)
            pc.selection().addGraphic(graphics[static_cast<std::size_t>(i)], true);
    };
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.testTitle);
        select(c.selected);
        RecordingDesktop desktop;
        desktop.agree = c.agree;
        PWHyperlinkUtils::testSelectedLink(pc, desktop);
        EXPECT_EQ(desktop.opened, c.opened);
        ASSERT_EQ(desktop.questions.size(), c.questions);
        if (c.questions != 0) {
            const QString address = QUrl(QString::fromStdString(links[c.selected.begin()[0]])).toString();
            EXPECT_TRUE(desktop.questions.front().contains(address)) << "the question names the address";
        }
        EXPECT_EQ(*window->commands().validate(W::TestLink).title, c.testTitle);
    }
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
    FlowCursor further(&flow);
    further.setIterator(flow.iteratorAt(12));
    selection.setTextRangeSelection(start, further, true, SelectionManager_IF::kCharacterMode);
    EXPECT_EQ(commands.validate(W::Underline).state, -1);
    window->close();
}

TEST_F(WindowCommandsTest, RemovingTheLinksOfATextRangeKeepsTheirTextsAndOneUndoBringsThemBack)
{
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(2);
    Flow& flow = pw_book::bookFlow(*book);
    // "General" then a web link, a word, a mail link, as the start of the book's text.
    flow.insertItem(flow.iteratorAt(8), std::make_unique<PWHyperlinkCSItem>("Site", "https://example.org/", 0, 0));
    flow.insertItem(flow.iteratorAt(10), std::make_unique<PWHyperlinkCSItem>("Mail", "mailto:a@example.org", 0, 0));
    flow.resetLayout();
    flow.relayout();
    const auto text = [&flow](std::size_t count) {
        QString shown;
        for (std::size_t i = 0; i < count && i < flow.size(); ++i) {
            const ContentStreamItem_IF& item = **flow.iteratorAt(i);
            if (const auto* link = dynamic_cast<const PWHyperlinkCSItem*>(&item))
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
    to.setIterator(flow.iteratorAt(11));
    pc.selection().setTextRangeSelection(from, to, true, SelectionManager_IF::kCharacterMode);
    EXPECT_EQ(PWHyperlinkUtils::selectedLinkTargetType(pc), PWHyperlinkUtils::LinkTargetMultiple);
    EXPECT_TRUE(window->commands().validate(W::RemoveLinks).enabled);

    window->commands().perform(W::RemoveLinks);
    EXPECT_EQ(text(18), "General SitecMailo") << text(18).toStdString();
    EXPECT_EQ(PWHyperlinkUtils::selectedLinkTargetType(pc), PWHyperlinkUtils::LinkTargetNone);
    window->commands().perform(W::Undo);
    EXPECT_EQ(text(12), linked) << "one undo brings both links back";
    window->close();
}
