#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>

namespace Q7_NS {

class ContentStreamItem_IF;
class Document;
class Flow;

/// The page anchors of a book: the content item in front of which a page's anchor is written,
/// mapped to that page's index (as Document::findPageByGUID gives it).
using BookmarkMap = std::map<const ContentStreamItem_IF*, int64_t>;
/// The chapter number (from 1) whose file holds each anchored page's anchor.
using ChapterMap = std::map<int64_t, int>;

/// Why an export failed; 0 is success. The numbers are what exportStreamToFile returns.
enum class EpubExportResult : int {
    Ok = 0,
    BadArguments = 1,  ///< an empty flow or an empty file name: nothing was written
    CreateFailed = 2,  ///< the book file could not be created
    WriteFailed = 3,   ///< an entry or the archive's directory could not be written
    Failed = 4,        ///< the flow could not be read (an unknown style, say)
};

/// Writes the text of `source` as an EPUB 2 book at `fileName` (a UTF-8 path), replacing any
/// file there only when the whole book was written. Reads the flow's laid-out containers for
/// the targets of internal links, so lay the flow out first; changes nothing in the document.
/// Returns 0 on success, else an EpubExportResult; then no file is left at the path (a file
/// that was there before stays as it was) and `error`, when given, says what went wrong.
int exportStreamToFile(const Document& document, const Flow& source, const std::string& fileName,
                       std::string* error = nullptr);

/// Fills the page anchors: for every internal link of the flow whose page holds text of this
/// flow, the first item laid out in the first container (in flow order) on that page.
/// Throws Q7ProgramError for an empty flow.
void lookaheadForBookmarks(const Document& document, const Flow& source, BookmarkMap& bookmarks);
/// Assigns each anchored page the chapter that will hold its anchor. Throws Q7ProgramError
/// for an empty flow; a style index missing from the style pools throws std::out_of_range.
void lookaheadForChapters(const Flow& source, const BookmarkMap& bookmarks, ChapterMap& chapters);

/// The bytes of `text` with ", &, < and > as entities. Characters XML forbids are dropped
/// (malformed UTF-8 becomes U+FFFD), so the result is always valid XML character data.
std::string escapeXMLText(const std::string& text);
/// One code point of chapter text: dropped, a tag, or escaped (see writeEscapedCodePoint).
void writeXHTMLCodePoint(uint32_t codePoint, std::ostream& out);
/// ", &, ', < and > as entities, code points XML forbids dropped, any other as UTF-8.
void writeEscapedCodePoint(uint32_t codePoint, std::ostream& out);

/// The style sheet rule "p.styleN { ... }" of paragraph style N (0: the default style).
void writeParaStyleCSSRule(uint32_t styleIndex, std::ostream& out);
/// The rules "span.styleN" and "a.styleN" of character style N.
void writeItemStyleCSSRules(uint32_t styleIndex, std::ostream& out);
void writeItemStyleCSSRule(const std::string& tag, uint32_t styleIndex, std::ostream& out);

} // namespace Q7_NS
