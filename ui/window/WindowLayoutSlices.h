#pragma once

#include "core_engine/presentation/q7_presentation_layout_viewer.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

namespace Q7_NS {

class DocPresentationContext;

/// Lays out, a few milliseconds at a time in the window's idle time, what an edit left for
/// later, and has the window show each slice; tells text layout what the window shows.
class WindowLayoutSlices : public QObject {
public:
    /// Short enough that a key pressed meanwhile waits no longer than a frame: the whole
    /// slice, its layout pass and the repair it asks for.
    static constexpr std::chrono::milliseconds kSliceBudget{4};
    /// What the slices are fitted to: a little under the budget, since they spread around
    /// what they aim at and a key waits for the one it arrives in.
    static constexpr std::chrono::microseconds kSliceAim{std::chrono::microseconds(kSliceBudget) * 15 / 16};

    /// The context (not owned) outlives the slices.
    explicit WindowLayoutSlices(DocPresentationContext& context, QObject* parent = nullptr);

    /// Lays out one slice now and repairs the window; false when nothing was pending.
    bool runSlice();
    bool isScheduled() const { return m_timer.isActive(); }
    /// What the next slice's layout pass may spend.
    std::chrono::steady_clock::duration passBudget() const { return m_passBudget; }

    /// The layout pass's share of the budget after a slice that took `taken` in all with the
    /// share `passBudget`: halfway to the share that would have made it take the aim, and never
    /// under a quarter of the budget or over the whole.
    static std::chrono::steady_clock::duration fittedPassBudget(std::chrono::steady_clock::duration passBudget,
                                                                std::chrono::steady_clock::duration taken);

private:
    void schedule();

    DocPresentationContext& m_context;
    std::chrono::steady_clock::duration m_passBudget{kSliceBudget};
    /// When the last slice ended, while it left more to lay out: the window paints its repair
    /// before the next slice runs.
    std::optional<std::chrono::steady_clock::time_point> m_lastSliceEnd;
    QTimer m_timer;
    PresentationLayoutViewer m_viewer;
};

} // namespace Q7_NS
