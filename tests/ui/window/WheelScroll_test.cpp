// Wheel notches on a shown window, painted as the window system paints it: each notch moves the
// picture the view has and paints only the strip that came into view, never the whole view
// (neither for the notch nor once the wheel rests), and the screen then shows what a fresh paint
// of the whole view shows, the rulers included. Run at a pixel ratio of 1 and, by its second
// entry in CTest, of 2.

#include "ui/window/DocViewHolder.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/RulerViewHolder.h"
#include "ui/window/long_story_window.h"
#include "ui/window/view_frames.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_ruler_controller.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/shapes/q7_shape.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Q7_NS;

namespace {

/// The region of every paint event a widget gets.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget& widget) : m_widget(widget) { widget.installEventFilter(this); }
    ~PaintLog() override { m_widget.removeEventFilter(this); }
    PaintLog(const PaintLog&) = delete;
    PaintLog& operator=(const PaintLog&) = delete;

    std::vector<QRegion> regions;

    int wholeViewPaints() const
    {
        return static_cast<int>(std::count_if(regions.begin(), regions.end(), [this](const QRegion& region) {
            return (QRegion(m_widget.rect()) - region).isEmpty();
        }));
    }
    QRegion painted() const
    {
        QRegion all;
        for (const QRegion& region : regions)
            all += region;
        return all;
    }
    /// How many rows (or columns) of the widget the paints covered from edge to edge: the strip
    /// that a scroll brought in, not the overlay's few rectangles drawn again where they moved.
    int wholeLines(bool rows) const
    {
        const QRegion all = painted();
        const QRect bounds = m_widget.rect();
        int lines = 0;
        for (int i = 0; i < (rows ? bounds.height() : bounds.width()); ++i) {
            const QRect line = rows ? QRect(0, i, bounds.width(), 1) : QRect(i, 0, 1, bounds.height());
            lines += (QRegion(line) - all).isEmpty() ? 1 : 0;
        }
        return lines;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_widget && event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }

private:
    QWidget& m_widget;
};

/// Lets the event loop run as it does once the wheel rests, past the end of any wheel gesture,
/// so that whatever a notch set going has painted.
void wheelRests() { QTest::qWait(DocViewOrganiser::kScrollPhaseMilliseconds * 3); }

class WheelScroll : public ::testing::Test {
protected:
    explicit WheelScroll(int pages = 6) : m_story(pages, QSize(700, 800)) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_story.showActive());
        // At the scale the environment asks for: a run meant for a ratio of 2 that got 1 would
        // test nothing new.
        if (const QByteArray factor = qgetenv("QT_SCALE_FACTOR"); !factor.isEmpty()) {
            ASSERT_EQ(view().devicePixelRatioF(), factor.toDouble());
        }
        // The rulers show as the program starts with them, whatever the settings of other runs say.
        organiser().showRulers(false);
        ASSERT_TRUE(organiser().rulersVisible());
        // A rectangle in the middle of the third page, whose handles show when it is selected.
        m_rectangle = addRectangle(2);
        context().setTool(kPointerToolId);
        m_story.settle();
    }

    /// A 40 by 30 mm rectangle at (60, 120) mm on the page, on top of the rest.
    LE_IF* addRectangle(std::size_t pageIndex)
    {
        const Page& page = m_story.document().getBodyPages().getPage(pageIndex);
        auto element =
            makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(PWBounds(40.0, 30.0)), false));
        element->setLocation(PWLocation(page.position + PWPosition(60.0, 120.0), PWOrientation(0.0)));
        return page.spread->getWorkspace().getLayer(0).appendGraphic(std::move(element));
    }

    DocViewHolder& view() { return m_story.view(); }
    DocViewOrganiser& organiser() { return m_story.window().organiser(); }
    DocPresentationContext& context() { return m_story.context(); }

    /// Where the world's origin shows in the view, in widget pixels (y down).
    QPointF origin()
    {
        const PWPosition device = view().getQ7View().worldToDevice(PWPosition(0.0, 0.0));
        return QPointF(device.x, -device.y);
    }

    /// One notch at the middle of the view, as the window system hands it to the document area.
    void notch(QPoint angle)
    {
        const QPointF centre = organiser().rect().center();
        QWheelEvent event(centre, organiser().mapToGlobal(centre), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&organiser(), &event);
    }

    /// The view and both rulers drawn whole, as they stand.
    void paintWhole()
    {
        context().requestRedraw(RA_FullModelRedraw);
        context().performRedraw();
        for (RulerController* ruler : {organiser().horizontalRulerController(), organiser().verticalRulerController()})
            ruler->synchRulerManager();
        m_story.settle();
    }

    pw_test::LongStoryWindow m_story;
    LE_IF* m_rectangle = nullptr;
};

/// A book long enough that its layout slices end far from the page shown.
class WheelScrollLongBook : public WheelScroll {
protected:
    WheelScrollLongBook() : WheelScroll(40) {}
};

TEST_F(WheelScroll, ANotchPaintsOnlyTheStripThatCameIntoViewAndTheScreenShowsAWholePaint)
{
    struct Case {
        double zoom;
        QPoint angle;  // eighths of a degree, as the wheel reports them
        int notches;
        bool selected;  // the rectangle's handles, drawn over the picture, move with it
    };
    // Down and up the page, at the zoom the window opens at, closer and further; and across.
    const std::vector<Case> cases = {
        {100.0, QPoint(0, -120), 6, false},
        {300.0, QPoint(0, 120), 4, false},
        {65.0, QPoint(0, -120), 5, true},
        {300.0, QPoint(-120, 0), 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom) + ", angle " + std::to_string(c.angle.x()) + " " +
                     std::to_string(c.angle.y()) + (c.selected ? ", rectangle selected" : ""));
        context().selection().clearSelection(true);
        if (c.selected)
            context().selection().addGraphic(m_rectangle, true);
        // Centred on a page in the middle of the book, which the rulers measure.
        context().setZoom(c.zoom);
        context().gotoPage(2, kShowAtCurrentZoom);
        paintWhole();
        const bool vertical = c.angle.y() != 0;
        RulerViewHolder& alongRuler = vertical ? *organiser().VRulerViewHolder() : *organiser().HRulerViewHolder();
        const QImage rulerBefore = pw_test::onScreen(alongRuler);

        for (int i = 0; i < c.notches; ++i) {
            SCOPED_TRACE("notch " + std::to_string(i));
            PaintLog log(view());
            PaintLog rulerLog(alongRuler);
            const QPointF before = origin();
            notch(c.angle);
            wheelRests();
            // The ruler moves its scale with the picture too, and draws only what that left.
            EXPECT_FALSE(rulerLog.regions.empty()) << "the ruler did not follow the notch";
            EXPECT_EQ(rulerLog.wholeViewPaints(), 0);
            const QPointF moved = origin() - before;
            const double distance = std::fabs(vertical ? moved.y() : moved.x());
            ASSERT_GE(distance, 1.0) << "the notch did not scroll";
            EXPECT_EQ(log.wholeViewPaints(), 0);
            // The strip, widened by the pixel on each side that antialiased edges may reach; and
            // little besides.
            const int strip = log.wholeLines(vertical);
            EXPECT_GE(strip, distance);
            EXPECT_LE(strip, distance + 4.0);
            long area = 0;
            for (const QRect& rect : log.painted())
                area += static_cast<long>(rect.width()) * rect.height();
            EXPECT_LT(area, static_cast<long>(view().width()) * view().height() / 4);
        }

        // What the screen shows now against a whole paint at the same place. The strips were
        // drawn under a clip, where antialiased edges (the dashes of a frame's edge) may round a few
        // levels otherwise.
        const QImage shown = pw_test::onScreen(view());
        const QImage shownRuler = pw_test::onScreen(alongRuler);
        const QImage shownOtherRuler =
            pw_test::onScreen(vertical ? *organiser().HRulerViewHolder() : *organiser().VRulerViewHolder());
        paintWhole();
        constexpr int kClipRounding = 10;
        EXPECT_EQ(pw_test::frameDifference(shown, pw_test::onScreen(view()), kClipRounding), "");
        EXPECT_NE(shownRuler, rulerBefore) << "the ruler along the scroll did not follow it";
        EXPECT_EQ(pw_test::frameDifference(shownRuler, pw_test::onScreen(alongRuler), 0), "");
        QWidget& otherRuler = vertical ? *organiser().HRulerViewHolder() : *organiser().VRulerViewHolder();
        EXPECT_EQ(pw_test::frameDifference(shownOtherRuler, pw_test::onScreen(otherRuler), 0), "");
    }
}

TEST_F(WheelScroll, ANotchDrawsTheRulerAtTheEndItLeavesOnlyWhereItsNumbersChangeThere)
{
    // The numbers near either end of the view show or not by where the end falls: at the end
    // the picture leaves, a number that no longer fits before it, or whose tick went past it,
    // must go. Each notch leaves the ruler as a whole paint shows it; and where nothing near
    // that end changes, the ruler is not painted there.
    struct Case {
        double zoom;
        QPoint angle;
        int page;
    };
    const std::vector<Case> cases = {
        {65.0, QPoint(0, 120), 2},   // up across the spread's top, where the numbers count down
        {100.0, QPoint(0, -120), 2},
        {300.0, QPoint(0, 120), 1},
        {200.0, QPoint(-120, 0), 2},
        {200.0, QPoint(120, 0), 2},
    };
    int endsLeftAlone = 0;
    int endsDrawnAgain = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom) + ", angle " + std::to_string(c.angle.x()) + " " +
                     std::to_string(c.angle.y()));
        context().setZoom(c.zoom);
        context().gotoPage(c.page, kShowAtCurrentZoom);
        paintWhole();
        const bool vertical = c.angle.y() != 0;
        RulerViewHolder& ruler = vertical ? *organiser().VRulerViewHolder() : *organiser().HRulerViewHolder();
        RulerController& controller =
            vertical ? *organiser().verticalRulerController() : *organiser().horizontalRulerController();
        const QRect bounds = ruler.rect();
        const QRect firstEnd = vertical ? QRect(0, 0, bounds.width(), 1) : QRect(0, 0, 1, bounds.height());
        const QRect lastEnd = vertical ? QRect(0, bounds.height() - 1, bounds.width(), 1)
                                       : QRect(bounds.width() - 1, 0, 1, bounds.height());
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE("notch " + std::to_string(i));
            PaintLog log(ruler);
            const QPointF before = origin();
            notch(c.angle);
            wheelRests();
            ASSERT_NE(origin(), before) << "the notch did not scroll";
            const QRegion painted = log.painted();
            const bool first = (QRegion(firstEnd) - painted).isEmpty();
            const bool last = (QRegion(lastEnd) - painted).isEmpty();
            EXPECT_TRUE(first || last) << "the end where the picture came in was not drawn";
            (first && last ? endsDrawnAgain : endsLeftAlone) += 1;
            const QImage shown = pw_test::onScreen(ruler);
            controller.synchRulerManager();
            m_story.settle();
            EXPECT_EQ(pw_test::frameDifference(shown, pw_test::onScreen(ruler), 0), "");
        }
    }
    EXPECT_GT(endsLeftAlone, 0) << "every notch drew the ruler at both ends";
    EXPECT_GT(endsDrawnAgain, 0) << "no notch changed a number at the end the picture left";
}

TEST_F(WheelScroll, TheRulerAcrossANotchKeepsItsMarkerWithoutAPaint)
{
    // The pointer rests over the view, so both rulers show its marker. A notch moves the model's
    // point under the pointer along one ruler only: the ruler across the scroll shows the same
    // picture, marker and all, and is not painted again.
    context().setZoom(100.0);
    context().gotoPage(2, kShowAtCurrentZoom);
    paintWhole();
    // Sent straight to the view: QTest's move goes by the screen's cursor, which at a pixel
    // ratio of 2 does not land in the view.
    const QPointF pointer = QPointF(view().rect().center()) + QPointF(37.0, -23.0);
    QMouseEvent move(QEvent::MouseMove, pointer, view().mapToGlobal(pointer), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&view(), &move);
    m_story.settle();
    ASSERT_TRUE(context().isPositionInView());
    for (const QPoint angle : {QPoint(0, -120), QPoint(0, 120), QPoint(-120, 0), QPoint(120, 0)}) {
        SCOPED_TRACE("angle " + std::to_string(angle.x()) + " " + std::to_string(angle.y()));
        const bool vertical = angle.y() != 0;
        RulerViewHolder& across = vertical ? *organiser().HRulerViewHolder() : *organiser().VRulerViewHolder();
        RulerViewHolder& along = vertical ? *organiser().VRulerViewHolder() : *organiser().HRulerViewHolder();
        PaintLog acrossLog(across);
        PaintLog alongLog(along);
        const PWPosition modelBefore = context().getModelPosition();
        notch(angle);
        wheelRests();
        ASSERT_NE(context().getModelPosition().y == modelBefore.y, vertical) << "the notch did not scroll";
        EXPECT_FALSE(alongLog.regions.empty()) << "the ruler along the scroll did not follow it";
        EXPECT_TRUE(acrossLog.regions.empty()) << "the ruler across the scroll was painted again";
        const QImage shownAcross = pw_test::onScreen(across);
        const QImage shownAlong = pw_test::onScreen(along);
        paintWhole();
        EXPECT_EQ(pw_test::frameDifference(shownAcross, pw_test::onScreen(across), 0), "");
        EXPECT_EQ(pw_test::frameDifference(shownAlong, pw_test::onScreen(along), 0), "");
    }
}

TEST_F(WheelScroll, ANotchPaintsTheScrollBarOnlyWhereItsKnobWasAndGoes)
{
    // Down from the middle of the book; up to its very top, where the arrow at that end changes
    // its look; and down again: after every notch the bar shows what a whole paint of it shows.
    context().setZoom(100.0);
    context().gotoPage(2, kShowAtCurrentZoom);
    paintWhole();
    QScrollBar& bar = *organiser().verticalScroller();
    const long barArea = static_cast<long>(bar.width()) * bar.height();
    int knobPaints = 0;
    const auto turn = [&](QPoint angle) {
        SCOPED_TRACE("angle " + std::to_string(angle.y()) + ", value " + std::to_string(bar.value()));
        const int before = bar.value();
        PaintLog log(bar);
        notch(angle);
        wheelRests();
        if (bar.value() != before && bar.value() != bar.minimum() && before != bar.minimum() &&
            !log.regions.empty()) {
            long area = 0;
            for (const QRect& rect : log.painted())
                area += static_cast<long>(rect.width()) * rect.height();
            EXPECT_LT(area, barArea / 3) << "more than the knob's old and new places was painted";
            ++knobPaints;
        }
        const QImage shown = pw_test::onScreen(bar);
        bar.repaint();
        EXPECT_EQ(pw_test::frameDifference(shown, pw_test::onScreen(bar), 0), "");
    };
    for (int i = 0; i < 3; ++i)
        turn(QPoint(0, -120));
    context().gotoPage(0, kShowAtCurrentZoom);
    paintWhole();
    for (int i = 0; i < 30 && bar.value() != bar.minimum(); ++i)
        turn(QPoint(0, 120));
    ASSERT_EQ(bar.value(), bar.minimum()) << "the notches never reached the top of the book";
    for (int i = 0; i < 3; ++i)
        turn(QPoint(0, -120));
    EXPECT_GT(knobPaints, 0) << "no notch moved the knob by a pixel";
}

TEST_F(WheelScrollLongBook, ANotchRightAfterLayoutOutOfViewStillOnlyMovesThePicture)
{
    // A new paragraph at the story's start: the pages shown are laid out at once, the window's
    // slices move the lines of the rest on, last far below the view, which is asked for nothing
    // on their account.
    m_story.caretAtStart();
    QTest::keyClick(&view(), Qt::Key_Return);
    ASSERT_TRUE(m_story.flow().layoutPending()) << "the key left nothing for the slices";
    context().setZoom(100.0);
    context().gotoPage(2, kShowAtCurrentZoom);
    context().performRedraw();
    m_story.settle();
    ASSERT_FALSE(m_story.flow().layoutPending());
    // What the last slices changed is still recorded, for a repair that has nothing to show.
    ASSERT_TRUE(m_story.document().getBodyPages().hasChangeBounds());
    ASSERT_EQ(context().pendingDrawMode(), DWM_REPAIRED_MODEL);

    PaintLog log(view());
    notch(QPoint(0, -120));
    wheelRests();
    EXPECT_EQ(log.wholeViewPaints(), 0);
    EXPECT_FALSE(log.regions.empty()) << "nothing was painted for the notch";
    const QImage shown = pw_test::onScreen(view());
    paintWhole();
    constexpr int kClipRounding = 10;
    EXPECT_EQ(pw_test::frameDifference(shown, pw_test::onScreen(view()), kClipRounding), "");
}

} // namespace
