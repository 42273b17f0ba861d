// The presentation side of the command seams: presentation-command envelopes and their
// registry, the context's subject, and the application manager's observers.

#include "core_engine/commands/q7_command_envelopes.h"
#include "core_engine/commands/q7_presentation_command_registry.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_document.h"
#include "support/fake_application_manager.h"
#include "support/recording_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

/// Zooms by a step and counts how often it ran, in the prototype's own field.
class StepZoom : public PresCMD_IF {
public:
    explicit StepZoom(double step) : m_step(step) {}

    // Copies the whole object, run count and step included, so a clone starts from the prototype's
    // count and then counts for itself.
    std::unique_ptr<PresCMD_IF> clone() const override { return std::make_unique<StepZoom>(*this); }
    std::string getName() const override { return "StepZoom"; }
    void execute(DocPresentationContext_IF& context) override
    {
        // Raised on the object that runs. A run of a clone leaves the prototype's count at 0,
        // which is what the first test reads back.
        ++runs;
        // Relative to the zoom at the moment of the run: with a step of 2, a zoom of 100 becomes
        // 200 and the next run makes it 400.
        context.setZoom(context.getZoom() * m_step);
    }
    void afterExecute(DocPresentationContext_IF& context) override { context.requestRedraw(RA_Zoom); }

    int runs = 0;

private:
    double m_step;
};

// Registered from a static object, as each presentation command registers itself.
const PresentationCommandRegistration kZoomIn{presentationCommandPrototypes(), 64020L,
                                              PresCMD(std::make_unique<StepZoom>(2.0))};
// Objects in one source file are initialised in the order of their definition, so kZoomIn is in
// the registry before this one tries the same identifier. Swapping the two would let the step of
// 10 win and fail the test below.
const PresentationCommandRegistration kClash{presentationCommandPrototypes(), 64020L,
                                             PresCMD(std::make_unique<StepZoom>(10.0))};

TEST(PresentationCommands, APrototypeIsClonedForEveryRunAndNeverRunItself)
{
    EXPECT_TRUE(kZoomIn.added());
    EXPECT_FALSE(kClash.added()) << "the first registration under an identifier stays";
    // A reference, not a copy: copying a PresCMD clones its command, and the run count checked
    // later has to be that of the registered object.
    const PresCMD& prototype = presentationCommandPrototypes().get(64020);
    EXPECT_EQ(prototype.getName(), "StepZoom");

    pw_test::RecordingPresentationContext context;
    for (int i = 0; i < 2; ++i)
        context.runPresentationCommand(prototype.clone());
    EXPECT_DOUBLE_EQ(context.zoom, 400.0);
    // The cast relies on 64020 holding a StepZoom, which the name check above has shown.
    EXPECT_EQ(static_cast<StepZoom*>(prototype.getCommand())->runs, 0);
    // Each run leaves four entries: the run itself, the new zoom, the redraw asked for by
    // afterExecute, then the redraw carried out. The request has to precede the redraw, so
    // afterExecute belongs inside the run.
    EXPECT_EQ(context.calls, (std::vector<std::string>{"run StepZoom", "setZoom 200.000000", "requestRedraw 2",
                                                       "performRedraw", "run StepZoom", "setZoom 400.000000",
                                                       "requestRedraw 2", "performRedraw"}));

    PresCMD copy = prototype;
    EXPECT_NE(copy.getCommand(), prototype.getCommand());
    // A PresCMD without a command can still be cloned and named. Executing it is what throws.
    EXPECT_EQ(PresCMD().clone()->getName(), "PresCMD");
    EXPECT_THROW(PresCMD().execute(context), Q7ProgramError);
    EXPECT_THROW((void)presentationCommandPrototypes().get(5032), std::out_of_range);
}

TEST(PresentationContextSubject, ObserversHearEachNotificationInAttachOrder)
{
    pw_test::RecordingPresentationContext context;
    pw_test::RecordingContextObserver first;
    pw_test::RecordingContextObserver twice;
    // Attaching the same observer again is not ignored: it is entered twice and hears each
    // notification twice.
    first.subscribe(&context);
    twice.subscribe(&context);
    twice.subscribe(&context);
    {
        // The inner scope ends this observer's life while the context lives on. The count goes
        // from 1 + 2 + 1 = 4 to 3 with no explicit unsubscribe.
        pw_test::RecordingContextObserver gone;
        gone.subscribe(&context);
        EXPECT_EQ(context.observerCount(), 4u);
    }
    EXPECT_EQ(context.observerCount(), 3u) << "an observer leaves when it goes";

    context.notifyAllSelectionShapeChanged();
    // Leaves no entry in either log, so the expected lists go straight from the selection change
    // to the tool change.
    context.notifyAllDocumentGridChange();
    context.notifyAllToolInfoChange();
    EXPECT_EQ(first.log, (std::vector<std::string>{"SelectionShapeChanged", "ToolInfoChange"}));
    EXPECT_EQ(twice.log, (std::vector<std::string>{"SelectionShapeChanged", "SelectionShapeChanged",
                                                   "ToolInfoChange", "ToolInfoChange"}));
}

/// Records the unit changes it hears.
class UnitObserver : public ObserverBaseImpl<AppRuntimeConfigObserver_IF> {
public:
    void receiveUnitChange(AppRuntimeConfigSubject_IF&) override { ++changes; }
    int changes = 0;
};

TEST(ApplicationServices, WorkingUnitsComeFromTheRegisteredConfigurationAndAreAnnouncedOnRequest)
{
    // Has to be asked before the fake manager below exists, because constructing the manager is
    // what replaces the fallback.
    EXPECT_EQ(currentWorkingUnits(), kUnitsMillimetres) << "millimetres while no manager is registered";
    pw_test::FakeApplicationManager manager(kUnitsPoints);
    EXPECT_EQ(currentWorkingUnits(), kUnitsPoints);

    UnitObserver observer;
    observer.subscribe(&manager.getAppRuntimeConfig());
    // Setting and announcing are separate steps: a caller that wants observers to hear of new
    // units must call notifyUnitChange afterwards.
    manager.getAppRuntimeConfig().setWorkingUnits(kUnitsInches);
    EXPECT_EQ(observer.changes, 0) << "storing the units tells nobody";
    manager.getAppRuntimeConfig().notifyUnitChange();
    EXPECT_EQ(observer.changes, 1);
    EXPECT_EQ(currentWorkingUnits(), kUnitsInches);

    // Indexed by the unit's number and given in millimetres: 25.4 / 72 is about 0.353 and 25.4 / 6
    // about 4.233. The first and last entries are 1.
    const double expected[] = {1.0, 25.4, 25.4, 25.4 / 72.0, 25.4 / 6.0, 1.0};
    for (int units = 0; units < 6; ++units)
        EXPECT_DOUBLE_EQ(millimetresPerUnit(units), expected[units]) << units;
    // A number below the table's range answers 1, the factor of millimetres, instead of reading
    // outside a table.
    EXPECT_DOUBLE_EQ(millimetresPerUnit(-1), 1.0);

    EXPECT_DOUBLE_EQ(manager.getEngineDefaults().pageWidthFitFactor, 1.1550000000000002);
    EXPECT_STREQ(applicationImageName(kCaretImage2x), "caret_2x10@2x");
    // A number without an image answers null, so callers have to check before using the name as a
    // string.
    EXPECT_EQ(applicationImageName(5), nullptr);
}

} // namespace
} // namespace Q7_NS::test
