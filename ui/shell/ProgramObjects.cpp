#include "ui/shell/ProgramObjects.h"

#include "integration/images/q7_image_conversion.h"

namespace Q7_NS {

ProgramObjects::ProgramObjects() : m_managers(std::make_unique<ProcessManagers>()) {}

ProgramObjects::~ProgramObjects()
{
    // A picture in a clipboard may share a conversion whose run still reads it: the runs end
    // first, and the pictures are then taken apart here, on this thread.
    ImageConversion::endAllRuns();
    m_managers.reset();
}

} // namespace Q7_NS
