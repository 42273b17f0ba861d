/*
 * Defines the defaulted constructor and destructor of the process's manager holder.
 */
#include "application/q7_process_managers.h"

namespace Q7_NS {

ProcessManagers::ProcessManagers() = default;

ProcessManagers::~ProcessManagers() = default;

} // namespace Q7_NS
