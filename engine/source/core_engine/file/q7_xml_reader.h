#pragma once

#include "core_engine/file/q7_xml_load_context.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Q7_NS {

/// The deepest element nesting a document file may have; real documents stay far below it.
inline constexpr std::size_t kMaxElementDepth = 256;

/// Reads a document file through the element handlers into the context. True when the whole
/// file was read; false with context.message saying what went wrong and, for faults in the
/// file, the line and column. After a failure the objects of the elements still open are freed
/// and the caller discards what the read built.
bool parseXMLDocument(const std::string& path, XMLLoadContext& context);

/// The same for a file's bytes held in memory.
bool parseXMLData(std::string_view data, XMLLoadContext& context);

/// The whole of a document file for parseXMLData, refused before a byte is kept as
/// parseXMLDocument refuses it, in the same words: anything but a regular file, a file larger
/// than the reader takes, a read that fails. `stop` (when given) is asked between the pieces
/// whether the read is given up; one given up keeps nothing and says so in `error`.
std::optional<std::string> readDocumentBytes(const std::string& path, std::string& error,
                                             const std::function<bool()>& stop = {});

} // namespace Q7_NS
