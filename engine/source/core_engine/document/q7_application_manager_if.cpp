/*
 * Gives engine code access to the application manager through its seam. The image and unit lookups
 * ask the seam afresh on each call, so they follow whichever manager is installed and fall back to
 * null or millimetres without one.
 */
#include "core_engine/document/q7_application_manager_if.h"

namespace Q7_NS {

ApplicationManager_IF* applicationManager()
{
    return ApplicationManagerSeam::installed().get();
}

void ApplicationManager_IF::releasePC(const DocPresentationContext_IF& context)
{
    // Compared by address: a context that has already been replaced as current leaves its
    // successor active.
    if (getCurrentPC() == &context)
        deactivatePC();
}

const RenderImage_IF* applicationImage(int id)
{
    const ApplicationManager_IF* manager = applicationManager();
    return manager != nullptr ? manager->getImage(id) : nullptr;
}

int currentWorkingUnits()
{
    ApplicationManager_IF* manager = applicationManager();
    return manager != nullptr ? manager->getAppRuntimeConfig().getWorkingUnits() : kUnitsMillimetres;
}

const char* applicationImageName(int id)
{
    switch (id) {
    case kImageToolIconImage:
        return "image_icon_20x16";
    case kPointerIconImage:
        return "pointer_icon_20x16";
    case kBrokenImagePlaceholderImage:
        return "broken_image_150x150";
    case kCaretImage:
        return "caret_2x10";
    case kCaretImage2x:
        return "caret_2x10@2x";
    default:
        return nullptr;
    }
}

} // namespace Q7_NS
