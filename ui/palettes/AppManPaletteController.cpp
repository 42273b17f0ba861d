#include "ui/palettes/AppManPaletteController.h"

#include "application/q7_user_defaults.h"
#include "core_engine/foundation/q7_exception.h"

#include <QMetaMethod>
#include <QMetaObject>

#include <cstring>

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

PWUserDefaultsManager* userDefaults()
{
    try {
        return &PWUserDefaultsManager::sharedInstance();
    } catch (const Q7Exception&) {
        // No settings installed (a tool run without the shell): open states are not kept.
        return nullptr;
    }
}

/// The managed boolean default under the key; false for a key the manager does not keep.
bool readOpenState(const std::string& key)
{
    const PWUserDefaultsManager* defaults = userDefaults();
    if (!defaults)
        return false;
#define Q7_READ_BOOLEAN(name, setter, storedKey) \
    if (key == storedKey)                        \
        return defaults->name();
    Q7_USER_DEFAULTS_BOOLEANS(Q7_READ_BOOLEAN)
#undef Q7_READ_BOOLEAN
    return false;
}

void writeOpenState(const std::string& key, bool open)
{
    PWUserDefaultsManager* defaults = userDefaults();
    if (!defaults)
        return;
#define Q7_WRITE_BOOLEAN(name, setter, storedKey) \
    if (key == storedKey) {                       \
        defaults->setter(open);                   \
        return;                                   \
    }
    Q7_USER_DEFAULTS_BOOLEANS(Q7_WRITE_BOOLEAN)
#undef Q7_WRITE_BOOLEAN
}

} // namespace

QtAppManagerObserver::QtAppManagerObserver(QObject* target, Admission admit)
    : m_target(target)
    , m_admit(std::move(admit))
{
}

QtAppManagerObserver::~QtAppManagerObserver() { unsubscribeAll(); }

void QtAppManagerObserver::send(const char* signature)
{
    if (!m_admit || m_admit(signature))
        invokeIfPresent(m_target.data(), signature);
}

AppManPaletteController::AppManPaletteController(std::unique_ptr<PWBackgroundView> paletteContents, QObject* parent)
    : PaletteController(std::move(paletteContents), parent)
{
    followApplicationManager();
}

AppManPaletteController::AppManPaletteController(MadeOnFirstNeed madeOnFirstNeed, QObject* parent)
    : PaletteController(madeOnFirstNeed, parent)
{
    followApplicationManager();
}

void AppManPaletteController::followApplicationManager()
{
    // Without a body there is nothing to show a notification in: the body loads itself whole
    // when it is made. The context is still followed, so that it is never one since deleted.
    m_AppManagerObserver = std::make_unique<QtAppManagerObserver>(this, [this](const char* signature) {
        return isPaletteBodyMade() || std::strcmp(signature, "receivePCChanged()") == 0;
    });
    m_AppRuntimeConfigObserver = std::make_unique<QtAppRuntimeConfigObserver>([this] {
        if (isPaletteBodyMade())
            invokeIfPresent(this, "receiveUnitChange()");
    });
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

void AppManPaletteController::restoreOpenState()
{
    const bool open = readOpenState(m_openStateKey);
    collapse();
    if (open)
        expand();
}

void AppManPaletteController::finishSetUp(const QString& title, std::string openStateKey)
{
    setPaletteTitle(title);
    setOpenStateDefault(std::move(openStateKey));
    // A body that opening makes loads itself; one given at construction is loaded here.
    const bool madeBefore = isPaletteBodyMade();
    restoreOpenState();
    if (madeBefore)
        processPCChange();
}

void AppManPaletteController::didExpandPaletteView()
{
    if (!m_openStateKey.empty())
        writeOpenState(m_openStateKey, true);
}

void AppManPaletteController::didCollapsePaletteView()
{
    if (!m_openStateKey.empty())
        writeOpenState(m_openStateKey, false);
}

void AppManPaletteController::receivePCChanged()
{
    ApplicationManager_IF* manager = applicationManager();
    m_CurrentPC = manager ? manager->getCurrentPC() : nullptr;
    if (isPaletteBodyMade())
        processPCChange();
}

void AppManPaletteController::syncPaletteBody() { receivePCChanged(); }

} // namespace Q7_NS
