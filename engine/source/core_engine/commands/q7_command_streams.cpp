/*
 * Groups document commands so that they run, undo and get copied as one. CommandList runs its
 * steps forwards and undoes them backwards. The streams take steps one at a time through
 * executeCommand(), which runs them at once, or addCommand(), which only stores them, and they
 * differ in which steps they keep and replay. Running a step sets m_Changed, and finish() turns
 * that into a single notification.
 */
#include "core_engine/commands/q7_command_streams.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_last_change_info.h"
#include "core_engine/foundation/q7_log.h"

#include <algorithm>
#include <utility>

namespace Q7_NS {

namespace {

// An empty list fails the test, and so does a list with a null step.
bool allSteps(const CommandSteps& steps, bool (DocCMD_IF::*test)() const)
{
    return !steps.empty() &&
           std::all_of(steps.begin(), steps.end(), [test](const auto& step) { return step && ((*step).*test)(); });
}

/// False for a null or invalid step, which is then deleted.
bool acceptStep(std::unique_ptr<DocCMD_IF>& step)
{
    if (step && step->isValid())
        return true;
    step.reset();
    return false;
}

} // namespace

// A null step stays null in the copy, so positions match the source.
CommandSteps cloneSteps(const CommandSteps& steps)
{
    CommandSteps copies;
    copies.reserve(std::max<std::size_t>(steps.size(), 2));
    for (const auto& step : steps)
        copies.push_back(step ? step->clone() : nullptr);
    return copies;
}

// Stores a clone; the step handed in is deleted on return. A null is stored too and makes the
// whole list invalid.
void CommandList::addCommand(std::unique_ptr<DocCMD_IF> step)
{
    m_Steps.push_back(step ? step->clone() : nullptr);
}

std::string CommandList::getName() const
{
    std::string name = "CommandList";
    for (const auto& step : m_Steps)
        name += " [" + (step ? step->getName() : std::string()) + "]";
    return name;
}

bool CommandList::isUndoable() const
{
    return allSteps(m_Steps, &DocCMD_IF::isUndoable);
}

bool CommandList::isValid() const
{
    return allSteps(m_Steps, &DocCMD_IF::isValid);
}

void CommandList::execute(Document& document)
{
    for (const auto& step : m_Steps)
        step->execute(document);
}

// Backwards, because a later step may build on what an earlier one changed.
void CommandList::undo(Document& document)
{
    for (auto step = m_Steps.rbegin(); step != m_Steps.rend(); ++step)
        (*step)->undo(document);
}

void CommandList::afterExecute(Document& document)
{
    for (const auto& step : m_Steps)
        step->afterExecute(document);
}

KeptStepsStream::KeptStepsStream(const KeptStepsStream& other)
    : DocCMDStream_IF(), m_Steps(cloneSteps(other.m_Steps)), m_Changed(other.m_Changed)
{
}

// Two kept steps give "X [2 CMDS] [First CMD: name]", where X is className.
std::string KeptStepsStream::nameAs(const char* className) const
{
    std::string name = className;
    if (!m_Steps.empty())
        name += " [" + std::to_string(m_Steps.size()) + " CMDS] [First CMD: " + m_Steps.front()->getName() + "]";
    return name;
}

bool KeptStepsStream::isUndoable() const
{
    return !m_Steps.empty() && m_Steps.front()->isUndoable();
}

// Looks at the first and last kept steps only; one in between is not asked.
bool KeptStepsStream::isValid() const
{
    return !m_Steps.empty() && m_Steps.front()->isValid() && m_Steps.back()->isValid();
}

void KeptStepsStream::afterExecute(Document& document)
{
    if (!m_Steps.empty())
        m_Steps.front()->afterExecute(document);
}

// The flag makes a second call do nothing until another step has run. The last change is cleared
// after the notification, so it is still there while that runs.
void KeptStepsStream::finish(Document& document)
{
    if (!m_Changed)
        return;
    m_Changed = false;
    document.notifyDocumentCommandDone();
    document.getLastChange().clear();
}

// Replays the latest kept step alone, undoing it first; the first step is not run.
void CommandStream::execute(Document& document)
{
    if (m_Steps.empty())
        return;
    m_Steps.back()->undo(document);
    m_Steps.back()->execute(document);
}

// Undoes the first step alone, so this suits steps whose first undo also takes back what the later
// ones did.
void CommandStream::undo(Document& document)
{
    if (!m_Steps.empty())
        m_Steps.front()->undo(document);
}

void CommandStream::executeCommand(std::unique_ptr<DocCMD_IF> step, Document& document, bool)
{
    if (!acceptStep(step))
        return;
    // The step runs before it is cloned, so the kept clone carries whatever execute() recorded in
    // it.
    step->execute(document);
    step->afterExecute(document);
    m_Changed = true;
    keepClone(std::move(step));
}

// Does not set m_Changed, since nothing ran; finish() stays silent for it.
void CommandStream::addCommand(std::unique_ptr<DocCMD_IF> step, Document&, bool)
{
    if (acceptStep(step))
        keepClone(std::move(step));
}

// Keeps the first step and the latest: after A and B, adding C drops B and leaves A, C.
void CommandStream::makeRoomForStep()
{
    if (m_Steps.size() == 2)
        m_Steps.pop_back();
}

void CommandStream::keepClone(std::unique_ptr<DocCMD_IF> step)
{
    makeRoomForStep();
    // The stream keeps a clone, as its callers expect; the step handed in goes.
    m_Steps.push_back(step->clone());
}

void GraphicScalerCommandStream::execute(Document& document)
{
    for (const auto& step : m_Steps)
        step->execute(document);
}

// Undoes the second kept step, not the last; with fewer than two steps nothing happens.
void GraphicScalerCommandStream::undo(Document& document)
{
    if (m_Steps.size() >= 2)
        m_Steps[1]->undo(document);
}

void GraphicScalerCommandStream::afterExecute(Document& document)
{
    if (m_Steps.size() >= 2)
        m_Steps[1]->afterExecute(document);
}

// Keeps the first step and the latest two: with A, B, C held, adding D moves C into the place of
// B, leaving A, C, D.
void GraphicScalerCommandStream::makeRoomForStep()
{
    if (m_Steps.size() != 3)
        return;
    m_Steps[1] = m_Steps[2]->clone();
    m_Steps.pop_back();
}

// Each step's afterExecute() runs before the next step starts, the same order as when the steps
// first came in through executeCommand().
void CommandStreamExecAll::execute(Document& document)
{
    for (const auto& step : m_Steps) {
        step->execute(document);
        step->afterExecute(document);
    }
}

void CommandStreamExecAll::undo(Document& document)
{
    for (auto step = m_Steps.rbegin(); step != m_Steps.rend(); ++step) {
        (*step)->undo(document);
        (*step)->afterExecute(document);
    }
}

void CommandStreamExecAll::executeCommand(std::unique_ptr<DocCMD_IF> step, Document& document, bool keep)
{
    if (!acceptStep(step)) {
        q7Log("%s::executeCommand() INVALID COMMAND: DELETING, line %d", m_ClassName, __LINE__);
        return;
    }
    step->execute(document);
    step->afterExecute(document);
    m_Changed = true;
    // A step run without keep has changed the document but is not held, so undo() will not take it
    // back.
    if (keep)
        m_Steps.push_back(std::move(step));
}

void CommandStreamExecAll::addCommand(std::unique_ptr<DocCMD_IF> step, Document&, bool keep)
{
    if (!acceptStep(step)) {
        q7Log("%s::addCommand() INVALID COMMAND: DELETING, line %d", m_ClassName, __LINE__);
        return;
    }
    if (keep)
        m_Steps.push_back(std::move(step));
}

} // namespace Q7_NS
