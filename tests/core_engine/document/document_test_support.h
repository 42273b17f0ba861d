#pragma once

#include "core_engine/document/q7_content_stream.h"

#include <string>

namespace Q7_NS::test {

/// A stream of plain items, one per byte of text (style 0); '|' stands for a paragraph mark
/// with the registered default paragraph style.
ContentStream streamOf(const std::string& text);
/// The stream as text, with '|' for paragraph marks, '#' for page numbers and '@' for links.
std::string textOf(const ContentStream_IF& stream);
/// The registered default paragraph style.
int32_t defaultParaStyle();

} // namespace Q7_NS::test
