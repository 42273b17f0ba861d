#pragma once

#include <memory>
#include <optional>
#include <string>

namespace Q7_NS {
class Document;
}

namespace pw_tools {

/// Platform services and the fonts, which every command reading or writing documents needs.
void startEngine();
/// The document read from the file, its warnings printed on stderr; null, with the reader's
/// error printed, when the file cannot be read.
std::unique_ptr<Q7_NS::Document> openDocumentFile(const std::string& path);
/// A whole decimal number from minimum to maximum; nothing for anything else.
std::optional<long long> parseCount(const char* text, long long minimum, long long maximum);

/// pw_driver new [--pages N] [--facing] OUT: writes a new A4 document of N pages (1 unless
/// given), with facing pages when asked.
int newDocument(int argc, char** argv);
/// pw_driver roundtrip IN OUT: reads IN and writes it to OUT; on a read error prints it and
/// exits 1 without creating OUT. Warnings of the read go to stderr.
int roundTrip(int argc, char** argv);
/// pw_driver info IN: the document's counts, one "name: value" line each.
int printInfo(int argc, char** argv);
/// pw_driver gen-book [--pages N] [--graphics G] OUT: writes the benchmark book (200 pages
/// and no graphics unless given), not laid out.
int generateBook(int argc, char** argv);

} // namespace pw_tools
