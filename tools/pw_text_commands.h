#pragma once

namespace pw_tools {

/// pw_driver text-to-rtf IN OUT.rtf [--flow N]: IN is a "Flow" XML fragment (the flow whose id
/// is N, else the first; style indices as they stand, so text in styles of another run comes
/// out in the default styles) or a text or RTF file, which is imported first.
int textToRTF(int argc, char** argv);
/// pw_driver import-text IN.txt|IN.rtf OUT: imports the file into a new flow (id 1) and writes
/// the flow as its "Flow" XML.
int importText(int argc, char** argv);

} // namespace pw_tools
