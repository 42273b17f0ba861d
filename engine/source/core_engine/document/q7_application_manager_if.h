#pragma once

#include "core_engine/document/q7_app_runtime_config.h"
#include "core_engine/document/q7_engine_defaults.h"
#include "core_engine/foundation/q7_seam.h"
#include "core_engine/foundation/q7_subject_observer.h"

#include <memory>

namespace Q7_NS {

// The application manager sits above the whole engine; the engine reaches it through this
// interface, which the manager implements and registers at start-up. The classes it hands on
// are declared by the folders that own them.

class ApplicationManagerObserver_IF;
class DocCMD_IF;
class DocCMDStream_IF;
class DocPresentationContext_IF;
class PresCMD_IF;
class RenderImage_IF;
class Tool_IF;

/// The application's image resources by id.
enum ApplicationImageId : int {
    kImageToolIconImage = 0,
    kPointerIconImage = 1,
    kBrokenImagePlaceholderImage = 2,
    kCaretImage = 3,
    kCaretImage2x = 4,
};

/// The resource name an image id is loaded from ("image_icon_20x16", ...); null for an id that
/// names no image.
const char* applicationImageName(int id);

/// The subject side of the application manager's notifications.
class ApplicationManagerSubject_IF : public SubjectBase_IF<ApplicationManagerObserver_IF> {
public:
    ~ApplicationManagerSubject_IF() override = default;
};

/// Told when another context becomes current and, relayed from the current context only, what
/// changed in it: the palettes and the spread gallery follow the main window this way. Every
/// notification has an empty body.
class ApplicationManagerObserver_IF : public ObserverBase_IF<ApplicationManagerSubject_IF> {
public:
    ~ApplicationManagerObserver_IF() override = default;

    virtual void receivePCChanged(ApplicationManagerSubject_IF&) {}
    virtual void receivePCCurrentPageChange(ApplicationManagerSubject_IF&) {}
    virtual void receivePCPageContextChange(ApplicationManagerSubject_IF&) {}
    virtual void receivePCSelectionChanged(ApplicationManagerSubject_IF&) {}
    virtual void receivePCSelectionShapeChanged(ApplicationManagerSubject_IF&) {}
    virtual void receivePCSelectionStyleChanged(ApplicationManagerSubject_IF&) {}
    virtual void receivePCSelectionBoundedLCChanged(ApplicationManagerSubject_IF&) {}
    virtual void receivePCSelectionPathLCChanged(ApplicationManagerSubject_IF&) {}
    virtual void receivePCSelectionLocationChanged(ApplicationManagerSubject_IF&) {}
    virtual void receivePCDocumentPageSizeChange(ApplicationManagerSubject_IF&) {}
    virtual void receivePCDocumentPageCountChange(ApplicationManagerSubject_IF&) {}
    virtual void receivePCDocumentMarginChange(ApplicationManagerSubject_IF&) {}
    virtual void receivePCDocumentBleedChange(ApplicationManagerSubject_IF&) {}
    virtual void receivePCDocumentGridChange(ApplicationManagerSubject_IF&) {}
    virtual void receivePCDocumentPageNumberingChange(ApplicationManagerSubject_IF&) {}
};

/// The application-wide services: the current presentation context and the command paths
/// through it, the tools, the run-time configuration and constants, and the image resources.
class ApplicationManager_IF : public ApplicationManagerSubject_IF {
public:
    ~ApplicationManager_IF() override = default;

    virtual AppRuntimeConfig& getAppRuntimeConfig() = 0;
    virtual const EngineDefaults& getEngineDefaults() const = 0;
    /// The image resource registered under an id (ApplicationImageId), not owned; null when
    /// none is.
    virtual const RenderImage_IF* getImage(int id) const = 0;

    /// The context of the main document window; null while there is none.
    virtual DocPresentationContext_IF* getCurrentPC() = 0;
    /// Makes the context current and observes it; the manager's observers hear receivePCChanged.
    virtual void activatePC(DocPresentationContext_IF& context) = 0;
    /// Stops observing every context; none is current; observers hear receivePCChanged.
    virtual void deactivatePC() = 0;
    /// deactivatePC when the context is the current one, nothing otherwise: a context that
    /// steps back or goes away lets go of the manager without taking another window's place.
    void releasePC(const DocPresentationContext_IF& context);
    /// The tool registered under the identifier; std::out_of_range when there is none.
    virtual Tool_IF& getTool(long toolId) = 0;
    /// Makes the manager's own tools and commands from what the engine's start-up registered;
    /// the start-up calls it once, when every tool and command is there. Nothing by default.
    virtual void adoptEngineRegistries() {}

    /// Runs the command on the current context's document and answers what
    /// Document::executeCommand answers; without a context the command is logged and deleted.
    virtual DocCMD_IF* sendPCDocCommand(std::unique_ptr<DocCMD_IF> command) = 0;
    /// Enters an already executed stream in the current document's history; without a context
    /// it is logged and deleted.
    virtual DocCMD_IF* addDocCommand(std::unique_ptr<DocCMDStream_IF> stream) = 0;
    /// Runs a clone of the prototype registered under the identifier on the current context;
    /// nothing without one; an identifier without a prototype is logged.
    virtual void sendPresentationCommand(long commandId) = 0;
    /// Runs a command built by the caller on the current context; without one nothing runs.
    virtual void executePresentationCommand(std::unique_ptr<PresCMD_IF> command) = 0;
};

using ApplicationManagerSeam = Seam<std::shared_ptr<ApplicationManager_IF>>;

/// The installed application manager; null when none is.
ApplicationManager_IF* applicationManager();

/// The installed manager's image under the id; null when no manager is installed or it has
/// no such image.
const RenderImage_IF* applicationImage(int id);

/// The installed manager's working units, millimetres when none is installed.
int currentWorkingUnits();

} // namespace Q7_NS
