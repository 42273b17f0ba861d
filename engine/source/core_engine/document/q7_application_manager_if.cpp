#include "core_engine/document/q7_application_manager_if.h"

namespace Q7_NS {

namespace {

ApplicationManager_IF* g_applicationManager = nullptr;

} // namespace

ApplicationManager_IF* applicationManager()
{
    return g_applicationManager;
}

ApplicationManager_IF* setApplicationManager(ApplicationManager_IF* manager)
{
    ApplicationManager_IF* previous = g_applicationManager;
    g_applicationManager = manager;
    return previous;
}

const RenderImage_IF* applicationImage(int id)
{
    return g_applicationManager != nullptr ? g_applicationManager->getImage(id) : nullptr;
}

int currentWorkingUnits()
{
    return g_applicationManager != nullptr ? g_applicationManager->getWorkingUnits() : kUnitsMillimetres;
}

} // namespace Q7_NS
