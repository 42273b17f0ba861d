#pragma once

namespace Q7_NS {

/// The tags of a document window's own commands and of the window arrangements, by name.
enum class WindowTag : int {
#define PW_WINDOW_TAG(name, value) name = value,
#include "ui/window/WindowCommandTags.def"
#undef PW_WINDOW_TAG
};

} // namespace Q7_NS
