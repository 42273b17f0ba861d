#pragma once

#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/layout/q7_le_host.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Q7_NS {

class PageManager;

/// The four margin lines of one page of the screen model, kept as guide children so that
/// positions snap to them; rebuilt whenever the document reports a margin change. Drawn only
/// with the showMarginsAndBleed option. Its frame is the page's frame.
class LEMarginPortrayer : public LEHostImpl<LENullImpl, LE_IF, CompositeNodeImpl>, public DocumentObserverImpl {
public:
    /// pageNumber is the page's running index in its page manager.
    LEMarginPortrayer(Document& document, const PWLocation& pageLocation, int64_t pageNumber);
    ~LEMarginPortrayer() override;

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEMarginPortrayer"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    virtual void rebuild();

    void receiveMarginChange(Document&) override { rebuild(); }

private:
    Document* m_document;
    PWLocation m_pageLocation;
    int64_t m_pageNumber;
};

/// The bleed outline around one spread of the screen model (and, on two facing pages, the
/// inside bleed of each page), as guide children; rebuilt whenever the document reports a
/// bleed change. Drawn only with the showMarginsAndBleed option. Its frame is the spread's.
class LEBleedPortrayer : public LEHostImpl<LENullImpl, LE_IF, CompositeNodeImpl>, public DocumentObserverImpl {
public:
    /// Throws the page manager's Q7RangeError for an index that names no spread.
    LEBleedPortrayer(Document& document, PageManager& pageManager, std::size_t spreadIndex);
    ~LEBleedPortrayer() override;

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEBleedPortrayer"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    virtual void rebuild();

    void receiveBleedChange(Document&) override { rebuild(); }

private:
    Document* m_document;
    PageManager* m_pageManager;
    std::size_t m_spreadIndex;
};

} // namespace Q7_NS
