#pragma once

namespace pw_tools {

/// pw_driver model [--pages N] [--facing] [--master]: builds an A4 document in memory and prints
/// its screen model, one line per spread canvas: the canvas position, where the spread's
/// contents sit on it, its pages and whether it has a spine.
int printModel(int argc, char** argv);

} // namespace pw_tools
