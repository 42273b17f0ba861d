#pragma once

#include "core_engine/text/q7_page_context_if.h"

#include <cstdint>
#include <memory>

namespace Loki {
template <class T> struct CreateUsingNew;
}

namespace Q7_NS {

class Flow;
class LE_IF;
class LEFlowContainer_IF;
class Spread;
class StyledView_IF;
class PWLocation;
struct PortrayContext;

/// A master text container laid out afresh under one body page's number. The copy's lines
/// refer to the items of the flow it was laid out from, so the flow lives as long as the copy
/// (and is destroyed after it).
struct MasterTextLayout {
    std::unique_ptr<Flow> flow;
    std::unique_ptr<LE_IF> copy;

    MasterTextLayout();
    MasterTextLayout(MasterTextLayout&&) noexcept;
    MasterTextLayout& operator=(MasterTextLayout&&) noexcept;
    ~MasterTextLayout();
};

/// Which spread, page and displayed page number a layout node lies on. One layout pass may
/// override the answers for a single node (a copy of a master text container laid out under a
/// body page's number). Process-wide; main thread only.
class PageNumberContext : public PageContext_IF {
public:
    /// Throws std::logic_error ("Dead Reference Detected") once destroyed at exit.
    static PageNumberContext& instance();

    PageNumberContext(const PageNumberContext&) = delete;
    PageNumberContext& operator=(const PageNumberContext&) = delete;

    /// Overrides the answers for host: its page number, and masterKind 1 when it counts as
    /// lying on a master spread.
    void set(const LE_IF* host, int64_t pageNumber, int64_t masterKind);
    /// Ends the override; the master kind keeps its value.
    void clear();

    /// The spread whose workspace root holds the node, or null.
    Spread* spreadOf(const LE_IF& node) const;
    bool isOnMasterSpread(const LE_IF& node) const override;
    /// The running index of the page under the centre of the node's bounds.
    int64_t pageIndexIn(const LE_IF& node, const Spread& spread) const;
    /// The displayed number of that page (-1 before the first numbered page).
    int64_t pageNumberIn(const LE_IF& node, Spread& spread) const;
    /// -1 for a node outside any spread.
    int64_t pageNumberOf(const LE_IF& node) const override;

    /// Draws a master flow container that holds page-dependent items as it reads on the body
    /// page being drawn (the document's master-body cache names the body spread). False when
    /// that does not apply, and the caller draws the container itself. The copy laid out for a
    /// body page number is kept until the master flow is laid out again, so drawing the same
    /// page again lays nothing out.
    bool portrayWithBodyPageNumber(LEFlowContainer_IF& node, StyledView_IF& view, const PWLocation& parentLocation,
                                   const PortrayContext& context, bool cull) override;
    /// A copy of the container laid out, through text layout, from its own paragraphs with
    /// page-number fields showing pageNumber. A container without laid-out text gives its bare
    /// copy and no flow. Throws what the container's clone throws.
    MasterTextLayout layoutWithPageNumber(const LEFlowContainer_IF& container, int64_t pageNumber);
    /// Drops every kept master text copy.
    void forgetMasterText();

    const LE_IF* getHost() const { return m_host; }
    int64_t getPageNumber() const { return m_pageNumber; }
    int64_t getMasterKind() const { return m_masterKind; }

private:
    PageNumberContext() = default;
    ~PageNumberContext() override = default;
    template <class> friend struct Loki::CreateUsingNew;

    /// The copy for the page number, laid out on first use; null when the container shows no
    /// page-dependent item or cannot be copied.
    LE_IF* masterTextCopy(LEFlowContainer_IF& node, int64_t pageNumber);

    const LE_IF* m_host = nullptr;
    bool m_drawingCopy = false;
    int64_t m_pageNumber = -1;
    int64_t m_masterKind = -1;
};

} // namespace Q7_NS
