#pragma once

#include "ui/palettes/PaletteController.h"
#include "ui/services/QtAppRuntimeConfigObserver.h"

#include "core_engine/document/q7_app_runtime_config.h"
#include "core_engine/document/q7_application_manager_if.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <string>

namespace Q7_NS {

class DocPresentationContext_IF;

/// Turns the application manager's notifications into calls of the target's slot of the same
/// name without arguments ("receivePCChanged()"), sent only when the target has that slot.
class QtAppManagerObserver : public ObserverBaseImpl<ApplicationManagerObserver_IF> {
public:
    /// Says whether the notification of that slot signature is passed on.
    using Admission = std::function<bool(const char* signature)>;

    /// The target is not owned (it owns the observer). Without an admission every
    /// notification is passed on.
    explicit QtAppManagerObserver(QObject* target, Admission admit = {});
    ~QtAppManagerObserver() override;
    QtAppManagerObserver(const QtAppManagerObserver&) = delete;
    QtAppManagerObserver& operator=(const QtAppManagerObserver&) = delete;

    void receivePCChanged(ApplicationManagerSubject_IF&) override { send("receivePCChanged()"); }
    void receivePCCurrentPageChange(ApplicationManagerSubject_IF&) override { send("receivePCCurrentPageChange()"); }
    void receivePCPageContextChange(ApplicationManagerSubject_IF&) override { send("receivePCPageContextChange()"); }
    void receivePCSelectionChanged(ApplicationManagerSubject_IF&) override { send("receivePCSelectionChanged()"); }
    void receivePCSelectionShapeChanged(ApplicationManagerSubject_IF&) override
    {
        send("receivePCSelectionShapeChanged()");
    }
    void receivePCSelectionStyleChanged(ApplicationManagerSubject_IF&) override
    {
        send("receivePCSelectionStyleChanged()");
    }
    void receivePCSelectionBoundedLCChanged(ApplicationManagerSubject_IF&) override
    {
        send("receivePCSelectionBoundedLCChanged()");
    }
    void receivePCSelectionPathLCChanged(ApplicationManagerSubject_IF&) override
    {
        send("receivePCSelectionPathLCChanged()");
    }
    void receivePCSelectionLocationChanged(ApplicationManagerSubject_IF&) override
    {
        send("receivePCSelectionLocationChanged()");
    }
    void receivePCDocumentPageSizeChange(ApplicationManagerSubject_IF&) override
    {
        send("receivePCDocumentPageSizeChange()");
    }
    void receivePCDocumentPageCountChange(ApplicationManagerSubject_IF&) override
    {
        send("receivePCDocumentPageCountChange()");
    }
    void receivePCDocumentMarginChange(ApplicationManagerSubject_IF&) override
    {
        send("receivePCDocumentMarginChange()");
    }
    void receivePCDocumentBleedChange(ApplicationManagerSubject_IF&) override
    {
        send("receivePCDocumentBleedChange()");
    }
    void receivePCDocumentGridChange(ApplicationManagerSubject_IF&) override { send("receivePCDocumentGridChange()"); }
    void receivePCDocumentPageNumberingChange(ApplicationManagerSubject_IF&) override
    {
        send("receivePCDocumentPageNumberingChange()");
    }

private:
    void send(const char* signature);

    QPointer<QObject> m_target;
    Admission m_admit;
};

/// The base of every inspector palette: follows the application manager's current
/// presentation context and hears its notifications and the working-unit change as slots,
/// empty here, which each palette overrides as it needs. A palette whose body is not made yet
/// hears none of them but the change of context, which it only takes in.
class AppManPaletteController : public PaletteController {
    Q_OBJECT
public:
    /// Makes the pane, attaches both observers to the installed application manager (none
    /// while no manager is installed) and takes the current context at once.
    explicit AppManPaletteController(std::unique_ptr<PWBackgroundView> paletteContents, QObject* parent = nullptr);
    /// As above, the body made on first need (see PaletteController).
    AppManPaletteController(MadeOnFirstNeed madeOnFirstNeed, QObject* parent);
    ~AppManPaletteController() override;

    DocPresentationContext_IF* currentPC() const { return m_CurrentPC; }
    bool hasCurrentPC() const { return m_CurrentPC != nullptr; }

    /// The user default that keeps whether the palette is open ("FillInspectorOpen"); every
    /// expand and collapse writes it.
    void setOpenStateDefault(std::string key) { m_openStateKey = std::move(key); }
    const std::string& openStateDefault() const { return m_openStateKey; }
    /// Opens the palette as the user left it: reads the default first (collapsing writes it),
    /// collapses, and expands when it was set.
    void restoreOpenState();
    /// The end of a palette's construction: its title and the default that keeps whether it is
    /// open, opened as the user left it, then the current context taken in by controls that
    /// already exist (the base took the context before them; a body made later loads itself).
    void finishSetUp(const QString& title, std::string openStateKey);
    void didExpandPaletteView() override;
    void didCollapsePaletteView() override;

public slots:
    /// Takes the manager's current context (null when there is none), then processPCChange
    /// once the body is made.
    virtual void receivePCChanged();
    virtual void processPCChange() {}
    virtual void receivePCCurrentPageChange() {}
    virtual void receivePCPageContextChange() {}
    virtual void receivePCSelectionChanged() {}
    virtual void receivePCSelectionShapeChanged() {}
    virtual void receivePCSelectionStyleChanged() {}
    virtual void receivePCSelectionBoundedLCChanged() {}
    virtual void receivePCSelectionPathLCChanged() {}
    virtual void receivePCSelectionLocationChanged() {}
    virtual void receivePCDocumentPageSizeChange() {}
    virtual void receivePCDocumentPageCountChange() {}
    virtual void receivePCDocumentMarginChange() {}
    virtual void receivePCDocumentBleedChange() {}
    virtual void receivePCDocumentGridChange() {}
    virtual void receivePCDocumentPageNumberingChange() {}
    virtual void receiveUnitChange() {}

protected:
    /// Takes the current context in again, as a change of context does.
    void syncPaletteBody() override;

private:
    /// Attaches the observers and takes the current context.
    void followApplicationManager();

    std::unique_ptr<QtAppManagerObserver> m_AppManagerObserver;
    std::unique_ptr<QtAppRuntimeConfigObserver> m_AppRuntimeConfigObserver;
    DocPresentationContext_IF* m_CurrentPC = nullptr;
    std::string m_openStateKey;
};

} // namespace Q7_NS
