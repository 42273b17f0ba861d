#pragma once

#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/text/q7_le_flow_container_if.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace epub_test {

/// A flow container as the export reads one: the layout node it belongs to and the first
/// content item laid out in it (none: it holds no text). Everything else is inert.
class FakeFlowContainer
    : public Q7_NS::LEHostImpl<Q7_NS::LENullImpl, Q7_NS::LEFlowContainer_IF, Q7_NS::CompositeLeafImpl> {
public:
    FakeFlowContainer(Q7_NS::Flow& flow, Q7_NS::LE_IF* owner, Q7_NS::ContentPosition first, bool mapped);

    std::unique_ptr<Q7_NS::LE_IF> clone() const override { return nullptr; }
    bool isSingleLine() const override { return false; }
    Q7_NS::LEBaseline_IF* singleBaseline() override { return nullptr; }
    std::unique_ptr<Q7_NS::LEBaseline_IF> createBaselineAt(double&, const double&, const double&,
                                                           const Q7_NS::LineMetrics&) override
    {
        return nullptr;
    }
    void beginLayoutPass() override {}
    void appendBaseline(std::unique_ptr<Q7_NS::LEBaseline_IF>, const Q7_NS::LineMetrics&) override {}
    void insertBaselines(std::size_t, std::vector<std::unique_ptr<Q7_NS::LEBaseline_IF>>) override {}
    void clearBaselines() override {}
    bool removeBaselines(const Q7_NS::LEFlowContainerCursor&, const Q7_NS::LEFlowContainerCursor&) override
    {
        return false;
    }
    std::size_t baselineCount() const override { return 0; }
    long indexOfBaseline(const Q7_NS::LEBaseline_IF*) const override { return -1; }
    Q7_NS::LEBaseline_IF& baselineAt(std::size_t) const override;
    std::pair<const Q7_NS::LEFlowContainer_IF*, std::size_t> firstPosition() const override { return {this, 0}; }
    Q7_NS::LEFlowContainerCursor cursorAtStart(int mode) const override;
    Q7_NS::LEFlowContainerCursor cursorForPoint(const Q7_NS::PWPosition&, int mode) const override;
    bool hasMappedItems(int) const override { return m_mapped; }
    Q7_NS::ContentPosition firstContentPosition(int) const override { return m_mapped ? m_first : m_flow->end(); }
    Q7_NS::ContentPosition lastContentPosition(int) const override { return m_flow->end(); }
    void setOverflowMarker(bool) override {}
    bool hasOverflowMarker() const override { return false; }
    Q7_NS::ContentPosition overflowPosition() const override { return m_flow->end(); }
    void setOverflowPosition(const Q7_NS::ContentPosition&) override {}
    Q7_NS::Flow* flow() override { return m_flow; }
    const Q7_NS::Flow* flow() const override { return m_flow; }
    long flowIndex() const override { return 0; }
    Q7_NS::LE_IF* layoutContainerNode() override { return m_owner; }
    void setSelection(const Q7_NS::LEFlowContainerCursor&, const Q7_NS::LEFlowContainerCursor&, int) override {}
    void clearSelection() override {}
    void resetWrapRegion() override {}
    bool applyRunarounds(const std::set<Q7_NS::LEGraphic_IF*>&) override { return false; }

private:
    Q7_NS::Flow* m_flow;
    Q7_NS::LE_IF* m_owner;
    Q7_NS::ContentPosition m_first;
    bool m_mapped;
};

/// What a paragraph or character style of a test book looks like.
struct StyleChoice {
    std::string fontName = "FakeSans"; ///< empty: no font
    double size = 4.0;
    bool topOfContainer = false;
    int32_t justification = 0;
    double firstIndent = 0.0;
    bool underline = false;
    bool strikethrough = false;
    bool shadow = false;
    double shadowAngle = 0.0;
    double shadowOffset = 1.0;
    double shadowBlur = 0.0;
    int32_t subSuperScript = 0;
    double red = 0.0, green = 0.0, blue = 0.0;
};

Q7_NS::CSItemStyle makeItemStyle(const StyleChoice& choice);
/// Pools the style and returns its index.
int32_t itemStyle(const StyleChoice& choice);
int32_t paraStyle(const StyleChoice& choice);

/// A document of five facing A4 pages (page indices 0 | 1 2 | 3 4) with one flow built
/// paragraph by paragraph, and the layout nodes and flow containers that say where its text
/// lies.
class Book {
public:
    Book();
    ~Book();

    /// Appends text (UTF-8) in a character style.
    Book& text(const std::string& utf8, int32_t style = 0);
    Book& link(const std::string& displayText, const std::string& url, int32_t style = 0);
    Book& pageNumber(int32_t style = 0);
    /// Ends the paragraph with a separator of the paragraph style.
    Book& end(int32_t paraStyle);
    /// The URL of an internal link to the page.
    std::string pageURL(int64_t page);
    /// A text frame whose node lies on the page (its spread's first or second page); its one
    /// column holds text from the item at itemIndex, or no text when itemIndex is negative.
    void frameOnPage(int64_t page, long itemIndex, bool onMaster = false);
    /// The item at a position of the flow.
    const Q7_NS::ContentStreamItem_IF* item(std::size_t index);

    Q7_NS::Document document{210.0, 297.0, 5, 1, true};
    Q7_NS::Flow flow;

private:
    std::vector<std::unique_ptr<FakeFlowContainer>> m_containers;
    std::vector<std::unique_ptr<int>> m_containerTokens;
};

} // namespace epub_test
