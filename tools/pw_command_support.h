#pragma once

// What the driver's commands share: reading and writing document files with their messages,
// and reading counts from the command line.

#include <memory>
#include <optional>
#include <string>

namespace Q7_NS {
class Document;
}

namespace pw_tools {

/// Reads the document from the file; opening lays its flows out through the installed text
/// layout, as the program does. Its warnings go to stderr; null, with the
/// reader's error printed, when the file cannot be read.
std::unique_ptr<Q7_NS::Document> openDocumentFile(const std::string& path);
/// Writes the document to the file; false, with the writer's error printed, when it cannot.
bool saveDocumentFile(const Q7_NS::Document& document, const std::string& path);
/// A whole decimal number from minimum to maximum; nothing for anything else.
std::optional<long long> parseCount(const char* text, long long minimum, long long maximum);
/// The count given to a command's option, as parseCount reads it; nothing, with "pw_driver
/// COMMAND: OPTION wants a count from MINIMUM to MAXIMUM" printed, for anything else.
std::optional<long long> parseCountOption(const char* command, const char* option, const char* text,
                                          long long minimum, long long maximum);

} // namespace pw_tools
