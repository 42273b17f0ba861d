/*
 * Opens and saves documents and reads counts for the driver's commands, turning failures into an
 * empty result or false. Opening, saving and the option parser print the reason themselves, so a
 * caller only picks the exit status; the plain count parser stays silent.
 */
#include "pw_command_support.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/file/q7_document_file.h"

#include <charconv>
#include <cstring>
#include <iostream>

using namespace Q7_NS;

namespace pw_tools {

std::unique_ptr<Document> openDocumentFile(const std::string& path)
{
    DocumentOpenReport report;
    std::unique_ptr<Document> document = openDocument(path, report);
    if (!document) {
        std::cerr << "pw_driver: " << path << ": " << report.error << "\n";
        return nullptr;
    }
    for (const std::string& warning : report.warnings)
        std::cerr << "pw_driver: " << path << ": " << warning << "\n";
    return document;
}

bool saveDocumentFile(const Document& document, const std::string& path)
{
    std::string error;
    if (saveDocument(document, path, error))
        return true;
    std::cerr << "pw_driver: " << error << "\n";
    return false;
}

std::optional<long long> parseCount(const char* text, long long minimum, long long maximum)
{
    long long value = 0;
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, value);
    // from_chars stops at the first character it cannot use, so "12x" is caught by last != end.
    // Empty text, a leading plus or blank, and a number too large for long long all set error.
    if (error != std::errc() || last != end || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

std::optional<long long> parseCountOption(const char* command, const char* option, const char* text,
                                          long long minimum, long long maximum)
{
    const std::optional<long long> count = parseCount(text, minimum, maximum);
    if (!count)
        std::cerr << "pw_driver " << command << ": " << option << " wants a count from " << minimum << " to " << maximum
                  << "\n";
    return count;
}

} // namespace pw_tools
