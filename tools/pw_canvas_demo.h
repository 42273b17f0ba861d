#pragma once

namespace pw_tools {

/// Draws the canvas demonstration page (strokes, fills, a gradient, a shadow, text, an
/// image, links) into an A4 PDF file and, at 100 % zoom, into a PNG of the screen buffer.
/// Returns the process exit status.
int canvasDemo(const char* pdfPath, const char* pngPath);

} // namespace pw_tools
