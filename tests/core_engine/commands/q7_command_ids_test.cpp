// The named identifiers of the presentation and document commands: each value once, each name
// read back to its value, and the values the menus, settings and scripts keep.

#include "core_engine/commands/q7_command_ids.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace Q7_NS::test {
namespace {

// One entry of an identifier list, as the tests below walk through it.
struct Row {
    const char* name;
    long value;
};

// The macro turns each entry of the included list into a row, and #name makes the text from the
// identifier itself. An entry added to the list is therefore tested without a change here.
const Row kPresentationRows[] = {
#define Q7_PRESENTATION_COMMAND(name, value) {#name, value},
#include "core_engine/commands/q7_presentation_command_ids.def"
#undef Q7_PRESENTATION_COMMAND
};

const Row kDocumentRows[] = {
#define Q7_DOCUMENT_COMMAND(name, value) {#name, value},
#include "core_engine/commands/q7_document_command_ids.def"
#undef Q7_DOCUMENT_COMMAND
};

TEST(CommandIds, EachListHoldsEveryValueOnceAndReadsItsNamesBack)
{
    // Shared by both loops, so a value used once in each list is caught as well as one repeated
    // within a list.
    std::map<long, std::string> seen;
    for (const Row& row : kPresentationRows) {
        // A failed emplace leaves the first entry in place, so the message can name the command
        // that already has the value.
        EXPECT_TRUE(seen.emplace(row.value, row.name).second) << row.name << " repeats " << seen[row.value];
        EXPECT_EQ(presentationCommandName(row.value), row.name);
        const std::optional<PresentationCommandId> id = presentationCommandNamed(row.name);
        ASSERT_TRUE(id.has_value()) << row.name;
        EXPECT_EQ(toLong(*id), row.value);
    }
    for (const Row& row : kDocumentRows) {
        EXPECT_TRUE(seen.emplace(row.value, row.name).second) << row.name << " repeats " << seen[row.value];
        EXPECT_EQ(documentCommandName(row.value), row.name);
        const std::optional<DocumentCommandId> id = documentCommandNamed(row.name);
        ASSERT_TRUE(id.has_value()) << row.name;
        EXPECT_EQ(toLong(*id), row.value);
    }
    // Both numbers fall in gaps between used values; a gap must give an empty name and not that of
    // a neighbour.
    EXPECT_TRUE(presentationCommandName(4007).empty());
    EXPECT_TRUE(documentCommandName(6005).empty());
    EXPECT_FALSE(presentationCommandNamed("selectword").has_value()) << "names are matched exactly";
    EXPECT_FALSE(documentCommandNamed("ZoomIn").has_value()) << "each list answers for its own names";
}

TEST(CommandIds, TheValuesKeptInMenusSettingsAndScriptsStay)
{
    // The values are written out as numbers because the test above takes its expectations from the
    // lists themselves and would accept a renumbered command.
    const struct {
        long id;
        long value;
    } kept[] = {
        {toLong(PresentationCommandId::ZoomTo100), 4001},
        {toLong(PresentationCommandId::ZoomOut), 4021},
        {toLong(PresentationCommandId::ZoomToShapeSelection), 4030},
        {toLong(PresentationCommandId::GotoLastPage), 4053},
        {toLong(PresentationCommandId::SelectPointerTool), 4080},
        {toLong(PresentationCommandId::SelectZoomTool), 4092},
        {toLong(PresentationCommandId::SelectAllShapesOnCanvas), 5000},
        {toLong(PresentationCommandId::SelectAllInFlow), 5036},
        {toLong(PresentationCommandId::SelectBackwardsToFlowStart), 5065},
        {toLong(PresentationCommandId::MoveBackwardsToFlowStart), 5111},
        {toLong(DocumentCommandId::FontSizeLarger), 6000},
        {toLong(DocumentCommandId::FontSizeOnePointSmaller), 6003},
        {toLong(DocumentCommandId::JustifyLeft), 6010},
        {toLong(DocumentCommandId::JustifyLastLineRight), 6016},
    };
    // A value belongs to at most one list and the other gives an empty name, so joining the two
    // prints whichever name exists.
    for (const auto& k : kept)
        EXPECT_EQ(k.id, k.value) << presentationCommandName(k.value) << documentCommandName(k.value);
}

} // namespace
} // namespace Q7_NS::test
