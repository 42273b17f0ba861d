// The document setting commands: each sets its one field, tells the group it changed both ways,
// marks the document edited, undoes to the very file it started from, and refuses a value the
// setting cannot take without touching the document.

#include "core_engine/commands/q7_document_setting_commands.h"
#include "core_engine/document/q7_document.h"
#include "support/persisted.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

/// The group notifications a document sends, by name, in order.
class GroupObserver : public DocumentObserverImpl {
public:
    // The edit mark is logged with the groups in one vector, so a test checks its place before the
    // group as well as its presence.
    void receiveEditStatusChange(Document&) override { log.push_back("edited"); }
    void receiveMarginChange(Document&) override { log.push_back("margin"); }
    void receiveBleedChange(Document&) override { log.push_back("bleed"); }
    void receiveGridChange(Document&) override { log.push_back("grid"); }
    void receiveModelChange(Document&) override { log.push_back("model"); }
    void receivePageSizeChange(Document&) override { log.push_back("page size"); }
    std::vector<std::string> log;
};

// Formats with the default six significant digits, enough to compare the short values of the table
// as text. Flags pass through double as well and read "0" or "1".
std::string text(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// One row of the table. The getters return different types, so every value is compared as text,
// and a factory makes a new command for each use.
struct Setting {
    const char* name;
    std::function<std::unique_ptr<DocCMD_IF>()> make;
    std::function<std::string(Document&)> read;
    // The default of a new document. It is checked before the command runs, so a changed default
    // fails there and not in the undo check.
    const char* before;
    const char* after;
    /// What the observers hear after the edit mark, each way.
    const char* group;
};

// Each value differs from its default, or the command would leave the file unchanged and the test
// could not see it. The rows also mark what is allowed: a margin of 0, an empty author, and a
// bottom margin of 500 on a page 297 high.
const Setting kSettings[] = {
    {"left margin", [] { return std::make_unique<DocCMD_SetLeftMargin>(25.4); },
     [](Document& d) { return text(d.getMargins().left); }, "15", "25.4", "margin"},
    {"right margin", [] { return std::make_unique<DocCMD_SetRightMargin>(0.0); },
     [](Document& d) { return text(d.getMargins().right); }, "15", "0", "margin"},
    {"top margin", [] { return std::make_unique<DocCMD_SetTopMargin>(31.75); },
     [](Document& d) { return text(d.getMargins().top); }, "15", "31.75", "margin"},
    {"bottom margin", [] { return std::make_unique<DocCMD_SetBottomMargin>(500.0); },
     [](Document& d) { return text(d.getMargins().bottom); }, "15", "500", "margin"},
    {"use bleed", [] { return std::make_unique<DocCMD_SetUseBleed>(true); },
     [](Document& d) { return text(d.getBleed().use); }, "0", "1", "bleed"},
    {"left bleed", [] { return std::make_unique<DocCMD_SetLeftBleed>(3.0); },
     [](Document& d) { return text(d.getBleed().left); }, "0", "3", "bleed"},
    {"right bleed", [] { return std::make_unique<DocCMD_SetRightBleed>(3.5); },
     [](Document& d) { return text(d.getBleed().right); }, "0", "3.5", "bleed"},
    {"top bleed", [] { return std::make_unique<DocCMD_SetTopBleed>(50.0); },
     [](Document& d) { return text(d.getBleed().top); }, "0", "50", "bleed"},
    {"bottom bleed", [] { return std::make_unique<DocCMD_SetBottomBleed>(0.25); },
     [](Document& d) { return text(d.getBleed().bottom); }, "0", "0.25", "bleed"},
    {"cut marks", [] { return std::make_unique<DocCMD_SetExportCutMarks>(false); },
     [](Document& d) { return text(d.getBleed().exportCutMarks); }, "1", "0", "bleed"},
    {"cut-mark length", [] { return std::make_unique<DocCMD_SetCutMarkLength>(9.0); },
     [](Document& d) { return text(d.getBleed().cutMarkLength); }, "6", "9", "bleed"},
    {"horizontal grid", [] { return std::make_unique<DocCMD_SetGridHorizontalInterval>(12.5); },
     [](Document& d) { return text(d.getGrid().horizontalInterval); }, "5", "12.5", "grid"},
    {"vertical grid", [] { return std::make_unique<DocCMD_SetGridVerticalInterval>(1.0); },
     [](Document& d) { return text(d.getGrid().verticalInterval); }, "5", "1", "grid"},
    {"grid line frequency", [] { return std::make_unique<DocCMD_SetGridLineFrequency>(uint64_t{4}); },
     [](Document& d) { return std::to_string(d.getGrid().lineFrequency); }, "1", "4", "grid"},
    {"title", [] { return std::make_unique<DocCMD_SetDocumentTitle>("Sommerfest \xC3\xBC" "ber alles"); },
     [](Document& d) { return d.title; }, "Untitled", "Sommerfest \xC3\xBC" "ber alles", nullptr},
    {"author", [] { return std::make_unique<DocCMD_SetDocumentAuthor>(""); }, [](Document& d) { return d.author; },
     "Anon.", "", nullptr},
};

TEST(DocumentSettingCommands, EachSetsItsFieldTellsItsGroupAndUndoesToTheSameFile)
{
    for (const Setting& setting : kSettings) {
        SCOPED_TRACE(setting.name);
        // A new document for each row, so the defaults in the table hold and no earlier setting
        // can hide a wrong field.
        Document document(210.0, 297.0, 3, 1, true);
        GroupObserver observer;
        observer.subscribe(&document);
        // The written form covers the whole document, so the comparison after undo also catches a
        // command that changed a second field and did not put it back.
        const std::string before = persisted(document);
        ASSERT_EQ(setting.read(document), setting.before);

        ASSERT_NE(document.executeCommand(setting.make()), nullptr);
        EXPECT_EQ(setting.read(document), setting.after);
        EXPECT_TRUE(document.isModified());
        EXPECT_EQ(document.getUndoCount(), 1u);
        // The order matters: the edit mark comes first, then the group. Exactly one group may
        // follow, so a command that tells a neighbouring group as well fails here.
        std::vector<std::string> once{"edited"};
        if (setting.group)
            once.push_back(setting.group);
        EXPECT_EQ(observer.log, once);
        EXPECT_NE(persisted(document), before);

        // Cleared so that the undo is judged alone. It sends the group once more but no second
        // edit mark.
        observer.log.clear();
        ASSERT_NE(document.undo(), nullptr);
        EXPECT_EQ(setting.read(document), setting.before);
        EXPECT_EQ(persisted(document), before);
        // Undoing is a change of its own: the windows and palettes hear the group again.
        EXPECT_EQ(observer.log, setting.group ? std::vector<std::string>{setting.group} : std::vector<std::string>{});

        // Redo must leave a state that can be undone again: the second undo has to reach the same
        // file as the first.
        ASSERT_NE(document.redo(), nullptr);
        EXPECT_EQ(setting.read(document), setting.after);
        document.undo();
        EXPECT_EQ(persisted(document), before);
    }
}

TEST(DocumentSettingCommands, ACopyCarriesTheValueAndRunsOnItsOwn)
{
    Document document(210.0, 297.0, 1, 1, false);
    // The original is const and never run, so the value found in the document at the end can only
    // have come through the clone.
    const DocCMD_SetTopBleed original(4.0);
    std::unique_ptr<DocCMD_IF> copy = original.clone();
    EXPECT_EQ(copy->getName(), "DocCMD_SetTopBleed");
    EXPECT_EQ(copy->getKind(), DocCMD_IF::kStructure);
    document.executeCommand(std::move(copy));
    EXPECT_EQ(document.getBleed().top, 4.0);
}

TEST(DocumentSettingCommands, AValueTheSettingCannotTakeIsRefusedUnrun)
{
    // Every ordered comparison with NaN is false, so a check that only asks whether the value is
    // below 0 would let it through. It needs cases of its own for the margin and the grid
    // interval.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The limits differ by setting: a margin may be 0 but not -0.01, while a grid interval or line
    // frequency must be above 0. Bleed has to be finite as well.
    const struct {
        const char* name;
        std::function<std::unique_ptr<DocCMD_IF>()> make;
    } cases[] = {
        {"negative margin", [] { return std::make_unique<DocCMD_SetLeftMargin>(-0.01); }},
        {"margin not a number", [nan] { return std::make_unique<DocCMD_SetBottomMargin>(nan); }},
        {"endless bleed", [infinity] { return std::make_unique<DocCMD_SetRightBleed>(infinity); }},
        {"negative cut-mark length", [] { return std::make_unique<DocCMD_SetCutMarkLength>(-6.0); }},
        {"grid interval 0", [] { return std::make_unique<DocCMD_SetGridHorizontalInterval>(0.0); }},
        {"negative grid interval", [] { return std::make_unique<DocCMD_SetGridVerticalInterval>(-5.0); }},
        {"grid interval not a number", [nan] { return std::make_unique<DocCMD_SetGridVerticalInterval>(nan); }},
        {"grid line frequency 0", [] { return std::make_unique<DocCMD_SetGridLineFrequency>(uint64_t{0}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document document(210.0, 297.0, 2, 1, false);
        GroupObserver observer;
        observer.subscribe(&document);
        const std::string before = persisted(document);
        // The refusal shows as a null result, as with any invalid command. The checks after it
        // make sure that the file, history, edit mark and observers saw nothing of the attempt.
        EXPECT_EQ(document.executeCommand(c.make()), nullptr);
        EXPECT_EQ(persisted(document), before);
        EXPECT_EQ(document.getUndoCount(), 0u);
        EXPECT_FALSE(document.isModified());
        EXPECT_TRUE(observer.log.empty());
    }
}

TEST(DocumentSettingCommands, TheGridLinesFollowTheSpacingBothWays)
{
    // The new values lie away from the defaults of 5 for both intervals and 1 for the frequency,
    // far enough for the number of lines to change.
    const struct {
        const char* name;
        std::function<std::unique_ptr<DocCMD_IF>()> make;
    } cases[] = {
        {"horizontal interval", [] { return std::make_unique<DocCMD_SetGridHorizontalInterval>(10.0); }},
        {"vertical interval", [] { return std::make_unique<DocCMD_SetGridVerticalInterval>(2.5); }},
        {"line frequency", [] { return std::make_unique<DocCMD_SetGridLineFrequency>(uint64_t{3}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document document(210.0, 297.0, 1, 1, false);
        // The lines are counted as children of the grid's line host, so the test sees the lines
        // really built and not just the stored spacing.
        const std::size_t lines = document.getGrid().getLineHost().childList().size();
        ASSERT_GT(lines, 0u);
        document.executeCommand(c.make());
        // Only a difference is asked for, not an exact count, so the check holds for a wider
        // spacing, a narrower one and a new frequency alike.
        EXPECT_NE(document.getGrid().getLineHost().childList().size(), lines);
        document.undo();
        // The original count must return without any further call, so undo has to rebuild the
        // lines itself and not just restore the number.
        EXPECT_EQ(document.getGrid().getLineHost().childList().size(), lines);
    }
}

} // namespace
} // namespace Q7_NS::test
