#pragma once

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/portrayal/q7_full_doc.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Q7_NS {

class PWView_IF;
class StyledView_IF;
struct PortrayContext;

/// The layout tree a document window shows: a root holding one full-document node over the
/// context's current pages, and the look-ups of spreads and pages under a position or by index.
class MainModel final : public MainModel_IF {
public:
    /// Empty until the first rebuild; the context (not owned) outlives the model.
    explicit MainModel(DocPresentationContext_IF& context);
    MainModel(const MainModel&) = delete;
    MainModel& operator=(const MainModel&) = delete;
    ~MainModel() override;

    /// Discards the whole tree and builds it again for the context's document and current page
    /// manager. Every node handed out before is gone.
    void rebuild();
    /// Draws the tree through the view at the origin.
    void portray(StyledView_IF& view, const PortrayContext& portrayContext);
    /// The spread or page under a model position; -1 when there is none.
    int64_t pickSpreadIndex(PWView_IF& view, const PWPosition& position);
    int64_t pickPageIndex(PWView_IF& view, const PWPosition& position);
    /// The nodes of a spread or page; null for an index that names none (-1 included).
    LE_IF* getSpreadCanvas(int64_t spreadIndex);
    LE_IF* getSpreadNode(int64_t spreadIndex) override;
    LE_IF* getPageHolder(int64_t pageIndex);
    /// The spread node's location in the model; the identity without one.
    PWLocation getSpreadLocation(int64_t spreadIndex);
    /// The spreads the view may show, as the range [first, end) of spread indices: every spread
    /// whose canvas or contents the view shows lies in it. Found from the canvases' places down
    /// the model, so that asking costs the same in a book of two thousand pages as in one of
    /// two; a model whose canvases are not stacked in spread order answers every spread.
    std::pair<std::size_t, std::size_t> spreadsNearView(const PWView_IF& view) const;

    LE_IF& getRoot() { return m_root; }
    /// Every spread canvas and every page holder, depth first, parents before children.
    const std::vector<LE_IF*>& getSpreadCanvases() const { return m_spreadCanvases; }
    const std::vector<LE_IF*>& getPageHolders() const { return m_pageHolders; }

private:
    /// Notes where every canvas lies, after a rebuild.
    void indexSpans();

    DocPresentationContext_IF* m_context;
    LEGroupHost m_root;
    std::vector<LE_IF*> m_spreadCanvases;
    std::vector<LE_IF*> m_pageHolders;
    /// Where each spread's canvas and contents lie down the model, by spread index, and the
    /// box around them all; only while m_stacked (each spread below the one before).
    std::vector<StackedSpan> m_spans;
    PWBounds m_spanBox;
    bool m_stacked = false;
};

/// Appends the node and its descendants that support the interface id, depth first with a node
/// before its children (the tool pickers collect their nodes the same way).
void collectNodesSupporting(LE_IF& node, int interfaceId, std::vector<LE_IF*>& nodes);

} // namespace Q7_NS
