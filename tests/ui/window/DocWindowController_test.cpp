/*
 * Drives document windows as a user would, by sending Qt events to shown widgets, and checks the
 * state of the engine and the pixels that result. DocWindowControllerTest installs a fake screen
 * resolution and a new application manager for each test and registers a RecordingTool under
 * identifier 0, so what reaches the tool can be read back. DocWindowToolsTest puts the engine's
 * own tools in first, to test real drawing and selecting. The helper a4Window() shows a window and
 * waits until it is active, since being current depends on activation; context() and view() lead
 * from it to the engine's side, and shown() draws it into an image. Tests that touch process-wide
 * objects, such as the inspectors, the colour panel or the appearance, have to allow for what
 * other tests leave there.
 */
#include "ui/window/DocWindowController.h"
#include "ui/services/WindowFrameMemory.h"
#include "ui/window/WindowMenus.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QToolButton>

#include "ui/palettes/QCHUDSpreadGallery.h"
#include "ui/palettes/QCInspectorController.h"
#include "ui/services/ShellNotifications.h"
#include "ui/services/UnitChooser.h"
#include "ui/window/DocViewHolder.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/RulerViewHolder.h"

#include "support/text_fit.h"
#include "ui/widgets/PWColourPanel.h"
#include "ui/widgets/PWColourWell.h"
#include "ui/widgets/PW_UIColourManager.h"
#include "ui/window/WindowBars.h"
#include "ui/window/WindowRealEstate.h"

#include "application/memory_defaults_store.h"
#include "application/q7_user_defaults.h"

#include "application/q7_application_manager.h"
#include "application/q7_drag_manager.h"
#include "core_engine/commands/q7_presentation_command_registry.h"
#include "core_engine/commands/q7_record_lookup.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "book/pw_book.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/commands/q7_pres_cmd_if.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "integration/canvas/q7_cairo_screen_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_ruler.h"
#include "core_engine/presentation/q7_ruler_controller.h"
#include "core_engine/presentation/q7_ruler_manager.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "core_engine/tools/q7_tool_base.h"
#include "core_engine/tools/q7_tool_registry.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/shapes/q7_shape.h"
#include "support/fake_screen_resolution.h"
#include "support/qt_test_application.h"

#include <QDragEnterEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrl>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QColorDialog>
#include <QComboBox>
#include <QApplication>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <set>
#include <memory>

using namespace Q7_NS;

namespace {

// The fake screen below: 400 points over 100 mm.
constexpr double kPixelsPerMm = 4.0;

// The mask drops the alpha byte, so white counts whatever its alpha. The match is exact: an
// antialiased edge pixel such as 0xFEFEFE is not white.
bool isWhite(QRgb pixel) { return (pixel & 0xFFFFFFu) == 0xFFFFFFu; }

/// The smallest rectangle holding every white pixel of the image; null when there is none.
QRect whiteBounds(const QImage& image)
{
    // Starts null, and uniting a null rectangle with another gives the other, so the first white
    // pixel sets the bounds. White pixels at (3, 4) and (7, 5) give a rectangle at (3, 4) of 5 by
    // 2.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isWhite(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

/// Share of white pixels inside the rectangle.
double whiteShare(const QImage& image, const QRect& rect)
{
    int white = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence the <= in both
    // loops.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            white += isWhite(image.pixel(x, y));
    }
    // The rectangle must not be null, as the divisor would be 0; the caller asserts that before it
    // asks.
    return static_cast<double>(white) / (rect.width() * rect.height());
}

/// The pointer tool of these tests: records what is typed and the click counts.
class RecordingTool : public ToolBase {
public:
    // The parameter has the member's name and hides it, so the member is reached through this.
    void mouseDown(const PWPosition&, uint64_t, int clicks) override { this->clicks.push_back(clicks); }
    void keyTyped(uint32_t codePoint) override { typed.push_back(codePoint); }
    const char* toolName() const override { return "Recording Tool"; }
    void reset() override {}
    void buildFeedback() override {}
    void buildOverlay(std::vector<PWBounds>&) override {}
    std::string mouseActionText() const override { return {}; }
    std::vector<PWToolUserAction> keyActionList() const override { return {}; }
    void updateState(int, uint64_t) override {}
    bool isSelectionTool() const override { return selects; }
    bool isTextTool() const override { return text; }
    // Counts the Right keys handed on to the tool. In the caret test this tells a key the view
    // kept for the text from one it passed on.
    void moveRight() override { ++rights; }

    // Code points in the order they came. Tests that send several inputs clear it before each one.
    std::vector<uint32_t> typed;
    int rights = 0;
    // What isTextTool() answers. A test sets it to make the view treat the same tool as a text
    // tool.
    bool text = false;
    std::vector<int> clicks;
    // What isSelectionTool() answers, on which the handling of Tab depends.
    bool selects = false;
};

/// A presentation command that counts its runs.
class CountingCommand : public PresCMD_IF {
public:
    explicit CountingCommand(int* runs) : m_runs(runs) {}
    std::unique_ptr<PresCMD_IF> clone() const override { return std::make_unique<CountingCommand>(m_runs); }
    std::string getName() const override { return "Counting"; }
    void execute(DocPresentationContext_IF&) override { ++*m_runs; }
    void afterExecute(DocPresentationContext_IF&) override {}

private:
    int* m_runs;
};

// GoogleTest makes a new fixture for each test. The members are built in the order they are
// declared, so the screen and the manager are installed before SetUp() runs and before a test can
// make its window.
class DocWindowControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pw_test::qtTestApplication();
        // The manager is handed the address of a member, so the fixture goes on owning the tool
        // and can read it while the windows use it.
        m_manager->registerTool(0, &m_tool);
    }

    // With 4 pixels to the millimetre an A4 page at 100% measures 840 by 1188 pixels, whatever the
    // real screen is. The size checks on grabbed images rest on this.
    ScreenResolutionSeam::Scoped m_screen{
        std::make_shared<pw_test::FakeScreenResolutionService>(ScreenMeasurement{400, 100, 96})};
    std::shared_ptr<ApplicationManagerImpl> m_manager = std::make_shared<ApplicationManagerImpl>();
    // Installs the manager for as long as the fixture lives. The tests hold the same object
    // through m_manager, so they see the current context that the windows set.
    ApplicationManagerSeam::Scoped m_installed{m_manager};
    RecordingTool m_tool;

    /// A shown, active window over a new document of A4 pages, one spread each.
    std::unique_ptr<DocWindowController> a4Window(const QString& path, QSize size = QSize(500, 600))
    {
        auto window =
            std::make_unique<DocWindowController>(std::make_unique<Document>(210.0, 297.0, 2, 1, false), path);
        window->resize(size);
        window->show();
        window->activateWindow();
        // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot be used
        // in a function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The window system activates a window some time after it is asked to. Without the wait a
        // test could run before the window's context is the current one.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }

    // This and context() return references into the window, which hold only as long as the window
    // does.
    static DocViewHolder& view(DocWindowController& window) { return *window.organiser().docViewHolder(); }
    static DocPresentationContext& context(DocWindowController& window)
    {
        return *window.getDocPresentationContext();
    }
    static QImage shown(DocWindowController& window)
    {
        // Grabbing makes the widget paint, so tests also call this just to have the view drawn
        // once. One fixed format without alpha lets two grabs be compared pixel by pixel.
        return view(window).grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

} // namespace

TEST_F(DocWindowControllerTest, TitleShowsNameViewAndZoomAndThePageSizeLabelThePaper)
{
    std::unique_ptr<DocWindowController> window = a4Window("/tmp/some folder/Spring Brochure.pwd");
    // The zoom a new window opens at is not assumed: it is read from the context and rounded as
    // the title rounds it.
    const int zoom = static_cast<int>(std::lround(context(*window).getZoom()));
    // What the desktop shows: no padding, the star only while there are unsaved changes.
    const auto shownTitle = [&window] { return window->windowHandle()->title(); };
    // The folder is left out, although its name holds a space, and so does the file's.
    EXPECT_EQ(shownTitle(), QString("Spring Brochure.pwd: View 1 @ %1%").arg(zoom));
    EXPECT_EQ(window->pageSizeLabel()->text(), "A4 - 210.00 mm x 297.00 mm") << "the document's size, as its palette shows it";
    EXPECT_EQ(window->docSizeOnDiskLabel()->text(), "<unsaved>");

    window->setControllerNumber(2);
    EXPECT_TRUE(shownTitle().contains(": View 2 @ "));
    // Marks the document itself, not the window: the star must come by way of the document's own
    // change of state.
    window->document().setModified();
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_TRUE(shownTitle().startsWith("Spring Brochure.pwd*: View 2 @ ")) << "an edit shows at once";

    // The units follow the unit chooser at once, in every window.
    m_manager->getAppRuntimeConfig().setWorkingUnits(3);
    m_manager->getAppRuntimeConfig().notifyUnitChange();
    // 210 / 25.4 x 72 is 595.28 and 297 / 25.4 x 72 is 841.89, each shown with one decimal.
    EXPECT_EQ(window->pageSizeLabel()->text(), "A4 - 595.3 pt x 841.9 pt");
    m_manager->getAppRuntimeConfig().setWorkingUnits(0);
    m_manager->getAppRuntimeConfig().notifyUnitChange();
}

TEST_F(DocWindowControllerTest, ALandscapePageIsNamedAfterItsPaper)
{
    // 279.4 by 215.9 mm is 11 by 8.5 inches, Letter lying on its side. The name has to be found
    // with the sides exchanged, while the label keeps the page's own width first.
    DocWindowController window(std::make_unique<Document>(279.4, 215.9, 1, 1, false), QString());
    window.show();
    EXPECT_EQ(window.pageSizeLabel()->text(), "Letter / ANSI A - 279.40 mm x 215.90 mm");
}

TEST_F(DocWindowControllerTest, TitleRoundsTheZoomHalfAwayFromZero)
{
    // The title before Qt works on it, with [*] where the star goes. 12.5 is the telling case:
    // rounding half to even would give 12. The name with percent signs must come through as it
    // stands, not be read as a format.
    const struct {
        const char* name;
        int number;
        double zoom;
        const char* title;
    } cases[] = {
        {"Untitled-1", 1, 99.5, "Untitled-1[*]: View 1 @ 100%"},
        {"Untitled-1", 1, 12.5, "Untitled-1[*]: View 1 @ 13%"},
        {"Untitled-1", 2, 12.4, "Untitled-1[*]: View 2 @ 12%"},
        {"100% sure %s %d", 1, 0.4, "100% sure %s %d[*]: View 1 @ 0%"},
        // A name holding the star's placeholder keeps it as text.
        {"odd [*] name", 1, 50.0, "odd [*][*] name[*]: View 1 @ 50%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocWindowController::titleText(c.name, c.number, c.zoom), QString(c.title)) << c.name;
}

TEST_F(DocWindowControllerTest, PageSizeLabelFormatsEachUnitAndNeverReadsThePaperNameAsAFormat)
{
    const QSizeF a4(210, 297);
    // The inch labels come from 210 / 25.4 = 8.2677 and 297 / 25.4 = 11.6929, and units 1 and 2
    // share them. Picas are points over 12: 595.28 / 12 = 49.6. An empty name and one in the form
    // of a GUID both give the custom label.
    const struct {
        QString name;
        int units;
        const char* label;
    } cases[] = {
        {"A4", 0, "A4 - 210.00 mm x 297.00 mm"},
        {"A4", 1, "A4 - 8.268\" x 11.693\""},
        {"A4", 2, "A4 - 8.268\" x 11.693\""},
        {"A4", 3, "A4 - 595.3 pt x 841.9 pt"},
        {"A4", 4, "A4 - 49.6 pc x 70.2 pc"},
        {"", 0, "Custom Paper Size - 210.00 mm x 297.00 mm"},
        {"6F9619FF-8B86-D011-B42D-00C04FC964FF", 0, "Custom Paper Size - 210.00 mm x 297.00 mm"},
        {"%s %n %.2f mm", 0, "%s %n %.2f mm - 210.00 mm x 297.00 mm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocWindowController::pageSizeText(c.name, a4, c.units), QString(c.label)) << c.name.toStdString();
}

TEST_F(DocWindowControllerTest, NewWindowTakesTwoThirdsOfTheWidthCentredAndTheFullHeight)
{
    // The width is 0.65 of the area's, 1440 x 0.65 = 936, and the left edge 100 + (1440 - 936) / 2
    // = 352. The area starts at (100, 23), so the check also shows that its offset is added.
    const QRect frame = DocWindowController::placement(QRect(100, 23, 1440, 877));
    EXPECT_EQ(frame.width(), 936);
    EXPECT_EQ(frame.height(), 877);
    EXPECT_EQ(frame.y(), 23);
    EXPECT_EQ(frame.x(), 352);
}

TEST_F(DocWindowControllerTest, ANewWindowLeavesRoomAboveItForItsTitleBarBeforeItIsFramed)
{
    // A window manager that frames the window late (a busy machine) finds the title bar's room
    // already there rather than above the screen.
    DocWindowController window(std::make_unique<Document>(210.0, 297.0, 2, 1, false), QString());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // In Qt geometry() leaves the frame out, so the gap above it is the room a title bar can take.
    // The window is not shown here: the room must be there from the constructor on.
    EXPECT_GE(window.geometry().top(), area.top() + WindowFrameMemory::kAssumedTitleHeight);
    EXPECT_LE(window.geometry().bottom(), area.bottom());
}

TEST_F(DocWindowControllerTest, ViewShowsTheWhitePageOnThePasteboardAtTheZoomOfTheTitle)
{
    std::unique_ptr<DocWindowController> window = a4Window("book.pwd");
    const QImage first = shown(*window);
    const QRect page = whiteBounds(first);
    ASSERT_FALSE(page.isNull()) << "the grab of the view is blank";
    // The bounds alone would also fit a few scattered white pixels. Nearly all of the area being
    // white shows one solid page.
    EXPECT_GT(whiteShare(first, page), 0.95);
    EXPECT_FALSE(isWhite(first.pixel(0, 0))) << "pasteboard around the page";
    // getZoom() is in percent, hence the division before it multiplies millimetres and pixels.
    const double zoom = context(*window).getZoom() / 100.0;
    // The tolerance of a few pixels leaves room for the page's edges falling between pixels.
    EXPECT_NEAR(page.height(), 297.0 * zoom * kPixelsPerMm, 3.0);

    // At 12.5% the page is 210 x 0.125 x 4 = 105 pixels wide, small enough to show whole. The
    // title rounds the same zoom up to 13%, so title and picture are each checked against the
    // exact value.
    context(*window).setZoom(12.5);
    context(*window).performRedraw();
    EXPECT_TRUE(window->windowHandle()->title().endsWith("@ 13%")) << window->windowHandle()->title().toStdString();
    const QRect small = whiteBounds(shown(*window));
    ASSERT_FALSE(small.isNull());
    EXPECT_NEAR(small.width(), 210.0 * 0.125 * kPixelsPerMm, 2.0);
}

TEST_F(DocWindowControllerTest, ScrollBarsFollowTheViewAndStepItDown)
{
    std::unique_ptr<DocWindowController> window = a4Window("book.pwd");
    shown(*window);
    QScrollBar& vertical = *window->organiser().verticalScroller();
    // At 5% an A4 page is 42 by 59 pixels, so the pasteboard around it fits into the view too.
    context(*window).setZoom(5.0);
    EXPECT_FALSE(vertical.isEnabled()) << "the whole pasteboard shows: nothing to scroll";

    context(*window).setZoom(400.0);
    EXPECT_TRUE(vertical.isEnabled());
    const double top = 0.0;
    // Here 1 picks the vertical axis and 0.0 its top end, which gives the step below a known start
    // with room to go down.
    context(*window).scrollToFraction(1, &top);
    EXPECT_EQ(vertical.value(), 0) << "the bar shows the view at the top";
    // The engine's y grows upwards while the scroll bar's value grows downwards. Going down
    // therefore lowers y and raises the value, as the two checks after the step expect.
    const double before = context(*window).getBoundedView().getLocation().position.y;
    const int value = vertical.value();
    vertical.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_LT(context(*window).getBoundedView().getLocation().position.y, before) << "the down arrow goes down";
    EXPECT_GT(vertical.value(), value);
}

TEST_F(DocWindowControllerTest, TypedTextReachesTheToolAsWholeCodePoints)
{
    std::unique_ptr<DocWindowController> window = a4Window("book.pwd");
    // Fatal, because text sent to a view whose context is not active could not be expected at the
    // tool.
    ASSERT_TRUE(context(*window).isActive()) << "the active window's context is current";
    EXPECT_EQ(m_manager->getCurrentPC(), window->getDocPresentationContext());
    // Qt strings hold UTF-16. The pair D83D DE00 is one code point: 0x10000 + 0x3D x 0x400 + 0x200
    // = 0x1F600. Half a pair becomes U+FFFD without swallowing its neighbour, and the two halves
    // in the wrong order give two replacements.
    const struct {
        QString commit;
        std::vector<uint32_t> typed;
    } cases[] = {
        {QString::fromUtf8("😀"), {0x1F600}},
        {QString(QChar(0xD83D)) + "a", {0xFFFD, 'a'}},
        {QString("b") + QChar(0xDE00), {'b', 0xFFFD}},
        {QString(QChar(0xDE00)) + QChar(0xD83D), {0xFFFD, 0xFFFD}},
    };
    for (const auto& c : cases) {
        m_tool.typed.clear();
        QInputMethodEvent commit;
        // A commit string is the way composed text arrives from an input method, with no key event
        // beside it.
        commit.setCommitString(c.commit);
        QCoreApplication::sendEvent(&view(*window), &commit);
        EXPECT_EQ(m_tool.typed, c.typed);
    }
}

TEST_F(DocWindowControllerTest, ReturnBreaksTheParagraphAndOnlyShiftReturnTheLine)
{
    std::unique_ptr<DocWindowController> window = a4Window("book.pwd");
    // A bit in the native modifiers that Qt's own modifiers do not show. The last two cases set it
    // to prove that it changes nothing: Shift alone decides between paragraph and line.
    constexpr quint32 kCapsLock = 0x2;
    const struct {
        Qt::KeyboardModifiers modifiers;
        quint32 native;
        uint32_t typed;
    } cases[] = {
        {Qt::NoModifier, 0, DocViewHolder::kParagraphSeparator},
        {Qt::ShiftModifier, 0, DocViewHolder::kLineSeparator},
        {Qt::NoModifier, kCapsLock, DocViewHolder::kParagraphSeparator},
        {Qt::ShiftModifier, kCapsLock, DocViewHolder::kLineSeparator},
    };
    for (const auto& c : cases) {
        m_tool.typed.clear();
        // The event carries "\r" as its text, as a real Return does. The tool must get the one
        // separator and not the carriage return as well.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, c.modifiers, 0, 0, c.native, "\r");
        QCoreApplication::sendEvent(&view(*window), &key);
        EXPECT_EQ(m_tool.typed, std::vector<uint32_t>{c.typed}) << "native " << c.native;
    }
    // Set on the class and not on this view, so the bit sent by the last case would still be there
    // for the tests that follow.
    DocViewHolder::noteNativeModifiers(0);
}

TEST_F(DocWindowControllerTest, ClicksInARowCountUpToFour)
{
    std::unique_ptr<DocWindowController> window = a4Window("book.pwd");
    const QPoint centre = view(*window).rect().center();
    // The clicks follow one another at the same point with no pause, which keeps them in one
    // series. The fifth shows that the count stays at 4 and does not start again.
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(&view(*window), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(m_tool.clicks, (std::vector<int>{1, 2, 3, 4, 4}));
}

TEST_F(DocWindowControllerTest, TheSecondPressOfADoubleClickReachesTheToolHoweverItIsDelivered)
{
    std::unique_ptr<DocWindowController> window = a4Window("book.pwd");
    DocViewHolder& holder = view(*window);
    const QPointF at = QRectF(holder.rect()).center();
    // The last argument is the set of buttons held after the event, so it is empty for a release,
    // while the button that changed is the left one throughout.
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, holder.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&holder, &event);
    };
    // A desktop window gets press, release, double click, release: the double click is the
    // second press. Some deliver a press before the double click: it counts once all the same.
    struct Case {
        const char* name;
        bool pressBeforeDoubleClick;
    };
    // Both deliveries must give the tool the counts 1 and 2. In the second case the press has
    // already counted as 2, so the double click after it must not add a third entry.
    for (const Case& c : {Case{"double click alone", false}, Case{"press and double click", true}}) {
        SCOPED_TRACE(c.name);
        m_tool.clicks.clear();
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        if (c.pressBeforeDoubleClick)
            send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        EXPECT_EQ(m_tool.clicks, (std::vector<int>{1, 2}));
        // Waits until the series has run out; otherwise the next case's first press would be
        // counted on from this one.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    }
}

TEST_F(DocWindowControllerTest, ViewBeforeSetUpIgnoresEveryEventAndPaintsPlain)
{
    // Made on its own, with no window or context behind it, so its handlers have nothing to pass
    // the events to.
    DocViewHolder view;
    view.resize(200, 100);
    QMimeData data;
    data.setText("dropped");
    QDragEnterEvent drag(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &drag);
    EXPECT_FALSE(drag.isAccepted());
    // Besides being refused, the drag must be left with no action, or the source could take it
    // that a copy would happen.
    EXPECT_EQ(drag.dropAction(), Qt::IgnoreAction);

    // Qt creates key, input method and mouse events as accepted. Finding them not accepted
    // therefore shows that the view refused them, which lets Qt offer them elsewhere.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(&view, &key);
    EXPECT_FALSE(key.isAccepted());
    QInputMethodEvent commit;
    commit.setCommitString("a");
    QCoreApplication::sendEvent(&view, &commit);
    EXPECT_FALSE(commit.isAccepted());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &press);
    EXPECT_FALSE(press.isAccepted());
    EXPECT_EQ(view.contextMenuForSelection(), nullptr);

    const QImage plain = view.grab().toImage();
    // Two opposite corners of the 200 by 100 view. The same colour in both means that a plain
    // background was painted, with no page.
    EXPECT_EQ(plain.pixel(0, 0), plain.pixel(199, 99));
}

TEST_F(DocWindowControllerTest, RulersPlaceTheSpreadAndShowTheMouseMarkerOnlyInsideIt)
{
    std::unique_ptr<DocWindowController> window = a4Window("book.pwd");
    shown(*window);
    DocPresentationContext& pc = context(*window);
    RulerController& vertical = *window->organiser().verticalRulerController();
    RulerController& horizontal = *window->organiser().horizontalRulerController();
    // Fatal, as hidden rulers do not follow the view and the positions below would mean nothing.
    ASSERT_TRUE(vertical.rulersVisible());

    // The vertical strip starts at the spread canvas' origin as the view shows it.
    PWLocation canvas;
    // Gives the canvas' origin in global coordinates. Taking off the view's location and dividing
    // by its scale turns it into the ruler's own units, which is the value expected next.
    leLocationToGlobal(*pc.mainModel().getSpreadCanvas(0), canvas);
    const BoundedView& bounded = pc.getBoundedView();
    EXPECT_NEAR(vertical.manager().getLocation().position.y,
                (canvas.position.y - bounded.getLocation().position.y) / bounded.getScale().x, 1e-9);
    // The horizontal strip lies along the top of its view, turned a quarter turn.
    const double rulerHeight = horizontal.getScreenView().getExtents().height;
    EXPECT_DOUBLE_EQ(horizontal.manager().getLocation().position.y, rulerHeight);

    // Over the middle of the page both rulers mark the mouse; far outside the spread neither.
    const QPoint middle = view(*window).rect().center();
    QTest::mouseMove(&view(*window), middle);
    std::list<PWBounds> marks;
    // The calls add to the end of the list, so the vertical ruler's marker comes first. The walk
    // over the axes further down relies on this order.
    vertical.manager().addMouseMarkerBounds(marks);
    horizontal.manager().addMouseMarkerBounds(marks);
    ASSERT_EQ(marks.size(), 2u);
    // Each strip takes its thickness across its view and its length from the pasteboard along
    // its own axis; its marker crosses the strip: a row on the vertical, a column on the other.
    const PWExtents pasteboard = pc.getPageManager()->getPasteboardExtents();
    // What is expected of one ruler. It holds a reference to the controller, which belongs to the
    // window, so the table must not outlive it.
    struct Axis {
        RulerController& ruler;
        double thickness;
        double length;
        bool markerIsRow;
    };
    const PWExtents verticalView = vertical.getScreenView().getExtents();
    const Axis axes[] = {{vertical, verticalView.width, pasteboard.height, true},
                         {horizontal, rulerHeight, pasteboard.width, false}};
    // Steps along with the axes, one marker for each. The size of the list was asserted above, so
    // it cannot run past the end.
    auto mark = marks.begin();
    for (const Axis& axis : axes) {
        SCOPED_TRACE(axis.ruler.manager().name());
        const Ruler& strip = *axis.ruler.manager().getRuler();
        EXPECT_DOUBLE_EQ(strip.getThickness(), axis.thickness);
        EXPECT_DOUBLE_EQ(strip.getLength(), axis.length);
        // A marker wider than it is high is a row, otherwise a column.
        EXPECT_EQ(mark->extents.width > mark->extents.height, axis.markerIsRow);
        ++mark;
    }
    pc.zoomTo(pc.getModelPosition(), 0.01);
    pc.updateMousePosition(PWPosition(1.0, 1.0));
    // The calls add to what is there, so the two earlier markers have to go before emptiness can
    // be checked.
    marks.clear();
    vertical.manager().addMouseMarkerBounds(marks);
    horizontal.manager().addMouseMarkerBounds(marks);
    EXPECT_TRUE(marks.empty());

    // The ruler draws its ticks: not one flat colour.
    const QImage ruler = window->organiser().HRulerViewHolder()->grab().toImage();
    // Colours found along the middle row of the ruler. More than two means background and ticks
    // with shades between them, and not just one plain line.
    QSet<QRgb> colours;
    for (int x = 0; x < ruler.width(); ++x)
        colours.insert(ruler.pixel(x, ruler.height() / 2));
    EXPECT_GT(colours.size(), 2);
}

TEST_F(DocWindowControllerTest, ClosingTearsTheContextDownAndDeletesTheWindow)
{
    // The window deletes itself on closing, so the unique_ptr gives it up. The QPointer turns null
    // when the object is destroyed, which makes the deletion visible.
    QPointer<DocWindowController> window = a4Window("book.pwd").release();
    window->close();
    // The context must be out of the manager as soon as close() returns, while the window object
    // itself still waits for its deletion.
    EXPECT_EQ(m_manager->getCurrentPC(), nullptr);
    // Outside a running event loop Qt does not carry out deferred deletes by itself, so they are
    // sent here by name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(DocWindowControllerTest, RulerRequestsKeepTheStrongerDrawModeAndHiddenRulersStayUntouched)
{
    std::unique_ptr<DocWindowController> window = a4Window("book.pwd");
    shown(*window);
    RulerController& ruler = *window->organiser().verticalRulerController();
    // The table shows the ranking none, direct, repaired, full. A request raises the pending mode
    // to its own and never lowers it: a zoom lifts repaired to full, while a tool overlay leaves
    // full as it is.
    const struct {
        int pending;
        int action;
        int after;
    } cases[] = {
        {DRM_DIRECT, RA_TextSelectionChange, DWM_REPAIRED_MODEL},
        {DWM_REPAIRED_MODEL, RA_ToolOverlay, DWM_REPAIRED_MODEL},
        {DWM_REPAIRED_MODEL, RA_Zoom, DWM_FULL_MODEL},
        {DWM_FULL_MODEL, RA_ToolOverlay, DWM_FULL_MODEL},
        {DWM_NONE, RA_GraphicsSelectionChange, DRM_DIRECT},
    };
    for (const auto& c : cases) {
        window->organiser().VRulerViewHolder()->grab(); // a draw leaves nothing pending
        // Fatal: with something left over from the case before, the outcome would not be that of
        // the two requests alone.
        ASSERT_EQ(ruler.pendingDrawMode(), DWM_NONE);
        // There is no setter in use here, so the wanted mode is brought about by an action that
        // asks for it: a zoom for full, a model repair for repaired, a tool overlay for direct.
        if (c.pending != DWM_NONE)
            ruler.requestRedraw(c.pending == DWM_FULL_MODEL       ? RA_Zoom
                                : c.pending == DWM_REPAIRED_MODEL ? RA_RepairModel
                                                                  : RA_ToolOverlay);
        ruler.requestRedraw(c.action);
        EXPECT_EQ(ruler.pendingDrawMode(), c.after) << c.pending << " then " << c.action;
    }

    // Hidden rulers follow no zoom, but a mouse move still asks for its direct pass.
    window->organiser().hideRulers(false);
    EXPECT_FALSE(window->organiser().HRulerViewHolder()->isVisible());
    shown(*window);
    // Taken with the rulers hidden. It is compared twice below: equal after the view's zoom
    // changes, different once the rulers are shown again.
    const double zoomBefore = ruler.manager().getRuler()->getZoom();
    context(*window).setZoom(300.0);
    EXPECT_EQ(ruler.manager().getRuler()->getZoom(), zoomBefore);
    context(*window).updateMousePosition(PWPosition(50.0, 50.0));
    EXPECT_EQ(ruler.pendingDrawMode(), DRM_DIRECT);
    window->organiser().showRulers(false);
    EXPECT_NE(ruler.manager().getRuler()->getZoom(), zoomBefore) << "shown again, the rulers catch up";
}

TEST_F(DocWindowControllerTest, UnitChooserRelabelsEveryWindowAndStoresNothingBeforeSetUp)
{
    std::unique_ptr<DocWindowController> first = a4Window("one.pwd");
    std::unique_ptr<DocWindowController> second = a4Window("two.pwd");
    // Changed through one window's chooser. The other window's label and rulers must follow, so
    // the change has to travel through the shared configuration.
    first->organiser().unitChooser()->changeUnits(3);
    EXPECT_EQ(first->organiser().unitChooser()->label(), "pt");
    EXPECT_EQ(second->organiser().unitChooser()->label(), "pt");
    EXPECT_EQ(second->organiser().verticalRulerController()->manager().getRuler()->getUnits(), 3);
    first->organiser().unitChooser()->changeUnits(0);
    EXPECT_EQ(second->organiser().unitChooser()->label(), "mm");

    // A configuration of its own, apart from the manager's, so the chooser hears no change but the
    // one reported to it here by hand.
    AppRuntimeConfig config;
    UnitChooser chooser(config, nullptr);
    config.setWorkingUnits(1);
    chooser.receiveUnitChange();
    EXPECT_EQ(chooser.label(), "") << "not set up: nothing shown";
    // From here on the label is filled in, and at once with the units set earlier, without another
    // notification.
    chooser.setupQ7();
    EXPECT_EQ(chooser.label(), "i/n");
    // A number outside the known units gives an empty label instead of reading past a table.
    EXPECT_EQ(UnitChooser::labelForUnits(7), "");
}

TEST(DocWindowControllerWithoutTools, ShowsTheDocumentAndMakesItsContextCurrentThoughNoToolCanEdit)
{
    pw_test::qtTestApplication();
    ScreenResolutionSeam::Scoped screen{
        std::make_shared<pw_test::FakeScreenResolutionService>(ScreenMeasurement{400, 100, 96})};
    // A plain TEST and not the fixture, whose SetUp() would register a tool. This manager has
    // none.
    auto manager = std::make_shared<ApplicationManagerImpl>();
    ApplicationManagerSeam::Scoped installed{manager};
    // Has to be alive before the window is made, so that the message about the missing tool is
    // caught.
    ScopedLogCapture log;
    DocWindowController window(std::make_unique<Document>(210.0, 297.0, 2, 1, false), "bare.pwd");
    // The window is a local variable. Qt must not delete it on closing, as it is destroyed at the
    // end of the scope.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(400, 500);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(log.contains("no pointer tool registered"));
    // Current and active are two things: the context is the manager's current one, yet it is not
    // active without a tool to work with.
    EXPECT_FALSE(window.getDocPresentationContext()->isActive());
    EXPECT_EQ(manager->getCurrentPC(), window.getDocPresentationContext());
    // The page is drawn all the same, so a missing tool stops editing and not viewing.
    EXPECT_FALSE(whiteBounds(window.organiser().docViewHolder()->grab().toImage()).isNull());
    window.close();
    EXPECT_EQ(manager->getCurrentPC(), nullptr);
}

TEST_F(DocWindowControllerTest, CaretChordsRunTheTextCommandsWhileTextCanBeSelected)
{
    // What a key with its modifiers stands for while text is edited; 0 means no text command.
    // Right alone and Alt+Right give 0. Holding Shift picks the extending command: Ctrl+Left is
    // 5101 and Ctrl+Shift+Left 5053.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        long command;
    } chords[] = {
        {Qt::Key_Right, Qt::NoModifier, 0},          {Qt::Key_Right, Qt::ShiftModifier, 5050},
        {Qt::Key_Left, Qt::ControlModifier, 5101},   {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, 5053},
        {Qt::Key_Home, Qt::NoModifier, 5103},        {Qt::Key_End, Qt::ShiftModifier, 5056},
        {Qt::Key_End, Qt::ControlModifier, 5110},    {Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, 5061},
        {Qt::Key_Right, Qt::AltModifier, 0},         {Qt::Key_A, Qt::ShiftModifier, 0},
    };
    for (const auto& c : chords)
        EXPECT_EQ(DocViewHolder::textNavigationCommand(c.key, c.modifiers), c.command) << c.key << " " << c.modifiers;

    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(2);
    // Taken before the book is moved into the window. Moving the unique_ptr leaves the Document
    // where it is, so the reference stays good as long as the window holds the document.
    Flow& flow = pw_book::bookFlow(*book);
    // The text is laid out before the window opens, so that a cursor in the flow has a place on a
    // page.
    flow.resetLayout();
    flow.relayout();
    DocWindowController window(std::move(book), "book.pwd");
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(500, 600);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    SelectionManager& selection = context(window).selection();
    // The same key is sent twice and only the tool's answer to isTextTool() differs, so the
    // outcome can depend on nothing else.
    for (const bool text : {false, true}) {
        m_tool.text = text;
        m_tool.rights = 0;
        // Puts a bare caret back at the start of the flow, so that a range left by one round is
        // not mistaken for the next one's.
        selection.setTextSelection(FlowCursor(&flow), false);
        QKeyEvent shiftRight(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
        QCoreApplication::sendEvent(&view(window), &shiftRight);
        // Fatal, since the next line reads through the pointer.
        ASSERT_NE(selection.getTextSelection(), nullptr);
        EXPECT_EQ(selection.getTextSelection()->isRange(), text) << "Shift+Right extends only in text";
        EXPECT_EQ(m_tool.rights, text ? 0 : 1) << "otherwise the key is the tool's";
    }
    m_tool.text = false;
}

TEST_F(DocWindowControllerTest, InputMethodWindowAndContextMenuFollowTheTextBeingEdited)
{
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(2);
    Flow& flow = pw_book::bookFlow(*book);
    flow.resetLayout();
    flow.relayout();
    DocWindowController window(std::move(book), "book.pwd");
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(500, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    DocViewHolder& holder = view(window);
    // The page's place is taken from the pixels, independently of the engine's own coordinates
    // that the caret point is worked out from.
    const QRect page = whiteBounds(holder.grab().toImage().convertToFormat(QImage::Format_RGB32));
    ASSERT_FALSE(page.isNull());
    const QPointF middle(holder.width() / 2.0, holder.height() / 2.0);
    // Without a caret to follow, the input method's point falls back to the middle of the view.
    EXPECT_EQ(holder.textInputPoint(), middle) << "no text selected";
    EXPECT_EQ(holder.contextMenuForSelection(), holder.noSelectionPopupMenu());

    // The caret at the start of the book's text: its frame's corner is near the page's top left.
    context(window).selection().setTextSelection(FlowCursor(&flow), false);
    const QPointF at = holder.textInputPoint();
    EXPECT_NE(at, middle);
    EXPECT_TRUE(page.contains(at.toPoint())) << at.x() << ", " << at.y();
    EXPECT_LT(at.x(), page.center().x());
    EXPECT_EQ(holder.contextMenuForSelection(), holder.textPopupMenu());
    // Asked through QWidget, the way Qt asks for the place of the input method's window. It must
    // agree with textInputPoint() once both are rounded to pixels.
    EXPECT_EQ(static_cast<QWidget&>(holder).inputMethodQuery(Qt::ImCursorRectangle).toRect().topLeft(), at.toPoint());
}

TEST_F(DocWindowControllerTest, TabSelectsTheNextGraphicWithASelectionToolAndTypesATabOtherwise)
{
    // The engine's own select-next and select-previous commands answer Tab and Shift-Tab: with a
    // selection tool they select the topmost graphic first; without one they select nothing.
    auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    // Two shapes 30 by 20 mm, placed at x 20 and 70. They are 50 mm apart, more than their width,
    // so they do not overlap.
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<DEGraphic> graphic =
            makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(PWBounds(30.0, 20.0)), false));
        // The location is set before the layer takes the graphic over, as the pointer is empty
        // afterwards.
        graphic->setLocation(PWLocation(PWPosition(20.0 + 50.0 * i, 40.0), PWOrientation(0.0)));
        document->getBodyPages().getPage(0).spread->getWorkspace().getLayer(0).appendGraphic(std::move(graphic));
    }
    DocWindowController window(std::move(document), "book.pwd");
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(500, 600);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // With a selection tool both keys select one graphic and type nothing. Without one Tab types
    // code 9, while Shift+Tab neither types nor selects.
    const struct {
        bool selects;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::vector<uint32_t> typed;
        std::size_t selected;
    } cases[] = {
        {true, Qt::Key_Tab, Qt::NoModifier, {}, 1},
        {false, Qt::Key_Tab, Qt::NoModifier, {9}, 0},
        {true, Qt::Key_Backtab, Qt::ShiftModifier, {}, 1},
        {false, Qt::Key_Backtab, Qt::ShiftModifier, {}, 0},
    };
    for (const auto& c : cases) {
        m_tool.selects = c.selects;
        m_tool.typed.clear();
        // Starts each case with nothing selected, so that a count of 1 means that this key
        // selected it and a count of 0 that it did not.
        context(window).selection().clearSelection(true);
        // Tab and Shift+Tab both carry "\t" as text, so the view has to tell them apart by the key
        // itself.
        QKeyEvent key(QEvent::KeyPress, c.key, c.modifiers, "\t");
        QCoreApplication::sendEvent(&view(window), &key);
        EXPECT_EQ(m_tool.typed, c.typed) << c.key << " " << c.selects;
        EXPECT_EQ(context(window).selection().numSelectedGraphics(), c.selected) << c.key << " " << c.selects;
    }
    m_tool.selects = false;
    window.close();
}

TEST_F(DocWindowControllerTest, ChangedViewOptionsReachTheWindowAMomentLater)
{
    // A store whose setters do nothing. The test writes to the values directly and reports the
    // change itself, so no other path can bring the options to the window.
    struct Store : ViewDefaultsStore_IF {
        ViewDefaults read() const override { return values; }
        void setSnapToGridOn(bool) override {}
        void setSnapToMarginsOn(bool) override {}
        ViewDefaults values;
    };
    // Shared between the test and the seam: what is changed here later is what the window reads.
    auto store = std::make_shared<Store>();
    ViewDefaultsSeam::Scoped installed{store};
    std::unique_ptr<DocWindowController> window = a4Window("book.pwd");
    // The bit of the portrayal options that shows whether text shadows are drawn.
    constexpr uint64_t kTextShadows = uint64_t{1} << 16;
    // On to begin with, or the check at the end would pass without anything having been passed on.
    ASSERT_NE(context(*window).getPortrayContext(0).options & kTextShadows, 0u);

    store->values.showTextShadows = false;
    ShellNotifications::instance().post(PWNotificationViewDefaultsChange);
    EXPECT_NE(context(*window).getPortrayContext(0).options & kTextShadows, 0u) << "not at once";
    // Three times the delay leaves a busy machine time to spare. The wait runs the event loop,
    // without which no timer could fire.
    QTest::qWait(DocWindowController::kViewDefaultsDelayMilliseconds * 3);
    EXPECT_EQ(context(*window).getPortrayContext(0).options & kTextShadows, 0u);
}

TEST_F(DocWindowControllerTest, MouseMarkerFollowsTheMouseAcrossTheRulerAndLeavesNothingBehind)
{
    std::unique_ptr<DocWindowController> window = a4Window("book.pwd");
    shown(*window);
    RulerViewHolder& ruler = *window->organiser().HRulerViewHolder();
    DocViewHolder& holder = view(*window);
    // With the mouse far off the spread the ruler shows no marker.
    context(*window).updateMousePosition(PWPosition(-1e4, -1e4));
    // The picture to compare with, taken after the mouse was reported far away. Whatever differs
    // later is the marker.
    const QImage clean = ruler.grab().toImage();
    // The columns where the ruler differs from its clean picture.
    const auto changedColumns = [&](const QImage& image) {
        // A std::set keeps its values in order, so begin() is the leftmost changed column and
        // rbegin() the rightmost.
        std::set<int> columns;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixel(x, y) != clean.pixel(x, y))
                    columns.insert(x);
        return columns;
    };
    // Two places well apart. In a view 480 pixels wide they are 240 and 160, so a marker left
    // behind would stretch the changed columns over 80 and not 2.
    for (int x : {holder.width() / 2, holder.width() / 3}) {
        QTest::mouseMove(&holder, QPoint(x, holder.height() / 2));
        const std::set<int> columns = changedColumns(ruler.grab().toImage());
        // Fatal, as the first and last columns of an empty set cannot be read.
        ASSERT_FALSE(columns.empty()) << "no marker at " << x;
        // One dashed line over the mouse: the marker of the last position is gone.
        EXPECT_LE(*columns.rbegin() - *columns.begin(), 2) << x;
        // The ruler is grabbed in its own coordinates and the mouse moved in the view's. That the
        // two agree also shows that their left edges line up.
        EXPECT_NEAR(*columns.begin(), x, 2.0);
    }
}

TEST_F(DocWindowControllerTest, WheelScrollsTheViewActiveOrNotAndCtrlWheelZooms)
{
    std::unique_ptr<DocWindowController> window = a4Window("book.pwd");
    shown(*window);
    // Zoomed in far and then moved to the top, so there is room to scroll down in both rounds.
    context(*window).setZoom(400.0);
    const double top = 0.0;
    context(*window).scrollToFraction(1, &top);
    DocViewOrganiser& organiser = window->organiser();
    const QPointF centre = organiser.rect().center();
    const auto wheel = [&](int notches, Qt::KeyboardModifiers modifiers) {
        // Qt reports one notch of an ordinary wheel as 120. Negative is towards the user, which
        // scrolls down. The empty first point says that there is no pixel-exact movement.
        QWheelEvent event(centre, organiser.mapToGlobal(centre), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&organiser, &event);
    };
    // The active round comes first and the context is deactivated for the second, which scrolls on
    // from where the first stopped.
    for (bool active : {true, false}) {
        if (!active)
            context(*window).deactivate();
        ASSERT_EQ(context(*window).isActive(), active);
        const double before = context(*window).getBoundedView().getLocation().position.y;
        wheel(-2, Qt::NoModifier);
        EXPECT_LT(context(*window).getBoundedView().getLocation().position.y, before) << "active " << active;
    }
    const double zoom = context(*window).getZoom();
    wheel(-1, Qt::ControlModifier);
    // One notch towards the user divides the zoom by the factor once. The tolerance is relative to
    // the zoom, as the result comes from floating-point arithmetic.
    EXPECT_NEAR(context(*window).getZoom(), zoom / DocViewOrganiser::kZoomPerNotch, 1e-6 * zoom);
    EXPECT_TRUE(window->windowTitle().contains(QString("@ %1%").arg(std::lround(context(*window).getZoom()))));
}

TEST_F(DocWindowControllerTest, DropsFromAnotherProgramPlaceFilesAsImagesAndTextInANewFrame)
{
    DocViewHolder::setUpDragAndDrop(nullptr);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath("red.png");
    // A real picture file, because the drop hands over a file's address and the program has to
    // load it from disk.
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture));
    std::unique_ptr<DocWindowController> window = a4Window("book.pwd");
    DocViewHolder& holder = view(*window);
    // The root of the first layer on the first spread, to whose children a dropped object is
    // added. The reference stays good while drops add to it.
    DE_IF& root = *context(*window)
                       .getDocument()
                       ->getBodyPages()
                       .getSpread(0)
                       .getWorkspace()
                       .getLayer(0)
                       .getDocumentRoot()
                       .asDE();
    const QPointF at = QRectF(holder.rect()).center();

    // A row has either a file or a text. An empty file name selects the text, both when the data
    // is filled and when the result is checked.
    const struct {
        const char* name;
        QString file;
        QString text;
    } cases[] = {
        {"a file list naming a picture", picture, {}},
        {"plain text", {}, "Dropped words"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        if (!c.file.isEmpty())
            data.setUrls({QUrl::fromLocalFile(c.file)});
        else
            data.setText(c.text);
        const std::size_t before = root.getChildCount();
        // Enter, move and drop come in the order Qt delivers them. The drag manager takes the drag
        // up on entry, so a drop alone would not be the same test.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&holder, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&holder, &move);
        EXPECT_TRUE(move.isAccepted());
        EXPECT_EQ(move.dropAction(), Qt::CopyAction) << "another program's data is copied";
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&holder, &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(DragManager::instance().getDragState(), DragManagerHooks_IF::kNoDrag);
        // Exactly one object for each drop. Fatal, because the last child is read next.
        ASSERT_EQ(root.getChildCount(), before + 1);
        // New objects are added at the end, so the one dropped is the last child.
        const DE_IF& added = childAt(root, root.getChildCount() - 1);
        if (!c.file.isEmpty()) {
            EXPECT_TRUE(added.hasImage());
        } else {
            const BoundedLayoutContainer* frame = added.getBoundedLayoutContainer();
            ASSERT_TRUE(frame && frame->hasFlow());
            std::u32string text;
            // Collects the flow's characters by walking its items, each of which gives one code
            // point.
            for (auto it = frame->flow()->begin(); it != frame->flow()->end(); ++it)
                text.push_back(static_cast<char32_t>((*it)->getCodePoint()));
            // "Dropped words" has 13 characters. Only these are compared, so whatever the flow
            // holds after them does not matter.
            EXPECT_EQ(text.substr(0, 13), U"Dropped words");
        }
    }
    EXPECT_TRUE(window->windowHandle()->title().contains("book.pwd*")) << "the drops edited the document";
}

TEST_F(DocWindowControllerTest, DropsThatCannotBeTakenLeaveNoDragBehind)
{
    DocViewHolder::setUpDragAndDrop(nullptr);
    std::unique_ptr<DocWindowController> window = a4Window("book.pwd");
    DocViewHolder& holder = view(*window);
    const QPoint at = holder.rect().center();
    DE_IF& root =
        *context(*window).getDocument()->getBodyPages().getSpread(0).getWorkspace().getLayer(0).getDocumentRoot().asDE();

    // Data of no kind the program reads: refused on entry.
    QMimeData strange;
    // The format name matches nothing the view reads, and neither text nor addresses come with it.
    strange.setData("application/x-unknown", "1");
    QDragEnterEvent enter(at, Qt::CopyAction, &strange, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&holder, &enter);
    EXPECT_FALSE(enter.isAccepted());
    // A refused entry must not start a drag, or the manager would wait for an end that does not
    // come.
    EXPECT_EQ(DragManager::instance().getDragState(), DragManagerHooks_IF::kNoDrag);

    // Text that entered but is dropped outside the view: the drop is refused and the drag ends.
    QMimeData text;
    text.setText("words");
    QDragEnterEvent textEnter(at, Qt::CopyAction, &text, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&holder, &textEnter);
    ASSERT_TRUE(textEnter.isAccepted());
    // Proves that a drag was really under way, so that the later check for no drag has something
    // to show.
    ASSERT_EQ(DragManager::instance().getDragState(), DragManagerHooks_IF::kExternalDrag);
    const std::size_t before = root.getChildCount();
    // A point far outside the view on both axes, though the event itself is delivered to the view.
    QDropEvent drop(QPointF(-5000.0, -5000.0), Qt::CopyAction, &text, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&holder, &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(DragManager::instance().getDragState(), DragManagerHooks_IF::kNoDrag);
    // The drag manager outlives the window. It must let go of the context as well as the state, or
    // it would keep pointing at it.
    EXPECT_EQ(DragManager::instance().context(), nullptr);
    EXPECT_EQ(root.getChildCount(), before);

    // A drag that leaves the view is over as well.
    QCoreApplication::sendEvent(&holder, &textEnter);
    ASSERT_NE(DragManager::instance().getDragState(), DragManagerHooks_IF::kNoDrag);
    // Qt sends no drop after a leave, so this is the last chance to end the drag.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&holder, &leave);
    EXPECT_EQ(DragManager::instance().getDragState(), DragManagerHooks_IF::kNoDrag);
}

TEST_F(DocWindowControllerTest, ADragRestingAtTheViewsFootScrollsDownAfterTheDwellAndNotInTheMiddle)
{
    DocViewHolder::setUpDragAndDrop(nullptr);
    std::unique_ptr<DocWindowController> window = a4Window("book.pwd");
    DocViewHolder& holder = view(*window);
    // Zoomed in so that the page goes on below the view; otherwise there would be nowhere to
    // scroll to.
    context(*window).setZoom(400.0);
    // The same drag at two places: the centre, and 4 pixels above the lower edge, which is close
    // enough to set the scrolling off.
    const struct {
        const char* name;
        QPoint at;
        bool scrolls;
    } cases[] = {
        {"in the middle", holder.rect().center(), false},
        {"at the foot", QPoint(holder.width() / 2, holder.height() - 4), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double top = 0.0;
        // Back to the top for each case, so that both start from the same place with room below.
        context(*window).scrollToFraction(1, &top);
        const double before = context(*window).getBoundedView().getLocation().position.y;
        QMimeData data;
        data.setText("words");
        QDragEnterEvent enter(c.at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&holder, &enter);
        ASSERT_TRUE(enter.isAccepted());
        // Half the dwell with the drag at rest. The view must still be where it was, to the last
        // digit.
        QTest::qWait(static_cast<int>(DragEdgeScroller::kDwellSeconds * 1000) / 2);
        EXPECT_EQ(context(*window).getBoundedView().getLocation().position.y, before) << "not before the dwell";
        // Three dwells more, 3.5 since the entry, so the scrolling has begun even if a timer fires
        // late.
        QTest::qWait(static_cast<int>(DragEdgeScroller::kDwellSeconds * 1000) * 3);
        const double after = context(*window).getBoundedView().getLocation().position.y;
        if (c.scrolls)
            EXPECT_LT(after, before) << "the view goes down";
        else
            EXPECT_EQ(after, before);
        // Ends the drag before the data, a local of this round, goes away and before the next case
        // enters.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(&holder, &leave);
        EXPECT_EQ(DragManager::instance().getDragState(), DragManagerHooks_IF::kNoDrag);
    }
}

TEST_F(DocWindowControllerTest, NewWindowOpensBesideAPanelStandingAtAnEdge)
{
    const QRect screen(0, 0, 1280, 1024);
    const QRect frame = DocWindowController::placement(screen); // 832 wide from x 224
    // A window moved aside leaves one free column. Right: the panel starts at 1020, so 1020 - 1 -
    // 832 = 187. Left: it ends at 259, so 261. Clear: the window ends at 1055, before 1100, and
    // stays at 224. Too wide: 400 - 1 - 832 is below 0, so the edge stops at 0.
    struct Case {
        const char* what;
        QRect panel;
        int left;
    } const cases[] = {
        {"panel at the right edge", QRect(1020, 0, 260, 1024), 187},
        {"panel at the left edge", QRect(0, 0, 260, 1024), 261},
        {"panel clear of the window", QRect(1100, 0, 180, 1024), 224},
        {"panel too wide to clear: the window stops at the screen's edge", QRect(400, 0, 880, 1024), 0},
    };
    for (const Case& c : cases) {
        const QRect moved = DocWindowController::besidePanel(frame, c.panel, screen);
        EXPECT_EQ(moved.left(), c.left) << c.what;
        EXPECT_EQ(moved.size(), frame.size()) << c.what;
        // In the case that ends at 0 there is no room for both and they overlap, so it is left out
        // of this check.
        if (c.left != 0) {
            EXPECT_FALSE(moved.intersects(c.panel)) << c.what;
        }
    }
}

TEST_F(DocWindowControllerTest, APanelWithTheKeyboardLeavesTheWindowWorkedInCurrentUntilAnotherIs)
{
    auto first = a4Window("first.pwd");
    // The unique_ptr owns the window. Without this, closing it at the end would have Qt delete it
    // too.
    first->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_EQ(m_manager->getCurrentPC(), first->getDocPresentationContext());

    // A window of the tool kind without a parent, as a floating panel is. Nothing ties it to the
    // document window.
    QWidget panel(nullptr, Qt::Tool);
    panel.resize(200, 300);
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    EXPECT_EQ(m_manager->getCurrentPC(), first->getDocPresentationContext());
    EXPECT_TRUE(context(*first).isActive()) << "the panel's focus dropped the window's context and selection";

    // Nor does a dialog the panel opens.
    QWidget panelDialog(&panel, Qt::Dialog);
    panelDialog.show();
    panelDialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panelDialog));
    EXPECT_TRUE(context(*first).isActive()) << "a dialog of the panel dropped the window's context";
    panelDialog.close();

    // Opening a second document window activates it, and unlike the panel it does take over: the
    // first context has to be dropped.
    auto second = a4Window("second.pwd");
    second->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(m_manager->getCurrentPC(), second->getDocPresentationContext());
    EXPECT_FALSE(context(*first).isActive());

    // Goes by way of the panel on purpose. The second window is then not the active one when the
    // first is activated, and its context must be let go all the same.
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    first->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(first.get()));
    EXPECT_EQ(m_manager->getCurrentPC(), first->getDocPresentationContext());
    EXPECT_TRUE(context(*first).isActive());
    EXPECT_FALSE(context(*second).isActive()) << "the window left for the panel was never let go";

    // A dialog the window opened (a file chooser, and a question asked from it) works for the
    // window: what its answer does goes to the window's document, so the window stays current.
    {
        // The offscreen platform leaves a dialog with a parent inactive; the desktop activates it.
        QWidget chooser(first.get(), Qt::Dialog);
        chooser.show();
        // Activation is set directly here, so the check that follows needs no waiting.
        QApplication::setActiveWindow(&chooser);
        ASSERT_EQ(QApplication::activeWindow(), &chooser);
        // The parent is the chooser and not the window, so the document window is found only by
        // following the parents up more than one step.
        QWidget question(&chooser, Qt::Dialog);
        question.show();
        QApplication::setActiveWindow(&question);
        ASSERT_EQ(QApplication::activeWindow(), &question);
        EXPECT_EQ(m_manager->getCurrentPC(), first->getDocPresentationContext())
            << "a dialog of the window dropped its context: the dialog's answer would go nowhere";
        EXPECT_TRUE(context(*first).isActive());
    }
    // The dialogs are gone with the block above; the window gets the activation back before the
    // next kind of dialog is tried.
    first->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(first.get()));

    // Nor does a dialog that is neither the panel's nor the window's (Preferences): only
    // another document window worked in takes the window's place.
    QWidget dialog(nullptr, Qt::Dialog);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(m_manager->getCurrentPC(), first->getDocPresentationContext());
    EXPECT_TRUE(context(*first).isActive());
    first->close();
    second->close();
}

TEST_F(DocWindowControllerTest, TheWindowsShortcutsWorkInAPanelThatHasTheKeyboard)
{
    auto window = a4Window("keys.pwd");
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QWidget panel(nullptr, Qt::Tool);
    // The panel owns the field as its parent, so it is not deleted here.
    auto* field = new QLineEdit(&panel);
    panel.resize(200, 100);
    panel.show();
    QApplication::setActiveWindow(&panel);
    ASSERT_EQ(QApplication::activeWindow(), &panel);
    // The focus goes to the panel itself and not to its field, as no editing widget should be
    // there to claim the key.
    panel.setFocus();

    // After a click on a panel's button, Zoom In still zooms the window worked in.
    const double before = context(*window).getZoom();
    QTest::keyClick(&panel, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_GT(context(*window).getZoom(), before) << "the panel swallowed the window's shortcut";

    // A field keeps the keys it edits with: Select All selects its own text.
    field->setText("twelve");
    field->setFocus();
    // Clears any selection there may be, so that the selected text below can only come from the
    // key.
    field->deselect();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), "twelve");

    // A window that is no longer the one worked in takes its shortcuts back.
    auto other = a4Window("other.pwd");
    other->setAttribute(Qt::WA_DeleteOnClose, false);
    QApplication::setActiveWindow(&panel);
    panel.setFocus();
    // Both zooms are noted, since the key must change the one and leave the other alone.
    const double otherBefore = context(*other).getZoom();
    const double firstBefore = context(*window).getZoom();
    QTest::keyClick(&panel, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_GT(context(*other).getZoom(), otherBefore);
    // Compared exactly: the first window's zoom must not have been touched.
    EXPECT_EQ(context(*window).getZoom(), firstBefore);
    window->close();
    other->close();
}

TEST_F(DocWindowControllerTest, AColourPickedInTheColourPanelAfterTheInspectorIsUndoneByTheWindowsKeysThere)
{
    auto window = a4Window("picked.pwd");
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    Document& document = window->document();
    // The inspector: a panel whose colour well changes the window's document by one step per
    // colour chosen (as a fill does; a page added here, to count the steps).
    QWidget inspector(nullptr, Qt::Tool);
    // Owned by the inspector, which is declared after the window and so goes first. The connected
    // function, which uses the window, cannot be called after it.
    auto* well = new PWColourWell(&inspector);
    well->resize(40, 24);
    QObject::connect(well, &PWColourWell::colourChosen,
                     [&window] { window->menus().action(WindowTag::AddSpreadAtEnd)->trigger(); });
    inspector.resize(200, 100);
    inspector.show();

    // The colour panel opens from the window, the well is clicked in the inspector, and the
    // colour picked in the panel: the user went from the window to one panel, then to another.
    PWColourPanel& colours = PWColourPanel::sharedInstance();
    // Hides the shared panel when the test ends in whichever way, also when an ASSERT returns
    // early, so later tests do not find it open.
    struct Hide {
        ~Hide() { PWColourPanel::sharedInstance().orderOut(); }
    } hide;
    window->menus().documentAction("colours")->trigger();
    ASSERT_TRUE(colours.isVisible());
    EXPECT_TRUE(window->isActiveWindow()) << "the panel took the keyboard from the window as it opened";
    inspector.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&inspector));
    QTest::mouseClick(well, Qt::LeftButton);
    // The click made this well the one that takes the panel's colours. Without it the colour
    // chosen below would go nowhere.
    ASSERT_EQ(colours.activeWell(), well);
    colours.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&colours.window()));
    // Counted just before the pick, so that what came earlier does not enter into it.
    const std::size_t before = document.getUndoCount();
    colours.chooser().setCurrentColor(QColor(200, 30, 40));
    // Has the pick finished before the count is read. One colour chosen must be one step to undo,
    // not several.
    colours.settle();
    ASSERT_EQ(document.getUndoCount(), before + 1);

    // Ctrl+Z with the panel in front takes the pick back; the window stays the one worked in.
    QWidget* keys = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &colours.window();
    // Fatal if the key would go to another window: the undo would then work without showing
    // anything about the colour panel.
    ASSERT_EQ(keys->window(), &colours.window());
    QTest::keyClick(keys, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(document.getUndoCount(), before)
        << "Ctrl+Z in the colour panel did not reach the window, given to " << keys->metaObject()->className();
    // The undo must not have cost the window its place as the one worked in.
    EXPECT_EQ(m_manager->getCurrentPC(), window->getDocPresentationContext());
    window->close();
}

TEST_F(DocWindowControllerTest, ViewMenuShowsAndHidesTheInspectorsAndSaysWhichItWillDo)
{
    auto window = a4Window("inspectors.pwd");
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QCInspectorControllerSingleton& inspectors = QCInspectorControllerSingleton::sharedInstance();
    // The inspectors are one for the whole process, so the test first brings them to a known
    // state, whatever ran before.
    inspectors.hideInspectors();
    QAction* item = window->menus().action(WindowTag::Inspectors);
    ASSERT_NE(item, nullptr);
    // The value is the state after the click. Before it the item must offer just that: "Show" when
    // the click is to make them visible. The second round leaves them hidden again.
    for (const bool visible : {true, false}) {
        // Brings the item's text and state up to date, which a menu needs before it is looked at.
        window->menus().validateAll();
        EXPECT_EQ(item->text(), visible ? "Show I&nspectors" : "Hide I&nspectors");
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        EXPECT_EQ(inspectors.isVisible(), visible);
    }
    window->close();
}

TEST_F(DocWindowControllerTest, ViewMenuShowsTheSpreadGalleryOfTheWindowWhoseClicksGoToAPage)
{
    auto window = a4Window("gallery.pwd");
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QCHUDSpreadGallerySingleton& gallery = QCHUDSpreadGallerySingleton::sharedInstance();
    // Fatal, because the item switches to and fro: starting from a visible gallery, each later
    // check would be reversed.
    ASSERT_FALSE(gallery.isVisible());
    QAction* item = window->menus().action(WindowTag::Thumbnails);
    ASSERT_NE(item, nullptr);
    window->menus().validateAll();
    EXPECT_EQ(item->text(), "Show T&humbnails");
    item->trigger();
    ASSERT_TRUE(gallery.isVisible());
    // The button in the window must follow the menu item, as both stand for the same panel.
    EXPECT_TRUE(window->realEstate().thumbsToggleButton()->isChecked());
    window->menus().validateAll();
    EXPECT_EQ(item->text(), "Hide T&humbnails");

    // The panel shows the window's document; a click on the second page's thumbnail shows it.
    QCHUDSpreadGalleryController& panel = *gallery.window();
    // Called before the panel's document and rows are read, which are the window's from here on.
    panel.finishHooking();
    EXPECT_EQ(panel.currentDocument(), &window->document());
    QCSpreadGalleryBrowser& browser = panel.imageBrowserView();
    // The document of a4Window() has two pages, one to a spread, so two rows; row 1 is the second
    // page.
    ASSERT_EQ(browser.model()->rowCount(), 2);
    EXPECT_EQ(context(*window).getCurrentPageIndex(), 0);
    // The thumbnail has to lie inside the visible part, or the click at its centre would fall
    // outside the viewport.
    browser.scrollTo(browser.model()->index(1, 0));
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, browser.visualRect(browser.model()->index(1, 0)).center());
    EXPECT_EQ(context(*window).getCurrentPageIndex(), 1);

    // Hides the shared gallery again, which both checks the way back and leaves it as the test
    // found it.
    item->trigger();
    EXPECT_FALSE(gallery.isVisible());
    EXPECT_FALSE(window->realEstate().thumbsToggleButton()->isChecked());
    window->close();
}

TEST_F(DocWindowControllerTest, AValueTypedInAPanelIsFinishedForTheWindowItWasTypedFor)
{
    auto first = a4Window("typed-for.pwd");
    first->setAttribute(Qt::WA_DeleteOnClose, false);
    QWidget panel(nullptr, Qt::Tool);
    auto* field = new QLineEdit(&panel);
    DocPresentationContext_IF* finishedFor = nullptr;
    // Notes the current context at the very moment the field reports its value finished. Asking
    // later would show the second window in either case.
    QObject::connect(field, &QLineEdit::editingFinished, [&] { finishedFor = m_manager->getCurrentPC(); });
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    field->setFocus();
    // Typed without Return, so the field is still being edited and finishes only when it loses the
    // keyboard.
    QTest::keyClicks(field, "30");

    // Activating this window takes the keyboard from the panel. The field must finish before the
    // current context changes hands, so that its value still goes to the first document.
    auto second = a4Window("worked-in-next.pwd");
    second->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(finishedFor, first->getDocPresentationContext()) << "the typed value went to the window activated next";
    EXPECT_EQ(m_manager->getCurrentPC(), second->getDocPresentationContext());
    first->close();
    second->close();
}

namespace {

/// The window with the program's own pointer, text, line and multi-line tools.
class DocWindowToolsTest : public DocWindowControllerTest {
protected:
    void SetUp() override
    {
        pw_test::qtTestApplication();
        // Registered before the fixture's recording tool, which then finds identifier 0 taken.
        for (long id : {long(kPointerToolId), long(kTextToolId), long(kLineSegToolId), long(kMultiLineToolId)}) {
            // A pointer to the factory, null when the identifier is unknown, which ends the set-up
            // before it is called.
            const ToolFactory* factory = toolFactories().find(id);
            ASSERT_NE(factory, nullptr) << id;
            // The fixture owns the tools and the manager gets their bare addresses.
            m_tools.push_back((*factory)());
            m_manager->registerTool(id, m_tools.back().get());
        }
        // Comes last on purpose: identifier 0 has to be taken by the real pointer tool by then.
        DocWindowControllerTest::SetUp();
    }

    // Sends one mouse event. The first button is the one that changed, the second the set held
    // down: a move has no button for the first, and a release leaves the second empty.
    static void mouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, modifiers);
        QCoreApplication::sendEvent(&widget, &event);
    }
    static void click(QWidget& widget, QPointF at)
    {
        mouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        mouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    /// The spread position under a widget point, unsnapped.
    static PWPosition spreadPoint(DocWindowController& window, QPointF at)
    {
        DocPresentationContext& pc = context(window);
        // From the widget to the view's device point, from there to the world, and then relative
        // to the spread, the coordinates in which the objects of a page are placed.
        return pc.getBoundedView().deviceToWorld(view(window).viewPosition(at)) - pc.getSpreadLocation().position;
    }
    static DE_IF& layerRoot(DocWindowController& window)
    {
        return *context(window).getDocument()->getBodyPages().getSpread(0).getWorkspace().getLayer(0).getDocumentRoot().asDE();
    }
    /// How many pixels of the image differ from the other along a widget segment (one pixel
    /// either side of it).
    static int changedAlong(const QImage& before, const QImage& after, QPointF from, QPointF to)
    {
        int changed = 0;
        // At least one sample for each pixel of length. From (0, 0) to (100, 60) the length is
        // 116.6, which gives 117 steps and 118 samples.
        const int steps = static_cast<int>(std::ceil(std::hypot(to.x() - from.x(), to.y() - from.y())));
        for (int i = 0; i <= steps; ++i) {
            // The max keeps a segment of no length from dividing by 0; its single sample is then
            // the start point.
            const QPointF p = from + (to - from) * (static_cast<double>(i) / std::max(steps, 1));
            bool differs = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QPoint q(static_cast<int>(std::lround(p.x())) + dx, static_cast<int>(std::lround(p.y())) + dy);
                    // Points beyond the image's edge are passed over. The check uses the first
                    // image, so both must be of the same size.
                    if (before.rect().contains(q) && before.pixel(q) != after.pixel(q))
                        differs = true;
                }
            // Adds one for the sample, however many of its nine pixels differ, so the result
            // compares with a length and a thick line does not count more.
            changed += differs;
        }
        return changed;
    }

    std::vector<std::unique_ptr<Tool_IF>> m_tools;
};

} // namespace

TEST_F(DocWindowToolsTest, LineToolPutsBothEndsUnderThePointerAndShowsTheLineBetweenTheClicks)
{
    std::unique_ptr<DocWindowController> window = a4Window("book.pwd");
    DocPresentationContext& pc = context(*window);
    // Snapping would pull the ends to a grid or margin and away from the pointer, whose exact
    // place is what is tested.
    pc.setSnapToGrid(false);
    pc.setSnapToMargins(false);
    const QImage empty = shown(*window);
    DocViewHolder& holder = view(*window);
    const QPointF start(holder.width() * 0.35, holder.height() * 0.4);
    const QPointF end = start + QPointF(100, 60);
    // Worked out before the tool is used. Should drawing move the view, the line would miss these
    // positions instead of moving along with them.
    const PWPosition wantStart = spreadPoint(*window, start);
    const PWPosition wantEnd = spreadPoint(*window, end);
    const PWPosition origin = pc.getBoundedView().getOffset();
    const QSize viewSize = holder.size();

    pc.setTool(kLineSegToolId);
    click(holder, start);
    // Moves with no button held, from the first click towards the second point in steps of (20,
    // 12). The line has to follow the pointer between two clicks, not a drag.
    for (int step = 1; step <= 5; ++step)
        mouse(holder, QEvent::MouseMove, start + (end - start) * (step / 5.0), Qt::NoButton, Qt::NoButton);
    const QImage placing = shown(*window);
    EXPECT_EQ(holder.size(), viewSize) << "the bars around the view changed its size";
    EXPECT_NEAR(pc.getBoundedView().getOffset().x, origin.x, 1e-6) << "drawing the line moved the view";
    EXPECT_NEAR(pc.getBoundedView().getOffset().y, origin.y, 1e-6);
    const double length = std::hypot(end.x() - start.x(), end.y() - start.y());
    // The ends are left out, as the nodes drawn there would differ even without a line. The middle
    // 80% is 93 pixels long, and more than 0.6 x 116.6, about 70, of its samples must have
    // changed.
    EXPECT_GT(changedAlong(empty, placing, start + (end - start) * 0.1, start + (end - start) * 0.9), 0.6 * length)
        << "the line being placed is drawn from the start node to the pointer";

    click(holder, end);
    DE_IF& root = layerRoot(*window);
    ASSERT_EQ(root.getChildCount(), 1u);
    DE_IF& line = childAt(root, 0);
    std::vector<PWPosition> points;
    // The curves hold points relative to the shape, so its location is added to bring them to the
    // spread, where the expected positions are.
    for (const PWContour_IF& contour : line.getShape()->getPath().contours())
        for (const PWCurve_IF& curve : contour.curves())
            for (std::size_t i = 0; i < curve.pointCount(); ++i)
                points.push_back(curve.pointAt(i) + line.getLocation().position);
    // One straight segment has two points. Fatal, because both are read next.
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].x, wantStart.x, 0.5);
    EXPECT_NEAR(points[0].y, wantStart.y, 0.5);
    EXPECT_NEAR(points[1].x, wantEnd.x, 0.5);
    EXPECT_NEAR(points[1].y, wantEnd.y, 0.5);
}

TEST_F(DocWindowToolsTest, PointerDragOverThePageDrawsTheMarqueeItSelectsWith)
{
    std::unique_ptr<DocWindowController> window = a4Window("book.pwd");
    const QImage empty = shown(*window);
    DocViewHolder& holder = view(*window);
    const QPointF from(holder.width() * 0.3, holder.height() * 0.3);
    const QPointF to = from + QPointF(120, 90);
    const QSize viewSize = holder.size();
    // The button stays down over the moves that follow, which makes them a drag and not mere
    // pointing.
    mouse(holder, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // The first drags after a press are the hand's jitter.
    for (int step = 1; step <= 10; ++step)
        mouse(holder, QEvent::MouseMove, from + (to - from) * (step / 10.0), Qt::NoButton, Qt::LeftButton);
    // Taken before the release, while the marquee is still being dragged.
    const QImage dragging = shown(*window);
    EXPECT_EQ(holder.size(), viewSize) << "the bars around the view changed its size";
    mouse(holder, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    // The corners in order round the rectangle, so that neighbours form a side; the remainder by 4
    // leads from the last back to the first.
    const QPointF corners[] = {from, QPointF(to.x(), from.y()), to, QPointF(from.x(), to.y())};
    for (int side = 0; side < 4; ++side) {
        const QPointF a = corners[side];
        const QPointF b = corners[(side + 1) % 4];
        // The sides are 120 and 90 pixels long, so more than 40 and 30 samples have to differ.
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        // A dashed line: at least a third of each side shows.
        EXPECT_GT(changedAlong(empty, dragging, a, b), length / 3.0) << "side " << side;
    }
}

TEST_F(DocWindowControllerTest, EveryTextOfTheBarsFitsItsControlInBothAppearances)
{
    // A long book far into it: the page bar's longest words.
    auto window = std::make_unique<DocWindowController>(std::make_unique<Document>(210.0, 297.0, 200, 1, false),
                                                        QStringLiteral("long book.pwd"));
    window->resize(1000, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Pages count from 0 here, so 149 is the page the bar calls 150.
    context(*window).gotoPage(149, 4);
    // Fills the list now, as the words to be measured have to be in it.
    window->bars().pageBar()->fillAvailablePagesPopUp();
    EXPECT_EQ(window->bars().pageBar()->pages()->currentText(), "Page 150 of 200");
    // Names the place of a cut text by its nearest ancestor that has an object name, so a failure
    // can be traced to a bar. With no name on the way up it says "window".
    const auto where = [](const QWidget& widget) {
        for (const QWidget* up = &widget; up != nullptr; up = up->parentWidget())
            if (!up->objectName().isEmpty())
                return up->objectName();
        return QStringLiteral("window");
    };
    // The width it opens at beside the inspectors on a 1280-pixel screen, and a wider one.
    for (const int width : {1000, 830}) {
        window->resize(width, 700);
        // The bars are laid out anew by events that the resize posts. Measuring before they ran
        // would use the old widths.
        QCoreApplication::processEvents();
        // Wide enough, the zoom-to buttons show; narrower, they step aside rather than be cut.
        if (width == 1000) {
            // Asks whether the button would show in the window, and so guards the wide case: it
            // must not pass merely because the button had stepped aside.
            EXPECT_TRUE(window->bars().zoomBar()->zoomToButtons().front()->isVisibleTo(window.get()));
        }
        for (const auto appearance : {PW_UIColourManager::Appearance::Light, PW_UIColourManager::Appearance::Dark}) {
            PW_UIColourManager::applyAppearance(appearance);
            QCoreApplication::processEvents();
            QString report;
            // Gathers the cut texts into one report, so that a failure lists them together.
            for (const QString& line : pw_test::cutTexts(*window, where))
                report += line + '\n';
            EXPECT_TRUE(report.isEmpty()) << width << " wide, "
                                          << (appearance == PW_UIColourManager::Appearance::Dark ? "dark" : "light")
                                          << " appearance, cut texts:\n"
                                          << report.toStdString();
        }
    }
    // The appearance belongs to the whole program, and the loop leaves it dark.
    PW_UIColourManager::applyAppearance(PW_UIColourManager::Appearance::Light);
    window->close();
}

// Last in the suite: the run of the program it ends leaves the application quitting.
TEST_F(DocWindowControllerTest, ARunEndedByClosingTheLastDocumentKeepsTheInspectorsShownForTheNext)
{
    // The process's settings manager, once made over the store, keeps it: the store outlives
    // the test, for the tests that run after it.
    static test::MemoryDefaultsStore store;
    // Installed before the inspectors are shown, so that the showing is recorded in this store and
    // not in the user's settings.
    const UserDefaultsSeam::Scoped installed({unowned<UserDefaultsStore_IF>(store), std::string("1.0")});
    QCInspectorControllerSingleton& inspectors = QCInspectorControllerSingleton::sharedInstance();
    inspectors.showInspectors();
    ASSERT_TRUE(PWUserDefaultsManager::sharedInstance().inspectorsVisible());
    // Qt ends the run when the last visible window closes. Windows still up from earlier tests
    // would keep it going, so they are hidden; the inspectors stay, as they are what is tested.
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other != inspectors.window())
            other->hide();
    }
    QPointer<DocWindowController> window = a4Window("last.pwd").release();
    // Runs once the event loop below has started, so the close happens within the run and can end
    // it. The window also serves as the timer's context: should it be gone, nothing is called.
    QTimer::singleShot(0, window, [window] { window->close(); });
    // Should the window outlive its close, the run still ends rather than the suite hanging.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    // 0 comes from the ordinary quit, while the emergency timer ends with 1, so the two can be
    // told apart.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(PWUserDefaultsManager::sharedInstance().inspectorsVisible())
        << "the quit's closing of the panel was taken for the user's";
}

TEST_F(DocWindowControllerTest, AWheelNotchMovesThePictureAndDrawsOnlyWhatCameIntoViewAsAWholePassWould)
{
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(2, 2);
    Flow& flow = pw_book::bookFlow(*book);
    // The flow is laid out before the book moves into the window, which leaves the Document and so
    // this reference in place.
    flow.resetLayout();
    flow.relayout();
    DocWindowController window(std::move(book), "book.pwd");
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(500, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    DocPresentationContext& ctx = context(window);
    shown(window);
    ctx.setZoom(300.0);
    const double down = 0.05;
    // A little below the top, so that the view has content above and below and the notch can move
    // it by a full step.
    ctx.scrollToFraction(1, &down);
    // The gesture's own drawing throughout, so that the whole pass below draws alike.
    ctx.setScrolling(true);
    ctx.updateFastDrawFlag();
    // Grabbed after the drawing mode was set, so that the notch is the one thing between this
    // picture and the next.
    const QImage before = shown(window);

    // A mark no drawing makes, put straight into the buffer: a notch that moves the picture
    // carries it along, a notch that draws everything again wipes it. The window moves the
    // picture it shows itself and takes only the strip from the buffer: the mark never shows.
    auto& screen = dynamic_cast<CairoScreenView&>(ctx.getBoundedView().wrappedView());
    cairo_surface_t* layer = screen.renderContext().layer();
    ASSERT_NE(layer, nullptr);
    // The mark is placed in buffer pixels and compared with distances in view pixels; the two must
    // be the same size for that.
    ASSERT_EQ(cairo_image_surface_get_width(layer), view(window).width()) << "one buffer pixel a view pixel";
    // Away from the edges, so a notch can carry it upwards without pushing part of it out of the
    // buffer.
    const QRect mark(240, 300, 4, 4);
    const QRgb magenta = qRgb(255, 0, 255);
    // Cairo asks for a flush before its pixels are touched directly, and for mark_dirty after they
    // were written, or it may go on with what it remembers.
    cairo_surface_flush(layer);
    // A row starts at y times the stride, which may be longer than the width times 4, so the
    // stride is asked for and not worked out.
    for (int y = mark.top(); y <= mark.bottom(); ++y)
        for (int x = mark.left(); x <= mark.right(); ++x)
            *reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(layer) + y * cairo_image_surface_get_stride(layer) +
                                         x * 4) = magenta;
    cairo_surface_mark_dirty(layer);

    DocViewOrganiser& organiser = window.organiser();
    const QPointF centre = organiser.rect().center();
    QWheelEvent notch(centre, organiser.mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&organiser, &notch);
    // The notch has asked for the moving kind of pass, which has not run yet. The next grab draws
    // it.
    ASSERT_EQ(ctx.pendingDrawMode(), DWM_SCROLLED);
    const QImage scrolled = shown(window);
    // Fatal: if nothing had moved, the comparison with the whole pass would pass for the wrong
    // reason.
    ASSERT_NE(scrolled, before);
    cairo_surface_flush(layer);
    // Collects the bounds of the pixels that still have the mark's exact colour, wherever they are
    // now.
    QRect carried;
    for (int y = 0; y < cairo_image_surface_get_height(layer); ++y)
        for (int x = 0; x < cairo_image_surface_get_width(layer); ++x)
            if (*reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(layer) +
                                                   y * cairo_image_surface_get_stride(layer) + x * 4) == magenta)
                carried |= QRect(x, y, 1, 1);
    ASSERT_FALSE(carried.isNull()) << "the notch drew the whole view again";
    // Still 4 by 4, so the picture moved by whole pixels; a fractional move would have blended the
    // edges of the mark away.
    EXPECT_EQ(carried.size(), mark.size());
    EXPECT_EQ(carried.left(), mark.left());
    // How far the picture went up, read from the mark: found at 260 instead of 300 it would be 40.
    // The strip at the foot has this height.
    const int moved = mark.top() - carried.top();
    EXPECT_GT(moved, 0) << "scrolling down moves the picture up";

    // The same view drawn whole: the moved picture is exact, the mark nowhere; in the strip at
    // the foot, drawn for the notch alone, antialiased edges under a clip may round a few levels
    // otherwise than in a pass without one, as in every repaired pass.
    ctx.requestRedraw(RA_FullModelRedraw);
    ctx.performRedraw();
    const QImage whole = shown(window);
    // The first row of the strip: for a view 500 high and a move of 40 it is 460. The rows above
    // were moved, those from here on drawn.
    const int strip = whole.height() - moved;
    constexpr int kClipRounding = 6;
    int differing = 0;
    int stripRounding = 0;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
            const QRgb a = whole.pixel(x, y);
            const QRgb b = scrolled.pixel(x, y);
            if (a == b)
                continue;
            // The largest difference among the three colour channels, so one channel far off is
            // not averaged away by the other two.
            const int most = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                       std::abs(qBlue(a) - qBlue(b))});
            // Small differences are let pass in the strip alone. Above it the pixels were copied,
            // so even one level there counts as a difference.
            if (y >= strip && most <= kClipRounding)
                ++stripRounding;
            else
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
    // At most about one pixel in fifty of the strip: for 480 by 40 the limit is 384.
    EXPECT_LT(stripRounding, whole.width() * moved / 50) << "rounding, not drawing, tells the strip apart";
    // If the strip were blank in both pictures they would agree as well. More than two colours in
    // it show that the comparison had something to compare.
    std::set<QRgb> footColours;
    for (int y = whole.height() - moved; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            footColours.insert(whole.pixel(x, y));
    EXPECT_GT(footColours.size(), 2u) << "the strip that came into view shows page and text";
}
