#pragma once

#include <atomic>
#include <memory>
#include <string_view>

class QTextDocument;

namespace Q7_NS {

/// Reads RTF into attributed text, tolerating what it does not know: unknown control words are
/// ignored, unknown {\*...} destinations and the known non-text ones (style sheet, info,
/// pictures, headers and footers, list tables) skipped. Each \par ends a block; a document that
/// ends with \par ends with an empty block. \page becomes a form feed in the text, \line a line
/// separator. Nesting deeper than a fixed limit is skipped, numbers saturate and a truncated
/// file reads up to where it stops, so no input makes it fail or run long. Null when the data
/// does not start as RTF, or when `stop` (if given) is set while reading: a read on a worker
/// thread can be given up at once. The document may be made on any thread.
std::unique_ptr<QTextDocument> readRTF(std::string_view data, const std::atomic<bool>* stop = nullptr);

} // namespace Q7_NS
