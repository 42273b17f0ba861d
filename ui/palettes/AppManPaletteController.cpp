#include "ui/palettes/AppManPaletteController.h"

#include <QMetaMethod>
#include <QMetaObject>

namespace Q7_NS {

namespace {

/// Calls the target's method of that signature when it has one; otherwise nothing, not even a
/// log line, since most palettes implement only a few of the notifications.
void invokeIfPresent(QObject* target, const char* signature)
{
    if (!target)
        return;
    const QMetaObject* meta = target->metaObject();
    const int index = meta->indexOfMethod(signature);
    if (index < 0)
        return;
    meta->method(index).invoke(target, Qt::DirectConnection);
}

} // namespace

ObjCAppManagerObserver::ObjCAppManagerObserver(QObject* target) : m_target(target) {}

ObjCAppManagerObserver::~ObjCAppManagerObserver() { unsubscribeAll(); }

void ObjCAppManagerObserver::send(const char* signature) { invokeIfPresent(m_target.data(), signature); }

PaletteRuntimeConfigObserver::~PaletteRuntimeConfigObserver() { unsubscribeAll(); }

void PaletteRuntimeConfigObserver::receiveUnitChange(AppRuntimeConfigSubject_IF&)
{
    invokeIfPresent(m_target.data(), "receiveUnitChange()");
}

AppManPaletteController::AppManPaletteController(std::unique_ptr<PWBackgroundView> paletteContents, QObject* parent)
    : PaletteController(std::move(paletteContents), parent)
{
    m_AppManagerObserver = std::make_unique<ObjCAppManagerObserver>(this);
    m_AppRuntimeConfigObserver = std::make_unique<PaletteRuntimeConfigObserver>(this);
    if (ApplicationManager_IF* manager = applicationManager()) {
        m_AppManagerObserver->subscribe(manager);
        m_AppRuntimeConfigObserver->subscribe(&manager->getAppRuntimeConfig());
    }
    // A palette made while a document window is main starts in its state. Called directly, as
    // a subclass is not built yet: its own set-up follows and asks again as it needs.
    AppManPaletteController::receivePCChanged();
}

AppManPaletteController::~AppManPaletteController()
{
    m_AppManagerObserver.reset();
    m_AppRuntimeConfigObserver.reset();
}

void AppManPaletteController::receivePCChanged()
{
    ApplicationManager_IF* manager = applicationManager();
    m_CurrentPC = manager ? manager->getCurrentPC() : nullptr;
    processPCChange();
}

} // namespace Q7_NS
