/*
 * Carries what tools share: sending commands to the context a tool is active in, telling observers
 * about activation, and turning view and drag notifications into state machine events. The pointer
 * that activate sets and deactivate clears governs this: without it commands come back null and
 * view events are skipped, while drag events still reach updateState, with flags 0.
 */
#include "core_engine/tools/q7_tool_base.h"

#include "core_engine/commands/q7_acting_context.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_doc_cmd_if.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"

namespace Q7_NS {

DocCMD_IF* sendToolCommand(DocPresentationContext& context, const DocCommandMaker& make)
{
    // Declared before the maker runs and alive until the send returns, so making and sending both
    // happen under it.
    ActingContext acting(context);
    std::unique_ptr<DocCMD_IF> command = make();
    return command ? context.sendDocCommand(std::move(command)) : nullptr;
}

DocCMD_IF* ToolBase::sendCommand(const DocCommandMaker& make)
{
    return m_context != nullptr ? sendToolCommand(*m_context, make) : nullptr;
}

DocCMD_IF* ToolBase::sendCommand(std::unique_ptr<DocCMDStream_IF> stream)
{
    return m_context != nullptr && stream ? m_context->sendDocCommand(std::move(stream)) : nullptr;
}

void ToolSubject::notifyActivated()
{
    notifyObservers([this](ToolObserver_IF& observer) { observer.receiveActivated(*this); });
}

void ToolSubject::notifyDeactivated()
{
    notifyObservers([this](ToolObserver_IF& observer) { observer.receiveDeactivated(*this); });
}

void ToolSubject::notifyContextChange()
{
    notifyObservers([this](ToolObserver_IF& observer) { observer.receiveContextChange(*this); });
}

void ToolBase::mouseDragged(const PWPosition& position, const PWPosition&, uint64_t) { m_dragPosition = position; }

void ToolBase::dragEntered(const PWPosition&)
{
    updateState(kToolEventDragEntered, m_context ? m_context->getModifierFlags() : 0);
}

void ToolBase::dragExited(const PWPosition&)
{
    updateState(kToolEventDragExited, m_context ? m_context->getModifierFlags() : 0);
}

void ToolBase::dragConcluded(const PWPosition&)
{
    updateState(kToolEventDragConcluded, m_context ? m_context->getModifierFlags() : 0);
}

void ToolBase::insertContentStreamItem(std::unique_ptr<ContentStreamItem_IF>, bool) {}

void ToolBase::viewMoved()
{
    if (m_context && !m_context->isPanning())
        updateState(kToolEventViewMoved, m_context->getModifierFlags());
    // Runs during a pan and without a context too, so an override must cope with a null m_context.
    followView();
}

void ToolBase::zoomChanged()
{
    if (m_context)
        updateState(kToolEventZoomChanged, m_context->getModifierFlags());
    followView();
}

void ToolBase::synchMouse(const PWPosition&)
{
    if (m_context)
        updateState(kToolEventSynchMouse, m_context->getModifierFlags());
    followView();
}

void ToolBase::notifyInfoChanged()
{
    if (m_context)
        m_context->notifyAllToolInfoChange();
}

void ToolBase::activate(DocPresentationContext& context)
{
    m_context = &context;
    notifyActivated();
}

void ToolBase::deactivate(DocPresentationContext& context)
{
    // After activate(B), a late deactivate(A) leaves B in place, yet the observers and the state
    // machine are still told.
    if (m_context == &context)
        m_context = nullptr;
    notifyDeactivated();
    // The context is normally forgotten by now, so an updateState override must handle this event
    // without it.
    updateState(kToolEventDeactivate, 0);
}

} // namespace Q7_NS
