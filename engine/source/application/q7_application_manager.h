#pragma once

#include "application/q7_url_cache.h"

#include "core_engine/commands/q7_command_envelopes.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/foundation/q7_registry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

class Document;

/// Builds the document command of a menu tag from the current context's selection; null when
/// the selection offers nothing to change.
using DocumentCommandBuilder = std::function<std::unique_ptr<DocCMD_IF>(DocPresentationContext_IF&)>;
/// The builders of the text-styling tags (6000-6003, 6010-6016) by tag; tags without a builder
/// do nothing.
using DocumentCommandBuilderRegistry = Registry<long, DocumentCommandBuilder>;
DocumentCommandBuilderRegistry& documentCommandBuilders();

/// The application's version data as the start-up reads it.
struct ApplicationVersionInfo {
    int64_t majorVersion = 0;
    int64_t minorVersion = 0;
    int64_t revision = 0;
    std::string productName;
    int64_t documentVersionNumber = 0;
    std::string documentVersionLetters;
};

/// The one engine object through which windows, tools and palettes reach the current document:
/// open documents, the current presentation context, the command prototypes, tools and images,
/// and the relay of the current context's notifications.
class ApplicationManagerImpl : public SubjectBaseImpl<ApplicationManager_IF, ApplicationManagerObserver_IF>,
                               public ObserverBaseImpl<DocPresentationContextObserver_IF> {
public:
    ApplicationManagerImpl();
    ~ApplicationManagerImpl() override;
    ApplicationManagerImpl(const ApplicationManagerImpl&) = delete;
    ApplicationManagerImpl& operator=(const ApplicationManagerImpl&) = delete;

    // Version data, filled at start-up.
    void setVersionInfo(const ApplicationVersionInfo& info) { m_version = info; }
    const ApplicationVersionInfo& getVersionInfo() const { return m_version; }
    /// Reads "1.2.3" or "1.2" into the three numbers; false, changing nothing, for other text.
    bool setApplicationVersionString(const std::string& text);
    /// Reads the leading digits and the capital letters after them ("2019A").
    bool setDocumentVersionString(const std::string& text);

    // Registration: the first entry under an identifier stays.
    void registerTool(long toolId, Tool_IF* tool);
    void registerDocumentCommand(long commandId, std::unique_ptr<DocCMD_IF> command);
    /// The manager keeps the image until it ends; a second image under an id is dropped.
    void addImage(int imageId, std::unique_ptr<const RenderImage_IF> image);
    /// One tool of its own for each identifier of the engine's tool registry not yet
    /// registered, and the prototype of the one document command the menus send by identifier.
    /// Presentation commands are not copied: they are sent from the engine's own registry, the
    /// one a window's own sends use.
    void adoptEngineRegistries() override;

    // ApplicationManager_IF
    AppRuntimeConfig& getAppRuntimeConfig() override { return m_config; }
    const EngineDefaults& getEngineDefaults() const override { return m_defaults; }
    const RenderImage_IF* getImage(int id) const override;
    DocPresentationContext_IF* getCurrentPC() override { return m_currentPC; }
    void activatePC(DocPresentationContext_IF& context) override;
    void deactivatePC() override;
    Tool_IF& getTool(long toolId) override;
    DocCMD_IF* sendPCDocCommand(std::unique_ptr<DocCMD_IF> command) override;
    DocCMD_IF* addDocCommand(std::unique_ptr<DocCMDStream_IF> stream) override;
    void sendPresentationCommand(long commandId) override;
    void executePresentationCommand(std::unique_ptr<PresCMD_IF> command) override;

    // Open documents. The list does not own: the document object that made a Document
    // deletes it, and removes it here first.
    void addOpenDocument(Document* document);
    void removeOpenDocument(Document* document);
    const std::vector<Document*>& getOpenDocuments() const { return m_openDocuments; }
    /// The next new document's number: 1 for the first of the run, never reused.
    uint64_t nextNewDocumentNumber() { return ++m_newDocumentCount; }
    uint64_t getNewDocumentCount() const { return m_newDocumentCount; }
    bool isRestoring() const { return m_restoring; }
    /// Every hyperlink address seen while the program runs, in the documents read and in the
    /// links made; the reader files those of each document it opens here.
    PWURLCache& urlCache() { return m_urlCache; }
    void setRestoring(bool restoring) { m_restoring = restoring; }

    // The relay of the current context's notifications to the manager's observers.
    void receiveCurrentPageChange(DocPresentationContextSubject_IF&) override;
    void receivePageContextChange(DocPresentationContextSubject_IF&) override;
    void receiveSelectionChange(DocPresentationContextSubject_IF&) override;
    void receiveSelectionShapeChanged(DocPresentationContextSubject_IF&) override;
    void receiveSelectionStyleChanged(DocPresentationContextSubject_IF&) override;
    void receiveSelectionBoundedLCChanged(DocPresentationContextSubject_IF&) override;
    void receiveSelectionPathLCChanged(DocPresentationContextSubject_IF&) override;
    void receiveSelectionLocationChanged(DocPresentationContextSubject_IF&) override;
    void receiveDocumentPageSizeChange(DocPresentationContextSubject_IF&) override;
    void receiveDocumentPageCountChange(DocPresentationContextSubject_IF&) override;
    void receiveDocumentMarginChange(DocPresentationContextSubject_IF&) override;
    void receiveDocumentBleedChange(DocPresentationContextSubject_IF&) override;
    void receiveDocumentGridChange(DocPresentationContextSubject_IF&) override;
    void receiveDocumentPageNumberingChange(DocPresentationContextSubject_IF&) override;

private:
    void relay(void (ApplicationManagerObserver_IF::*receive)(ApplicationManagerSubject_IF&));
    Document* currentDocument();

    ApplicationVersionInfo m_version;
    uint64_t m_newDocumentCount = 0;
    std::vector<Document*> m_openDocuments;
    EngineDefaults m_defaults;
    AppRuntimeConfig m_config;
    std::map<long, Tool_IF*> m_tools;
    /// The tools the manager made from the registry; registered tools of others are not owned.
    std::vector<std::unique_ptr<Tool_IF>> m_ownedTools;
    std::map<long, std::unique_ptr<DocCMD_IF>> m_documentCommands;
    std::map<int, std::unique_ptr<const RenderImage_IF>> m_images;
    DocPresentationContext_IF* m_currentPC = nullptr;
    bool m_restoring = false;
    PWURLCache m_urlCache;
};

} // namespace Q7_NS
