#pragma once

namespace pw_tools {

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
