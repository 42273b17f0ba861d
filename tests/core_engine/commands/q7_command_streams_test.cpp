// Composite commands: a list run as one command, and the streams of interactive changes that
// enter the history once, already executed, keeping only the steps their undo and redo need.

#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_log.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS::test {
namespace {

/// A step that writes what is done to it into a shared journal as "name.operation"; the
/// journal also counts the live steps, so that a test sees every step freed exactly once.
struct Journal {
    // Operations are appended in the order they happen, so comparing whole vectors checks the
    // order and the absence of extra calls at once.
    std::vector<std::string> entries;
    // Both constructors of Step add one and its destructor takes one away, so a leaked step leaves
    // this above 0 and a step deleted twice drives it below.
    int alive = 0;
};

// Stands in for a real command: it leaves the document alone and only reports the calls it gets.
// Validity and undoability are fixed at construction, so a test picks the answers a composite will
// see.
class Step : public DocCMD_IF {
public:
    Step(Journal& journal, std::string name, bool valid = true, bool undoable = true)
        : m_journal(journal), m_name(std::move(name)), m_valid(valid), m_undoable(undoable)
    {
        ++m_journal.alive;
    }
    // Written out because the implicit copy constructor would not count the new step: each clone
    // would then lower the live count on destruction without ever having raised it. The base is
    // built afresh, not copied from the other step.
    Step(const Step& other)
        : DocCMD_IF(), m_journal(other.m_journal), m_name(other.m_name), m_valid(other.m_valid),
          m_undoable(other.m_undoable)
    {
        ++m_journal.alive;
    }
    ~Step() override { --m_journal.alive; }

    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<Step>(*this); }
    std::string getName() const override { return m_name; }
    // A plain graphic kind, so the kComposite expected of a list below has to come from the list
    // itself and not from its steps.
    int getKind() const override { return kGraphic; }
    bool isUndoable() const override { return m_undoable; }
    bool isValid() const override { return m_valid; }
    void execute(Document&) override { m_journal.entries.push_back(m_name + ".execute"); }
    void undo(Document&) override { m_journal.entries.push_back(m_name + ".undo"); }
    void afterExecute(Document&) override { m_journal.entries.push_back(m_name + ".after"); }

private:
    // Held by reference, and copied as such into clones, so all copies of a step write to one
    // journal. The journal must outlive them.
    Journal& m_journal;
    std::string m_name;
    bool m_valid;
    bool m_undoable;
};

/// A step whose execute throws, as a command meeting a broken graphic mid-drag would.
class ThrowingStep : public Step {
public:
    using Step::Step;
    // Needed although Step already clones: the inherited version would make a plain Step, and a
    // stream or list that keeps clones would then hold a step that no longer throws.
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<ThrowingStep>(*this); }
    void execute(Document& document) override
    {
        // The entry is written before the throw, so the journal shows "boom.execute" and proves
        // that the step was reached. No "boom.after" may follow it.
        Step::execute(document);
        throw std::runtime_error("no such graphic");
    }
};

// Counts two notifications: done rises when a stream's finish has something to tell, modelChanges
// when a failed step costs the document its history.
class Observer : public DocumentObserverImpl {
public:
    void receiveDocumentCommandDone(Document&) override { ++done; }
    void receiveModelChange(Document&) override { ++modelChanges; }
    int done = 0;
    int modelChanges = 0;
};

// Gives each test a fresh document and journal. The tests move their composites into the
// document's history or let them go out of scope, so after the document is gone no step may be
// left.
class CommandStreams : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The history owns the commands entered in it, so the document must go before the count is
        // read; otherwise steps still held for undo would look like leaks.
        owner.reset();
        EXPECT_EQ(journal.alive, 0) << "every step freed once";
    }

    std::unique_ptr<DocCMD_IF> step(const std::string& name, bool valid = true)
    {
        return std::make_unique<Step>(journal, name, valid);
    }

    /// The journal since the last call.
    std::vector<std::string> take()
    {
        std::vector<std::string> entries;
        // The swap hands over the entries and leaves the journal empty, so each expectation covers
        // only what happened since the last take. Some tests call it just to discard the entries
        // of their setup.
        entries.swap(journal.entries);
        return entries;
    }

    // Declared before the owner on purpose: members are destroyed in reverse order, so the journal
    // is still there when the document frees its steps.
    Journal journal;
    std::unique_ptr<Document> owner = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    // Bound once to the document created above, so it must not be used after TearDown has reset
    // the owner.
    Document& document = *owner;
};

TEST_F(CommandStreams, AListRunsItsStepsAsOneCommandAndUndoesThemBackwards)
{
    auto empty = std::make_unique<CommandList>();
    EXPECT_FALSE(empty->isValid());
    EXPECT_FALSE(empty->isUndoable());
    // A refused command comes back as a null pointer, while an accepted one gives a non-null
    // result. The tests tell the two apart by this alone.
    EXPECT_EQ(document.executeCommand(std::move(empty)), nullptr);

    auto list = std::make_unique<CommandList>();
    list->addCommand(step("a"));
    list->addCommand(step("b"));
    EXPECT_EQ(journal.alive, 2) << "the list keeps clones and deletes what it was given";
    EXPECT_EQ(list->getName(), "CommandList [a] [b]");
    EXPECT_EQ(list->getKind(), DocCMD_IF::kComposite);
    ASSERT_NE(document.executeCommand(std::move(list)), nullptr);
    // The list runs in two passes: first every execute, then every post step. A step's post step
    // therefore already sees the work of the steps behind it.
    EXPECT_EQ(take(), (std::vector<std::string>{"a.execute", "b.execute", "a.after", "b.after"}));
    ASSERT_NE(document.undo(), nullptr);
    // Only the undo pass runs backwards; the post steps keep the order of the list, so "a.after"
    // comes before "b.after" here too.
    EXPECT_EQ(take(), (std::vector<std::string>{"b.undo", "a.undo", "a.after", "b.after"}));

    auto broken = std::make_unique<CommandList>();
    broken->addCommand(step("c"));
    broken->addCommand(step("d", false));
    EXPECT_FALSE(broken->isValid()) << "one invalid step makes the list invalid";
    // Validity is asked before anything runs. The valid step "c" leaves no entry either, so a list
    // is never carried out in part because of an invalid member.
    EXPECT_EQ(document.executeCommand(std::move(broken)), nullptr);
    EXPECT_TRUE(take().empty());
}

TEST_F(CommandStreams, AStreamKeepsItsFirstAndLatestStep)
{
    Observer observer;
    observer.subscribe(&document);
    auto stream = std::make_unique<CommandStream>();
    EXPECT_FALSE(stream->isValid()) << "a drag without a step leaves no entry";
    EXPECT_EQ(stream->getName(), "CommandStream");
    // Each step runs at once, together with its post step, as a drag would feed it. The last
    // argument is false, and the stream still holds on to its first and newest step.
    for (const char* name : {"s1", "s2", "s3", "s4", "s5"})
        stream->executeCommand(step(name), document, false);
    // The invalid step is neither run nor kept: no "bad" entry appears and "s5" stays the newest
    // step.
    stream->executeCommand(step("bad", false), document, false);
    EXPECT_EQ(take(), (std::vector<std::string>{"s1.execute", "s1.after", "s2.execute", "s2.after", "s3.execute",
                                                "s3.after", "s4.execute", "s4.after", "s5.execute", "s5.after"}));
    // Of the five steps run, s1 and s5 are alive. Each new step replaced the one before it, except
    // that s1 was kept as the way back to the start.
    EXPECT_EQ(journal.alive, 2);
    EXPECT_EQ(stream->getName(), "CommandStream [2 CMDS] [First CMD: s1]");

    stream->finish(document);
    stream->finish(document);
    EXPECT_EQ(observer.done, 1) << "a second finish without a step tells nobody";
    // Adding replaces the newest step as running does: s6 takes the place of s5, but writes
    // nothing to the journal.
    stream->addCommand(step("s6"), document, false);
    stream->finish(document);
    EXPECT_EQ(observer.done, 1) << "a step added, not run, changes nothing to tell";
    EXPECT_EQ(stream->steps().back()->getName(), "s6");

    ASSERT_NE(document.addCommand(std::move(stream)), nullptr);
    EXPECT_TRUE(take().empty()) << "the history takes the stream without running it";
    ASSERT_NE(document.undo(), nullptr);
    // One undo of the first step spans the whole drag, so the first step has to know the state
    // before the drag. The post step also goes to the first step.
    EXPECT_EQ(take(), (std::vector<std::string>{"s1.undo", "s1.after"}));
    ASSERT_NE(document.redo(), nullptr);
    // Redo works on the newest step alone: s6 is first undone and then executed, while s1 supplies
    // the post step. A step used at the end of a stream must therefore bear an undo directly
    // before its execute.
    EXPECT_EQ(take(), (std::vector<std::string>{"s6.undo", "s6.execute", "s1.after"}));
    observer.unsubscribeAll();
}

TEST_F(CommandStreams, AResizeKeepsTheBeginTheLastScaleAndTheEndStep)
{
    auto stream = std::make_unique<GraphicScalerCommandStream>();
    for (const char* name : {"begin", "scale1", "scale2", "scale3", "scale4", "end"})
        stream->executeCommand(step(name), document, false);
    take();
    std::vector<std::string> kept;
    for (const auto& held : stream->steps())
        kept.push_back(held->getName());
    // From the third step on, the stream holds the first, the next to last and the last. Here
    // scale1 to scale3 are dropped as their successors arrive, and scale4 stays because "end" came
    // behind it.
    EXPECT_EQ(kept, (std::vector<std::string>{"begin", "scale4", "end"}));
    EXPECT_EQ(stream->getName(), "GraphicScalerCommandStream [3 CMDS] [First CMD: begin]");
    EXPECT_EQ(journal.alive, 3);

    ASSERT_NE(document.addCommand(std::move(stream)), nullptr);
    ASSERT_NE(document.undo(), nullptr);
    // Undo turns to the middle step only, so the last scale must be able to restore the size from
    // before the resize. The begin and end steps have no part in it.
    EXPECT_EQ(take(), (std::vector<std::string>{"scale4.undo", "scale4.after"}));
    ASSERT_NE(document.redo(), nullptr);
    // Redo, unlike undo, runs all three kept steps in order. The post step is again that of the
    // scale alone, once, after the end step has run.
    EXPECT_EQ(take(), (std::vector<std::string>{"begin.execute", "scale4.execute", "end.execute", "scale4.after"}));

    // Called directly, without a history, to reach the short case: with one step held, neither
    // undo nor the post step passes anything on.
    GraphicScalerCommandStream single;
    single.executeCommand(step("only"), document, false);
    take();
    single.undo(document);
    single.afterExecute(document);
    EXPECT_TRUE(take().empty()) << "with fewer than two steps there is nothing to undo";
}

TEST_F(CommandStreams, ExecAllKeepsWhatItIsAskedToAndRunsEachWithItsPostStep)
{
    ScopedLogCapture log;
    auto stream = std::make_unique<CommandStreamExecAll_2>();
    stream->executeCommand(step("move1"), document, false);
    stream->executeCommand(step("move2"), document, false);
    // Here the last argument decides: true keeps the step for undo and redo, false runs it and
    // lets it go. The moves before it are only seen on the way, and "whole" stands for the entire
    // change.
    stream->executeCommand(step("whole"), document, true);
    // Kept without being run, so "shown" is missing from the journal below but takes part in undo
    // and redo.
    stream->addCommand(step("shown"), document, true);
    stream->addCommand(step("dropped"), document, false);
    stream->executeCommand(step("bad", false), document, true);
    stream->addCommand(step("bad", false), document, true);
    EXPECT_TRUE(log.contains("CommandStreamExecAll_2::executeCommand() INVALID COMMAND: DELETING, line "));
    EXPECT_TRUE(log.contains("CommandStreamExecAll_2::addCommand() INVALID COMMAND: DELETING, line "));
    EXPECT_EQ(journal.alive, 2) << "steps not kept are gone at once";
    EXPECT_EQ(take(), (std::vector<std::string>{"move1.execute", "move1.after", "move2.execute", "move2.after",
                                                "whole.execute", "whole.after"}));
    EXPECT_EQ(stream->getName(), "CommandStreamExecAll_2 [2 CMDS] [First CMD: whole]");

    ASSERT_NE(document.addCommand(std::move(stream)), nullptr);
    ASSERT_NE(document.undo(), nullptr);
    // The kept steps are undone backwards, each followed at once by its own post step. The last
    // "whole.after" is the post step of the stream as a whole, which goes to its first step.
    EXPECT_EQ(take(), (std::vector<std::string>{"shown.undo", "shown.after", "whole.undo", "whole.after",
                                                "whole.after"}));
    ASSERT_NE(document.redo(), nullptr);
    // The closing "whole.after" shows that the stream's own post step goes to the first step and
    // not to the one run last, which is "shown" here.
    EXPECT_EQ(take(), (std::vector<std::string>{"whole.execute", "whole.after", "shown.execute", "shown.after",
                                                "whole.after"}));

    CommandStreamExecAll plain;
    plain.executeCommand(step("bad", false), document, true);
    EXPECT_TRUE(log.contains("CommandStreamExecAll::executeCommand() INVALID COMMAND: DELETING, line "));
    EXPECT_FALSE(plain.isValid());
}

// Fault: a stream's steps ran outside the document's guard, so a step that threw mid-drag
// escaped to the caller and the half-run stream could still be entered in the history.
TEST_F(CommandStreams, AStepThatThrowsFailsItsStreamAndLeavesAUsableDocumentWithoutHistory)
{
    const struct {
        const char* kind;
        // A factory and not an instance, because each case hands its stream over to addCommand at
        // the end.
        std::function<std::unique_ptr<DocCMDStream_IF>()> make;
    } cases[] = {
        {"CommandStream", [] { return std::make_unique<CommandStream>(); }},
        {"GraphicScalerCommandStream", [] { return std::make_unique<GraphicScalerCommandStream>(); }},
        {"CommandStreamExecAll_2", [] { return std::make_unique<CommandStreamExecAll_2>(); }},
    };
    for (const auto& c : cases) {
        ScopedLogCapture log;
        Observer observer;
        observer.subscribe(&document);
        // Puts one entry in the history, so that the failure below has something to clear and the
        // undo count of 0 says something.
        ASSERT_NE(document.executeCommand(step("older")), nullptr) << c.kind;
        std::unique_ptr<DocCMDStream_IF> stream = c.make();
        EXPECT_TRUE(document.executeStreamStep(*stream, step("s1"), StepKeeping::Keep)) << c.kind;
        take();

        // The exception must not leave this call. It is turned into a false result, a failed mark
        // on the stream and a log line with the step's name and the text of the exception.
        EXPECT_FALSE(document.executeStreamStep(*stream, std::make_unique<ThrowingStep>(journal, "boom"),
                                                StepKeeping::Keep))
            << c.kind;
        EXPECT_TRUE(stream->hasFailed()) << c.kind;
        EXPECT_TRUE(log.contains("Document::executeStreamStep() COMMAND boom FAILED: no such graphic: HISTORY "
                                 "CLEARED, line "))
            << c.kind;
        EXPECT_EQ(document.getUndoCount(), 0u) << c.kind << ": the older entry no longer matches the document";
        EXPECT_EQ(observer.modelChanges, 1) << c.kind;

        // The failure sticks to the stream: "s2" is valid and would run in a fresh one, but here
        // it is refused before its execute, so "boom.execute" remains the only entry.
        EXPECT_FALSE(document.executeStreamStep(*stream, step("s2"), StepKeeping::Keep)) << c.kind;
        EXPECT_EQ(take(), (std::vector<std::string>{"boom.execute"})) << c.kind << ": a failed stream runs nothing";
        EXPECT_EQ(document.addCommand(std::move(stream)), nullptr) << c.kind;
        EXPECT_TRUE(log.contains("Document::addCommand() COMMAND")) << c.kind;
        EXPECT_EQ(document.getUndoCount(), 0u) << c.kind;

        // A new command after the failure starts the history afresh. It can be undone once, and
        // the second undo finds nothing, since "older" was not brought back.
        ASSERT_NE(document.executeCommand(step("after")), nullptr) << c.kind;
        ASSERT_NE(document.undo(), nullptr) << c.kind;
        EXPECT_EQ(take(), (std::vector<std::string>{"after.execute", "after.after", "after.undo", "after.after"}))
            << c.kind;
        EXPECT_EQ(document.undo(), nullptr) << c.kind;
        observer.unsubscribeAll();
    }
}

// Fault: every composite deletes its steps, so a clone that shared them would delete them a
// second time. Clones of every composite hold clones of the steps.
TEST_F(CommandStreams, ClonesOfEveryCompositeOwnTheirSteps)
{
    std::vector<std::unique_ptr<DocCMD_IF>> composites;
    auto list = std::make_unique<CommandList>();
    list->addCommand(step("l"));
    composites.push_back(std::move(list));
    auto stream = std::make_unique<CommandStream>();
    stream->executeCommand(step("c"), document, false);
    composites.push_back(std::move(stream));
    auto scaler = std::make_unique<GraphicScalerCommandStream>();
    scaler->executeCommand(step("g"), document, false);
    composites.push_back(std::move(scaler));
    auto all = std::make_unique<CommandStreamExecAll>();
    all->executeCommand(step("e"), document, true);
    composites.push_back(std::move(all));
    auto all2 = std::make_unique<CommandStreamExecAll_2>();
    all2->executeCommand(step("f"), document, true);
    composites.push_back(std::move(all2));
    // A list of streams, cloned again: clones of clones.
    auto nested = std::make_unique<CommandList>();
    // The list clones what it is given, so each step now lives twice: once in its composite and
    // once in the nested list.
    for (const auto& composite : composites)
        nested->addCommand(composite->clone());
    // Five composites with one step each and their five clones in the list make 10. The copy adds
    // 5, and 2 * 10 - 5 gives the expected 15.
    const int before = journal.alive;
    std::unique_ptr<DocCMD_IF> copy = nested->clone();
    EXPECT_EQ(journal.alive, 2 * before - 5) << "the clone holds its own copy of every step";
    EXPECT_EQ(copy->getName(), nested->getName());
    // All the originals go before the copy is used, so a step shared with them would already be
    // deleted when the undo below reaches it.
    nested.reset();
    composites.clear();
    take();
    copy->undo(document);
    // The nested undo runs backwards through the composites. There is no entry for "g", because
    // the resize stream undoes nothing with fewer than two steps. Only the two ExecAll streams run
    // post steps within their undo.
    EXPECT_EQ(take(), (std::vector<std::string>{"f.undo", "f.after", "e.undo", "e.after", "c.undo", "l.undo"}));
}

} // namespace
} // namespace Q7_NS::test
