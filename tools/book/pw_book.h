#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Q7_NS {
class Document;
class Flow;
} // namespace Q7_NS

namespace pw_book {

/// Fixed figures of the benchmark book, shared with what measures it.
inline constexpr double kPageWidth = 210.0;
inline constexpr double kPageHeight = 297.0;
inline constexpr double kMargin = 20.0;
inline constexpr double kGutter = 5.0;
inline constexpr int kColumns = 2;
inline constexpr double kGraphicWidth = 30.0;
inline constexpr double kGraphicHeight = 20.0;
inline constexpr const char* kFontName = "DejaVuSans";
inline constexpr double kFontPoints = 10.0;
inline constexpr double kLinePoints = 12.0;
inline constexpr uint64_t kDefaultSeed = 20240607;
inline constexpr int kWordsPerPage = 500;

/// The filler text of the book: exactly wordsPerPage × pages words in paragraphs of 80 to 150
/// words joined by '\n', pure ASCII, drawn from a 64-bit linear congruential generator so that
/// any program can produce the same bytes for the same arguments.
std::string generateText(int pages, uint64_t seed = kDefaultSeed, int wordsPerPage = kWordsPerPage);

/// The benchmark book, not laid out: pages single-sided A4 pages, each with one two-column text
/// frame inside 20 mm margins, all frames linked in page order into one flow holding
/// generateText(pages), set in DejaVu Sans 10 pt on 12 pt lines, left aligned, unhyphenated;
/// and graphics filled and stroked 30 × 20 mm rectangles spread evenly over the pages in their
/// bottom margins. The fonts must be loaded (Q7Exception when DejaVu Sans is not among them);
/// throws std::invalid_argument for a page count below 1 or a negative graphic count.
std::unique_ptr<Q7_NS::Document> makeBenchmarkBook(int pages, int graphics = 0);

/// The book's one flow.
Q7_NS::Flow& bookFlow(Q7_NS::Document& book);

} // namespace pw_book
