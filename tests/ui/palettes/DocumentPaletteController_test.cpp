/*
 * Drives the widgets of a document palette with simulated typing, clicks and direct handler calls,
 * then checks the stored values, the shown text and the undo history. Most tests build a
 * DocumentPalette, which installs an application manager, makes a document current and only then
 * creates the palette. An edit runs from widget to palette to document, and the document's
 * notifications come back through ContextRelay and the recording context. Lengths are stored in
 * millimetres whatever the working units are, so expected values are conversions by 25.4 mm to the
 * inch. Several tests save the document before an edit and require the same saved text after undo.
 */
#include "ui/palettes/DocumentPaletteController.h"

#include "inspector_palette_checks.h"
#include "palette_input.h"
#include "support/persisted.h"
#include "support/qt_test_application.h"
#include "support/recording_context.h"
#include "ui/palettes/InspectorPaletteRegistry.h"
#include "ui/palettes/PaletteManager.h"
#include "ui/palettes/QCInspectorController.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWStepper.h"

#include "application/q7_application_manager.h"
#include "application/q7_user_defaults.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Q7_NS;

namespace {

using Palette = DocumentPaletteController;

/// Passes the document's group notifications on as the context's, as the real context relays
/// them to the application manager.
class ContextRelay : public DocumentObserverImpl {
public:
    explicit ContextRelay(pw_test::RecordingPresentationContext& context) : m_context(context) {}
    void receivePageSizeChange(Document&) override { m_context.notifyAllDocumentPageSizeChange(); }
    void receiveMarginChange(Document&) override { m_context.notifyAllDocumentMarginChange(); }
    void receiveBleedChange(Document&) override { m_context.notifyAllDocumentBleedChange(); }
    void receiveGridChange(Document&) override { m_context.notifyAllDocumentGridChange(); }

private:
    // Held by reference, so the context has to outlive the relay. DocumentPalette declares its
    // context before its relay for this reason.
    pw_test::RecordingPresentationContext& m_context;
};

/// A document palette over a document made current through the application manager, in the
/// working units asked for.
struct DocumentPalette {
    // The order matters. The units are set and the context activated before the palette is
    // created, so the palette starts with a current document and the right units. No unit
    // notification is sent here because no palette exists yet to hear it; setUnits sends one for
    // later changes.
    explicit DocumentPalette(int units = kUnitsMillimetres, bool facing = false)
        : document(210.0, 297.0, 3, 1, facing)
    {
        // The fields write numbers in the user's language; these tests read them in English.
        QLocale::setDefault(QLocale::c());
        manager->getAppRuntimeConfig().setWorkingUnits(units);
        context.document = &document;
        context.pageManager = &document.getBodyPages();
        // Without this subscription a document change would not reach the context, and the palette
        // would keep showing old values after an edit or an undo.
        relay.subscribe(&document);
        manager->activatePC(context);
        palette = std::make_unique<Palette>();
    }

    // Changes the units while the palette is alive. Storing the new units is not enough on its
    // own: the notification afterwards is what lets existing fields write their numbers again.
    void setUnits(int units)
    {
        manager->getAppRuntimeConfig().setWorkingUnits(units);
        manager->getAppRuntimeConfig().notifyUnitChange();
    }

    /// Types into the field as a user does, and finishes with Return.
    static void type(PWNumberField& field, const QString& text) { pw_test::type(field, text); }
    static void type(QLineEdit& edit, const QString& text)
    {
        // Focus first, then select everything, so the typed keys replace the old text instead of
        // being added to it. Return then finishes the edit.
        edit.setFocus();
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        QTest::keyClick(&edit, Qt::Key_Return);
    }
    /// Text beyond the keys a test can press, put in as an input method does, then Return.
    static void enter(QLineEdit& edit, const QString& text)
    {
        edit.selectAll();
        edit.insert(text);
        QTest::keyClick(&edit, Qt::Key_Return);
    }

    // Gives the document's persisted form as one string. Comparing it before an edit and after
    // undo catches a leftover change in any persisted value, not just in the one the test edited.
    std::string saved() { return pw_test::persisted(document); }

    // Member order is part of the setup. Members are built from top to bottom, so the application
    // exists before any widget, and the manager exists before it is installed. They are destroyed
    // in reverse, so the palette goes first, then the relay, while the context, document and
    // manager they use are still there.
    QApplication& application = pw_test::qtTestApplication();
    std::shared_ptr<ApplicationManagerImpl> manager = std::make_shared<ApplicationManagerImpl>();
    ApplicationManagerSeam::Scoped installed{manager};
    Document document;
    pw_test::RecordingPresentationContext context;
    ContextRelay relay{context};
    std::unique_ptr<Palette> palette;
};

TEST(DocumentPalette, ShowsThePaperNameAndThePageSizeInTheWorkingUnits)
{
    // The sizes are one A4 page in different units: 210 mm / 25.4 = 8.268 inches, times 72 = 595.3
    // points, or times 6 = 49.6 picas. A paper name shaped like an identifier, in either letter
    // case, is shown as a custom size. The last case is one digit short in its final group, so it
    // counts as an ordinary name. The ampersand is doubled because Qt reads a single one in button
    // text as a shortcut mark.
    const struct {
        const char* name;
        const char* paper;
        int units;
        const char* button;
        const char* size;
    } cases[] = {
        {"no paper name", "", kUnitsMillimetres, "Custom Paper Size", "210.00 mm x 297.00 mm"},
        {"a generated paper name", "0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D", kUnitsMillimetres, "Custom Paper Size",
         "210.00 mm x 297.00 mm"},
        {"a lower-case generated name", "0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d", kUnitsPoints, "Custom Paper Size",
         "595.3 pt x 841.9 pt"},
        {"an opened document: the paper its pages match", "No name", kUnitsMillimetres, "A4",
         "210.00 mm x 297.00 mm"},
        {"a named paper, inches", "A4", kUnitsInches, "A4", "8.268\" x 11.693\""},
        {"a name with an ampersand", "Arch & Co", kUnitsMillimetres, "Arch && Co", "210.00 mm x 297.00 mm"},
        {"a named paper, decimal inches", "A4", kUnitsInchesFractions, "A4", "8.268\" x 11.693\""},
        {"almost an identifier", "0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5", kUnitsPicas,
         "0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5", "49.6 pc x 70.2 pc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentPalette doc(c.units);
        // Writing the field directly tells no observer, so the page size notification on the next
        // line is needed before the palette's text can be checked.
        doc.document.fifthName = c.paper;
        doc.document.notifyPageSizeChange();
        EXPECT_EQ(doc.palette->pageSizeButton().text().toStdString(), c.button);
        EXPECT_EQ(doc.palette->pageSizeText().text().toStdString(), c.size);
    }
}

TEST(DocumentPalette, APageSizeChangeIsShownAtOnce)
{
    // No notification is sent by hand in this test: setPageSize alone has to bring the palette up
    // to date. With the name "No name" the button text follows the measurements, so 148 x 210 mm
    // reads A5, while 123 x 77 mm matches no paper and reads as custom.
    DocumentPalette doc;
    doc.document.fifthName = "No name";
    doc.document.setPageSize(PWExtents(148.0, 210.0));
    EXPECT_EQ(doc.palette->pageSizeText().text().toStdString(), "148.00 mm x 210.00 mm");
    EXPECT_EQ(doc.palette->pageSizeButton().text().toStdString(), "A5");
    doc.document.setPageSize(PWExtents(123.0, 77.0));
    EXPECT_EQ(doc.palette->pageSizeButton().text().toStdString(), "Custom Paper Size");
}

TEST(DocumentPalette, FacingPagesNameTheSidesInsideAndOutside)
{
    // A fresh palette is built for both layouts, and the margin and bleed labels must agree. Only
    // the left and right sides change their names; the page layout is fixed when the document is
    // constructed.
    for (const bool facing : {false, true}) {
        SCOPED_TRACE(facing ? "facing" : "single");
        DocumentPalette doc(kUnitsMillimetres, facing);
        const char* inner = facing ? "Inside" : "Left";
        const char* outer = facing ? "Outside" : "Right";
        EXPECT_EQ(doc.palette->leftMarginLabel().text().toStdString(), inner);
        EXPECT_EQ(doc.palette->rightMarginLabel().text().toStdString(), outer);
        EXPECT_EQ(doc.palette->leftBleedLabel().text().toStdString(), inner);
        EXPECT_EQ(doc.palette->rightBleedLabel().text().toStdString(), outer);
    }
}

/// Every length field with what it shows.
std::vector<std::pair<PWNumberField*, std::string>> lengthTexts(Palette& p)
{
    // The order is left, right, top, bottom for margins, the same for bleeds, then cut-mark
    // length, horizontal grid and vertical grid. The expected lists in the unit test are matched
    // by index, so a field added or moved here needs the same change in all three lists.
    std::vector<std::pair<PWNumberField*, std::string>> texts;
    for (PWNumberField* field : {&p.leftMarginText(), &p.rightMarginText(), &p.topMarginText(), &p.bottomMarginText(),
                                 &p.leftBleedText(), &p.rightBleedText(), &p.topBleedText(), &p.bottomBleedText(),
                                 &p.cutMarkLengthText(), &p.horizGridSpaceText(), &p.vertGridSpaceText()})
        texts.emplace_back(field, field->stringValue().toStdString());
    return texts;
}

TEST(DocumentPalette, LoadsEveryValueAndReformatsThemWhenTheUnitsChange)
{
    // The values are picked to convert neatly where possible: 25.4 mm is 1.000 in and 72.0 pt,
    // 6.35 mm is 0.250 in and 18.0 pt. Others check rounding, such as 0.5 mm, which is 0.0197 in
    // and shows as 0.020 in, or 1.417 pt and shows as 1.4 pt.
    DocumentPalette doc;
    MarginManager& margins = doc.document.getMargins();
    margins.left = 25.4;
    margins.right = 12.7;
    margins.top = 50.8;
    margins.bottom = 0.0;
    BleedInfo& bleed = doc.document.getBleed();
    bleed.use = true;
    bleed.left = 3.0;
    bleed.right = 6.35;
    bleed.top = 2.54;
    bleed.bottom = 0.5;
    bleed.exportCutMarks = false;
    bleed.cutMarkLength = 5.08;
    Grid& grid = doc.document.getGrid();
    grid.horizontalInterval = 10.0;
    grid.verticalInterval = 2.54;
    grid.lineFrequency = 4;
    doc.document.title = "Fr\xC3\xBChjahr";
    doc.document.author = "Ana \xC3\x9F";
    // Only the margin notification is sent, although bleed, grid, title and author were also
    // written directly. The checks below still expect all of them to be shown once the unit
    // notification has followed.
    doc.document.notifyMarginChange();

    Palette& p = *doc.palette;
    const std::vector<std::string> millimetres = {"25.40 mm", "12.70 mm", "50.80 mm", "0.00 mm", "3.00 mm", "6.35 mm",
                                                  "2.54 mm",  "0.50 mm",  "5.08 mm",  "10.00 mm", "2.54 mm"};
    const std::vector<std::string> inches = {"1.000 in", "0.500 in", "2.000 in", "0.000 in", "0.118 in", "0.250 in",
                                             "0.100 in", "0.020 in", "0.200 in", "0.394 in", "0.100 in"};
    const std::vector<std::string> points = {"72.0 pt", "36.0 pt", "144.0 pt", "0.0 pt", "8.5 pt", "18.0 pt",
                                             "7.2 pt",  "1.4 pt",  "14.4 pt",  "28.3 pt", "7.2 pt"};
    for (const auto& [units, expected] : {std::pair{kUnitsMillimetres, millimetres}, std::pair{kUnitsInches, inches},
                                          std::pair{kUnitsPoints, points}}) {
        SCOPED_TRACE(units);
        doc.setUnits(units);
        EXPECT_EQ(p.currentUnits(), units);
        // Taken again in each round, after the units change, because lengthTexts copies the
        // strings and an earlier result would still hold the previous units.
        const auto shown = lengthTexts(p);
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i].second, expected[i]) << shown[i].first->objectName().toStdString();
    }
    EXPECT_TRUE(p.useBleedSwitch().isChecked());
    EXPECT_FALSE(p.useCutMarksSwitch().isChecked());
    EXPECT_EQ(p.gridLineFreqText().intValue(), 4);
    EXPECT_EQ(p.titleText().text(), QString::fromUtf8("Fr\xC3\xBChjahr"));
    EXPECT_EQ(p.authorText().text(), QString::fromUtf8("Ana \xC3\x9F"));
}

/// A typed value, where it is stored, and what it must be in millimetres.
struct Typed {
    const char* name;
    int units;
    // A function instead of a pointer, because every case builds its own palette and the field
    // does not exist yet when the table is written. The stored member reads the document in the
    // same late way.
    std::function<PWNumberField&(Palette&)> field;
    const char* text;
    std::function<double(Document&)> stored;
    double millimetres;
};

TEST(DocumentPalette, TypedLengthsAreStoredInMillimetresAsOneUndoStep)
{
    const auto left = [](Palette& p) -> PWNumberField& { return p.leftMarginText(); };
    const auto top = [](Palette& p) -> PWNumberField& { return p.topMarginText(); };
    const auto bottom = [](Palette& p) -> PWNumberField& { return p.bottomMarginText(); };
    const auto right = [](Palette& p) -> PWNumberField& { return p.rightMarginText(); };
    const auto topBleed = [](Palette& p) -> PWNumberField& { return p.topBleedText(); };
    const auto rightBleed = [](Palette& p) -> PWNumberField& { return p.rightBleedText(); };
    const auto length = [](Palette& p) -> PWNumberField& { return p.cutMarkLengthText(); };
    const auto across = [](Palette& p) -> PWNumberField& { return p.horizGridSpaceText(); };
    const auto down = [](Palette& p) -> PWNumberField& { return p.vertGridSpaceText(); };
    // The expected values are worked out by hand: 3 picas are 3 x 25.4 / 6 = 12.7 mm, and 9 points
    // are 9 x 25.4 / 72 = 3.175 mm. Grid spacing has a floor of 1 mm whatever the units: 0.01 inch
    // is 0.254 mm and 1 point is about 0.353 mm, and both are stored as 1 mm.
    const Typed cases[] = {
        {"1 inch of top margin", kUnitsInches, top, "1", [](Document& d) { return d.getMargins().top; }, 25.4},
        {"left margin in millimetres", kUnitsMillimetres, left, "12.5", [](Document& d) { return d.getMargins().left; },
         12.5},
        {"right margin in picas", kUnitsPicas, right, "3", [](Document& d) { return d.getMargins().right; }, 12.7},
        {"bottom margin in points", kUnitsPoints, bottom, "36", [](Document& d) { return d.getMargins().bottom; },
         12.7},
        {"top bleed in points", kUnitsPoints, topBleed, "9", [](Document& d) { return d.getBleed().top; }, 3.175},
        {"right bleed at its largest", kUnitsMillimetres, rightBleed, "50",
         [](Document& d) { return d.getBleed().right; }, 50.0},
        {"cut-mark length in decimal inches", kUnitsInchesFractions, length, "0.5",
         [](Document& d) { return d.getBleed().cutMarkLength; }, 12.7},
        {"grid below 1 mm", kUnitsMillimetres, across, "0.5",
         [](Document& d) { return d.getGrid().horizontalInterval; }, 1.0},
        {"grid below 1 mm in inches", kUnitsInches, down, "0.01",
         [](Document& d) { return d.getGrid().verticalInterval; }, 1.0},
        {"grid below 1 mm in points", kUnitsPoints, across, "1",
         [](Document& d) { return d.getGrid().horizontalInterval; }, 1.0},
        {"grid in inches", kUnitsInches, down, "0.25", [](Document& d) { return d.getGrid().verticalInterval; }, 6.35},
    };
    for (const Typed& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentPalette doc(c.units);
        // Bleed fields are disabled while the document uses no bleed, so it is switched on for
        // every case, and the notification lets the palette enable them. Otherwise the isEnabled
        // assertion would stop the bleed cases.
        doc.document.getBleed().use = true;
        doc.document.notifyBleedChange();
        // Clears the flag after the setup, so that the isModified check further down can only be
        // satisfied by the typed edit. The saved text is also taken after the setup, since undo
        // must return to this state and not to a new document.
        doc.document.clearModified();
        const std::string before = doc.saved();
        PWNumberField& field = c.field(*doc.palette);
        ASSERT_TRUE(field.isEnabled());
        DocumentPalette::type(field, QString::fromUtf8(c.text));
        EXPECT_NEAR(c.stored(doc.document), c.millimetres, 1e-9);
        EXPECT_EQ(doc.document.getUndoCount(), 1u);
        EXPECT_TRUE(doc.document.isModified());
        // The field shows the stored value, back in the working units.
        EXPECT_NEAR(field.floatValue() * millimetresPerUnit(c.units), c.millimetres, 1e-9);
        doc.document.undo();
        EXPECT_EQ(doc.saved(), before);
        // Compares the field's own number, not its rounded text. A 1 mm grid in inches shows as
        // 0.039 in, and 0.039 x 25.4 is only 0.9906, so a field that kept just the shown digits
        // would miss this tolerance.
        EXPECT_NEAR(field.floatValue() * millimetresPerUnit(c.units), c.stored(doc.document), 1e-9);
    }
}

TEST(DocumentPalette, ALineFrequencyBelowOneIsStoredAsOne)
{
    // The range is 1 to 100: 0 and -3 are raised to 1, and 1000 is lowered to 100. Both ways into
    // the handler are covered, by keyboard and by setting the field from code.
    const struct {
        const char* name;
        int value;
        bool typed;
        uint64_t stored;
    } cases[] = {
        {"0 set", 0, false, 1}, {"-3 set", -3, false, 1}, {"0 typed", 0, true, 1}, {"7 typed", 7, true, 7},
        {"a count past the largest", 1000, true, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentPalette doc;
        // Starts from 5 instead of the default 1. A value raised to 1 would otherwise equal the
        // stored one, count as no edit, and leave nothing for the undo check.
        doc.document.getGrid().lineFrequency = 5;
        doc.document.notifyGridChange();
        const std::string before = doc.saved();
        Palette& p = *doc.palette;
        if (c.typed) {
            DocumentPalette::type(p.gridLineFreqText(), QString::number(c.value));
        } else {
            // This route presses no key: the number goes straight into the field and the handler
            // is called directly, so the limit must be kept by the handler or the document and not
            // by the keyboard input alone.
            p.gridLineFreqText().setIntValue(c.value);
            p.changeGridLineFreqText();
        }
        EXPECT_EQ(doc.document.getGrid().lineFrequency, c.stored);
        EXPECT_EQ(p.gridLineFreqText().intValue(), static_cast<int>(c.stored));
        EXPECT_EQ(doc.document.getUndoCount(), 1u);
        doc.document.undo();
        EXPECT_EQ(doc.saved(), before);
        EXPECT_EQ(p.gridLineFreqText().intValue(), 5);
    }
}

TEST(DocumentPalette, EachStepperClickIsOneUndoStepInTheUnitsStep)
{
    // The step depends on the working units: 1 mm in millimetres, a fortieth of an inch in inches
    // (25.4 / 40 = 0.635 mm), and one point in points (25.4 / 72, about 0.353 mm). The last case
    // starts at the lower bound, so from and to are equal.
    const struct {
        const char* name;
        int units;
        std::function<PWStepper&(Palette&)> stepper;
        PWStepper::Direction direction;
        std::function<double(Document&)> stored;
        double from;
        double to;
    } cases[] = {
        {"left margin up a millimetre", kUnitsMillimetres, [](Palette& p) -> PWStepper& { return p.leftMarginStepper(); },
         PWStepper::Direction::Up, [](Document& d) { return d.getMargins().left; }, 15.0, 16.0},
        {"bottom margin down a fortieth of an inch", kUnitsInches,
         [](Palette& p) -> PWStepper& { return p.bottomMarginStepper(); }, PWStepper::Direction::Down,
         [](Document& d) { return d.getMargins().bottom; }, 15.0, 15.0 - 0.635},
        {"bottom bleed up a point", kUnitsPoints, [](Palette& p) -> PWStepper& { return p.bottomBleedStepper(); },
         PWStepper::Direction::Up, [](Document& d) { return d.getBleed().bottom; }, 0.0, 25.4 / 72.0},
        {"cut-mark length down", kUnitsMillimetres, [](Palette& p) -> PWStepper& { return p.cutMarkLengthStepper(); },
         PWStepper::Direction::Down, [](Document& d) { return d.getBleed().cutMarkLength; }, 6.0, 5.0},
        {"vertical grid up", kUnitsMillimetres, [](Palette& p) -> PWStepper& { return p.vertGridSpaceStepper(); },
         PWStepper::Direction::Up, [](Document& d) { return d.getGrid().verticalInterval; }, 5.0, 6.0},
        {"top bleed down stops at 0", kUnitsMillimetres, [](Palette& p) -> PWStepper& { return p.topBleedStepper(); },
         PWStepper::Direction::Down, [](Document& d) { return d.getBleed().top; }, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentPalette doc(c.units);
        doc.document.getBleed().use = true;
        doc.document.notifyBleedChange();
        const std::string before = doc.saved();
        // Confirms the starting value a new document has, such as 15 mm margins, a 6 mm cut-mark
        // length and a 5 mm grid. If those defaults change, the case stops here instead of
        // reporting a wrong step.
        ASSERT_NEAR(c.stored(doc.document), c.from, 1e-9);
        c.stepper(*doc.palette).click(c.direction);
        EXPECT_NEAR(c.stored(doc.document), c.to, 1e-5);
        // The stepper must be back at 0 after the click is handled, including when the bound
        // stopped the value from moving.
        EXPECT_EQ(c.stepper(*doc.palette).floatValue(), 0.0) << "the step was taken";
        // A step at the bound changes nothing and is no step of the history.
        EXPECT_EQ(doc.document.getUndoCount(), c.from == c.to ? 0u : 1u);
        // In the case at the bound the history is empty, so this undo also shows that undoing with
        // nothing to undo leaves the document as it was.
        doc.document.undo();
        EXPECT_EQ(doc.saved(), before);
    }
}

TEST(DocumentPalette, TheLineFrequencyStepperStaysWithinItsRange)
{
    DocumentPalette doc;
    Palette& p = *doc.palette;
    ASSERT_EQ(doc.document.getGrid().lineFrequency, 1u);
    // The frequency is already at its lowest value, 1, so this click must leave both the value and
    // the history alone. The two clicks up then go from 1 to 3 as separate steps, and one undo
    // returns to 2 instead of jumping back to 1.
    p.gridLineFreqStepper().click(PWStepper::Direction::Down);
    EXPECT_EQ(doc.document.getGrid().lineFrequency, 1u);
    EXPECT_EQ(doc.document.getUndoCount(), 0u);
    p.gridLineFreqStepper().click(PWStepper::Direction::Up);
    p.gridLineFreqStepper().click(PWStepper::Direction::Up);
    EXPECT_EQ(doc.document.getGrid().lineFrequency, 3u);
    EXPECT_EQ(p.gridLineFreqText().intValue(), 3);
    EXPECT_EQ(doc.document.getUndoCount(), 2u);
    doc.document.undo();
    EXPECT_EQ(doc.document.getGrid().lineFrequency, 2u);
    EXPECT_EQ(p.gridLineFreqText().intValue(), 2);
}

/// The bleed controls with whether each is on.
std::vector<bool> bleedControlsOn(Palette& p)
{
    // Holds nine entries, which is the length of the expected vectors in the next test. The
    // cut-mark length controls are left out because they depend on two switches, bleed and cut
    // marks, and are checked separately.
    std::vector<bool> on;
    for (QWidget* control : std::initializer_list<QWidget*>{
             &p.leftBleedText(), &p.leftBleedStepper(), &p.rightBleedText(), &p.rightBleedStepper(), &p.topBleedText(),
             &p.topBleedStepper(), &p.bottomBleedText(), &p.bottomBleedStepper(), &p.useCutMarksSwitch()})
        on.push_back(control->isEnabled());
    return on;
}

TEST(DocumentPalette, TheBleedSwitchesTurnTheirControlsOffKeepingTheValuesAndUndoTurnsThemBack)
{
    DocumentPalette doc;
    Palette& p = *doc.palette;
    const std::vector<bool> allOn(9, true);
    const std::vector<bool> allOff(9, false);
    EXPECT_EQ(bleedControlsOn(p), allOff) << "a new document uses no bleed";
    EXPECT_FALSE(p.cutMarkLengthText().isEnabled());

    p.useBleedSwitch().click();
    EXPECT_TRUE(doc.document.getBleed().use);
    EXPECT_EQ(bleedControlsOn(p), allOn);
    EXPECT_TRUE(p.cutMarkLengthText().isEnabled());
    EXPECT_TRUE(p.cutMarkLengthStepper().isEnabled());
    DocumentPalette::type(p.leftBleedText(), QStringLiteral("3"));
    ASSERT_EQ(doc.document.getBleed().left, 3.0);

    // The first click turns cut marks off, since they are on in a new document. This disables only
    // the cut-mark length; the switch itself and the bleed fields stay enabled.
    p.useCutMarksSwitch().click();
    EXPECT_FALSE(doc.document.getBleed().exportCutMarks);
    EXPECT_FALSE(p.cutMarkLengthText().isEnabled());
    EXPECT_FALSE(p.cutMarkLengthStepper().isEnabled());
    EXPECT_EQ(bleedControlsOn(p), allOn);

    p.useBleedSwitch().click();
    EXPECT_FALSE(doc.document.getBleed().use);
    EXPECT_EQ(bleedControlsOn(p), allOff);
    EXPECT_FALSE(p.cutMarkLengthText().isEnabled());
    // Switching bleed off disables the field but neither clears its text nor resets the stored 3
    // mm, so switching it on again loses nothing.
    EXPECT_EQ(p.leftBleedText().stringValue().toStdString(), "3.00 mm");
    EXPECT_EQ(doc.document.getBleed().left, 3.0);
    // The four steps are bleed on, left bleed 3, cut marks off and bleed off. The undos below take
    // them back in reverse order.
    EXPECT_EQ(doc.document.getUndoCount(), 4u);

    // Undo turns the switches back, and the controls they govern with them.
    doc.document.undo();
    EXPECT_TRUE(p.useBleedSwitch().isChecked());
    EXPECT_EQ(bleedControlsOn(p), allOn);
    // Bleed is on again, but cut marks are still off at this point in the history, so their length
    // stays disabled until the next undo.
    EXPECT_FALSE(p.cutMarkLengthText().isEnabled());
    doc.document.undo();
    EXPECT_TRUE(p.useCutMarksSwitch().isChecked());
    EXPECT_TRUE(p.cutMarkLengthText().isEnabled());
    // These two undos take back the left bleed value and then the first bleed click, which returns
    // the palette to its starting state. The redo afterwards replays only that first click.
    doc.document.undo();
    doc.document.undo();
    EXPECT_FALSE(p.useBleedSwitch().isChecked());
    EXPECT_EQ(bleedControlsOn(p), allOff);
    doc.document.redo();
    EXPECT_EQ(bleedControlsOn(p), allOn);
}

TEST(DocumentPalette, TitleAndAuthorAreUndoableAndShownAgainOnUndo)
{
    for (const bool author : {false, true}) {
        SCOPED_TRACE(author ? "author" : "title");
        DocumentPalette doc;
        Palette& p = *doc.palette;
        QLineEdit& field = author ? p.authorText() : p.titleText();
        // A reference to the document's own string, so the checks below see its current value
        // after the edit, undo and redo. The copy made next keeps the original for comparison.
        std::string& stored = author ? doc.document.author : doc.document.title;
        const std::string was = stored;
        const std::string before = doc.saved();
        // The literal is split before the letter e because a hexadecimal escape takes in every hex
        // digit that follows it. Joined together, the e would be read as part of the escape.
        DocumentPalette::enter(field, QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x94 \xE6\x97\xA5"));
        EXPECT_EQ(stored, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x94 \xE6\x97\xA5");
        EXPECT_TRUE(doc.document.isModified());
        EXPECT_EQ(doc.document.getUndoCount(), 1u);
        // Finishing again without a change is no edit.
        emit field.editingFinished();
        EXPECT_EQ(doc.document.getUndoCount(), 1u);
        doc.document.undo();
        EXPECT_EQ(stored, was);
        EXPECT_EQ(field.text().toStdString(), was);
        EXPECT_EQ(doc.saved(), before);
        doc.document.redo();
        EXPECT_EQ(field.text(), QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x94 \xE6\x97\xA5"));
    }
}

TEST(DocumentPalette, AnUndoneLeftMarginComesBackAndTheDocumentShowsAsEdited)
{
    DocumentPalette doc;
    Palette& p = *doc.palette;
    ASSERT_FALSE(doc.document.isModified());
    DocumentPalette::type(p.leftMarginText(), QStringLiteral("30"));
    EXPECT_EQ(doc.document.getMargins().left, 30.0);
    EXPECT_TRUE(doc.document.isModified());
    ASSERT_EQ(doc.document.getUndoCount(), 1u);
    // Undo has to restore both the stored margin and the field's text, and leave the edit
    // available to redo.
    doc.document.undo();
    EXPECT_EQ(doc.document.getMargins().left, 15.0);
    EXPECT_EQ(p.leftMarginText().stringValue().toStdString(), "15.00 mm");
    EXPECT_EQ(doc.document.getRedoCount(), 1u);
}

TEST(DocumentPalette, AFieldFinishedOnItsOwnValueIsNoEdit)
{
    DocumentPalette doc;
    Palette& p = *doc.palette;
    // Every entry equals the value a new document already has, though not always in the same
    // spelling: "5.0" is typed where the field shows two decimals and a unit. The comparison must
    // therefore be on values, not on text. The author handler is called with no typing at all.
    DocumentPalette::type(p.topMarginText(), QStringLiteral("15"));
    DocumentPalette::type(p.horizGridSpaceText(), QStringLiteral("5.0"));
    DocumentPalette::type(p.gridLineFreqText(), QStringLiteral("1"));
    DocumentPalette::type(p.titleText(), QStringLiteral("Untitled"));
    p.changeAuthorText();
    EXPECT_EQ(doc.document.getUndoCount(), 0u);
    EXPECT_FALSE(doc.document.isModified());
}

TEST(DocumentPalette, WithoutADocumentWindowEverythingIsOffAndEmpty)
{
    DocumentPalette doc;
    // Bleed is switched on first so that the disabled bleed controls further down are explained by
    // the missing window and not by the bleed switch.
    doc.document.getBleed().use = true;
    doc.document.notifyBleedChange();
    doc.manager->deactivatePC();
    Palette& p = *doc.palette;
    EXPECT_TRUE(p.pageSizeButton().text().isEmpty());
    EXPECT_TRUE(p.pageSizeText().text().isEmpty());
    for (const auto& [field, text] : lengthTexts(p))
        EXPECT_EQ(text, "") << field->objectName().toStdString();
    EXPECT_TRUE(p.gridLineFreqText().isEmpty());
    EXPECT_TRUE(p.titleText().text().isEmpty());
    EXPECT_TRUE(p.authorText().text().isEmpty());
    EXPECT_FALSE(p.useBleedSwitch().isChecked());
    EXPECT_FALSE(p.useCutMarksSwitch().isChecked());
    for (QWidget* control : std::initializer_list<QWidget*>{
             &p.pageSizeButton(), &p.pageSizeText(), &p.leftMarginText(), &p.leftMarginStepper(), &p.bottomMarginStepper(),
             &p.useBleedSwitch(), &p.topBleedText(), &p.useCutMarksSwitch(), &p.cutMarkLengthText(),
             &p.horizGridSpaceText(), &p.gridLineFreqStepper(), &p.gridAnchorPoint(), &p.titleText(), &p.authorText()})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    // A handler run anyway changes nothing.
    const std::string before = doc.saved();
    // Calls one handler each for a length field, a switch, a stepper and a text field. With no
    // current document they must return without an edit, even though the fields are now empty and
    // the switch is unchecked, which differs from what the document holds.
    p.changeLeftMarginText();
    p.changeUseBleedSwitch();
    p.changeGridLineFreqStepper();
    p.changeTitleText();
    EXPECT_EQ(doc.saved(), before);

    // The next window brings everything back.
    doc.manager->activatePC(doc.context);
    EXPECT_TRUE(p.leftMarginText().isEnabled());
    EXPECT_TRUE(p.topBleedText().isEnabled());
    // The grid anchor control stays disabled even with a current document, unlike the other
    // controls checked here.
    EXPECT_FALSE(p.gridAnchorPoint().isEnabled());
    EXPECT_EQ(p.leftMarginText().stringValue().toStdString(), "15.00 mm");
}

TEST(DocumentPalette, CommandsGoToTheDocumentOfTheCurrentWindow)
{
    DocumentPalette doc;
    Document other(100.0, 100.0, 1, 1, false);
    // No ContextRelay watches this second document, so what the palette shows of it comes from
    // activating its context.
    pw_test::RecordingPresentationContext otherContext;
    otherContext.document = &other;
    otherContext.pageManager = &other.getBodyPages();
    doc.manager->activatePC(otherContext);
    Palette& p = *doc.palette;
    EXPECT_EQ(p.pageSizeText().text().toStdString(), "100.00 mm x 100.00 mm");
    DocumentPalette::type(p.rightMarginText(), QStringLiteral("20"));
    // The edit must land only in the document that is current now. The first document, which was
    // current when the palette was created, keeps its 15 mm margin and an empty history.
    EXPECT_EQ(other.getMargins().right, 20.0);
    EXPECT_EQ(doc.document.getMargins().right, 15.0);
    EXPECT_EQ(doc.document.getUndoCount(), 0u);
    // Back in the first window, the palette shows its document again.
    other.title = "Other";
    doc.manager->activatePC(doc.context);
    EXPECT_EQ(p.titleText().text().toStdString(), "Untitled");
    EXPECT_EQ(p.pageSizeText().text().toStdString(), "210.00 mm x 297.00 mm");
}

TEST(DocumentPalette, WhatWasTypedForOneWindowStaysWithItsDocumentWhenAnotherBecomesCurrent)
{
    // The next window becomes current before the field being typed in loses the keyboard.
    DocumentPalette doc;
    Document other(100.0, 100.0, 1, 1, false);
    pw_test::RecordingPresentationContext otherContext;
    otherContext.document = &other;
    otherContext.pageManager = &other.getBodyPages();
    Palette& p = *doc.palette;
    // Neither this field nor the author field is finished with Return, so both edits are still
    // pending when the other context is activated.
    p.topMarginText().lineEdit().selectAll();
    QTest::keyClicks(&p.topMarginText().lineEdit(), QStringLiteral("40"));
    p.authorText().selectAll();
    p.authorText().insert(QStringLiteral("Jo"));
    // Activation must store the pending text in the old document before the fields load the new
    // one. In the wrong order, 40 and "Jo" would be lost or written to the other document. The two
    // fields become two undo steps.
    doc.manager->activatePC(otherContext);
    EXPECT_EQ(doc.document.getMargins().top, 40.0);
    EXPECT_EQ(doc.document.author, "Jo");
    EXPECT_EQ(doc.document.getUndoCount(), 2u);
    EXPECT_EQ(other.getMargins().top, 15.0);
    EXPECT_EQ(other.author, "Anon.");
    EXPECT_EQ(other.getUndoCount(), 0u);
    EXPECT_EQ(p.topMarginText().stringValue().toStdString(), "15.00 mm");
    EXPECT_EQ(p.authorText().text().toStdString(), "Anon.");
    // The keyboard leaving the fields afterwards finishes nothing more.
    emit p.topMarginText().lineEdit().editingFinished();
    emit p.authorText().editingFinished();
    // By now the fields hold the other document's own values, so the late signals find nothing
    // different to store and neither history grows.
    EXPECT_EQ(other.getUndoCount(), 0u);
    EXPECT_EQ(doc.document.getUndoCount(), 2u);
}

TEST(DocumentPalette, APaletteOutlivingItsDocumentTouchesNothing)
{
    DocumentPalette doc;
    Palette& p = *doc.palette;
    {
        auto gone = std::make_unique<Document>(100.0, 100.0, 1, 1, false);
        pw_test::RecordingPresentationContext goneContext;
        goneContext.document = gone.get();
        goneContext.pageManager = &gone->getBodyPages();
        doc.manager->activatePC(goneContext);
        p.titleText().selectAll();
        p.titleText().insert(QStringLiteral("Lost"));
        // The document is destroyed while its context is still current and "Lost" is still pending
        // in the title field. When the context is deactivated, the palette has to drop that text,
        // because there is no longer a document to store it in.
        gone.reset();
        // Its window goes with it; the manager is left without a context for a moment.
        doc.manager->deactivatePC();
    }
    EXPECT_FALSE(p.titleText().isEnabled());
    doc.manager->activatePC(doc.context);
    // The abandoned text must not end up in the next document either: both its title and the field
    // show the original "Untitled".
    EXPECT_EQ(doc.document.title, "Untitled");
    EXPECT_EQ(p.titleText().text().toStdString(), "Untitled");
}

TEST(DocumentPalette, TheInspectorPanelHoldsTheDocumentPaletteAndItsOpenStateIsKept)
{
    DocumentPalette doc;
    // The panel supplies its own document palette, separate from the one in doc. Here doc is
    // needed for the application, the installed manager and the current document.
    QCInspectorController panel;
    auto* const found = pw_test::inspectorPalette<DocumentPaletteController>(panel);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->paletteView().title(), QStringLiteral("Document"));
    ASSERT_NE(inspectorPalettes().find(kDocumentInspector), nullptr);
    EXPECT_TRUE(inspectorPalettes().refusedKeys().empty());

    // The getter and setter are passed as member pointers, so the shared check can work on the
    // setting that belongs to this palette.
    pw_test::expectOpenStateKept<Palette>(&PWUserDefaultsManager::docInspectorOpen,
                                          &PWUserDefaultsManager::setDocInspectorOpen);
}

} // namespace
