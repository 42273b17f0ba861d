#include "core_engine/document/q7_application_manager_if.h"

namespace Q7_NS {

ApplicationManager_IF* applicationManager()
{
    return ApplicationManagerSeam::installed().get();
}

const RenderImage_IF* applicationImage(int id)
{
    const ApplicationManager_IF* manager = applicationManager();
    return manager != nullptr ? manager->getImage(id) : nullptr;
}

int currentWorkingUnits()
{
    const ApplicationManager_IF* manager = applicationManager();
    return manager != nullptr ? manager->getWorkingUnits() : kUnitsMillimetres;
}

} // namespace Q7_NS
