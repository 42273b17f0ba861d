#pragma once

#include "core_engine/presentation/q7_presentation_layout_viewer.h"

#include <QObject>
#include <QTimer>

#include <chrono>

namespace Q7_NS {

class DocPresentationContext;

/// Lays out, a few milliseconds at a time in the window's idle time, what an edit left for
/// later, and has the window show each slice; tells text layout what the window shows.
class WindowLayoutSlices : public QObject {
public:
    /// Short enough that a key pressed meanwhile waits no longer than a frame: the whole
    /// slice, its layout pass and the repair it asks for.
    static constexpr std::chrono::milliseconds kSliceBudget{4};

    /// The context (not owned) outlives the slices.
    explicit WindowLayoutSlices(DocPresentationContext& context, QObject* parent = nullptr);

    /// Lays out one slice now and repairs the window; false when nothing was pending.
    bool runSlice();
    bool isScheduled() const { return m_timer.isActive(); }

private:
    void schedule();
    /// Fits the next layout pass's share of the budget to what the last slice took in all.
    void fitPassBudget(std::chrono::steady_clock::duration taken);

    DocPresentationContext& m_context;
    std::chrono::steady_clock::duration m_passBudget{kSliceBudget};
    QTimer m_timer;
    PresentationLayoutViewer m_viewer;
};

} // namespace Q7_NS
