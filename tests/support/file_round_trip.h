#pragma once

#include "core_engine/file/q7_xml_load_context.h"

#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {
class Document;
class PWGraphic;
} // namespace Q7_NS

namespace pw_test {

/// The bytes a save of the document writes.
std::string writtenDocument(const Q7_NS::Document& document);
/// A file whose body is the graphics, with the styles they use in its tables.
std::string writtenGraphics(const std::vector<const Q7_NS::PWGraphic*>& graphics);
/// The graphics the reader makes of such a file (a failed read is a test failure).
std::vector<std::unique_ptr<Q7_NS::PWGraphic>> readGraphics(const std::string& file, Q7_NS::XMLLoadContext& context);

} // namespace pw_test
