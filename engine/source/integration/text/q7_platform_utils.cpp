#include "integration/text/q7_platform_utils.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_font_manager.h"
#include "integration/text/q7_rtf_reader.h"
#include "integration/text/q7_rtf_writer.h"

#include <QColor>
#include <QPen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Q7_NS {
namespace PlatformUtils {

namespace {

constexpr double kPointsPerMillimetre = 2.834645669291339;
constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kLineSeparator = 0x2028;
constexpr char32_t kFormFeed = 0x0C;
/// Qt's weights from semi-bold up count as bold, as RTF's \b and the fonts' own flags do.
constexpr int kBoldWeight = QFont::DemiBold;

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

/// The code point at index i, joining a surrogate pair; count is set to the units it took.
uint32_t decodeAt(const QString& text, qsizetype i, qsizetype& count)
{
    const char16_t unit = text.at(i).unicode();
    if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text.at(i + 1).unicode())) {
        count = 2;
        return ((uint32_t(unit) - 0xD800) << 10) + 0x10000 + (uint32_t(text.at(i + 1).unicode()) - 0xDC00);
    }
    count = 1;
    return unit;
}

bool endsParagraph(uint32_t codePoint)
{
    return codePoint == 0x0A || codePoint == kFormFeed || codePoint == 0x85 || codePoint == 0x2029;
}

std::unique_ptr<CodePointCSItem> makeParagraphMark(int32_t styleIndex)
{
    return std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, styleIndex, 0);
}

/// A code point as export text; one that has no UTF-16 form becomes U+FFFD.
void appendCodePoint(QString& out, uint32_t codePoint)
{
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = kReplacementCharacter;
    // Qt would turn a line feed or carriage return into a new block: inside a paragraph it is
    // a line break.
    if (codePoint == 0x0A || codePoint == 0x0D)
        codePoint = kLineSeparator;
    const char32_t character = codePoint;
    out.append(QString::fromUcs4(&character, 1));
}

/// Removes every space, as PostScript names are written.
std::string withoutSpaces(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ')
            out.push_back(c);
    return out;
}

/// The loaded font of that family with those traits; failing that, one of the family with
/// the bold trait right, then any of the family; null when the family is not loaded. Among
/// equals the shortest name wins: a family's plain faces have shorter names than its
/// condensed or light ones.
Font_IF* findFontByFamily(const QString& family, bool bold, bool italic)
{
    Font_IF* best = nullptr;
    int bestScore = -1;
    for (const std::unique_ptr<Font_IF>& font : FontManagerImpl::instance().getFonts()) {
        if (QString::fromStdString(font->getNames().familyName).compare(family, Qt::CaseInsensitive) != 0)
            continue;
        const int score = (font->isBold() == bold ? 2 : 0) + (font->isItalic() == italic ? 1 : 0);
        if (score > bestScore
            || (score == bestScore && font->getNames().fontName.size() < best->getNames().fontName.size())) {
            best = font.get();
            bestScore = score;
        }
    }
    return best;
}

QString familyOf(const QTextCharFormat& format)
{
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty())
        return families.first();
    return format.stringProperty(QTextFormat::FontFamily);
}

/// Sets the style's font from the format: the engine name when the format has one, else the
/// family with the bold and italic traits. A font that is not loaded keeps its name.
void setFontFromFormat(MarkupFont& markupFont, const QTextCharFormat& format)
{
    std::string name;
    Font_IF* font = nullptr;
    if (format.hasProperty(kFontNameProperty)) {
        name = format.stringProperty(kFontNameProperty).toStdString();
        font = FontManagerImpl::instance().getFontByName(name);
    } else {
        QString family = familyOf(format);
        const bool bold = format.fontWeight() >= kBoldWeight;
        const bool italic = format.fontItalic();
        if (family.isEmpty()) {
            // Without a family, bold or italic asks for that face of the current font.
            if (markupFont.font->isBold() == bold && markupFont.font->isItalic() == italic)
                return;
            family = QString::fromStdString(markupFont.font->getNames().familyName);
        }
        font = findFontByFamily(family, bold, italic);
        name = withoutSpaces(family.toStdString());
        if (bold || italic)
            name += std::string("-") + (bold ? "Bold" : "") + (italic ? "Italic" : "");
    }
    if (font) {
        markupFont.setFont(font);
        return;
    }
    q7Log("PlatformUtils::setItemStyleFromAttributes() NULL font retrieved, line %d", __LINE__);
    markupFont.setFontByName(name);
}

/// The character style every imported run starts from.
CSItemStyle defaultItemStyle()
{
    FontManagerImpl& fonts = FontManagerImpl::instance();
    return CSItemStyle(fonts.getDefaultFont(), fonts.getDefaultFontSize());
}

} // namespace

/// Walks attributed text as the import reads it, a block at a time and within a block a run of
/// its units at a time, keeping the pending top-of-container flag between runs. A block's
/// fragments are read as the units come to them, and those done with are let go of: a block
/// of millions of units in many formats is never gathered at once.
class TextDocumentImport::Importer {
public:
    explicit Importer(const QTextDocument& document)
        : m_block(document.begin())
    {
        startBlock();
    }

    bool atEnd() const { return !m_block.isValid(); }
    std::size_t done() const { return m_done; }

    void take(ContentStream_IF& stream, std::size_t count)
    {
        m_stream = &stream;
        std::size_t taken = 0;
        while (taken < count && m_block.isValid()) {
            dropDone();
            const qsizetype before = m_at;
            importUnits(count - taken);
            taken += std::size_t(m_at - before);
            m_done += std::size_t(m_at - before);
            if (!loaded(m_at))
                continue;
            // The block's own mark, unless it is the document's last block.
            const QTextBlock next = m_block.next();
            if (next.isValid())
                appendMark(m_block.charFormat(), m_block.blockFormat(), false);
            ++taken;
            ++m_done;
            m_block = next;
            startBlock();
        }
        m_stream = nullptr;
    }

private:
    void startBlock()
    {
        m_text.clear();
        m_formatStarts.clear();
        m_formats.clear();
        m_links.clear();
        m_styleOf.clear();
        m_format = 0;
        m_at = 0;
        if (m_block.isValid())
            m_fragment = m_block.begin();
    }

    /// Whether unit i of the buffer is beyond the block's end; reads fragments up to it.
    bool loaded(qsizetype i)
    {
        while (i >= m_text.size() && !m_fragment.atEnd()) {
            const QTextFragment fragment = m_fragment.fragment();
            ++m_fragment;
            if (!fragment.isValid())
                continue;
            m_formatStarts.push_back(m_text.size());
            m_formats.push_back(fragment.charFormat());
            m_links.push_back(linkOf(m_formats.back()));
            m_styleOf.emplace_back();
            m_text += fragment.text();
        }
        return i >= m_text.size();
    }

    /// Lets go of the fragments before the one at m_at once they are most of the buffer, so that
    /// what is kept stays small and the copying stays in proportion to the text.
    void dropDone()
    {
        std::size_t first = formatAt(m_at);
        const qsizetype cut = m_formatStarts.empty() ? m_at : m_formatStarts[first];
        if (first == 0 || cut < m_text.size() - cut)
            return;
        m_text.remove(0, cut);
        m_formatStarts.erase(m_formatStarts.begin(), m_formatStarts.begin() + std::ptrdiff_t(first));
        m_formats.erase(m_formats.begin(), m_formats.begin() + std::ptrdiff_t(first));
        m_links.erase(m_links.begin(), m_links.begin() + std::ptrdiff_t(first));
        m_styleOf.erase(m_styleOf.begin(), m_styleOf.begin() + std::ptrdiff_t(first));
        for (qsizetype& start : m_formatStarts)
            start -= cut;
        m_at -= cut;
        m_format = 0;
    }

    /// The format of unit i; units are asked for in order, so the search only moves on.
    std::size_t formatAt(qsizetype i)
    {
        if (m_format >= m_formatStarts.size() || m_formatStarts[m_format] > i)
            m_format = 0;
        while (m_format + 1 < m_formatStarts.size() && m_formatStarts[m_format + 1] <= i)
            ++m_format;
        return m_format;
    }

    /// Items for at least one and about `count` of the block's units from m_at on: a link's
    /// units, and a CR with its LF, go together.
    void importUnits(std::size_t count)
    {
        const qsizetype first = m_at;
        qsizetype i = m_at;
        while ((std::size_t(i - first) < count || i == first) && !loaded(i)) {
            // The unit after this one too: a surrogate pair or a CR and LF may span two
            // fragments. Read before the references below are taken: reading grows the tables.
            loaded(i + 1);
            const std::size_t formatIndex = formatAt(i);
            const QTextCharFormat& format = m_formats[formatIndex];
            std::optional<uint32_t>& known = m_styleOf[formatIndex];
            if (!known)
                known = itemStyleIndex(format);
            const uint32_t style = *known;
            // A copy (shared, not copied): reading on may grow the table under a reference.
            if (const QString link = m_links[formatIndex]; !link.isEmpty()) {
                qsizetype last = i + 1;
                while (!loaded(last) && m_links[formatAt(last)] == link)
                    ++last;
                std::string display;
                for (qsizetype k = i; k < last;) {
                    qsizetype units = 1;
                    const uint32_t codePoint = sanitiseImportedCodePoint(decodeAt(m_text, k, units));
                    display += encodeUTF8(CodepointString(1, char32_t(codePoint)));
                    k += units;
                }
                m_stream->pushBack(std::make_unique<PWHyperlinkCSItem>(display, link.toStdString(), int32_t(style), 0));
                i = last;
                continue;
            }
            qsizetype units = 1;
            const uint32_t codePoint = decodeAt(m_text, i, units);
            i += units;
            if (codePoint == 0x0D) {
                if (i < m_text.size() && m_text.at(i).unicode() == 0x0A)
                    continue;
                appendMark(format, m_block.blockFormat(), false);
            } else if (endsParagraph(codePoint)) {
                appendMark(format, m_block.blockFormat(), codePoint == kFormFeed);
            } else {
                m_stream->pushBack(std::make_unique<CodePointCSItem>(int32_t(sanitiseImportedCodePoint(codePoint)),
                                                                     int32_t(style), 0));
            }
        }
        m_at = i;
    }

private:
    static QString linkOf(const QTextCharFormat& format)
    {
        return format.isAnchor() ? format.anchorHref() : QString();
    }

    CSItemStyle itemStyleFor(const QTextCharFormat& format)
    {
        CSItemStyle style = defaultItemStyle();
        setItemStyleFromAttributes(style, format);
        return style;
    }

    /// Texts usually have few formats in many fragments: the last ones are remembered.
    uint32_t itemStyleIndex(const QTextCharFormat& format)
    {
        for (const auto& [known, index] : m_recentStyles)
            if (known == format)
                return index;
        const uint32_t index = ContentStyleManagerImpl::instance().registerCSItemStyle(itemStyleFor(format));
        if (m_recentStyles.size() >= kRecentStyleCount)
            m_recentStyles.erase(m_recentStyles.begin());
        m_recentStyles.emplace_back(format, index);
        return index;
    }

    void appendMark(const QTextCharFormat& format, const QTextBlockFormat& blockFormat, bool formFeed)
    {
        CSParaStyle paraStyle;
        paraStyle.itemStyle = itemStyleFor(format);
        setParaStyleFromAttributes(paraStyle, blockFormat);
        if (m_topOfContainerPending) {
            paraStyle.layout.top_of_container = true;
            m_topOfContainerPending = false;
        }
        paraStyle.updateLineHeight();
        const uint32_t index = ContentStyleManagerImpl::instance().registerCSParaStyle(paraStyle);
        m_stream->pushBack(makeParagraphMark(int32_t(index)));
        if (formFeed)
            m_topOfContainerPending = true;
    }

    static constexpr size_t kRecentStyleCount = 16;

    ContentStream_IF* m_stream = nullptr;
    QTextBlock m_block;
    /// The block's next fragment to read.
    QTextBlock::iterator m_fragment;
    /// The units read of the block and not yet let go of; m_at is the next one to import.
    QString m_text;
    std::vector<qsizetype> m_formatStarts;
    std::vector<QTextCharFormat> m_formats;
    /// Each format's link, empty for none.
    std::vector<QString> m_links;
    std::vector<std::optional<uint32_t>> m_styleOf;
    std::size_t m_format = 0;
    qsizetype m_at = 0;
    std::size_t m_done = 0;
    bool m_topOfContainerPending = false;
    std::vector<std::pair<QTextCharFormat, uint32_t>> m_recentStyles;
};

namespace {

QColor qColourOf(const ColourVal& colour)
{
    if (!colour.get())
        return QColor(Qt::black);
    std::unique_ptr<Colour_IF> rgb;
    try {
        rgb = ColourManagerBody::instance().platform().convertToCalibratedRGB(*colour.get());
    } catch (const std::exception&) {
        rgb.reset();
    }
    if (!rgb || rgb->getNumberOfColourComponents() < 3)
        return QColor(Qt::black);
    auto unit = [](double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; };
    return QColor::fromRgbF(float(unit(rgb->getComponent(0))), float(unit(rgb->getComponent(1))),
                            float(unit(rgb->getComponent(2))));
}

Qt::Alignment alignmentOf(int32_t justification)
{
    switch (justification) {
    case ParagraphLayoutAttributes::RightRagged:
        return Qt::AlignRight;
    case ParagraphLayoutAttributes::CentreRagged:
        return Qt::AlignHCenter;
    case ParagraphLayoutAttributes::FullJustify:
    case ParagraphLayoutAttributes::JustifyLastLeftRagged:
    case ParagraphLayoutAttributes::JustifyLastRightRagged:
    case ParagraphLayoutAttributes::JustifyLastCentreRagged:
        return Qt::AlignJustify;
    default:
        return Qt::AlignLeft;
    }
}

const CSParaStyle& paraStyleOf(uint32_t index)
{
    ContentStyleManagerImpl& styles = ContentStyleManagerImpl::instance();
    return *styles.getCSParaStyleHandle(styles.hasCSParaStyle(index) ? index : 0);
}

const CSItemStyle& itemStyleOf(uint32_t index, const CSParaStyle& paraStyle)
{
    if (index == 0)
        return paraStyle.itemStyle;
    try {
        return *ContentStyleManagerImpl::instance().getCSItemStyleHandle(index);
    } catch (const std::out_of_range&) {
        q7Log("PlatformUtils::getAttributesForStyleIndices() unknown character style %u, line %d", index, __LINE__);
        return paraStyle.itemStyle;
    }
}

/// The attributes of one style pair, made once per pair of a conversion.
class AttributeCache {
public:
    const TextAttributes& get(uint32_t characterIndex, uint32_t paragraphIndex)
    {
        const auto key = std::make_pair(characterIndex, paragraphIndex);
        auto found = m_attributes.find(key);
        if (found == m_attributes.end())
            found = m_attributes.emplace(key, getAttributesForStyleIndices(characterIndex, paragraphIndex)).first;
        return found->second;
    }

private:
    std::map<std::pair<uint32_t, uint32_t>, TextAttributes> m_attributes;
};

} // namespace

std::string stringFromQString(const QString& string) { return string.toStdString(); }

QString qStringFromString(const std::string& utf8) { return QString::fromStdString(utf8); }

CodepointString toCodePointString(const QString& string)
{
    CodepointString out;
    out.reserve(size_t(string.size()));
    for (QChar unit : string)
        out.push_back(char32_t(unit.unicode()));
    return out;
}

QString createUUIDString() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

uint32_t sanitiseImportedCodePoint(uint32_t codePoint)
{
    return isXMLChar(codePoint) ? codePoint : uint32_t(kReplacementCharacter);
}

void appendQStringToContentStream(const QString& string, ContentStream_IF& stream)
{
    const int32_t markStyle = int32_t(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex());
    qsizetype i = 0;
    while (i < string.size()) {
        qsizetype count = 1;
        const uint32_t codePoint = decodeAt(string, i, count);
        i += count;
        if (codePoint == 0x0D) {
            if (i < string.size() && string.at(i).unicode() == 0x0A)
                continue;
            stream.pushBack(makeParagraphMark(markStyle));
        } else if (endsParagraph(codePoint)) {
            stream.pushBack(makeParagraphMark(markStyle));
        } else {
            stream.pushBack(std::make_unique<CodePointCSItem>(int32_t(sanitiseImportedCodePoint(codePoint)), 0, 0));
        }
    }
}

TextDocumentImport::TextDocumentImport(const QTextDocument& document)
    : m_importer(std::make_unique<Importer>(document))
{
}

TextDocumentImport::~TextDocumentImport() = default;

void TextDocumentImport::take(ContentStream_IF& stream, std::size_t count) { m_importer->take(stream, count); }

bool TextDocumentImport::atEnd() const { return m_importer->atEnd(); }

std::size_t TextDocumentImport::done() const { return m_importer->done(); }

void getContentStreamFromTextDocument(const QTextDocument& document, ContentStream_IF& stream)
{
    TextDocumentImport import(document);
    while (!import.atEnd())
        import.take(stream, std::numeric_limits<std::size_t>::max());
}

void setItemStyleFromAttributes(CSItemStyle& style, const QTextCharFormat& format)
{
    MarkupFont& font = style.font;
    setFontFromFormat(font, format);
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0.0)
        font.base_size = format.fontPointSize() * kMillimetresPerPoint;
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        font.sub_super_script = MarkupFont::Superscript;
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        font.sub_super_script = MarkupFont::Subscript;
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush) {
        const QColor colour = format.foreground().color().toRgb();
        style.colour = ColourManagerBody::instance().makeRGBColour(colour.redF(), colour.greenF(), colour.blueF());
    }
    if (format.fontUnderline())
        style.underline = true;
    if (format.fontStrikeOut())
        style.strikethrough = true;
    if (format.hasProperty(QTextFormat::TextOutline) && format.textOutline().style() != Qt::NoPen)
        style.outline = true;
    font.updateDerivedMetrics();
}

void setParaStyleFromAttributes(CSParaStyle& style, const QTextBlockFormat& format)
{
    ParagraphLayoutAttributes& layout = style.layout;
    const Qt::Alignment horizontal = format.alignment() & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignRight)
        layout.justification_type = ParagraphLayoutAttributes::RightRagged;
    else if (horizontal & Qt::AlignHCenter)
        layout.justification_type = ParagraphLayoutAttributes::CentreRagged;
    else if (horizontal & Qt::AlignJustify)
        layout.justification_type = ParagraphLayoutAttributes::JustifyLastLeftRagged;
    else
        layout.justification_type = ParagraphLayoutAttributes::LeftRagged;
    // Qt's first-line indent is relative to the left margin; the engine's, like RTF's
    // head indents, is measured from the frame.
    layout.left_indent = format.leftMargin() * kMillimetresPerPoint;
    layout.first_indent = (format.leftMargin() + format.textIndent()) * kMillimetresPerPoint;
    layout.right_indent = format.rightMargin() > 0.0 ? format.rightMargin() * kMillimetresPerPoint : 0.0;
    layout.line_spacing_type = ParagraphLayoutAttributes::Scaled;
    const double multiple = format.lineHeightType() == QTextBlockFormat::ProportionalHeight
        ? format.lineHeight() / 100.0
        : 0.0;
    layout.line_spacing = multiple >= 0.1 && multiple <= 100.0 ? int16_t(multiple * 100.0) : int16_t(100);
    layout.padding_before = format.topMargin() * kMillimetresPerPoint;
    layout.padding_after = format.bottomMargin() * kMillimetresPerPoint;
    style.updateLineHeight();
}

bool getContentStreamFromRTFData(ContentStream_IF& stream, const std::string& rtf)
{
    std::unique_ptr<QTextDocument> document = readRTF(rtf);
    if (!document)
        return false;
    getContentStreamFromTextDocument(*document, stream);
    return true;
}

TextAttributes getAttributesForStyleIndices(uint32_t characterIndex, uint32_t paragraphIndex)
{
    const CSParaStyle& paraStyle = paraStyleOf(paragraphIndex);
    const CSItemStyle& itemStyle = itemStyleOf(characterIndex, paraStyle);
    const MarkupFont& markupFont = itemStyle.font;
    TextAttributes attributes;
    QTextCharFormat& character = attributes.character;
    const Font_IF& font = *markupFont.font;
    const QString family = QString::fromStdString(
        markupFont.isSubstituted() ? markupFont.requestedFontName : font.getNames().familyName);
    character.setFontFamilies(QStringList{family});
    character.setProperty(kFontNameProperty, QString::fromStdString(markupFont.getFontName()));
    character.setFontWeight(font.isBold() ? QFont::Bold : QFont::Normal);
    character.setFontItalic(font.isItalic());
    character.setFontPointSize(double(float(markupFont.base_size * kPointsPerMillimetre)));
    if (markupFont.sub_super_script != MarkupFont::None)
        character.setVerticalAlignment(markupFont.sub_super_script == MarkupFont::Superscript
                                           ? QTextCharFormat::AlignSuperScript
                                           : QTextCharFormat::AlignSubScript);
    const QColor colour = qColourOf(itemStyle.colour);
    character.setForeground(colour);
    if (itemStyle.underline) {
        character.setFontUnderline(true);
        character.setUnderlineColor(colour);
    }
    if (itemStyle.strikethrough)
        character.setFontStrikeOut(true);
    if (itemStyle.outline && markupFont.base_size > 0.0) {
        // The outline is as thick as the font's underline, in percent of the size.
        const double width = 2.0 * markupFont.halfUnderlineThickness / markupFont.base_size * 100.0;
        character.setTextOutline(QPen(colour, double(float(width))));
    }

    QTextBlockFormat& paragraph = attributes.paragraph;
    const ParagraphLayoutAttributes& layout = paraStyle.layout;
    paragraph.setAlignment(alignmentOf(layout.justification_type));
    paragraph.setLeftMargin(layout.left_indent * kPointsPerMillimetre);
    paragraph.setTextIndent((layout.first_indent - layout.left_indent) * kPointsPerMillimetre);
    paragraph.setRightMargin(layout.right_indent * kPointsPerMillimetre);
    const MarkupFont& paraFont = paraStyle.itemStyle.font;
    const double automatic = 1.2 * paraFont.base_size * paraFont.height_stretch;
    if (automatic > 0.0 && std::isfinite(paraStyle.lineHeight / automatic))
        paragraph.setLineHeight(paraStyle.lineHeight / automatic * 100.0, QTextBlockFormat::ProportionalHeight);
    paragraph.setTopMargin(layout.padding_before * kPointsPerMillimetre);
    paragraph.setBottomMargin(layout.padding_after * kPointsPerMillimetre);
    return attributes;
}

std::unique_ptr<QTextDocument> getTextDocumentFromContentStream(const ContentStream_IF& stream,
                                                                ContentItemPosition first,
                                                                ContentItemPosition last)
{
    auto document = std::make_unique<QTextDocument>();
    // One edit without undo: the document is built, never edited back.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    AttributeCache cache;
    // The mark that ends the paragraph of the current item, found once per paragraph.
    ContentItemPosition paragraphEnd = first;
    bool paragraphEndFound = false;
    uint32_t paragraphIndex = 0;
    bool blockFormatSet = false;

    QString run;
    std::pair<uint32_t, uint32_t> runPair(0, 0);
    auto flush = [&] {
        if (!run.isEmpty())
            cursor.insertText(run, cache.get(runPair.first, runPair.second).character);
        run.clear();
    };

    for (ContentItemPosition it = first; it != last; ++it) {
        const ContentStreamItem_IF& item = **it;
        if (!paragraphEndFound) {
            paragraphEnd = it;
            while (paragraphEnd != stream.end() && !(*paragraphEnd)->isParagraphSeparator())
                ++paragraphEnd;
            paragraphIndex = paragraphEnd == stream.end() ? 0 : uint32_t(std::max((*paragraphEnd)->styleIndex(), 0));
            paragraphEndFound = true;
        }
        const uint32_t characterIndex = item.isParagraphSeparator() ? 0 : uint32_t(std::max(item.styleIndex(), 0));
        const std::pair<uint32_t, uint32_t> pair(characterIndex, paragraphIndex);
        if (!blockFormatSet) {
            cursor.setBlockFormat(cache.get(pair.first, pair.second).paragraph);
            blockFormatSet = true;
        }
        if (pair != runPair)
            flush();
        runPair = pair;
        if (item.isParagraphSeparator()) {
            flush();
            cursor.setBlockCharFormat(cache.get(pair.first, pair.second).character);
            cursor.insertBlock();
            blockFormatSet = false;
            paragraphEndFound = false;
            continue;
        }
        if (const auto* link = PWHyperlinkCSItem::from(&item)) {
            flush();
            QTextCharFormat format = cache.get(pair.first, pair.second).character;
            format.setAnchor(true);
            format.setAnchorHref(QString::fromStdString(link->url()));
            QString display;
            for (char32_t codePoint : decodeUTF8(link->displayText()))
                appendCodePoint(display, codePoint);
            cursor.insertText(display, format);
            continue;
        }
        // A character typed with the field's code point is no field: it goes as itself.
        if (PageNumberCSItem::from(&item) != nullptr)
            run += QStringLiteral("#Pn");
        else
            appendCodePoint(run, uint32_t(item.getCodePoint()));
    }
    flush();
    cursor.endEditBlock();
    return document;
}

std::string getRTFDataFromContentStream(const ContentStream_IF& stream, ContentItemPosition first,
                                        ContentItemPosition last)
{
    return writeRTF(*getTextDocumentFromContentStream(stream, first, last));
}

QString getQStringFromContentStream(ContentItemPosition first, ContentItemPosition last)
{
    QString out;
    for (ContentItemPosition it = first; it != last; ++it) {
        const ContentStreamItem_IF& item = **it;
        const int32_t codePoint = item.getCodePoint();
        if (codePoint == ContentStreamItem_IF::kParagraphSeparator || codePoint == int32_t(kLineSeparator)) {
            out += QChar(0x0D);
        } else if (PageNumberCSItem::from(&item) != nullptr) {
            out += QStringLiteral("#Pn");
        } else if (const auto* link = PWHyperlinkCSItem::from(&item)) {
            out += QString::fromStdString(link->displayText());
        } else {
            uint32_t value = uint32_t(codePoint);
            if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                value = kReplacementCharacter;
            const char32_t character = value;
            out += QString::fromUcs4(&character, 1);
        }
    }
    return out;
}

} // namespace PlatformUtils
} // namespace Q7_NS
