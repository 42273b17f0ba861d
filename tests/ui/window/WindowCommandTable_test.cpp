// The window command table: every row's tag is named and held by one row only, every row sits
// in a menu that exists, and the tag names read back to their values.

#include "ui/window/WindowCommandTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace Q7_NS;

namespace {

/// The name of a tag in whichever list holds it; empty when none does.
std::string nameOfTag(int tag)
{
    if (!windowTagName(tag).empty())
        return std::string(windowTagName(tag));
    if (!presentationCommandName(tag).empty())
        return std::string(presentationCommandName(tag));
    if (!documentCommandName(tag).empty())
        return std::string(documentCommandName(tag));
    if (tag >= kPointSizeTagFirst && tag <= kPointSizeTagLast)
        return std::to_string(tag - kPointSizeTagBase) + " pt";
    return {};
}

} // namespace

TEST(WindowCommandTable, EveryRowHasANamedTagOfItsOwnInAMenuThatExists)
{
    ASSERT_FALSE(windowMenuRows().empty());
    ASSERT_FALSE(windowCommandRows().empty());
    std::set<std::string> menus;
    for (const WindowMenuRow& menu : windowMenuRows()) {
        EXPECT_TRUE(menus.insert(menu.key).second) << "two menus named " << menu.key;
        if (menu.parent != nullptr) {
            EXPECT_TRUE(menus.contains(menu.parent)) << menu.key << " comes before its parent " << menu.parent;
        }
    }
    std::set<int> tags;
    std::set<std::string> names;
    for (const WindowCommandRow& row : windowCommandRows()) {
        if (row.menu != nullptr) {
            EXPECT_TRUE(menus.contains(row.menu)) << "no menu " << row.menu;
        }
        if (row.tag.value == kSeparator) {
            EXPECT_NE(row.menu, nullptr) << "a separator outside the menus";
            continue;
        }
        if (row.tag.value == 0) {
            ASSERT_NE(row.name, nullptr) << "an item with neither tag nor name: " << (row.title ? row.title : "");
            EXPECT_TRUE(names.insert(row.name).second) << "two items named " << row.name;
            EXPECT_NE(row.menu, nullptr) << row.name << " can be reached from nowhere";
            continue;
        }
        EXPECT_EQ(row.name, nullptr) << row.tag.value;
        EXPECT_FALSE(nameOfTag(row.tag.value).empty()) << "tag " << row.tag.value << " has no name";
        EXPECT_TRUE(tags.insert(row.tag.value).second) << "two rows for " << nameOfTag(row.tag.value);
        EXPECT_EQ(&windowCommandRow(row.tag), &row) << nameOfTag(row.tag.value) << " is found by its tag";
        if (row.menu != nullptr) {
            EXPECT_NE(row.title, nullptr) << nameOfTag(row.tag.value);
        }
    }
    for (const WindowMenuRow& menu : windowMenuRows())
        if (menu.tag.value != 0) {
            EXPECT_FALSE(nameOfTag(menu.tag.value).empty()) << menu.key;
        }
}

TEST(WindowCommandTable, TagsWithoutARowTakeTheRuleOfTheirRange)
{
    const struct {
        CommandTag tag;
        bool runsSomething;
        bool hasState;
    } cases[] = {
        {PresentationCommandId::ZoomTo200, true, false},      // a registered command without an item
        {PresentationCommandId::SelectForwardsOneWord, true, false},
        {pointSizeTag(17), true, true},                       // a size the menu does not list
        {DocumentCommandId::JustifyLeft, true, true},
        {6005, true, false},                                  // between the document commands
        {WindowTag::ArrangementDocThumbs, true, false},       // its own row
        {18193, false, false},
        {511, false, false},
    };
    for (const auto& c : cases) {
        const WindowCommandRow& row = windowCommandRow(c.tag);
        EXPECT_EQ(row.perform != nullptr, c.runsSomething) << c.tag.value;
        EXPECT_EQ(row.state != nullptr, c.hasState) << c.tag.value;
    }
}

TEST(WindowCommandTable, TagNamesReadBackToTheirValues)
{
    std::map<int, std::string> seen;
    const struct {
        const char* name;
        int value;
    } rows[] = {
#define PW_WINDOW_TAG(name, value) {#name, value},
#include "ui/window/WindowCommandTags.def"
#undef PW_WINDOW_TAG
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(seen.emplace(row.value, row.name).second) << row.name << " repeats the value of " << seen[row.value];
        EXPECT_EQ(windowTagName(row.value), row.name);
        const std::optional<WindowTag> tag = windowTagNamed(row.name);
        ASSERT_TRUE(tag.has_value()) << row.name;
        EXPECT_EQ(static_cast<int>(*tag), row.value);
    }
    // The values kept in settings and scripts.
    EXPECT_EQ(static_cast<int>(WindowTag::Undo), 41);
    EXPECT_EQ(static_cast<int>(WindowTag::Inspectors), 99);
    EXPECT_EQ(static_cast<int>(WindowTag::RemoveSpread), 166);
    EXPECT_EQ(static_cast<int>(WindowTag::Rotate90Clockwise), 240);
    EXPECT_EQ(static_cast<int>(WindowTag::ArrangementDocThumbs), 1205);
    EXPECT_FALSE(windowTagNamed("NoSuchCommand").has_value());
    EXPECT_TRUE(windowTagName(7).empty());
}
