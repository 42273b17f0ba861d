#pragma once

namespace pw_tools {

/// pw_driver text-to-rtf IN OUT.rtf [--flow N]: IN is a document file (the flow whose id is N,
/// else the first), a "Flow" XML fragment (the same; its style indices name no style table, so
/// the text comes out in the default styles) or a text or RTF file, which is imported first.
int textToRTF(int argc, char** argv);
/// pw_driver import-text IN.txt|IN.rtf OUT: writes a new A4 document of one page whose text
/// frame holds the file's text.
int importText(int argc, char** argv);

} // namespace pw_tools
