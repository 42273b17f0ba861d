#pragma once

#include "core_engine/commands/q7_doc_cmd_interfaces.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

/// The steps a composite owns, in the order they came.
using CommandSteps = std::vector<std::unique_ptr<DocCMD_IF>>;

/// Clones of the steps, in order (a null step stays null).
CommandSteps cloneSteps(const CommandSteps& steps);

/// Steps that run as one command when the document executes it: undone last to first. Holds
/// clones of what it is given; empty, or with an invalid step, it is invalid.
class CommandList : public DocCMD_IF {
public:
    CommandList() = default;
    CommandList(const CommandList& other) : DocCMD_IF(), m_Steps(cloneSteps(other.m_Steps)) {}
    CommandList& operator=(const CommandList&) = delete;
    ~CommandList() override = default;

    /// Appends a clone of the step (null appends null); the given step is deleted.
    void addCommand(std::unique_ptr<DocCMD_IF> step);

    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<CommandList>(*this); }
    /// "CommandList" then " [name]" per step.
    std::string getName() const override;
    int getKind() const override { return kComposite; }
    bool isUndoable() const override;
    bool isValid() const override;
    void execute(Document& document) override;
    void undo(Document& document) override;
    void afterExecute(Document& document) override;

    const CommandSteps& steps() const { return m_Steps; }

private:
    CommandSteps m_Steps;
};

/// The steps a stream keeps and whether a step ran since the last finish, with what every
/// stream answers alike from them.
class KeptStepsStream : public DocCMDStream_IF {
public:
    KeptStepsStream& operator=(const KeptStepsStream&) = delete;
    ~KeptStepsStream() override = default;

    int getKind() const override { return kComposite; }
    /// Whether the first step is undoable.
    bool isUndoable() const override;
    /// Whether the first and the latest step are valid.
    bool isValid() const override;
    /// The first step's afterExecute.
    void afterExecute(Document& document) override;
    /// After a step ran since the last finish: the document's command-done notification and
    /// its change record cleared.
    void finish(Document& document) override;

    const CommandSteps& steps() const { return m_Steps; }
    bool changed() const { return m_Changed; }

protected:
    KeptStepsStream() { m_Steps.reserve(2); }
    /// Holds clones of the other's steps.
    KeptStepsStream(const KeptStepsStream& other);

    /// "className [N CMDS] [First CMD: name]", or the class name alone while empty.
    std::string nameAs(const char* className) const;

    CommandSteps m_Steps;
    bool m_Changed = false;
};

/// An interactive change that keeps its first step (whose undo restores the state before the
/// change) and its latest step (which, executed after its own undo, reproduces the end state).
/// Holds clones of the steps it is given.
class CommandStream : public KeptStepsStream {
public:
    CommandStream() = default;
    CommandStream(const CommandStream&) = default;
    ~CommandStream() override = default;

    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<CommandStream>(*this); }
    std::string getName() const override { return nameAs("CommandStream"); }
    /// Redo: the latest step's undo, then its execute.
    void execute(Document& document) override;
    /// The first step's undo.
    void undo(Document& document) override;
    /// Runs a valid step (execute, afterExecute) and keeps a clone as the latest step; an
    /// invalid step is deleted unrun. keep is not used.
    void executeCommand(std::unique_ptr<DocCMD_IF> step, Document& document, bool keep) override;
    /// As executeCommand without running the step.
    void addCommand(std::unique_ptr<DocCMD_IF> step, Document& document, bool keep) override;

protected:
    /// Drops the steps the stream no longer needs before a new step is kept.
    virtual void makeRoomForStep();
    void keepClone(std::unique_ptr<DocCMD_IF> step);
};

/// A resize drag: keeps the begin step, the previous latest and the latest step. Undo undoes
/// the middle step; redo executes all three in order.
class GraphicScalerCommandStream : public CommandStream {
public:
    GraphicScalerCommandStream() = default;
    GraphicScalerCommandStream(const GraphicScalerCommandStream&) = default;
    ~GraphicScalerCommandStream() override = default;

    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<GraphicScalerCommandStream>(*this); }
    std::string getName() const override { return nameAs("GraphicScalerCommandStream"); }
    void execute(Document& document) override;
    void undo(Document& document) override;
    void afterExecute(Document& document) override;

protected:
    void makeRoomForStep() override;
};

/// A stream that keeps the steps it is asked to keep, redoes them first to last and undoes them
/// last to first, each followed by its afterExecute. Steps not kept still ran but take no part
/// in undo and redo. Holds the given steps themselves; a clone holds clones.
class CommandStreamExecAll : public KeptStepsStream {
public:
    CommandStreamExecAll() : CommandStreamExecAll("CommandStreamExecAll") {}
    CommandStreamExecAll(const CommandStreamExecAll&) = default;
    ~CommandStreamExecAll() override = default;

    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<CommandStreamExecAll>(*this); }
    std::string getName() const override { return nameAs(m_ClassName); }
    void execute(Document& document) override;
    void undo(Document& document) override;
    /// Runs a valid step (execute, afterExecute) and keeps it when keep, else deletes it; an
    /// invalid step is logged and deleted.
    void executeCommand(std::unique_ptr<DocCMD_IF> step, Document& document, bool keep) override;
    /// Keeps a valid step without running it when keep, else deletes it; an invalid step is
    /// logged and deleted.
    void addCommand(std::unique_ptr<DocCMD_IF> step, Document& document, bool keep) override;

protected:
    explicit CommandStreamExecAll(const char* className) : m_ClassName(className) {}

private:
    const char* m_ClassName;
};

/// The same stream under its own name and log lines, for the drags of the selection tools.
class CommandStreamExecAll_2 : public CommandStreamExecAll {
public:
    CommandStreamExecAll_2() : CommandStreamExecAll("CommandStreamExecAll_2") {}
    CommandStreamExecAll_2(const CommandStreamExecAll_2&) = default;
    ~CommandStreamExecAll_2() override = default;

    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<CommandStreamExecAll_2>(*this); }
};

} // namespace Q7_NS
