/*
 * Tracks which presentation context commands act for, and sends a context's commands to its
 * document. A per-thread pointer names the acting context: each ActingContext scope replaces it
 * and puts the previous one back on leaving. The three send methods open such a scope around the
 * document call, so code run by a command reaches its window through actingPresentationContext().
 * They take ownership of what they are given, so without a document it is destroyed on return.
 */
#include "core_engine/commands/q7_acting_context.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_doc_cmd_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_log.h"

namespace Q7_NS {

namespace {

// One pointer per thread: a scope opened on one thread is not seen by another.
thread_local DocPresentationContext_IF* t_acting = nullptr;

} // namespace

PresentationContextRef::PresentationContextRef(DocPresentationContext_IF* context)
    : m_Context(context), m_Alive(context != nullptr ? context->lifetime() : std::weak_ptr<const void>())
{
}

DocPresentationContext_IF* PresentationContextRef::get() const
{
    // The raw pointer is handed out only while the context's lifetime token still exists; an
    // expired token gives null, so the stale address is never returned.
    return m_Context != nullptr && !m_Alive.expired() ? m_Context : nullptr;
}

ActingContext::ActingContext(DocPresentationContext_IF& context) : m_Outer(t_acting) { t_acting = &context; }

// Restores what the constructor found, so nested scopes must end in reverse order of their
// opening, as local variables do.
ActingContext::~ActingContext() { t_acting = m_Outer; }

DocPresentationContext_IF* actingPresentationContext()
{
    if (t_acting != nullptr)
        return t_acting;
    // The one place a command's maker may stand for the window in front: callers that name no
    // window are the ones that follow the front window by design.
    ApplicationManager_IF* manager = applicationManager();
    return manager != nullptr ? manager->getCurrentPC() : nullptr;
}

DocCMD_IF* DocPresentationContext_IF::sendDocCommand(std::unique_ptr<DocCMD_IF> command)
{
    Document* document = getDocument();
    if (document == nullptr) {
        q7Log("DocPresentationContext_IF::sendDocCommand() INVALID COMMAND (NO DOCUMENT): DELETING, line %d", __LINE__);
        return nullptr;
    }
    // The scope outlasts the call in the return statement, so the whole execution sees this
    // context as acting.
    ActingContext acting(*this);
    return document->executeCommand(std::move(command));
}

DocCMD_IF* DocPresentationContext_IF::sendDocCommand(std::unique_ptr<DocCMDStream_IF> stream)
{
    Document* document = getDocument();
    if (document == nullptr) {
        q7Log("DocPresentationContext_IF::sendDocCommand() INVALID STREAM (NO DOCUMENT): DELETING, line %d", __LINE__);
        return nullptr;
    }
    ActingContext acting(*this);
    return document->addCommand(std::move(stream));
}

bool DocPresentationContext_IF::sendStreamStep(DocCMDStream_IF& stream, std::unique_ptr<DocCMD_IF> step,
                                               StepKeeping keeping)
{
    Document* document = getDocument();
    if (document == nullptr) {
        q7Log("DocPresentationContext_IF::sendStreamStep() INVALID STEP (NO DOCUMENT): DELETING, line %d", __LINE__);
        return false;
    }
    ActingContext acting(*this);
    return document->executeStreamStep(stream, std::move(step), keeping);
}

} // namespace Q7_NS
