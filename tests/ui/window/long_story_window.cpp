/*
 * Opens a document window on the benchmark book and reads back the lines its story is laid out in.
 * The constructor lays the story out whole and hands the document to the window, keeping plain
 * pointers to the document and its flow. A test then shows the window, places the caret, sends its
 * input and calls settle(), which runs Qt's event loop until layout work stops. linesOf() needs no
 * window: it walks the flow's containers, so two layouts can be compared as values.
 */
#include "ui/window/long_story_window.h"

#include "ui/window/DocViewOrganiser.h"
#include "ui/window/WindowLayoutSlices.h"

#include "book/pw_book.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/portrayal/q7_page_number_context.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "support/fake_screen_resolution.h"
#include "support/hang_limit.h"
#include "support/qt_test_application.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>

using namespace Q7_NS;

namespace pw_test {

// The comma expression runs qtTestApplication() for its effect and stores true, so the Qt
// application exists before the later members and the window are built.
LongStoryWindow::LongStoryWindow(int pages, QSize size)
    : m_application((qtTestApplication(), true)),
      m_screen(std::make_shared<FakeScreenResolutionService>(ScreenMeasurement{400, 100, 96})),
      m_manager(std::make_shared<ApplicationManagerImpl>()),
      m_installed(m_manager)
{
    m_manager->adoptEngineRegistries();
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(pages);
    // Both pointers are taken before the move below, which leaves book null; from then on the
    // window holds the document they point into.
    m_document = book.get();
    m_flow = &pw_book::bookFlow(*book);
    m_flow->resetLayout();
    m_flow->relayout();
    m_window = std::make_unique<DocWindowController>(std::move(book), "book.pwd");
    // The test owns the window; closing it must not delete it under the test.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->resize(size);
}

LongStoryWindow::~LongStoryWindow() = default;

bool LongStoryWindow::showActive()
{
    m_window->show();
    m_window->activateWindow();
    return QTest::qWaitForWindowActive(m_window.get());
}

bool LongStoryWindow::showExposed()
{
    m_window->show();
    m_window->activateWindow();
    return QTest::qWaitForWindowExposed(m_window.get());
}

void LongStoryWindow::caretAtStart()
{
    context().setTool(kTextToolId);
    FlowCursor caret(m_flow);
    caret.setIterator(m_flow->begin());
    context().selection().setTextSelection(caret, true);
}

void LongStoryWindow::settle()
{
    QElapsedTimer waited;
    waited.start();
    // Both conditions count: the flow may still wait for layout, or a slice may still be queued.
    // When the limit passes, the loop ends without a failure, so a caller that needs the full
    // layout has to check it.
    while ((m_flow->layoutPending() || m_window->layoutSlices()->isScheduled()) &&
           waited.elapsed() < pw_test::hangLimitMs(30000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Five more rounds, at least 25 ms of waiting together, let paints and other events posted by
    // the last slice run.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(5);
    }
}

DocViewHolder& LongStoryWindow::view() { return *m_window->organiser().docViewHolder(); }

std::vector<Line> linesOf(Flow& flow, const std::vector<const Spread*>* onlyOn)
{
    std::vector<const ContentStreamItem_IF*> items(flow.begin(), flow.end());
    // An item that is not in the flow gets items.size(), one past the last valid index. Each
    // lookup searches from the front, so the cost grows with the story's length.
    const auto indexOf = [&items](const ContentStreamItem_IF* item) {
        return static_cast<long>(std::find(items.begin(), items.end(), item) - items.begin());
    };
    std::vector<Line> lines;
    const std::vector<LEFlowContainer_IF*>& containers = flow.flowContainers();
    for (std::size_t c = 0; c < containers.size(); ++c) {
        // A null onlyOn takes all containers, while an empty vector takes none. Skipped containers
        // still count in c, so a line in the third container carries column 2 with or without the
        // filter.
        if (onlyOn) {
            const Spread* spread = PageNumberContext::instance().spreadOf(*containers[c]);
            if (std::find(onlyOn->begin(), onlyOn->end(), spread) == onlyOn->end())
                continue;
        }
        for (std::size_t i = 0; i < containers[c]->baselineCount(); ++i) {
            const LEBaseline_IF& baseline = containers[c]->baselineAt(i);
            std::vector<long> text;
            std::unique_ptr<IterRO_IF<LE_IF*>> children = baseline.getChildIteratorRO();
            // Children without the content item interface add no index; a baseline with only such
            // children still yields a line, with an empty text.
            for (children->first(); !children->isAtEnd(); children->next())
                if (const auto* item = interfaceCast<LE_CSItem_IF>(*children->current(), kLECSItemInterface))
                    text.push_back(indexOf(*item->contentPosition()));
            lines.emplace_back(c, baseline.depth(), std::move(text));
        }
    }
    return lines;
}

} // namespace pw_test
