#include "core_engine/export/q7_epub_export.h"

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_uuid.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/output/q7_zip_writer.h"
#include "core_engine/portrayal/q7_page_number_context.h"
#include "core_engine/portrayal/q7_text_link_nodes.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_paragraph_layout_attributes.h"
#include "core_engine/text/q7_le_flow_container_if.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <locale>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

namespace Q7_NS {
namespace {

constexpr std::string_view kHyperlinkClass = "PWHyperlinkCSItem";
constexpr const char* kExportClass = "EpubUtils";

// Flow containers report where their text starts in this mode: every item mapped, as the
// links of a finished layout need it.
constexpr int kAllMappedMode = 2;

constexpr std::string_view kXHTMLNamespace = "http://www.w3.org/1999/xhtml";
constexpr std::string_view kXHTMLSystemId = "http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd";
constexpr std::string_view kOPFNamespace = "http://www.idpf.org/2007/opf";
constexpr std::string_view kDublinCoreNamespace = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kNCXNamespace = "http://www.daisy.org/z3986/2005/ncx/";
constexpr std::string_view kNCXSystemId = "http://www.daisy.org/z3986/2005/ncx-2005-1.dtd";

constexpr std::string_view kMimetype = "application/epub+zip";
// Validators expect XHTML content documents to be named so; any other extension draws a
// warning, and some readers go by the name rather than the manifest's media type.
constexpr std::string_view kChapterExtension = ".xhtml";

/// An export step that failed: what the caller is told.
struct ExportFailure {
    EpubExportResult result;
    std::string message;
};

/// One paragraph of a flow: its first item, its separator (the stream's end when the last
/// paragraph has none) and where the next paragraph starts.
struct ParagraphSpan {
    ContentItemPosition first;
    ContentItemPosition separator;
    ContentItemPosition next;
};

ParagraphSpan paragraphAt(ContentItemPosition first, ContentItemPosition end)
{
    ContentItemPosition it = first;
    while (it != end && !(*it)->isParagraphSeparator())
        ++it;
    return {first, it, it == end ? end : std::next(it)};
}

/// Calls visit(paragraph, isFirst) for each paragraph of the flow in order.
template <class Visit>
void forEachParagraph(const Flow& source, Visit&& visit)
{
    const ContentItemPosition end = source.end();
    bool isFirst = true;
    for (ContentItemPosition at = source.begin(); at != end;) {
        const ParagraphSpan paragraph = paragraphAt(at, end);
        visit(paragraph, isFirst);
        isFirst = false;
        at = paragraph.next;
    }
}

/// The paragraph-style index of a paragraph: its separator's; 0 (the default paragraph
/// style) for a last paragraph without one.
int32_t paragraphStyleIndex(const ParagraphSpan& paragraph, ContentItemPosition end)
{
    return paragraph.separator == end ? 0 : (*paragraph.separator)->styleIndex();
}

const CSParaStyle& paraStyle(int32_t index)
{
    return *ContentStyleManagerImpl::instance().getCSParaStyleHandle(static_cast<uint32_t>(index));
}

/// Whether this paragraph opens a new chapter: a style that starts at the top of a container,
/// except on the flow's first paragraph, which opens the first chapter anyway.
bool startsChapter(const ParagraphSpan& paragraph, bool isFirst, ContentItemPosition end)
{
    return paraStyle(paragraphStyleIndex(paragraph, end)).layout.top_of_container && !isFirst;
}

bool isHyperlink(const ContentStreamItem_IF& item)
{
    return item.writesItself() && item.getClassName() == kHyperlinkClass;
}

// ---------------------------------------------------------------------------------------------
// Link URLs

/// The parts of a URL the export looks at. A URL without a scheme has an empty one.
struct ParsedURL {
    std::string_view scheme;
    std::string_view fragment;
};

bool isSchemeCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

ParsedURL parseURL(std::string_view url)
{
    ParsedURL parsed;
    const std::size_t hash = url.find('#');
    if (hash != std::string_view::npos)
        parsed.fragment = url.substr(hash + 1);
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > hash)
        return parsed;
    const std::string_view scheme = url.substr(0, colon);
    // A scheme starts with a letter; "c:/x" and "12:30" are not URLs with schemes.
    if (!std::isalpha(static_cast<unsigned char>(scheme.front())) || scheme.size() < 2
        || !std::all_of(scheme.begin(), scheme.end(), isSchemeCharacter))
        return parsed;
    parsed.scheme = scheme;
    return parsed;
}

/// The page an internal link points at, or -1 for an external, unparsable or dangling link.
int64_t internalLinkTarget(const Document& document, const PWHyperlinkCSItem& link)
{
    if (link.url().empty())
        return -1;
    const ParsedURL url = parseURL(link.url());
    if (url.scheme != std::string_view(kInternalLinkScheme))
        return -1;
    return document.findPageByGUID(std::string(url.fragment));
}

// ---------------------------------------------------------------------------------------------
// Page anchors

/// The first flow container of each layout node that holds laid-out text. The flow's list of
/// active flow containers is filled by the nodes in the flow's order, a node's columns in
/// reading order, so the first one met for a node is the node's first with text.
std::map<const LE_IF*, const LEFlowContainer_IF*> firstMappedContainers(const Flow& source)
{
    std::map<const LE_IF*, const LEFlowContainer_IF*> found;
    for (LEFlowContainer_IF* container : source.flowContainers()) {
        if (container && container->hasMappedItems(kAllMappedMode))
            found.emplace(container->layoutContainerNode(), container);
    }
    return found;
}

/// The body page index under a layout node; -1 off the body pages (a master page, no spread).
int64_t bodyPageIndexOf(const LE_IF& node)
{
    const PageNumberContext& context = PageNumberContext::instance();
    const Spread* spread = context.spreadOf(node);
    if (!spread || context.isOnMasterSpread(node))
        return -1;
    return context.pageIndexIn(node, *spread);
}

/// For every body page that holds text of the flow, the first item laid out in the first
/// container on it in the flow's order. Built once, so that each link costs one look-up.
std::map<int64_t, const ContentStreamItem_IF*> firstItemsByPage(const Flow& source)
{
    const std::map<const LE_IF*, const LEFlowContainer_IF*> mapped = firstMappedContainers(source);
    std::map<int64_t, const ContentStreamItem_IF*> items;
    for (const LCInfo& info : source.lcInfos()) {
        const LE_IF* node = info.layoutNode();
        const auto container = node ? mapped.find(node) : mapped.end();
        if (container == mapped.end())
            continue;
        const int64_t page = bodyPageIndexOf(*node);
        const ContentPosition position = container->second->firstContentPosition(kAllMappedMode);
        if (page < 0 || position == source.end())
            continue;
        // Containers come in the flow's order, so the first one on a page keeps it.
        items.emplace(page, *position);
    }
    return items;
}

// ---------------------------------------------------------------------------------------------
// Text escaping

/// Whether an apostrophe is written as &apos; (chapter text) or as itself (title and author).
enum class Apostrophe { Escape, Keep };

/// Appends one code point as XML character data: the entities, forbidden code points dropped.
void appendEscaped(uint32_t codePoint, Apostrophe apostrophe, std::ostream& out)
{
    switch (codePoint) {
    case '"': out << "&quot;"; return;
    case '&': out << "&amp;"; return;
    case '<': out << "&lt;"; return;
    case '>': out << "&gt;"; return;
    case '\'':
        out << (apostrophe == Apostrophe::Escape ? "&apos;" : "'");
        return;
    default:
        break;
    }
    if (!isXMLChar(codePoint))
        return;
    writeUTF8(codePoint, out);
}

/// A stored UTF-8 string (link URL or text) as XML character data, safe in an attribute value
/// between double quotes.
std::string escapeStoredText(const std::string& text)
{
    std::ostringstream out;
    for (char32_t c : decodeUTF8(text))
        appendEscaped(c, Apostrophe::Escape, out);
    return out.str();
}

/// The URL with every byte that a URI may not hold (controls, blanks, quotes, angle brackets,
/// braces, non-ASCII) percent-encoded; existing escapes and reserved characters are kept.
std::string uriReference(const std::string& url)
{
    static constexpr std::string_view kUnsafe = "\"<>\\^`{|}";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7F && kUnsafe.find(c) == std::string_view::npos) {
            encoded += c;
            continue;
        }
        encoded += '%';
        encoded += kHex[byte >> 4];
        encoded += kHex[byte & 0xF];
    }
    return encoded;
}

// ---------------------------------------------------------------------------------------------
// Chapters

/// The number text of an integer, whatever the process locale.
template <class Int>
std::string decimal(Int value)
{
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

/// The XML declaration and the document type of a book file, its public and system ids on
/// a line of their own.
std::string prologue(std::string_view root, std::string_view publicId, std::string_view systemId)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += "<!DOCTYPE " + std::string(root) + "\n";
    text += "  PUBLIC \"" + std::string(publicId) + "\" \"" + std::string(systemId) + "\">\n";
    return text;
}

std::string chapterHeader(const std::string& title)
{
    std::string text = prologue("html", "-//W3C//DTD XHTML 1.1//EN", kXHTMLSystemId);
    text += "<html xmlns=\"" + std::string(kXHTMLNamespace) + "\" xml:lang=\"en\">\n";
    text += "\t<head>\n";
    text += "\t\t<title>" + title + "</title>\n";
    text += "\t\t<link rel=\"stylesheet\" href=\"css/flow.css\" type=\"text/css\"/>\n";
    text += "\t\t<meta http-equiv=\"Content-Type\" content=\"application/xhtml+xml; charset=utf-8\"/>\n";
    text += "\t</head>\n";
    text += "\t<body>\n";
    text += "\t\t<div class=\"chapter\">\n";
    return text;
}

constexpr std::string_view kChapterFooter = "\t\t</div>\n\t</body>\n</html>\n";

std::string chapterFileName(int chapter)
{
    return "chapter" + decimal(chapter) + std::string(kChapterExtension);
}

std::string chapterEntryName(int chapter)
{
    return "OPS/" + chapterFileName(chapter);
}

/// The failure of a step of the archive, with the system's reason when the writer has one.
ExportFailure archiveFailure(EpubExportResult result, const std::string& step)
{
    return ExportFailure{result, zipLastError.empty() ? step : step + ": " + zipLastError};
}

/// Adds one data entry and turns a writer error into an export failure.
void addEntry(ZipHandle& archive, const std::string& name, std::string_view data, bool compress)
{
    if (data.size() > UINT32_MAX)
        throw ExportFailure{EpubExportResult::WriteFailed, name + " is too large for the archive"};
    zipAddFromMemory(&archive, name.c_str(), reinterpret_cast<const std::uint8_t*>(data.data()),
                     static_cast<std::uint32_t>(data.size()), compress);
    if (zipLastResult != ZipResult::Ok)
        throw archiveFailure(EpubExportResult::WriteFailed, "could not write " + name);
}

void addFolder(ZipHandle& archive, const std::string& name)
{
    zipAddFolder(&archive, name.c_str());
    if (zipLastResult != ZipResult::Ok)
        throw archiveFailure(EpubExportResult::WriteFailed, "could not write " + name);
}

/// Writes the chapters of a flow one at a time, each handed to the archive when complete.
class ChapterWriter {
public:
    ChapterWriter(const Document& document, const Flow& source, const BookmarkMap& bookmarks,
                  const ChapterMap& chapters, ZipHandle& archive)
        : m_document(document)
        , m_source(source)
        , m_bookmarks(bookmarks)
        , m_chapters(chapters)
        , m_archive(archive)
        , m_header(chapterHeader(escapeXMLText(document.title)))
    {
    }

    /// Returns the number of chapters written.
    int writeAll()
    {
        startChapter();
        forEachParagraph(m_source, [this](const ParagraphSpan& paragraph, bool isFirst) {
            writeParagraph(paragraph, isFirst);
        });
        finishChapter();
        return m_chapter;
    }

    const std::set<uint32_t>& usedParaStyles() const { return m_usedParaStyles; }
    const std::set<uint32_t>& usedItemStyles() const { return m_usedItemStyles; }

private:
    void startChapter()
    {
        m_out.str(std::string());
        m_out.clear();
        m_out.imbue(std::locale::classic());
        m_out << m_header << "<h3 class=\"chapter-title\">Chapter " << decimal(m_chapter + 1) << "</h3>\n";
        ++m_chapter;
    }

    void finishChapter()
    {
        m_out << kChapterFooter;
        addEntry(m_archive, chapterEntryName(m_chapter), m_out.view(), /*compress=*/true);
    }

    void writeParagraph(const ParagraphSpan& paragraph, bool isFirst)
    {
        const ContentItemPosition end = m_source.end();
        const int32_t styleIndex = paragraphStyleIndex(paragraph, end);
        if (startsChapter(paragraph, isFirst, end)) {
            finishChapter();
            startChapter();
        }
        m_out << "<p class=\"style" << decimal(styleIndex) << "\">";
        m_usedParaStyles.insert(static_cast<uint32_t>(styleIndex));
        if (paragraph.first != paragraph.separator)
            writeItems(paragraph);
        m_out << "</p>";
    }

    void writeItems(const ParagraphSpan& paragraph)
    {
        int32_t current = (*paragraph.first)->styleIndex();
        openSpan(current);
        for (ContentItemPosition it = paragraph.first; it != paragraph.separator; ++it) {
            const ContentStreamItem_IF& item = **it;
            writeAnchor(item);
            if (item.styleIndex() != current) {
                if (current != 0)
                    m_out << "</span>";
                current = item.styleIndex();
                openSpan(current);
            }
            if (!item.writesItself())
                writeXHTMLCodePoint(static_cast<uint32_t>(item.getCodePoint()), m_out);
            else if (isHyperlink(item))
                writeLink(static_cast<const PWHyperlinkCSItem&>(item), current);
            // Page numbers write nothing: a reflowable book has no fixed pages to number.
        }
        if (current != 0)
            m_out << "</span>";
    }

    void openSpan(int32_t styleIndex)
    {
        if (styleIndex == 0)
            return;
        m_out << "<span class=\"style" << decimal(styleIndex) << "\">";
        m_usedItemStyles.insert(static_cast<uint32_t>(styleIndex));
    }

    void writeAnchor(const ContentStreamItem_IF& item)
    {
        if (m_bookmarks.empty())
            return;
        const auto found = m_bookmarks.find(&item);
        if (found != m_bookmarks.end())
            m_out << "<span id=\"page" << decimal(found->second) << "\"></span>";
    }

    void writeLink(const PWHyperlinkCSItem& link, int32_t current)
    {
        const std::string text = escapeStoredText(link.displayText());
        const std::string style = "style" + decimal(current);
        const ParsedURL url = parseURL(link.url());
        if (!url.scheme.empty() && url.scheme != std::string_view(kInternalLinkScheme)) {
            const std::string href = escapeStoredText(uriReference(link.url()));
            m_out << "<a class=\"" << style << "\" href=\"" << href << "\">" << text << "</a>";
            return;
        }
        const int64_t page = internalLinkTarget(m_document, link);
        const auto chapter = page < 0 ? m_chapters.end() : m_chapters.find(page);
        if (chapter != m_chapters.end()) {
            m_out << "<a class=\"" << style << "\" href=\"" << chapterFileName(chapter->second) << "#page"
                  << decimal(page) << "\">" << text << "</a>";
            return;
        }
        // A link that leads nowhere in the book keeps its text, so no words go missing.
        if (!text.empty())
            m_out << "<span class=\"" << style << "\">" << text << "</span>";
    }

    const Document& m_document;
    const Flow& m_source;
    const BookmarkMap& m_bookmarks;
    const ChapterMap& m_chapters;
    ZipHandle& m_archive;
    const std::string m_header;
    std::ostringstream m_out;
    int m_chapter = 0;
    std::set<uint32_t> m_usedParaStyles;
    std::set<uint32_t> m_usedItemStyles;
};

// ---------------------------------------------------------------------------------------------
// Style sheet

std::string fixed2(double value)
{
    if (!std::isfinite(value))
        value = 0.0;
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 2);
    if (result.ec != std::errc())
        return "0.00";
    return std::string(buffer.data(), result.ptr);
}

/// 0 to 255 from a component of 0 to 1, truncated; out-of-range values are held at the ends.
unsigned colourByte(double component)
{
    if (!(component > 0.0))
        return 0;
    return static_cast<unsigned>(std::min(component, 1.0) * 255.0);
}

std::string rgb(const ColourVal& colour)
{
    const ColourVal converted = ColourManagerBody::instance().convertColour(colour);
    unsigned bytes[3] = {0, 0, 0};
    const size_t count = std::min<size_t>(converted.getComponentCount(), 3);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = colourByte(converted.getComponent(i));
    return "rgb(" + decimal(bytes[0]) + "," + decimal(bytes[1]) + "," + decimal(bytes[2]) + ")";
}

/// A font family name inside a double-quoted CSS string: quotes, backslashes and control
/// characters as CSS escapes, so no name can end the string or the rule.
std::string cssString(const std::string& text)
{
    std::string escaped;
    for (char32_t c : decodeUTF8(text)) {
        if (c == '"' || c == '\\') {
            escaped += '\\';
            escaped += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F || !isXMLChar(c)) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "\\%x ", static_cast<unsigned>(c == 0 || !isXMLChar(c) ? 0xFFFD : c));
            escaped += hex;
        } else {
            escaped += encodeUTF8(CodepointString(1, c));
        }
    }
    return escaped;
}

void writeColourDeclaration(const CSItemStyle& style, std::ostream& out)
{
    out << "color:" << rgb(style.colour);
}

void writeDecorationDeclaration(const CSItemStyle& style, std::ostream& out)
{
    out << "; text-decoration:";
    out << (style.underline ? "underline" : style.strikethrough ? "line-through" : "none");
}

void writeShadowDeclaration(const CSItemStyle& style, std::ostream& out)
{
    out << "; text-shadow:";
    if (!style.has_shadow) {
        out << "none";
        return;
    }
    const double dx = std::cos(style.shadow_angle) * style.shadow_offset;
    const double dy = -(std::sin(style.shadow_angle) * style.shadow_offset);
    out << rgb(style.shadow_colour) << " " << fixed2(dx) << "mm " << fixed2(dy) << "mm " << fixed2(style.shadow_blur)
        << "mm";
}

void writeVerticalAlignDeclaration(const CSItemStyle& style, std::ostream& out)
{
    out << "; vertical-align:";
    switch (static_cast<MarkupFont::SubSuperScript>(style.font.sub_super_script)) {
    case MarkupFont::Superscript: out << "super"; return;
    case MarkupFont::Subscript: out << "sub"; return;
    case MarkupFont::None: break;
    }
    // Values a file may hold beyond the known ones sit on the baseline too.
    out << "baseline";
}

void writeFontDeclarations(const CSItemStyle& style, std::ostream& out)
{
    const Font_IF* font = style.font.font;
    if (!font)
        return;
    const char* generic = font->isFixedPitch() ? "Monospace" : font->isSerif() ? "Serif" : "Sans-serif";
    out << "; font-family:\"" << cssString(font->getNames().familyName) << "\", " << generic;
    out << "; font-size:" << fixed2(style.font.effectiveSize.height) << "mm";
    out << "; font-style:" << (font->isItalic() ? "italic" : "normal");
    out << "; font-weight:" << (font->isBold() ? "bold" : "normal");
}

const char* textAlign(int32_t justification)
{
    switch (static_cast<ParagraphLayoutAttributes::Justification>(justification)) {
    case ParagraphLayoutAttributes::LeftRagged: return "left";
    case ParagraphLayoutAttributes::RightRagged: return "right";
    case ParagraphLayoutAttributes::CentreRagged: return "center";
    case ParagraphLayoutAttributes::FullJustify:
    case ParagraphLayoutAttributes::JustifyLastLeftRagged:
    case ParagraphLayoutAttributes::JustifyLastRightRagged:
    case ParagraphLayoutAttributes::JustifyLastCentreRagged: return "justify";
    }
    // Any other stored value is one of the justified kinds.
    return "justify";
}

std::string styleSheet(const std::set<uint32_t>& paraStyles, const std::set<uint32_t>& itemStyles)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "@page  { margin:14pt 0pt 16pt 0pt }\n";
    out << "body  { margin:0 auto; padding:0.75em 5% }\n";
    out << "div.chapter { page-break-before:always; overflow:auto }\n";
    for (uint32_t index : paraStyles)
        writeParaStyleCSSRule(index, out);
    for (uint32_t index : itemStyles)
        writeItemStyleCSSRules(index, out);
    return out.str();
}

// ---------------------------------------------------------------------------------------------
// Container, package and table of contents

std::string containerXML()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<container xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" version=\"1.0\">\n"
           "  <rootfiles>\n"
           "    <rootfile full-path=\"OPS/epb.opf\" media-type=\"application/oebps-package+xml\"/>\n"
           "  </rootfiles>\n"
           "</container>\n";
}

std::string packageOPF(const std::string& title, const std::string& author, const std::string& bookId,
                       int chapterCount)
{
    std::string text;
    text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += "<package xmlns=\"" + std::string(kOPFNamespace) + "\" unique-identifier=\"BookId\" version=\"2.0\">\n";
    text += "  <metadata xmlns:opf=\"" + std::string(kOPFNamespace) + "\" xmlns:dc=\""
          + std::string(kDublinCoreNamespace) + "\">\n";
    text += "    <dc:title>" + title + "</dc:title>\n";
    text += "    <dc:creator opf:role=\"aut\">" + author + "</dc:creator>\n";
    text += "    <dc:identifier id=\"BookId\">" + bookId + "</dc:identifier>\n";
    text += "    <dc:language>en</dc:language>\n";
    text += "  </metadata>\n";
    text += "  <manifest>\n";
    text += "    <!-- NCX -->\n";
    text += "    <item id=\"ncx\" href=\"epb.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n";
    text += "    <!-- CSS Style Sheets -->\n";
    text += "    <item id=\"flow-css\" href=\"css/flow.css\" media-type=\"text/css\"/>\n";
    text += "    <!-- Content Documents -->\n";
    for (int n = 1; n <= chapterCount; ++n) {
        const std::string name = chapterFileName(n);
        text += "<item id=\"" + name + "\" href=\"" + name + "\" media-type=\"application/xhtml+xml\"/>\n";
    }
    text += "  </manifest>\n";
    text += "  <spine toc=\"ncx\">\n";
    for (int n = 1; n <= chapterCount; ++n)
        text += "<itemref idref=\"" + chapterFileName(n) + "\" linear=\"yes\"/>\n";
    text += "  </spine>\n";
    text += "</package>\n";
    return text;
}

std::string tableOfContentsNCX(const std::string& title, const std::string& author, const std::string& bookId,
                               int chapterCount)
{
    std::string text = prologue("ncx", "-//NISO//DTD ncx 2005-1//EN", kNCXSystemId);
    text += "<ncx xmlns=\"" + std::string(kNCXNamespace) + "\" version=\"2005-1\">\n";
    text += "  <head>\n";
    text += "    <!--The following four metadata items are required for all\n";
    text += "    NCX documents, including those conforming to the relaxed\n";
    text += "    constraints of OPS 2.0-->\n";
    text += "    <meta name=\"dtb:uid\" content=\"" + bookId + "\"/>\n";
    text += "    <meta name=\"dtb:depth\" content=\"1\"/>\n";
    text += "    <meta name=\"dtb:totalPageCount\" content=\"0\"/>\n";
    text += "    <meta name=\"dtb:maxPageNumber\" content=\"0\"/>\n";
    text += "  </head>\n";
    text += "  <docTitle>\n";
    text += "    <text>" + title + "</text>\n";
    text += "  </docTitle>\n";
    text += "  <docAuthor>\n";
    text += "    <text>" + author + "</text>  </docAuthor>  <navMap>\n";
    for (int n = 1; n <= chapterCount; ++n) {
        const std::string number = decimal(n);
        text += "    <navPoint id=\"navpoint-" + number + "\" playOrder=\"" + number + "\">\n";
        text += "      <navLabel>\n";
        text += "        <text>Chapter " + number + "</text>\n";
        text += "      </navLabel>\n";
        text += "      <content src=\"" + chapterFileName(n) + "\"/>\n";
        text += "    </navPoint>\n";
    }
    text += "  </navMap>\n";
    text += "</ncx>\n";
    return text;
}

/// A new book identifier, so that readers never take two exports for one book.
std::string newBookIdentifier()
{
    std::string uuid = createUUIDString();
    std::transform(uuid.begin(), uuid.end(), uuid.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "urn:uuid:" + uuid;
}

/// Every step after the checks; throws ExportFailure or whatever reading the flow throws.
/// The archive only replaces the file at fileName when it is closed successfully.
void writeBook(const Document& document, const Flow& source, const std::string& fileName)
{
    BookmarkMap bookmarks;
    lookaheadForBookmarks(document, source, bookmarks);
    ChapterMap chapters;
    lookaheadForChapters(source, bookmarks, chapters);

    std::unique_ptr<ZipHandle> archive = zipCreate(fileName.c_str(), /*password=*/nullptr);
    if (!archive)
        throw ExportFailure{EpubExportResult::CreateFailed,
                            zipLastError.empty() ? "could not create " + fileName : zipLastError};

    // Readers find the book's type in its first entry, stored, before anything else.
    addEntry(*archive, "mimetype", kMimetype, /*compress=*/false);
    addFolder(*archive, "META-INF");
    addEntry(*archive, "META-INF/container.xml", containerXML(), /*compress=*/true);
    addFolder(*archive, "OPS");

    ChapterWriter writer(document, source, bookmarks, chapters, *archive);
    const int chapterCount = writer.writeAll();

    addFolder(*archive, "OPS/css");
    addEntry(*archive, "OPS/css/flow.css", styleSheet(writer.usedParaStyles(), writer.usedItemStyles()),
             /*compress=*/true);

    const std::string title = escapeXMLText(document.title);
    const std::string author = escapeXMLText(document.author);
    const std::string bookId = newBookIdentifier();
    addEntry(*archive, "OPS/epb.opf", packageOPF(title, author, bookId, chapterCount), /*compress=*/true);
    addEntry(*archive, "OPS/epb.ncx", tableOfContentsNCX(title, author, bookId, chapterCount), /*compress=*/true);

    if (zipClose(std::move(archive)) != ZipResult::Ok)
        throw ExportFailure{EpubExportResult::WriteFailed,
                            zipLastError.empty() ? "could not finish " + fileName : zipLastError};
}

int fail(EpubExportResult result, const std::string& message, std::string* error)
{
    q7Log("exportStreamToFile() EPUB export failed: %s, line %d", message.c_str(), __LINE__);
    if (error)
        *error = message;
    return static_cast<int>(result);
}

} // namespace

// ---------------------------------------------------------------------------------------------

int exportStreamToFile(const Document& document, const Flow& source, const std::string& fileName,
                       std::string* error)
{
    // Nothing is written from a story whose layout was left for later.
    Flow::finishAllPendingLayout();
    if (source.isEmpty())
        return fail(EpubExportResult::BadArguments, "!source.isEmpty()", error);
    if (fileName.empty())
        return fail(EpubExportResult::BadArguments, "!fileName.empty()", error);
    try {
        writeBook(document, source, fileName);
    } catch (const ExportFailure& failure) {
        return fail(failure.result, failure.message, error);
    } catch (const std::exception& e) {
        return fail(EpubExportResult::Failed, e.what(), error);
    }
    if (error)
        error->clear();
    return static_cast<int>(EpubExportResult::Ok);
}

void lookaheadForBookmarks(const Document& document, const Flow& source, BookmarkMap& bookmarks)
{
    if (source.isEmpty())
        throw Q7ProgramError(kExportClass, "lookaheadForBookmarks()", "!source.isEmpty()");
    // Where the text lies is only worked out once a link needs it.
    std::optional<std::map<int64_t, const ContentStreamItem_IF*>> itemsByPage;
    forEachParagraph(source, [&](const ParagraphSpan& paragraph, bool) {
        for (ContentItemPosition it = paragraph.first; it != paragraph.separator; ++it) {
            if (!isHyperlink(**it))
                continue;
            const int64_t page = internalLinkTarget(document, static_cast<const PWHyperlinkCSItem&>(**it));
            if (page < 0)
                continue;
            if (!itemsByPage)
                itemsByPage = firstItemsByPage(source);
            const auto anchor = itemsByPage->find(page);
            if (anchor != itemsByPage->end())
                bookmarks[anchor->second] = page;
        }
    });
}

void lookaheadForChapters(const Flow& source, const BookmarkMap& bookmarks, ChapterMap& chapters)
{
    if (source.isEmpty())
        throw Q7ProgramError(kExportClass, "lookaheadForChapters()", "!source.isEmpty()");
    const ContentItemPosition end = source.end();
    int chapter = 1;
    forEachParagraph(source, [&](const ParagraphSpan& paragraph, bool isFirst) {
        if (startsChapter(paragraph, isFirst, end))
            ++chapter;
        if (bookmarks.empty())
            return;
        for (ContentItemPosition it = paragraph.first; it != paragraph.separator; ++it) {
            const auto found = bookmarks.find(*it);
            if (found != bookmarks.end())
                chapters[found->second] = chapter;
        }
    });
}

std::string escapeXMLText(const std::string& text)
{
    std::ostringstream out;
    for (char32_t c : decodeUTF8(text))
        appendEscaped(c, Apostrophe::Keep, out);
    return out.str();
}

void writeXHTMLCodePoint(uint32_t codePoint, std::ostream& out)
{
    // Deprecated and invisible format characters (tone marks, directional overrides, tag
    // characters, musical formatting) that e-book readers show as boxes are left out.
    const bool dropped = codePoint == 0x0340 || codePoint == 0x0341 || (codePoint >= 0x17A4 && codePoint <= 0x17D2)
                      || (codePoint >= 0x202B && codePoint <= 0x202D) || (codePoint >= 0x206B && codePoint <= 0x206E)
                      || codePoint == 0xFFFA || (codePoint >= 0x1D174 && codePoint <= 0x1D179)
                      || (codePoint >= 0xE0002 && codePoint <= 0xE007E);
    if (dropped)
        return;
    switch (codePoint) {
    case 0x2028: out << "<br/>"; return;
    case 0xFEFF: writeUTF8(0x2060, out); return; // a zero-width no-break space becomes a word joiner
    case 0xFFFC: out << "<object/>"; return;
    default: writeEscapedCodePoint(codePoint, out); return;
    }
}

void writeEscapedCodePoint(uint32_t codePoint, std::ostream& out)
{
    appendEscaped(codePoint, Apostrophe::Escape, out);
}

void writeParaStyleCSSRule(uint32_t styleIndex, std::ostream& out)
{
    const CSParaStyle& style = *ContentStyleManagerImpl::instance().getCSParaStyleHandle(styleIndex);
    const CSItemStyle& character = style.itemStyle;
    out << "p.style" << decimal(styleIndex) << " { ";
    writeColourDeclaration(character, out);
    out << "; line-height:" << "100%";
    out << "; text-align:" << textAlign(style.layout.justification_type);
    writeDecorationDeclaration(character, out);
    out << "; text-indent:" << fixed2(style.layout.first_indent) << "mm";
    writeShadowDeclaration(character, out);
    writeVerticalAlignDeclaration(character, out);
    writeFontDeclarations(character, out);
    out << " }\n";
}

void writeItemStyleCSSRules(uint32_t styleIndex, std::ostream& out)
{
    writeItemStyleCSSRule("span", styleIndex, out);
    writeItemStyleCSSRule("a", styleIndex, out);
}

void writeItemStyleCSSRule(const std::string& tag, uint32_t styleIndex, std::ostream& out)
{
    const CSItemStyle& style = *ContentStyleManagerImpl::instance().getCSItemStyleHandle(styleIndex);
    out << tag << ".style" << decimal(styleIndex) << " { ";
    writeColourDeclaration(style, out);
    writeDecorationDeclaration(style, out);
    writeShadowDeclaration(style, out);
    writeVerticalAlignDeclaration(style, out);
    writeFontDeclarations(style, out);
    out << " }\n";
}

} // namespace Q7_NS
