#pragma once

// The driver's presentation context and application manager while no window exists: commands
// built from the script's selection run on the script's document, and their view steps move the
// script's current spread and selection as a document window's would.

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "script/pw_script_window.h"

#include <map>

#include <memory>

namespace pw_tools {

class ScriptSession;

/// A presentation context without a view: the body pages of the session's document, its current
/// spread and selection; tool, zoom and redraw requests are kept but draw nothing.
class HeadlessPresentationContext
    : public Q7_NS::DocPresentationContextSubject<Q7_NS::DocPresentationContext_IF> {
public:
    explicit HeadlessPresentationContext(ScriptSession& session) : m_session(session) {}

    Q7_NS::Document* getDocument() override;
    Q7_NS::PageManager* getPageManager() override;
    int64_t getCurrentPageIndex() const override;
    int64_t getCurrentSpreadIndex() const override;
    int64_t getCurrentLayerIndex() const override { return 0; }
    long getToolId() const override { return m_toolId; }
    uint64_t getModifierFlags() const override { return 0; }
    Q7_NS::SelectionManager_IF& getSelectionManager() override;
    /// The driver keeps no screen model: it answers no spread node.
    Q7_NS::MainModel_IF& getMainModel() override { return m_model; }

    bool canSelectGraphics() override { return true; }
    /// A collapsed range at the selection's first cursor; an empty record without a text selection.
    Q7_NS::TextRangeRef getCaretTextRange() override;
    /// The text selection's range in text order; an empty record without a text selection.
    Q7_NS::TextRangeRef getSelectedTextRange() override;
    double getZoom() const override { return m_zoom; }
    /// The page's spread becomes current (-1: the current page).
    void gotoPage(int64_t pageIndex, int mode) override;
    /// The spread becomes current (-1: the current spread).
    void gotoSpread(int64_t spreadIndex, int mode) override;
    Q7_NS::GraphicsRef makeSelectedGraphicsRef() override;
    void refreshMousePosition() override {}
    void requestRedraw(int) override {}
    void runPresentationCommand(std::unique_ptr<Q7_NS::PresCMD_IF> command) override;
    void scrollSelectedGraphicIntoView() override {}
    void selectGraphicsAfterCommand(Q7_NS::GraphicsRef& graphics, bool notify) override;
    void selectTextAfterCommand(Q7_NS::TextRangeRef& range, bool notify, int mode) override;
    /// A page on another spread makes that spread current, which empties the selection.
    void setCurrentPage(int64_t pageIndex) override;
    void setTool(long toolId) override { m_toolId = toolId; }
    /// Clamped to 1 to 10000 percent.
    void setZoom(double percent) override;
    void zoomToCurrentCanvas(int64_t, int) override {}
    void zoomToCurrentPageWidth(int64_t, int) override {}

private:
    class NoScreenModel : public Q7_NS::MainModel_IF {
    public:
        Q7_NS::LE_IF* getSpreadNode(int64_t) override { return nullptr; }
    };

    ScriptSession& m_session;
    NoScreenModel m_model;
    long m_toolId = 0;
    double m_zoom = 100.0;
};

/// The application manager of a script run: its one context is always current, and commands go
/// to that context's document. Registers itself while it lives.
class HeadlessApplicationManager
    : public Q7_NS::SubjectBaseImpl<Q7_NS::ApplicationManager_IF, Q7_NS::ApplicationManagerObserver_IF> {
public:
    explicit HeadlessApplicationManager(HeadlessPresentationContext& context);
    HeadlessApplicationManager(const HeadlessApplicationManager&) = delete;
    HeadlessApplicationManager& operator=(const HeadlessApplicationManager&) = delete;

    Q7_NS::AppRuntimeConfig& getAppRuntimeConfig() override { return m_config; }
    const Q7_NS::EngineDefaults& getEngineDefaults() const override { return m_defaults; }
    const Q7_NS::RenderImage_IF* getImage(int) const override { return nullptr; }
    Q7_NS::DocPresentationContext_IF* getCurrentPC() override { return m_current; }
    void activatePC(Q7_NS::DocPresentationContext_IF& context) override;
    void deactivatePC() override;
    /// The tool registered under the identifier, made on first use; the idle tool for the
    /// pointer tool while none is registered; std::out_of_range for every other identifier.
    Q7_NS::Tool_IF& getTool(long toolId) override;
    /// The identifier under which getTool answers the idle tool whatever the registry holds.
    static constexpr long kScriptIdleToolId = -1;
    IdleTool& idleTool() { return m_idleTool; }
    Q7_NS::DocCMD_IF* sendPCDocCommand(std::unique_ptr<Q7_NS::DocCMD_IF> command) override;
    Q7_NS::DocCMD_IF* addDocCommand(std::unique_ptr<Q7_NS::DocCMDStream_IF> stream) override;
    void sendPresentationCommand(long commandId) override;
    void executePresentationCommand(std::unique_ptr<Q7_NS::PresCMD_IF> command) override;

private:
    Q7_NS::AppRuntimeConfig m_config;
    Q7_NS::EngineDefaults m_defaults;
    Q7_NS::DocPresentationContext_IF* m_current;
    Q7_NS::ApplicationManagerSeam::Scoped m_installed;
    IdleTool m_idleTool;
    std::map<long, std::unique_ptr<Q7_NS::Tool_IF>> m_tools;
};

} // namespace pw_tools
