#pragma once

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_app_runtime_config.h"

#include <string>

namespace Q7_NS {

class DocWindowController;

/// Hands the notifications of a window's presentation context on to its window controller.
class QtDocPresentationContextObserver final : public ObserverBaseImpl<DocPresentationContextObserver_IF> {
public:
    /// Subscribes to the context; the target (not owned) outlives the observer.
    QtDocPresentationContextObserver(DocPresentationContextSubject_IF& context, DocWindowController& target);

    void receiveZoomChange(DocPresentationContextSubject_IF&) override;
    void receiveBoundedMove(DocPresentationContextSubject_IF&) override;
    void receiveDocumentEditStatusChange(DocPresentationContextSubject_IF&) override;
    void receiveDocumentPageSizeChange(DocPresentationContextSubject_IF&) override;

private:
    DocWindowController* m_Target;
};

/// Hands a change of the working units on to a window controller.
class QtWindowConfigObserver final : public ObserverBaseImpl<AppRuntimeConfigObserver_IF> {
public:
    QtWindowConfigObserver(AppRuntimeConfig& config, DocWindowController& target);

    void receiveUnitChange(AppRuntimeConfigSubject_IF&) override;
    std::string observerName() const { return "QtWindowConfigObserver"; }

private:
    DocWindowController* m_Target;
};

} // namespace Q7_NS
