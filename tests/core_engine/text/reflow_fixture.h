#pragma once

#include "text_layout_fixture.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/text/q7_column_flow_container.h"
#include "core_engine/text/q7_reflow_text_layout.h"
#include "support/recording_glyph_node_factory.h"

#include <map>
#include <ostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Q7_NS::test {

/// One laid-out line as the tests compare it: its depth, its text and where each node sits.
struct LineSnapshot {
    double depth = 0.0;
    std::string text;
    /// Per node: content index (-1 for a node of no content item), expansion index, x, y.
    std::vector<std::vector<double>> nodes;
    bool operator==(const LineSnapshot&) const = default;
};
void PrintTo(const LineSnapshot& line, std::ostream* out);

/// A flow poured through columns of the column flow container, laid out by the reflow
/// driver registered as the text layout, with the recording glyph nodes installed. Every
/// character is 1 mm wide in the fixture's paragraph style.
class ReflowTest : public TextLayoutTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A column of the flow, `width` x `height` mm with its lower-left corner at the origin.
    LEColumnFlowContainer& addColumn(Flow& flow, double width, double height);
    LEColumnFlowContainer& addColumn(double width, double height) { return addColumn(*m_flow, width, height); }
    /// Registers the fixture's style changed by `change`; returns its pool index.
    template <class Change>
    int32_t paraStyleIndex(Change change)
    {
        CSParaStyle style = paraStyle();
        change(style);
        style.updateLineHeight();
        return registerParaStyle(style);
    }
    int32_t registerParaStyle(const CSParaStyle& style);
    /// Replaces the flow's content: '\n' ends a paragraph; a final paragraph mark is added.
    /// Paragraph n takes paraStyles[n] (the last entry for the rest; none: the fixture's style).
    void setText(Flow& flow, const std::u32string& text, const std::vector<int32_t>& paraStyles = {});
    void setText(const std::u32string& text, const std::vector<int32_t>& paraStyles = {})
    {
        setText(*m_flow, text, paraStyles);
    }

    /// The text of each line of the container (trailing blanks and the paragraph mark left
    /// out, "-" for an inserted hyphen).
    static std::vector<std::string> lines(const LEFlowContainer_IF& container);
    /// Every line of every container of the flow, in order, with its container's index.
    static std::vector<std::pair<std::size_t, LineSnapshot>> snapshot(const Flow& flow);
    /// The content index of a position of the flow.
    static long indexOf(const Flow& flow, ContentPosition position);

    pw_test::RecordingGlyphNodeFactory& nodes() { return m_nodes->factory(); }

    std::unique_ptr<Flow> m_flow;
    std::vector<std::unique_ptr<LEColumnFlowContainer>> m_columns;
    int32_t m_styleIndex = 0;

private:
    ReflowTextLayout m_layout;
    std::optional<TextLayoutSeam::Scoped> m_installedLayout;
    std::unique_ptr<pw_test::ScopedGlyphNodeFactory> m_nodes;
};

} // namespace Q7_NS::test
