#include "ui/window/long_story_window.h"

#include "ui/window/DocViewOrganiser.h"
#include "ui/window/WindowLayoutSlices.h"

#include "book/pw_book.h"
#include "support/fake_screen_resolution.h"
#include "support/qt_test_application.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

using namespace Q7_NS;

namespace pw_test {

LongStoryWindow::LongStoryWindow(int pages, QSize size)
    : m_application((qtTestApplication(), true)),
      m_screen(std::make_shared<FakeScreenResolutionService>(ScreenMeasurement{400, 100, 96})),
      m_manager(std::make_shared<ApplicationManagerImpl>()),
      m_installed(m_manager)
{
    m_manager->adoptEngineRegistries();
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(pages);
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

void LongStoryWindow::settle()
{
    QElapsedTimer waited;
    waited.start();
    while ((m_flow->layoutPending() || m_window->layoutSlices()->isScheduled()) && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(5);
    }
}

DocViewHolder& LongStoryWindow::view() { return *m_window->organiser().docViewHolder(); }

} // namespace pw_test
