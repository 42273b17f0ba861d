/*
 * Instantiates the forwarding wrapper once for LE_IF, matching the header's extern declaration.
 */
#include "core_engine/layout/q7_le_wrapper_impl.h"

namespace Q7_NS {

template class LE_IFWrapperT<LE_IF>;

} // namespace Q7_NS
