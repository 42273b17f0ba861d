/*
 * Drives a corner palette over a small in-memory document and checks both directions: what the
 * controls show for a selection, and what using a control writes back. Most tests build a
 * CornerPalette fixture from a list of corner settings, select graphics by index, then act on the
 * palette's widgets and read the graphics, the undo count or the persisted document. The fixture
 * installs its own application manager, and the palette learns of changes through notices sent by
 * hand, so a test that expects reloaded controls after a command or an undo has to call
 * reselected() first. Expected slider positions come from a logarithmic size scale whose upper end
 * depends on units and corner type.
 */
#include "ui/palettes/CornerPaletteController.h"

#include "inspector_palette_checks.h"
#include "palette_input.h"
#include "support/geometry.h"
#include "support/persisted.h"
#include "support/qt_test_application.h"
#include "support/recording_context.h"
#include "ui/palettes/InspectorPaletteRegistry.h"
#include "ui/palettes/PaletteManager.h"
#include "ui/palettes/QCInspectorController.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWStepper.h"
#include "ui/widgets/PWTriStateSwitch.h"

#include "application/q7_application_manager.h"
#include "application/q7_user_defaults.h"
#include "core_engine/commands/q7_record_lookup.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/shapes/q7_corner_settings.h"
#include "core_engine/shapes/q7_shape.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Q7_NS;

namespace {

using Palette = CornerPaletteController;

/// The corner settings a test rectangle starts with.
struct Corner {
    // Tests fill this struct by position, so reordering the members would silently change their
    // meaning. An empty brace list gives corners that are on, of radius type and 10 per cent in
    // size; {false} gives the same with corners off.
    bool on = true;
    int type = PWCornerRadius;
    int units = PWCornerPercent;
    // Read as per cent or as millimetres, depending on units; the number itself is the same in
    // both.
    double size = 10.0;
    int smoothing = 0;
    bool match = false;
    unsigned ranges = PWAngleAll;
};

/// A one-page document of rectangles, one per corner setting, current through the
/// application manager, with a corner palette following it.
struct CornerPalette {
    explicit CornerPalette(const std::vector<Corner>& corners) : document(210.0, 297.0, 1, 1, false)
    {
        // Appending in list order makes a corner's position in the list its stacking index, which
        // select() and graphic() rely on.
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const Corner& c = corners[i];
            auto graphic = makeDefaultShapeDE(
                std::make_unique<GenericShape>(PWPathDef(test::box(0, 0, 40, 20)), false));
            // The shapes are 20 high and placed 30 apart, so they don't overlap: the first sits at
            // 20, the second at 50.
            graphic->setLocation(PWLocation(PWPosition(20, 20 + 30.0 * static_cast<double>(i)), PWOrientation(0.0)));
            graphic->setHasFillets(c.on);
            graphic->setFilletType(c.type);
            graphic->setSizeUnits(c.units);
            graphic->setFilletSize(c.size);
            graphic->setSmoothing(c.smoothing);
            graphic->setMatchSmallest(c.match);
            graphic->setFilletAngleRange(c.ranges);
            graphic->update();
            layer().appendGraphic(std::move(graphic));
        }
        // The context needs its document and page manager before activatePC() hands it to the
        // manager.
        context.document = &document;
        context.pageManager = &document.getBodyPages();
        manager->activatePC(context);
        // Made last, so that the palette starts with an active context already in place.
        palette = std::make_unique<Palette>();
    }

    WorkspaceLayer& layer() { return document.getBodyPages().getSpread(0).getWorkspace().getLayer(0); }
    // Looks the graphic up under the document root, whereas select() picks it under the layout
    // root. Both use the same index.
    DE_IF& graphic(int index) { return childAt(*layer().getDocumentRoot().asDE(), index); }

    /// Selects exactly these graphics (stacking indices), as a click on the page does.
    void select(const std::vector<int>& indices)
    {
        // Clearing first makes the call replace the selection; an empty list therefore deselects
        // everything and still sends the notice.
        context.selection.graphics.clear();
        for (int index : indices)
            context.selection.addGraphic(&childAt(layer().getLayoutRoot(), index), false);
        context.notifyAllSelectionChange();
    }
    /// The real context tells of the selection it restores after a command.
    void reselected() { context.notifyAllSelectionChange(); }

    void setWorkingUnits(int units)
    {
        // Storing the unit and telling listeners about it are separate calls; the value has to be
        // in place before the notice, since a listener may read it at once.
        manager->getAppRuntimeConfig().setWorkingUnits(units);
        manager->getAppRuntimeConfig().notifyUnitChange();
    }

    // Gives the document in persisted form, so two calls can be compared to show that nothing at
    // all changed, including attributes a test does not name.
    std::string saved() { return pw_test::persisted(document); }

    // The order of these members matters. The QApplication has to exist before any widget, and the
    // manager has to be installed before the document and palette are built. Destruction runs in
    // reverse, so the palette goes first, then the context with its pointers into the document,
    // then the document, and the manager's installation ends after them.
    QApplication& application = pw_test::qtTestApplication();
    std::shared_ptr<ApplicationManagerImpl> manager = std::make_shared<ApplicationManagerImpl>();
    ApplicationManagerSeam::Scoped installed{manager};
    Document document;
    pw_test::RecordingPresentationContext context;
    std::unique_ptr<Palette> palette;
};

// Returns the type whose button is on, or -1 if none is. Button indices are the corner type values
// themselves, so the result compares directly with a PWCorner constant. A second checked button
// records a failure, but the scan goes on.
int checkedType(const Palette& p)
{
    int found = -1;
    for (int type = 0; type < 8; ++type)
        if (p.cornerButton(type).isChecked()) {
            EXPECT_EQ(found, -1) << "two type buttons on";
            found = type;
        }
    return found;
}

// Rebuilds the angle mask from the buttons: button n stands for bit n, so buttons 0 and 4 give 1 +
// 16 = 17. The result compares directly with getFilletAngleRange().
unsigned checkedAngles(const Palette& p)
{
    unsigned bits = 0;
    for (int bit = 0; bit < 6; ++bit)
        if (p.angleButton(bit).isChecked())
            bits |= 1U << bit;
    return bits;
}

// Gives the three group captions in the order round, straight, loop. The group holding the checked
// type shows that type's name and the others keep their general caption.
std::vector<std::string> labels(const Palette& p)
{
    return {p.roundCornerName().text().toStdString(), p.straightCornerName().text().toStdString(),
            p.loopCornerName().text().toStdString()};
}

// Loads one graphic per case and checks the whole palette against it, then checks that loading
// left the document and its undo list alone.
TEST(CornerPalette, ShowsTheSelectedCornerAsItIs)
{
    const struct {
        const char* name;
        Corner corner;
        int workingUnits;
        int type;
        std::vector<std::string> labels;
        // Smoothing applies to some types, here chamfer and notch. For the others the slider is
        // off and shows 0 whatever is stored: the ear case stores 4 and still expects 0.
        bool smoothingOn;
        int smoothing;
        int segment;
        const char* field;
        // Position is 1000 × log(size) / log(largest), rounded. With 100 per cent as largest, 30
        // gives 1000 × 1.477 / 2 = 739. Twist reaches 1000 per cent, so 150 gives 1000 × 2.176 / 3
        // = 725. Exact sizes reach 5000 mm, so 2.54 mm gives 109. A size of 0 has no logarithm and
        // stands at 0, as does 1.
        int sliderPosition;
        // Follows the units: the control is on for the exact cases and off for the per cent ones.
        bool matchOn;
    } cases[] = {
        {"ear", {true, PWCornerEar, PWCornerPercent, 30.0, 4}, kUnitsMillimetres, PWCornerEar,
         {"Rounds", "Straights", "Ear"}, false, 0, 0, "30 %", 739, false},
        {"chamfer smoothed", {true, PWCornerChamfer, PWCornerPercent, 10.0, 3}, kUnitsMillimetres, PWCornerChamfer,
         {"Rounds", "Chamfer", "Loops"}, true, 3, 0, "10 %", 500, false},
        {"notch", {true, PWCornerNotch, PWCornerPercent, 100.0, 40}, kUnitsMillimetres, PWCornerNotch,
         {"Rounds", "Notch", "Loops"}, true, 40, 0, "100 %", 1000, false},
        {"scoop", {true, PWCornerScoop, PWCornerPercent, 1.0}, kUnitsMillimetres, PWCornerScoop,
         {"Scoop", "Straights", "Loops"}, false, 0, 0, "1 %", 0, false},
        // A per cent size above what the type takes shows as its largest; the document keeps it.
        {"radius above its largest", {true, PWCornerRadius, PWCornerPercent, 150.0}, kUnitsMillimetres,
         PWCornerRadius, {"Radius", "Straights", "Loops"}, false, 0, 0, "100 %", 1000, false},
        {"twist takes ten times more", {true, PWCornerTwist, PWCornerPercent, 150.0}, kUnitsMillimetres,
         PWCornerTwist, {"Rounds", "Straights", "Twist"}, false, 0, 0, "150 %", 725, false},
        {"exact in inches", {true, PWCornerKnot, PWCornerExact, 2.54, 0, true}, kUnitsInches, PWCornerKnot,
         {"Rounds", "Straights", "Knot"}, false, 0, 1, "0.100 in", 109, true},
        {"exact nothing", {true, PWCornerSwirl, PWCornerExact, 0.0}, kUnitsMillimetres, PWCornerSwirl,
         {"Rounds", "Straights", "Swirl"}, false, 0, 1, "0.00 mm", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CornerPalette corner({c.corner});
        corner.setWorkingUnits(c.workingUnits);
        // Taken before the selection, so the comparison at the end covers everything that loading
        // does.
        const std::string before = corner.saved();
        corner.select({0});
        Palette& p = *corner.palette;
        EXPECT_EQ(p.enableCorners().checkState(), Qt::Checked);
        EXPECT_EQ(checkedType(p), c.type);
        EXPECT_EQ(labels(p), c.labels);
        EXPECT_EQ(p.smoothSlider().isEnabled(), c.smoothingOn);
        EXPECT_EQ(p.smoothSlider().value(), c.smoothing);
        EXPECT_EQ(p.selectedUnitSegment(), c.segment);
        EXPECT_EQ(p.filletSizeText().stringValue().toStdString(), c.field);
        EXPECT_EQ(p.filletSizeSlider().value(), c.sliderPosition);
        EXPECT_EQ(p.enableMatchAllToSmallest().isEnabled(), c.matchOn);
        EXPECT_EQ(p.enableMatchAllToSmallest().checkState(), c.corner.match ? Qt::Checked : Qt::Unchecked);
        EXPECT_EQ(checkedAngles(p), c.corner.ranges);
        for (int type = 0; type < 8; ++type)
            EXPECT_TRUE(p.cornerButton(type).isEnabled());
        // Loading never writes to the document.
        EXPECT_EQ(corner.saved(), before);
        EXPECT_EQ(corner.document.getUndoCount(), 0U);
    }
}

// Apart from the on/off switch, the controls need every selected graphic to have corners. One
// graphic without them is enough to turn the rest off, and the controls must also drop the values
// shown for the previous selection.
TEST(CornerPalette, WithoutCornersToShowTheControlsAreOffAndCleared)
{
    const struct {
        const char* name;
        std::vector<Corner> corners;
        std::vector<int> selected;
        bool noContext;
        // The switch stays usable whenever a graphic is selected, even with its corners off,
        // because it is the way to turn them on.
        bool switchOn;
        Qt::CheckState switchState;
    } cases[] = {
        {"nothing selected", {{}}, {}, false, false, Qt::Unchecked},
        {"no document window", {{}}, {0}, true, false, Qt::Unchecked},
        {"corners off", {{false}}, {0}, false, true, Qt::Unchecked},
        {"corners on one of two", {{true}, {false}}, {0, 1}, false, true, Qt::PartiallyChecked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CornerPalette corner(c.corners);
        // The first graphic is shown first where it has corners, so that clearing is seen.
        corner.select({0});
        // In the no-context case this selects the same graphic again, so the clearing there has to
        // come from the deactivation that follows.
        corner.select(c.selected);
        if (c.noContext)
            corner.manager->deactivatePC();
        Palette& p = *corner.palette;
        EXPECT_EQ(p.enableCorners().isEnabled(), c.switchOn);
        EXPECT_EQ(p.enableCorners().checkState(), c.switchState);
        EXPECT_EQ(checkedType(p), -1);
        EXPECT_EQ(labels(p), (std::vector<std::string>{"Rounds", "Straights", "Loops"}));
        for (int type = 0; type < 8; ++type)
            EXPECT_FALSE(p.cornerButton(type).isEnabled());
        // The list type is spelled out because the controls are of different classes, and a bare
        // brace list of their pointers would have no common type to deduce.
        for (QWidget* control :
             std::initializer_list<QWidget*>{&p.smoothSlider(), &p.unitTypeChooser(), &p.filletSizeText(),
                                             &p.filletSizeSlider(), &p.enableMatchAllToSmallest()})
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        EXPECT_EQ(p.smoothSlider().value(), 0);
        EXPECT_EQ(p.filletSizeSlider().value(), 0);
        EXPECT_EQ(p.enableMatchAllToSmallest().checkState(), Qt::Unchecked);
        EXPECT_EQ(checkedAngles(p), 0U);
        EXPECT_EQ(p.filletSizeText().placeholder(), QString());
        for (int bit = 0; bit < 6; ++bit)
            EXPECT_FALSE(p.angleButton(bit).isEnabled());
    }
}

// Mixed values are shown as such instead of the first graphic's value, with one exception: whether
// the match control is on follows the first graphic's units.
TEST(CornerPalette, GraphicsInDifferentUnitsShowNoSegmentAndAnEmptySize)
{
    // Both corners carry the number 20, so the units alone must be enough to make the size count
    // as mixed.
    const Corner percent{true, PWCornerRadius, PWCornerPercent, 20.0};
    const Corner exact{true, PWCornerRadius, PWCornerExact, 20.0};
    const struct {
        const char* name;
        std::vector<Corner> corners;
        bool matchOn;
    } cases[] = {
        {"per cent first", {percent, exact}, false},
        {"exact first", {exact, percent}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CornerPalette corner(c.corners);
        // The first alone shows its segment, which the pair must take back.
        corner.select({0});
        // Stops the test here if no segment was on, since the check for -1 below would then prove
        // nothing.
        ASSERT_NE(corner.palette->selectedUnitSegment(), -1);
        corner.select({0, 1});
        Palette& p = *corner.palette;
        EXPECT_EQ(p.selectedUnitSegment(), -1);
        EXPECT_TRUE(p.filletSizeText().isEmpty());
        EXPECT_EQ(p.filletSizeText().placeholder(), QStringLiteral("<mult>"));
        // A mixed size can still be overwritten, so the field stays enabled while empty.
        EXPECT_TRUE(p.filletSizeText().isEnabled());
        EXPECT_EQ(p.enableMatchAllToSmallest().isEnabled(), c.matchOn);
    }
    // Sizes that differ in one unit also leave the field empty, but the segment stands.
    CornerPalette sizes({{true, PWCornerRadius, PWCornerPercent, 20.0}, {true, PWCornerRadius, PWCornerPercent, 30.0}});
    sizes.select({0, 1});
    // Segment 0 is per cent and segment 1 is exact.
    EXPECT_EQ(sizes.palette->selectedUnitSegment(), 0);
    EXPECT_TRUE(sizes.palette->filletSizeText().isEmpty());
    // Match flags that differ show mixed.
    CornerPalette matches({{true, 0, PWCornerExact, 5.0, 0, true}, {true, 0, PWCornerExact, 5.0, 0, false}});
    matches.select({0, 1});
    EXPECT_EQ(matches.palette->enableMatchAllToSmallest().checkState(), Qt::PartiallyChecked);
}

/// The attributes a palette action may change, read from one graphic.
struct Read {
    bool on;
    int type;
    int smoothing;
    int units;
    double size;
    bool match;
    unsigned ranges;
};

// Copies the attributes out in the member order of Read. Smoothing and units are neighbouring
// ints, so swapping them would compile and mislead the checks.
Read read(const DE_IF& g)
{
    return {g.getHasFillets(), g.getFilletType(),    g.getSmoothing(),        g.getSizeUnits(),
            g.getFilletSize(), g.getMatchSmallest(), g.getFilletAngleRange()};
}

// Each case performs one action on the whole selection and expects exactly one undo step, however
// many graphics it touched. The check runs on each graphic in turn, and a single undo must then
// restore the saved document.
TEST(CornerPalette, EveryActionIsOneUndoableCommandOnEverySelectedGraphic)
{
    // The first two corners differ in their angle range alone, so the other controls show a common
    // value to start from. The differing ranges reveal whose mask an angle click builds on.
    const Corner first{true, PWCornerChamfer, PWCornerPercent, 20.0, 5, false, PWAngleAcute};
    const Corner second{true, PWCornerChamfer, PWCornerPercent, 20.0, 5, false, PWAngleReflexHigh};
    // One tenth of an inch, stored as 2.54 mm. A step up is expected to reach 0.125 in, which is
    // 3.175 mm. The case for the match control uses it too, because that control is on for exact
    // units.
    const Corner inches{true, PWCornerRadius, PWCornerExact, 2.54, 0, false, PWAngleAll};
    using Act = std::function<void(Palette&)>;
    using Check = std::function<void(const Read&)>;
    const struct {
        const char* name;
        std::vector<Corner> corners;
        int workingUnits;
        Act act;
        Check check;
    } cases[] = {
        {"switch off", {first, second}, kUnitsMillimetres, [](Palette& p) { p.enableCorners().click(); },
         [](const Read& r) { EXPECT_FALSE(r.on); }},
        {"switch over mixed corners turns all on", {first, {false}}, kUnitsMillimetres,
         [](Palette& p) { p.enableCorners().click(); }, [](const Read& r) { EXPECT_TRUE(r.on); }},
        {"type button", {first, second}, kUnitsMillimetres, [](Palette& p) { p.cornerButton(PWCornerKnot).click(); },
         [](const Read& r) { EXPECT_EQ(r.type, PWCornerKnot); }},
        {"smoothing key step", {first, second}, kUnitsMillimetres,
         [](Palette& p) { p.smoothSlider().triggerAction(QAbstractSlider::SliderSingleStepAdd); },
         [](const Read& r) { EXPECT_EQ(r.smoothing, 6); }},
        {"exact segment", {first, second}, kUnitsMillimetres, [](Palette& p) { p.unitSegment(1).click(); },
         [](const Read& r) {
             // Switching segments changes the meaning of the number and not the number: 20 per
             // cent becomes 20 mm.
             EXPECT_EQ(r.units, PWCornerExact);
             EXPECT_DOUBLE_EQ(r.size, 20.0) << "the size is not converted";
         }},
        {"typed size", {first, second}, kUnitsMillimetres,
         [](Palette& p) { pw_test::type(p.filletSizeText(), QStringLiteral("35")); },
         [](const Read& r) { EXPECT_DOUBLE_EQ(r.size, 35.0); }},
        {"typed size in inches", {inches}, kUnitsInches,
         [](Palette& p) { pw_test::type(p.filletSizeText(), QStringLiteral("0.5")); },
         [](const Read& r) { EXPECT_NEAR(r.size, 12.7, 1e-5); }},
        {"per cent stepper", {first, second}, kUnitsMillimetres,
         [](Palette& p) { p.filletSizeStepper().click(PWStepper::Direction::Down); },
         [](const Read& r) { EXPECT_DOUBLE_EQ(r.size, 19.0); }},
        {"exact stepper in inches", {inches}, kUnitsInches,
         [](Palette& p) { p.filletSizeStepper().click(PWStepper::Direction::Up); },
         [](const Read& r) { EXPECT_EQ(r.size, static_cast<double>(3.175F)); }},
        {"size slider page step", {first, second}, kUnitsMillimetres,
         [](Palette& p) {
             // Sets the page to 100 positions, so the expected size does not depend on the
             // slider's own page step.
             p.filletSizeSlider().setPageStep(100);
             p.filletSizeSlider().triggerAction(QAbstractSlider::SliderPageStepAdd);
         },
         [](const Read& r) {
             // 20 % stands at 651 of 1000; a page on, 751 stands for 10^(2 × 0.751).
             EXPECT_NEAR(r.size, std::pow(10.0, 2.0 * 0.751), 1e-3);
         }},
        {"match smallest", {inches}, kUnitsMillimetres, [](Palette& p) { p.enableMatchAllToSmallest().click(); },
         [](const Read& r) { EXPECT_TRUE(r.match); }},
        // Every graphic gets the first graphic's ranges with the one bit changed.
        {"angle on", {first, second}, kUnitsMillimetres, [](Palette& p) { p.angleButton(1).click(); },
         [](const Read& r) { EXPECT_EQ(r.ranges, unsigned{PWAngleAcute | PWAngleRight}); }},
        {"angle off", {first, second}, kUnitsMillimetres, [](Palette& p) { p.angleButton(0).click(); },
         [](const Read& r) { EXPECT_EQ(r.ranges, 0U); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CornerPalette corner(c.corners);
        corner.setWorkingUnits(c.workingUnits);
        std::vector<int> all;
        for (std::size_t i = 0; i < c.corners.size(); ++i)
            all.push_back(static_cast<int>(i));
        corner.select(all);
        // Taken after selecting, so the comparison after the undo measures the action alone.
        const std::string before = corner.saved();
        c.act(*corner.palette);
        EXPECT_EQ(corner.document.getUndoCount(), 1U);
        for (int index : all) {
            SCOPED_TRACE(index);
            c.check(read(corner.graphic(index)));
        }
        // One call has to bring back all the graphics, which also shows that they were changed by
        // a single command.
        corner.document.undo();
        EXPECT_EQ(corner.saved(), before);
    }
}

// Checks that a drag reaches the document on release and not on the way, for both sliders in turn.
TEST(CornerPalette, ASliderDragIsOneStep)
{
    // Chamfer is a type with smoothing, so the smoothing slider is on and both sliders can be
    // dragged.
    CornerPalette corner({{true, PWCornerChamfer, PWCornerExact, 10.0, 0}});
    corner.select({0});
    const std::string before = corner.saved();
    Palette& p = *corner.palette;
    for (QSlider* slider : {&p.smoothSlider(), &p.filletSizeSlider()}) {
        SCOPED_TRACE(slider->objectName().toStdString());
        slider->setSliderDown(true);
        // Visits 1, 8, 15 and so on up to 50, giving several intermediate positions that must
        // leave no undo step.
        for (int position = 1; position <= 50; position += 7)
            slider->setSliderPosition(position);
        EXPECT_EQ(corner.document.getUndoCount(), 0U) << "nothing is sent while the knob is held";
        slider->setSliderPosition(50);
        slider->setSliderDown(false);
        EXPECT_EQ(corner.document.getUndoCount(), 1U);
        corner.document.undo();
        // Reloads the palette from the restored document, so that the press and release below
        // start from the stored value and not from position 50.
        corner.reselected();
        EXPECT_EQ(corner.saved(), before);
        // Pressed and let go where it was: nothing changed, nothing to undo.
        slider->setSliderDown(true);
        // For the size slider this guards against rounding: 10 mm stands at position 270, which
        // reads back as about 9.97 mm. Sending the position on an unmoved release would alter the
        // size.
        slider->setSliderDown(false);
        EXPECT_EQ(corner.document.getUndoCount(), 0U) << "a knob let go where it was left an undo step";
    }
    // The exact scale runs from 1 to 5000 mm: the midpoint is the square root of 5000.
    pw_test::drag(p.filletSizeSlider(), {Palette::kSizeSliderSteps / 2});
    // Half of the logarithmic scale is 5000 to the power 0.5, about 70.71 mm.
    EXPECT_NEAR(corner.graphic(0).getFilletSize(), std::sqrt(5000.0), 1e-3);
}

// The inverse of the loading test: a dragged position is turned into a size as the largest size
// raised to position / 1000.
TEST(CornerPalette, TheSizeSliderScaleFollowsTheUnitsAndTheType)
{
    const struct {
        const char* name;
        Corner corner;
        int position;
        // The largest size is 1000 for twist per cent, 100 for radius per cent and 5000 for exact.
        // Position 0 is a special case: the formula would give 1, but 0 is stored.
        double size;
    } cases[] = {
        {"twist per cent, midpoint", {true, PWCornerTwist, PWCornerPercent, 5.0}, 500, std::sqrt(1000.0)},
        {"radius per cent, right end", {true, PWCornerRadius, PWCornerPercent, 5.0}, 1000, 100.0},
        {"exact, midpoint", {true, PWCornerRadius, PWCornerExact, 5.0}, 500, std::sqrt(5000.0)},
        {"the start is no size", {true, PWCornerRadius, PWCornerExact, 5.0}, 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CornerPalette corner({c.corner});
        corner.select({0});
        pw_test::drag(corner.palette->filletSizeSlider(), {c.position});
        // The tolerance is relative above 1 and absolute below it: 0.1 for a size of 100, and
        // 0.001 for a size of 0, where a relative one would leave no room.
        EXPECT_NEAR(corner.graphic(0).getFilletSize(), c.size, 1e-3 * std::max(1.0, c.size));
    }
}

// Covers the lower end and the rounding of steps. Typed negative sizes become 0, and steps down do
// not go below 0. A per cent step lands on a whole number, so one step up from 20.6 gives 21 and
// not 21.6.
TEST(CornerPalette, SizesOutsideTheBoundsAreKeptWithinThem)
{
    const struct {
        const char* name;
        Corner corner;
        std::function<void(Palette&)> act;
        double size;
    } cases[] = {
        {"a negative typed size is none", {true, PWCornerRadius, PWCornerPercent, 20.0},
         [](Palette& p) {
             // Puts the number straight into the field and then calls the palette's handler,
             // instead of sending keystrokes as pw_test::type() is used for elsewhere.
             p.filletSizeText().setFloatValue(-4.0);
             p.changeSizeTextControl();
         },
         0.0},
        {"a negative typed exact size is none", {true, PWCornerRadius, PWCornerExact, 20.0},
         [](Palette& p) {
             p.filletSizeText().setFloatValue(-4.0);
             p.changeSizeTextControl();
         },
         0.0},
        {"a per cent step below 0 keeps the size", {true, PWCornerRadius, PWCornerPercent, 0.0},
         [](Palette& p) { p.filletSizeStepper().click(PWStepper::Direction::Down); }, 0.0},
        {"a per cent step sends the whole per cent", {true, PWCornerRadius, PWCornerPercent, 20.6},
         [](Palette& p) { p.filletSizeStepper().click(PWStepper::Direction::Up); }, 21.0},
        {"an exact step below 0 stops at 0", {true, PWCornerRadius, PWCornerExact, 0.5},
         [](Palette& p) { p.filletSizeStepper().click(PWStepper::Direction::Down); }, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CornerPalette corner({c.corner});
        corner.select({0});
        c.act(*corner.palette);
        EXPECT_NEAR(corner.graphic(0).getFilletSize(), c.size, 1e-6);
    }
}

// Follows the loop from a click to the document and back: the click changes the graphic, and the
// selection notice makes the palette load the result.
TEST(CornerPalette, CommandsBringThePaletteBackThroughTheSelectionNotice)
{
    CornerPalette corner({{true, PWCornerRadius, PWCornerPercent, 20.0, 0, false, PWAngleAcute}});
    corner.select({0});
    Palette& p = *corner.palette;
    p.cornerButton(PWCornerNotch).click();
    corner.reselected();
    EXPECT_EQ(checkedType(p), PWCornerNotch);
    EXPECT_EQ(labels(p), (std::vector<std::string>{"Rounds", "Notch", "Loops"}));
    EXPECT_TRUE(p.smoothSlider().isEnabled());
    // The angle bit set is taken from what was last loaded, so two clicks add two bits.
    p.angleButton(1).click();
    // Needed between the clicks: without this load the second click would start from PWAngleAcute
    // alone and drop the PWAngleRight just added.
    corner.reselected();
    p.angleButton(4).click();
    corner.reselected();
    EXPECT_EQ(corner.graphic(0).getFilletAngleRange(), unsigned{PWAngleAcute | PWAngleRight | PWAngleThreeQuarter});
    EXPECT_EQ(checkedAngles(p), unsigned{PWAngleAcute | PWAngleRight | PWAngleThreeQuarter});
    // A style change made elsewhere is shown too.
    corner.graphic(0).setFilletType(PWCornerEar);
    // The type was set on the graphic directly, with no command and no selection notice, so this
    // notice alone has to make the palette reload.
    corner.context.notifyAllSelectionStyleChanged();
    EXPECT_EQ(checkedType(p), PWCornerEar);
    // A different type from the one just shown, so a shape notice that went unheeded would leave
    // the ear button on and fail the check.
    corner.graphic(0).setFilletType(PWCornerSwirl);
    corner.context.notifyAllSelectionShapeChanged();
    EXPECT_EQ(checkedType(p), PWCornerSwirl);
}

// The stored size stays at 25.4 mm, which is one inch, 72 points or 6 picas; what changes is how
// the field writes it.
TEST(CornerPalette, AChangeOfWorkingUnitsShowsTheExactSizeAnew)
{
    const struct {
        int units;
        const char* field;
    } cases[] = {
        {kUnitsPoints, "72.0 pt"},
        {kUnitsPicas, "6.0 pc"},
        {kUnitsInchesFractions, "1.000 in"},
        {kUnitsMillimetres, "25.40 mm"},
    };
    // One fixture serves all the cases and the selection is made once, so each new text has to
    // come from the unit notice.
    CornerPalette corner({{true, PWCornerRadius, PWCornerExact, 25.4}});
    corner.select({0});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        corner.setWorkingUnits(c.units);
        EXPECT_EQ(corner.palette->currentCachedUnits(), c.units);
        EXPECT_EQ(corner.palette->filletSizeText().stringValue().toStdString(), c.field);
    }
    // The stepper steps in the unit shown: one point.
    corner.setWorkingUnits(kUnitsPoints);
    corner.palette->filletSizeStepper().click(PWStepper::Direction::Up);
    // The field goes from 72 to 73 points, and the result is stored in millimetres: 25.4 × 73 /
    // 72, about 25.753.
    EXPECT_NEAR(corner.graphic(0).getFilletSize(), 25.4 * 73.0 / 72.0, 1e-4);
}

// Looks at the palette that the inspector panel makes for itself, which exists alongside the
// fixture's own and follows the same context.
TEST(CornerPalette, TheInspectorPanelHoldsTheCornerPaletteAndItsOpenStateIsKept)
{
    CornerPalette corner({{true, PWCornerEar}});
    corner.select({0});
    // Built after the selection, so no later notice tells its palette what is selected.
    QCInspectorController panel;
    auto* const found = pw_test::inspectorPalette<CornerPaletteController>(panel);
    ASSERT_NE(found, nullptr);
    CornerPaletteController& shown = *found;
    EXPECT_EQ(shown.paletteView().title(), QStringLiteral("Corner"));
    // Made while a graphic is selected, it shows it at once.
    EXPECT_EQ(checkedType(shown), PWCornerEar);
    EXPECT_TRUE(inspectorPalettes().refusedKeys().empty());

    // Passes the getter and setter of one user default as a pair; they must belong to the same
    // setting for the round trip to mean anything.
    pw_test::expectOpenStateKept<Palette>(&PWUserDefaultsManager::cornerInspectorOpen,
                                          &PWUserDefaultsManager::setCornerInspectorOpen);
}

} // namespace
