// The styler handles that the text styling commands keep: deep copies that stay usable after
// the handle they were taken from is gone.

#include "core_engine/commands/q7_stylers.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_cs_para_style.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Q7_NS::test {
namespace {

/// Adds its step to the tracking; counts the live copies.
class TrackingStyler : public CSItemStyler_IF {
public:
    // Shared by every instance. Both constructors raise it and the destructor lowers it, so it
    // tells how many stylers exist at the moment.
    static int alive;
    explicit TrackingStyler(double step) : m_step(step) { ++alive; }
    // Written out because the implicit copy would not raise the count while its destructor still
    // lowered it, which would drive the count below zero.
    TrackingStyler(const TrackingStyler& other) : CSItemStyler_IF(), m_step(other.m_step) { ++alive; }
    ~TrackingStyler() override { --alive; }
    std::unique_ptr<CSItemStyler_IF> clone() const override { return std::make_unique<TrackingStyler>(*this); }
    // Adds instead of setting, so the result also tells how often and with which step a style was
    // treated.
    void apply(CSItemStyle& style) const override { style.tracking += m_step; }
    std::string getName() const override { return "TrackingStyler"; }

private:
    double m_step;
};
int TrackingStyler::alive = 0;

/// Indents a paragraph's left edge.
class IndentStyler : public CSParaStyler_IF {
public:
    std::unique_ptr<CSParaStyler_IF> clone() const override { return std::make_unique<IndentStyler>(*this); }
    void apply(CSParaStyle& style) const override { style.layout.left_indent += 5.0; }
    std::string getName() const override { return "IndentStyler"; }
};

TEST(Stylers, AHandleClonedFromAnotherStaysUsableWhenTheOtherGoes)
{
    {
        auto first = std::make_unique<CSItemStyler>(std::make_unique<TrackingStyler>(0.5));
        std::unique_ptr<CSItemStyler_IF> copy = first->clone();
        // Starts with a step of its own, 9.0, so that the assignment has something to replace.
        CSItemStyler assigned(std::make_unique<TrackingStyler>(9.0));
        assigned = *first;
        // The three are those of first, copy and assigned. The styler with step 9.0 was destroyed
        // by the assignment; otherwise there would be four.
        EXPECT_EQ(TrackingStyler::alive, 3) << "each handle holds its own styler";
        first.reset();
        CSItemStyle style = CSParaStyle().itemStyle;
        copy->apply(style);
        assigned.apply(style);
        // Twice 0.5, once from each remaining handle. A leftover step of 9.0 would give 9.5.
        EXPECT_DOUBLE_EQ(style.tracking, 1.0);
        EXPECT_EQ(copy->getName(), "TrackingStyler");
    }
    // Checked after the block has closed, when each handle is gone: a styler still counted here
    // would be a leak.
    EXPECT_EQ(TrackingStyler::alive, 0);

    auto paragraph = std::make_unique<CSParaStyler>(std::make_unique<IndentStyler>());
    std::unique_ptr<CSParaStyler_IF> copy = paragraph->clone();
    paragraph.reset();
    CSParaStyle style;
    copy->apply(style);
    EXPECT_DOUBLE_EQ(style.layout.left_indent, 5.0);
    EXPECT_EQ(copy->getName(), "IndentStyler");

    // Null is refused when the handle is made, so the error appears there and not at a later
    // apply.
    EXPECT_THROW(CSItemStyler(nullptr), Q7ProgramError);
    EXPECT_THROW(CSParaStyler(nullptr), Q7ProgramError);
}

} // namespace
} // namespace Q7_NS::test
