#pragma once

// The document window on the benchmark book's long story, as the window tests that type into
// that story open it: a fixed screen, the program's application manager, the story laid out
// whole before the window shows it.

#include "ui/window/DocViewHolder.h"
#include "ui/window/DocWindowController.h"

#include "application/q7_application_manager.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/render/q7_screen_resolution.h"

#include <QSize>

#include <memory>
#include <tuple>
#include <vector>

namespace Q7_NS {
class Spread;
}

namespace pw_test {

/// A line as a reader sees it: its column, depth and characters (content indices).
using Line = std::tuple<std::size_t, double, std::vector<long>>;

/// The lines of the flow; of the containers on the given spreads only, when asked.
std::vector<Line> linesOf(Q7_NS::Flow& flow, const std::vector<const Q7_NS::Spread*>* onlyOn = nullptr);

/// A shown document window on a book of the given pages, with the seams it needs installed for
/// as long as it lives.
class LongStoryWindow {
public:
    LongStoryWindow(int pages, QSize size);
    ~LongStoryWindow();
    LongStoryWindow(const LongStoryWindow&) = delete;
    LongStoryWindow& operator=(const LongStoryWindow&) = delete;

    /// Shows the window and waits until the window system made it active (keys reach it) or
    /// only exposed it (paints reach it); false when that never came.
    bool showActive();
    bool showExposed();

    /// The text tool, with the caret before the story's first character.
    void caretAtStart();

    /// Lets the window run as it does between keys: its paints and its layout slices, until the
    /// story is laid out to its end (at most 30 s).
    void settle();

    Q7_NS::Document& document() { return *m_document; }
    Q7_NS::Flow& flow() { return *m_flow; }
    Q7_NS::DocWindowController& window() { return *m_window; }
    Q7_NS::DocPresentationContext& context() { return *m_window->getDocPresentationContext(); }
    Q7_NS::DocViewHolder& view();
    Q7_NS::ApplicationManagerImpl& manager() { return *m_manager; }

private:
    // Declared first: the application is there before anything below, and the seams outlive the
    // window, which is destroyed first.
    bool m_application;
    Q7_NS::ScreenResolutionSeam::Scoped m_screen;
    std::shared_ptr<Q7_NS::ApplicationManagerImpl> m_manager;
    Q7_NS::ApplicationManagerSeam::Scoped m_installed;
    Q7_NS::Document* m_document = nullptr;
    Q7_NS::Flow* m_flow = nullptr;
    std::unique_ptr<Q7_NS::DocWindowController> m_window;
};

} // namespace pw_test
