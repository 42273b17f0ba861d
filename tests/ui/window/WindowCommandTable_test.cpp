// The window command table: every row's tag is named and held by one row only, every row sits
// in a menu that exists, and the tag names read back to their values; every standard key of the
// table has keys on the desktop the suite runs on (the generic one of a plain window manager by
// the suite's run under xvfb-run), and no two commands share a key.

#include "ui/window/WindowCommandTable.h"

#include "support/qt_test_application.h"
#include "ui/services/StandardKeys.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <iostream>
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

namespace {

std::string titleOf(const WindowCommandRow& row)
{
    return row.title != nullptr ? row.title : (row.name != nullptr ? row.name : nameOfTag(row.tag.value));
}

std::string text(const QKeySequence& keys) { return keys.toString(QKeySequence::PortableText).toStdString(); }

/// Every key the row answers to: its shortcut, made of the desktop's keys, or of those Linux
/// users expect, for a standard key; then its further keys.
QList<QKeySequence> keysOf(const WindowCommandRow& row, bool expectedOnly)
{
    const bool standard = row.keys.standard != QKeySequence::UnknownKey;
    QList<QKeySequence> keys{expectedOnly && standard ? StandardKeys::expected(row.keys.standard) : row.keys.sequence()};
    if (row.moreKeys != nullptr)
        keys += QKeySequence::listFromString(QString::fromUtf8(row.moreKeys));
    keys.removeAll(QKeySequence());
    return keys;
}

} // namespace

TEST(WindowCommandKeys, EveryStandardKeyOfTheTableHasKeysAndTheDesktopsOwnStay)
{
    pw_test::qtTestApplication();
    // The suite's run under xvfb-run is there for the scheme of a plain window manager; it
    // would check nothing of it under another one.
    if (qEnvironmentVariableIsSet("PW_EXPECT_GENERIC_KEYS")) {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(QKeySequence(QKeySequence::SaveAs).isEmpty()) << "not the generic key scheme";
    }
    std::string listed;
    for (const WindowCommandRow& row : windowCommandRows()) {
        if (row.keys.standard == QKeySequence::UnknownKey)
            continue;
        const QKeySequence desktop(row.keys.standard);
        const QKeySequence shortcut = row.keys.sequence();
        listed += titleOf(row) + " " + text(shortcut) + (desktop.isEmpty() ? " (the desktop names none)" : "") + "; ";
        EXPECT_FALSE(shortcut.isEmpty()) << titleOf(row) << " has no keys";
        if (!desktop.isEmpty()) {
            EXPECT_EQ(text(shortcut), text(desktop)) << titleOf(row) << ": the desktop's own keys give way";
        }
        EXPECT_FALSE(StandardKeys::expected(row.keys.standard).isEmpty())
            << titleOf(row) << " would have no keys on a desktop that names none";
    }
    // The keys the desktops that name them give, and their users look for where it does not.
    const struct {
        QKeySequence::StandardKey key;
        const char* keys;
    } expected[] = {{QKeySequence::SaveAs, "Ctrl+Shift+S"}, {QKeySequence::FullScreen, "F11"},
                    {QKeySequence::Quit, "Ctrl+Q"}};
    for (const auto& c : expected) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(text(StandardKeys::expected(c.key)), c.keys);
        if (QKeySequence(c.key).isEmpty()) {
            EXPECT_EQ(text(StandardKeys::keys(c.key)), c.keys);
        }
    }
    std::cout << "[ keys     ] " << QGuiApplication::platformName().toStdString() << ": " << listed << "\n";
}

TEST(WindowCommandKeys, NoTwoCommandsShareAKey)
{
    pw_test::qtTestApplication();
    // Once with the keys of the desktop the suite runs on, once as on a desktop that names none.
    for (const bool expectedOnly : {false, true}) {
        SCOPED_TRACE(expectedOnly ? "the keys expected where the desktop names none" : "the desktop's keys");
        std::map<std::string, std::string> owners;
        for (const WindowCommandRow& row : windowCommandRows()) {
            if (row.tag.value == kSeparator)
                continue;
            for (const QKeySequence& keys : keysOf(row, expectedOnly)) {
                const auto [owner, first] = owners.emplace(text(keys), titleOf(row));
                EXPECT_TRUE(first) << text(keys) << " is the key of both " << owner->second << " and " << titleOf(row);
            }
        }
    }
}
