#pragma once

#include "core_engine/text/q7_layout_viewers.h"

namespace Q7_NS {

class DocPresentationContext;

/// Tells text layout what a document window shows, for as long as it lives: the containers on
/// the spreads in view. The window that owns one gets the short edits; other flows and pages
/// follow in slices.
class PresentationLayoutViewer final : public LayoutViewer_IF {
public:
    /// Registers itself; the context (not owned) outlives it.
    explicit PresentationLayoutViewer(DocPresentationContext& context);
    ~PresentationLayoutViewer() override;
    PresentationLayoutViewer(const PresentationLayoutViewer&) = delete;
    PresentationLayoutViewer& operator=(const PresentationLayoutViewer&) = delete;

    long lastShownContainer(const Flow& flow) const override;

private:
    DocPresentationContext& m_context;
};

} // namespace Q7_NS
