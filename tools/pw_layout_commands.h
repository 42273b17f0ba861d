#pragma once

namespace pw_tools {

/// pw_driver layout-dump IN: reads IN (which lays its flows out) and prints, flow by flow,
/// every laid-out line with its container, depth and text, and whether the flow overflows.
int printLayout(int argc, char** argv);
/// pw_driver edit IN --at N --insert TEXT OUT: inserts TEXT ('\n' ends a paragraph) before
/// content item N of the first body flow, as typing does (each item laid out again from its
/// paragraph on), and writes the document to OUT. Nothing is written when IN cannot be read
/// or N or TEXT are unusable.
int editDocument(int argc, char** argv);

} // namespace pw_tools
