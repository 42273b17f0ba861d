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
    return g_applicationManager != nullptr ? g_applicationManager->getAppRuntimeConfig().getWorkingUnits()
                                           : kUnitsMillimetres;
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
