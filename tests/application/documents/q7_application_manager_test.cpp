/*
 * Tests ApplicationManagerImpl through fakes that count or record what happens to them. Commands
 * and images bump counters owned by the test, which shows when clones run and when objects are
 * destroyed, while a recording observer and a log capture show what the manager reports. The
 * fixture wires a document to a context but does not activate it, so a test can check behaviour
 * without a current context before calling activatePC(). Prototypes go into the engine's shared
 * registry and are taken out again by Registered, so that one test does not affect the next.
 */
#include "application/q7_application_manager.h"

#include "core_engine/commands/q7_pres_cmd_if.h"
#include "core_engine/commands/q7_presentation_command_registry.h"
#include "core_engine/document/q7_doc_cmd_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/presentation/q7_presentation_commands.h"
#include "core_engine/render/q7_render_image_if.h"
#include "support/fake_application_manager.h"
#include "support/recording_context.h"

#include <gtest/gtest.h>

namespace {

using namespace Q7_NS;

/// Counts its runs and the clones made of it, so a test sees that prototypes are never run.
class CountingPresCMD : public PresCMD_IF {
public:
    explicit CountingPresCMD(int* runs) : runs(runs) {}
    std::unique_ptr<PresCMD_IF> clone() const override { return std::make_unique<CountingPresCMD>(runs); }
    std::string getName() const override { return "CountingPresCMD"; }
    // runs is shared by the prototype and its clones, while ownRuns belongs to this object and
    // starts at 0 in each clone. Together they tell a run of a clone from a run of the prototype.
    void execute(DocPresentationContext_IF&) override { ++*runs; ++ownRuns; }
    void afterExecute(DocPresentationContext_IF&) override {}
    int* runs;
    int ownRuns = 0;
};

/// Moves the document's title between two texts; deleted commands bump a counter.
class RetitleCMD : public DocCMD_IF {
public:
    RetitleCMD(std::string title, int* deleted) : m_title(std::move(title)), m_deleted(deleted) {}
    // Clones share the counter, so the destruction of a clone counts as well.
    ~RetitleCMD() override { ++*m_deleted; }
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<RetitleCMD>(m_title, m_deleted); }
    std::string getName() const override { return "RetitleCMD"; }
    int getKind() const override { return 0; }
    bool isUndoable() const override { return true; }
    bool isValid() const override { return true; }
    // The replaced title is kept for undo(), so undo() is meaningful only after execute().
    void execute(Document& document) override { m_old = std::exchange(document.title, m_title); }
    void undo(Document& document) override { document.title = m_old; }
    void afterExecute(Document&) override {}

private:
    std::string m_title;
    std::string m_old;
    int* m_deleted;
};

/// An image resource that only counts its deletion.
class CountedImage : public RenderImage_IF {
public:
    explicit CountedImage(int* deleted) : m_deleted(deleted) {}
    // Clones and original bump the same counter, so the tests can add up deletions across objects.
    ~CountedImage() override { ++*m_deleted; }
    void persist(Archiver_IF&) const override {}
    std::unique_ptr<RenderImage_IF> clone() const override { return std::make_unique<CountedImage>(m_deleted); }
    bool isValid() const override { return true; }
    const PWExtents& getExtents() const override { return m_extents; }
    unsigned long getDataWidth() const override { return 1; }
    unsigned long getDataHeight() const override { return 1; }
    unsigned long getSourceWidthDPI() const override { return 72; }
    unsigned long getSourceHeightDPI() const override { return 72; }
    unsigned long getUserWidthDPI() const override { return 72; }
    unsigned long getUserHeightDPI() const override { return 72; }
    bool setUserDPI(unsigned long, unsigned long) override { return true; }
    const DisplayImage* getDisplayImage(unsigned) const override { return nullptr; }
    int getImageType() const override { return 0; }
    void readAttributes(const AttributeList&) override {}
    void setData(std::vector<uint8_t>) override {}
    void prepareDisplayImages() override {}
    bool isPlaceholder() const override { return false; }

private:
    int* m_deleted;
    PWExtents m_extents{};
};

/// A presentation command in the engine's registry while it lives, under an identifier the
/// program's own commands do not use; taken out again only when this one added it.
struct Registered {
    Registered(long id, std::unique_ptr<PresCMD_IF> command)
        : id(id), added(presentationCommandPrototypes().add(id, PresCMD(std::move(command))))
    {
    }
    // The check matters when two registrations use one identifier: the refused one is destroyed
    // first and must not take out the entry of the other.
    ~Registered()
    {
        if (added)
            presentationCommandPrototypes().remove(id);
    }
    // A copy would remove the same identifier a second time.
    Registered(const Registered&) = delete;
    Registered& operator=(const Registered&) = delete;
    long id;
    bool added;
};

struct ManagerFixture : ::testing::Test {
    ApplicationManagerImpl manager;
    Document document{210.0, 297.0, 1, 1, false};
    pw_test::RecordingPresentationContext context;
    pw_test::RecordingApplicationManagerObserver observer;
    int deleted = 0;

    ManagerFixture()
    {
        // Document commands reach this document through the context once a test activates it. The
        // observer listens from the start, so its log includes the first activation.
        context.document = &document;
        observer.subscribe(&manager);
    }
};

TEST_F(ManagerFixture, PresentationCommandsRunAsFreshClonesAndUnknownIdentifiersAreLogged)
{
    // Declared before the registration, because the prototype and its clones keep a pointer to it.
    int runs = 0;
    // An identifier the program's own commands do not use.
    const Registered first(64001, std::make_unique<CountingPresCMD>(&runs));
    int otherRuns = 0;
    // Refused, as 64001 is taken; its own counter would reveal a run of the wrong prototype.
    const Registered second(64001, std::make_unique<CountingPresCMD>(&otherRuns));
    ASSERT_TRUE(first.added);
    EXPECT_FALSE(second.added);

    ScopedLogCapture log;
    manager.sendPresentationCommand(64001); // no context: nothing, not even the lookup
    manager.sendPresentationCommand(5032);
    EXPECT_EQ(runs, 0);
    // 5032 has no command, so an empty log shows that the manager stopped before the lookup.
    EXPECT_TRUE(log.lines().empty());

    manager.activatePC(context);
    manager.sendPresentationCommand(64001);
    manager.sendPresentationCommand(64001);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(otherRuns, 0) << "the second registration under one identifier must be dropped";
    // The cast holds because the entry under 64001 is the first registration. runs is 2 while this
    // object's count is 0, so both runs were made by clones.
    EXPECT_EQ(static_cast<CountingPresCMD*>(presentationCommandPrototypes().get(64001).getCommand())->ownRuns, 0)
        << "the prototype itself never runs";
    // The same unknown identifier as before, but with a current context it is looked up and
    // logged.
    manager.sendPresentationCommand(5032);
    EXPECT_TRUE(log.contains("ApplicationManagerImpl::sendPresentationCommand() NO MAPPED PRES CMD FOUND, idx 5032"));
    EXPECT_EQ(runs, 2);
}

TEST_F(ManagerFixture, PresentationCommandsComeFromTheRegistryAWindowsOwnSendsUse)
{
    // The manager sends what the engine's registry holds at the moment of the send: a command
    // registered after the manager was made runs through it, as through a window's own send, and
    // one taken out of the registry runs through neither.
    manager.activatePC(context);
    int runs = 0;
    {
        // The inner block ends this registration while the manager and its context live on, which
        // sets up the second half of the test.
        const Registered late(64002, std::make_unique<CountingPresCMD>(&runs));
        ASSERT_TRUE(late.added);
        ScopedLogCapture log;
        manager.sendPresentationCommand(64002);
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(log.contains("NO MAPPED PRES CMD FOUND"));
        // The engine's own factory finds the command too, so both ways of sending see the same
        // registry.
        ASSERT_NE(makePresentationCommand(64002), nullptr);
    }
    ASSERT_EQ(makePresentationCommand(64002), nullptr);
    ScopedLogCapture log;
    manager.sendPresentationCommand(64002);
    EXPECT_EQ(runs, 1) << "a command gone from the registry must not live on in the manager";
    EXPECT_TRUE(log.contains("NO MAPPED PRES CMD FOUND, idx 64002"));
}

TEST_F(ManagerFixture, DocumentCommandsGoToTheCurrentDocumentOrAreDeletedWithALine)
{
    {
        ScopedLogCapture log;
        EXPECT_EQ(manager.sendPCDocCommand(std::make_unique<RetitleCMD>("A", &deleted)), nullptr);
        // The command was handed over without being cloned, so a count of 1 means that very object
        // was destroyed.
        EXPECT_EQ(deleted, 1);
        EXPECT_TRUE(log.contains("ApplicationManagerImpl::sendPCDocCommand() INVALID COMMAND (NO PC): DELETING"));
    }
    manager.activatePC(context);
    EXPECT_NE(manager.sendPCDocCommand(std::make_unique<RetitleCMD>("A", &deleted)), nullptr);
    EXPECT_EQ(document.title, "A");
    EXPECT_EQ(document.getUndoCount(), 1u) << "in the current document's history";
    document.undo();
    // The title the document had before the command, saved by execute() and put back by undo().
    EXPECT_EQ(document.title, "Untitled");
}

TEST_F(ManagerFixture, OnlyTheMenusSizeStepsAndJustificationsHaveDocumentCommandBuilders)
{
    const DocumentCommandBuilderRegistry& builders = documentCommandBuilders();
    // The tags between them have none.
    for (long tag = 5999; tag <= 6017; ++tag)
        EXPECT_EQ(builders.find(tag) != nullptr, (tag >= 6000 && tag <= 6003) || (tag >= 6010 && tag <= 6016)) << tag;
}

TEST_F(ManagerFixture, RelaysOnlyTheCurrentContextAndObservesNoneAfterDeactivation)
{
    pw_test::RecordingPresentationContext other;
    manager.activatePC(other);
    manager.activatePC(context);
    EXPECT_EQ(manager.getCurrentPC(), &context);
    // This context was replaced by the second activation, so its notification must leave no entry
    // in the log.
    other.notifyAllSelectionChange();
    context.notifyAllCurrentPageChange();
    context.notifyAllZoomChange(); // not relayed
    // The two PCChanged entries come from the two activations, the third from the page change of
    // the current context.
    EXPECT_EQ(observer.log, (std::vector<std::string>{"PCChanged", "PCChanged", "PCCurrentPageChange"}));
    manager.deactivatePC();
    // Both sides are checked: the manager holds no subject, and neither context still lists an
    // observer.
    EXPECT_EQ(manager.subjectCount(), 0u);
    EXPECT_EQ(context.observerCount(), 0u);
    EXPECT_EQ(other.observerCount(), 0u);
    context.notifyAllSelectionChange();
    // The log ended with PCCurrentPageChange before, so the deactivation itself reports PCChanged,
    // and the selection change after it adds nothing behind that.
    EXPECT_EQ(observer.log.back(), "PCChanged");
}

TEST_F(ManagerFixture, OpenDocumentListNeverOwnsAndVersionStringsParse)
{
    {
        // Held by pointer in its own block so that the manager ends before the document, which is
        // a fixture member.
        auto owned = std::make_unique<ApplicationManagerImpl>();
        owned->addOpenDocument(&document);
        EXPECT_EQ(owned->getOpenDocuments().size(), 1u);
    } // a manager destroyed with a listed document must leave it to its owner
    document.title = "still alive";
    EXPECT_EQ(document.title, "still alive");

    manager.addOpenDocument(&document);
    // Listed twice but removed once: the list must be empty afterwards, so a repeated add needs no
    // matching second remove.
    manager.addOpenDocument(&document);
    manager.removeOpenDocument(&document);
    EXPECT_TRUE(manager.getOpenDocuments().empty());

    EXPECT_TRUE(manager.setApplicationVersionString("2.1"));
    // With only two parts given, the revision reads 0.
    EXPECT_EQ(manager.getVersionInfo().revision, 0);
    EXPECT_TRUE(manager.setApplicationVersionString("3.4.5"));
    EXPECT_FALSE(manager.setApplicationVersionString("3.x"));
    EXPECT_FALSE(manager.setApplicationVersionString("1.2.3.4"));
    // Both strings before this were refused, so the numbers of "3.4.5" must still stand: a failed
    // parse changes nothing that is checked here.
    EXPECT_EQ(manager.getVersionInfo().majorVersion, 3);
    EXPECT_EQ(manager.getVersionInfo().revision, 5);
    EXPECT_TRUE(manager.setDocumentVersionString("2026ab"));
    EXPECT_EQ(manager.getVersionInfo().documentVersionNumber, 2026);
    // Lower-case letters do not make the string fail, but they are not taken as version letters.
    EXPECT_EQ(manager.getVersionInfo().documentVersionLetters, "");
    EXPECT_TRUE(manager.setDocumentVersionString("2026AB7"));
    // The letters end at the next digit, so the 7 is left out.
    EXPECT_EQ(manager.getVersionInfo().documentVersionLetters, "AB");
}

TEST_F(ManagerFixture, ImageResourcesLiveAsLongAsTheManagerAndTheFirstUnderAnIdStays)
{
    // Outlives the inner block, so the deletions made by the manager's destructor can still be
    // counted.
    int imagesDeleted = 0;
    {
        ApplicationManagerImpl owner;
        auto first = std::make_unique<CountedImage>(&imagesDeleted);
        // Kept only to compare addresses after ownership has moved to the manager.
        const RenderImage_IF* kept = first.get();
        owner.addImage(3, std::move(first));
        owner.addImage(3, std::make_unique<CountedImage>(&imagesDeleted));
        EXPECT_EQ(imagesDeleted, 1) << "a second image under the same id is dropped at once";
        EXPECT_EQ(owner.getImage(3), kept);
        EXPECT_EQ(owner.getImage(4), nullptr);
        // Adding null is accepted, and the identifier still reads as having no image.
        owner.addImage(4, nullptr);
        EXPECT_EQ(owner.getImage(4), nullptr);
    }
    // One deletion is the dropped duplicate, the other the kept image destroyed with its manager.
    EXPECT_EQ(imagesDeleted, 2) << "the manager's images end with it";
}

} // namespace
