#pragma once

#include "core_engine/foundation/q7_value_types.h"

#include <optional>
#include <string>
#include <vector>

namespace Q7_NS {

/// Where a page is to be cut and how far its picture runs beyond the cut, in points from the
/// page's lower-left corner (PDF default user space).
struct PDFPageBoxes {
    PWBounds trim;
    PWBounds bleed;
};

/// Copies the complete PDF file at `input` to the file at `output` (replacing what it holds)
/// with TrimBox and BleedBox set on each page that has boxes (the n-th entry for the n-th
/// page; pages past the list keep theirs). Streams are copied as they are, so images keep
/// their encoding. False, with the reason in `error`, when the input cannot be read, has
/// fewer pages than the list or the output cannot be written.
bool copyWithPageBoxes(const std::string& input, const std::string& output,
                       const std::vector<std::optional<PDFPageBoxes>>& boxes, std::string& error);

} // namespace Q7_NS
