/*
 * Keeps one program-wide hooks pointer, null until registration; registering swaps the pointers,
 * so a caller can restore the old one.
 */
#include "core_engine/presentation/q7_drag_hooks_if.h"

#include <utility>

namespace Q7_NS {

namespace {

DragManagerHooks_IF* g_dragManagerHooks = nullptr;

} // namespace

DragManagerHooks_IF* setDragManagerHooks(DragManagerHooks_IF* hooks)
{
    return std::exchange(g_dragManagerHooks, hooks);
}

DragManagerHooks_IF* dragManagerHooks()
{
    return g_dragManagerHooks;
}

} // namespace Q7_NS
