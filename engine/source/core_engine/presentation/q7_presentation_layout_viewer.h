#pragma once

#include "core_engine/text/q7_layout_viewers.h"

#include <cstddef>
#include <functional>

namespace Q7_NS {

class DocPresentationContext;

/// Tells text layout what a document window shows, for as long as it lives: the containers on
/// the spreads in view. The window that owns one gets the short edits; other flows and pages
/// follow in slices.
class PresentationLayoutViewer final : public LayoutViewer_IF {
public:
    /// Registers itself; the context (not owned) outlives it. `leftPending` is called whenever
    /// a pass leaves layout for later (the window plans its slices then), `shownLaidOut` when
    /// pending layout was laid out for a view about to be drawn.
    explicit PresentationLayoutViewer(DocPresentationContext& context, std::function<void()> leftPending = {},
                                      std::function<void(Flow&)> shownLaidOut = {});
    ~PresentationLayoutViewer() override;
    PresentationLayoutViewer(const PresentationLayoutViewer&) = delete;
    PresentationLayoutViewer& operator=(const PresentationLayoutViewer&) = delete;

    long lastShownContainer(const Flow& flow) const override;
    void layoutLeftPending() override;
    void shownLayoutLaidOut(Flow& flow) override;

private:
    DocPresentationContext& m_context;
    std::function<void()> m_leftPending;
    std::function<void(Flow&)> m_shownLaidOut;
    /// Where the last container found in view stood in its story: where the next search starts.
    mutable std::size_t m_hint = 0;
};

} // namespace Q7_NS
