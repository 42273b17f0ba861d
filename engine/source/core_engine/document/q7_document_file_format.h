#pragma once

#include "core_engine/foundation/q7_seam.h"

#include <iosfwd>
#include <string>

namespace Q7_NS {

class Document;
class XMLLoadContext;

/// The file format's two entry points behind Document::readFromFile and
/// Document::writeToStream. The file format sits above the model and the engine's start-up
/// installs them, so the model includes none of its headers.
struct DocumentFileFormat {
    using FileReader = bool (*)(const std::string& path, XMLLoadContext& context);
    using StreamWriter = void (*)(std::ostream& out, const Document& document);

    FileReader reader = nullptr;
    StreamWriter writer = nullptr;
};

using DocumentFileFormatSeam = Seam<DocumentFileFormat>;

} // namespace Q7_NS
