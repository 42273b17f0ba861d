// The identifier lists keep the values that scripts, settings and the platform's cursor table
// name: a row moved or renumbered in a list shows here, by name.

#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/presentation/q7_tool_if.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS::test {
namespace {

// Each row's value goes through nameOf and must come back as that row's name; unnamed is a value
// from a gap in the numbering, for which nameOf must return null. The caller has to state Value,
// because a braced list of rows cannot deduce it and the bare number passed as unnamed would make
// it int.
template <class Value, class NameOf>
void expectNames(const std::vector<std::pair<Value, const char*>>& rows, NameOf nameOf, Value unnamed)
{
    for (const auto& [value, name] : rows) {
        const char* found = nameOf(value);
        // A null result ends this helper, since no string can be made from it. The remaining rows
        // then go unchecked, but the calling test carries on.
        ASSERT_NE(found, nullptr) << name;
        // Going through std::string compares the text; two plain char pointers would be compared
        // by address.
        EXPECT_EQ(std::string(found), name) << value;
    }
    EXPECT_EQ(nameOf(unnamed), nullptr);
}

TEST(IdentifierTables, ToolIdentifiersKeepTheValuesScriptsName)
{
    // The rows leave gaps, and only 2, between kTextToolId and kRotateToolId, is checked to have
    // no name.
    expectNames<long>({{0, "kPointerToolId"},
                       {1, "kTextToolId"},
                       {3, "kRotateToolId"},
                       {5, "kTextOnPathToolId"},
                       {6, "kReshapeToolId"},
                       {7, "kFlowLinkToolId"},
                       {10, "kLineSegToolId"},
                       {11, "kMultiLineToolId"},
                       {12, "kCurveToolId"},
                       {13, "kScribbleToolId"},
                       {15, "kImageToolId"},
                       {16, "kTextBoxToolId"},
                       {30, "kZoomToolId"},
                       {100, "kFirstShapeToolId"}},
                      toolIdName, 2);
    EXPECT_EQ(std::string(toolEventName(kToolEventContextNotification)), "kToolEventContextNotification");
    // 10 is kLineSegToolId in the tool list above but names no event, so tools and events are
    // numbered separately.
    EXPECT_EQ(toolEventName(10), nullptr);
}

TEST(IdentifierTables, CursorIdentifiersKeepTheValuesThePlatformMaps)
{
    // 9 falls between MCID_CLOSED_HAND (8) and MCID_TEXT_CURSOR (10) and must stay without a name.
    expectNames<uint16_t>({{0, "MCID_UNSET"},
                           {1, "MCID_ARROW"},
                           {3, "MCID_CROSSHAIR"},
                           {5, "MCID_HAND"},
                           {8, "MCID_CLOSED_HAND"},
                           {10, "MCID_TEXT_CURSOR"},
                           {13, "MCID_TEXT_CURSOR_PATH_PLUS"},
                           {20, "MCID_GRAPHIC_DRAG"},
                           {24, "MCID_VERT_DRAG"},
                           {30, "MCID_ZOOMIN"},
                           {31, "MCID_ZOOMOUT"},
                           {40, "MCID_BOUNDED_FLOW_IN_CURSOR"},
                           {43, "MCID_PATH_FLOW_OUT_CURSOR"},
                           {50, "MCID_NO_ENTRY_CURSOR"},
                           {52, "MCID_DRAG_COPY_CURSOR"},
                           {60, "MCID_ARROW_HEAD"},
                           {61, "MCID_ARROW_HEAD_INVERSE"},
                           {62, "MCID_RESIZE_ARROW_NO_ENTRY"}},
                          mouseCursorName, 9);
}

TEST(IdentifierTables, PortrayOptionsKeepTheBitsTheDisplayOptionsToggle)
{
    // These values are bit numbers, not masks; 14, between ShowHyperlinks and DrawImages, must
    // have no name.
    expectNames<int>({{2, "ShowTextSelection"},
                      {3, "ShowShapeOutlines"},
                      {4, "ShowMarginsAndBleed"},
                      {5, "ShowColumnsAndGutters"},
                      {6, "ShowInvisibleFlowItems"},
                      {9, "ShowBaselineGuides"},
                      {10, "OutlineGlyphInkBoxes"},
                      {11, "ShowGrid"},
                      {12, "ShowRunarounds"},
                      {13, "ShowHyperlinks"},
                      {15, "DrawImages"},
                      {16, "ShowTextShadows"},
                      {17, "ShowShapeShadows"},
                      {18, "FastDrawing"},
                      {19, "DesaturateStrokeAndFillColour"},
                      {20, "ShowImageType"},
                      {21, "ShowImageColouredBackground"},
                      {22, "ShowStrokeAndFillColour"}},
                     portrayOptionName, 14);
    // ShowGrid is bit 11, and 1 shifted left by 11 is 0x800; bit 22 gives 0x400000 in the same
    // way. This ties the mask constants to the rows above, so the two cannot drift apart.
    EXPECT_EQ(kShowGrid, uint64_t{0x800}) << "the mask is the bit's power of two";
    EXPECT_EQ(kShowStrokeAndFillColour, uint64_t{0x400000});
}

} // namespace
} // namespace Q7_NS::test
