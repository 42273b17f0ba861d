/*
 * Checks how a palette controller follows the current presentation context and keeps its open
 * state. A recording subclass writes down the hooks that reach it, while the fixture installs an
 * application manager of its own and a context whose notifications the test sends by hand. The
 * tests activate the context in the manager, notify from it, deactivate it, and compare the
 * recorded calls or the manager's observer count with what should have arrived.
 */
#include "ui/palettes/AppManPaletteController.h"

#include "support/qt_test_application.h"
#include "support/recording_context.h"

#include "application/q7_application_manager.h"
#include "application/q7_user_defaults.h"
#include "core_engine/document/q7_document.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

using namespace Q7_NS;

namespace {

/// Records the hooks it overrides; the others stay the base's empty ones.
class RecordingPalette : public AppManPaletteController {
public:
    RecordingPalette() : AppManPaletteController(nullptr) {}
    // The hook runs both when a context comes and when it goes; hasCurrentPC() already gives the
    // new state by then, which tells the two apart in the record.
    void processPCChange() override { calls << QStringLiteral("change:%1").arg(hasCurrentPC() ? "pc" : "none"); }
    void receivePCSelectionChanged() override { calls << "selection"; }
    void receivePCDocumentPageCountChange() override { calls << "pages"; }
    void receiveUnitChange() override { calls << "units"; }
    QStringList calls;
};

// Members are built in the order declared and go in reverse, so the manager exists before it is
// installed and is uninstalled before the fixture lets go of it.
struct PaletteFollowsTheCurrentContext : ::testing::Test {
    PaletteFollowsTheCurrentContext() { context.document = &document; }

    QApplication& application = pw_test::qtTestApplication();
    std::shared_ptr<ApplicationManagerImpl> manager = std::make_shared<ApplicationManagerImpl>();
    ApplicationManagerSeam::Scoped installed{manager};
    Document document{210.0, 297.0, 2, 1, false};
    pw_test::RecordingPresentationContext context;
};

TEST_F(PaletteFollowsTheCurrentContext, ContextChangesAndRelayedNotificationsReachThePalette)
{
    RecordingPalette palette;
    EXPECT_EQ(palette.currentPC(), nullptr);
    // Starts the record at the activation, so that the list compared at the end holds nothing from
    // the palette's construction.
    palette.calls.clear();

    manager->activatePC(context);
    EXPECT_EQ(palette.currentPC(), &context);
    context.notifyAllSelectionChange();
    context.notifyAllDocumentPageCountChange();
    // Hooks the palette does not override do nothing.
    context.notifyAllSelectionStyleChanged();
    context.notifyAllCurrentPageChange();
    // Unit changes come from the manager's runtime configuration and not from the context, yet
    // they must reach the palette too.
    manager->getAppRuntimeConfig().notifyUnitChange();
    manager->deactivatePC();
    EXPECT_EQ(palette.currentPC(), nullptr);
    // Without a current context nothing is relayed.
    context.notifyAllSelectionChange();
    EXPECT_EQ(palette.calls, (QStringList{"change:pc", "selection", "pages", "units", "change:none"}));
}

TEST_F(PaletteFollowsTheCurrentContext, APaletteMadeWhileAContextIsCurrentStartsWithItAndDetachesWhenDeleted)
{
    manager->activatePC(context);
    // Counted with the context already active, so that the difference of one below comes from the
    // palette alone.
    const std::size_t observers = manager->observerCount();
    {
        RecordingPalette palette;
        EXPECT_EQ(palette.currentPC(), &context);
        EXPECT_EQ(manager->observerCount(), observers + 1);
    }
    EXPECT_EQ(manager->observerCount(), observers);
    // A deleted palette is never called again.
    context.notifyAllSelectionChange();
    manager->getAppRuntimeConfig().notifyUnitChange();
    manager->deactivatePC();
}

TEST_F(PaletteFollowsTheCurrentContext, APaletteKeepsItsOpenStateInItsDefault)
{
    PWUserDefaultsManager& defaults = PWUserDefaultsManager::sharedInstance();
    const struct {
        const char* key;
        bool (PWUserDefaultsManager::*read)() const;
        void (PWUserDefaultsManager::*write)(bool);
    } cases[] = {{"FillInspectorOpen", &PWUserDefaultsManager::fillInspectorOpen, &PWUserDefaultsManager::setFillInspectorOpen},
                 {"PageInspectorOpen", &PWUserDefaultsManager::pageInspectorOpen, &PWUserDefaultsManager::setPageInspectorOpen}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Both values are tried, since a palette that ignored its default would still pass for the
        // state it happens to start in.
        for (const bool stored : {true, false}) {
            (defaults.*c.write)(stored);
            RecordingPalette palette;
            palette.setOpenStateDefault(c.key);
            // Collapsing on the way writes NO: the state must have been read before.
            palette.restoreOpenState();
            EXPECT_EQ(palette.paletteView().isExpanded(), stored);
            EXPECT_EQ((defaults.*c.read)(), stored);
            palette.paletteView().toggle();
            EXPECT_EQ((defaults.*c.read)(), !stored);
        }
    }
}

} // namespace
