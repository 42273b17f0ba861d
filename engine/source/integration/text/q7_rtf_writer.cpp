/*
 * Turns a QTextDocument into one RTF string in two passes over its blocks. The first pass gathers
 * font families and text colours into Tables. The second builds the body, where each run names its
 * font and colour by the index Tables returns. The tables are written out after the body is
 * complete but placed in front of it, so an index handed out during the second pass still has its
 * entry. The property helpers return control words ending in a space, so escaped text can follow
 * them directly.
 */
#include "integration/text/q7_rtf_writer.h"

#include <QColor>
#include <QFont>
#include <QPen>
#include <QTextBlock>
#include <QTextDocument>

#include <cmath>
#include <string>
#include <vector>

namespace Q7_NS {

namespace {

constexpr double kTwipsPerPoint = 20.0;

// NaN and infinity become 0, which paragraphProperties() leaves out; 12.5 points give 250.
long twips(double points) { return std::isfinite(points) ? std::lround(points * kTwipsPerPoint) : 0; }

std::string number(long value) { return std::to_string(value); }

// The first entry of the family list wins over the older single-family property. The result may be
// empty, which Tables::fontIndex() turns into Helvetica.
QString familyOf(const QTextCharFormat& format)
{
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty())
        return families.first();
    return format.stringProperty(QTextFormat::FontFamily);
}

/// The Windows-1252 byte of a UTF-16 unit; -1 when the code page has none.
int windows1252Byte(char16_t unit)
{
    // Position i stands for byte 0x80 + i, so U+20AC in the first place gives 0x80. A 0 marks a
    // byte without a character and is skipped in the search.
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    // In this range the code page and Unicode agree: U+00E9 is byte 0xE9.
    if (unit >= 0xA0 && unit <= 0xFF)
        return unit;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] != 0 && kHigh[i] == unit)
            return 0x80 + i;
    return -1;
}

std::string hexByte(int byte)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    return std::string("\\'") + kDigits[(byte >> 4) & 0xF] + kDigits[byte & 0xF];
}

/// Text for an RTF body or a table entry: RTF's special characters escaped, ASCII as it is,
/// everything else as \uN (signed 16-bit UTF-16 units) with "?" for readers without Unicode.
void appendEscaped(std::string& out, const QString& text)
{
    for (QChar character : text) {
        const char16_t unit = character.unicode();
        switch (unit) {
        case u'\\':
            out += "\\\\";
            continue;
        case u'{':
            out += "\\{";
            continue;
        case u'}':
            out += "\\}";
            continue;
        case u'\t':
            // The space ends the control word and is swallowed by the reader; without it,
            // following letters would become part of the word.
            out += "\\tab ";
            continue;
        case 0x0C:
            out += "\\page ";
            continue;
        case 0x2028:
        case 0x0A:
        case 0x0D:
            out += "\\line ";
            continue;
        case 0xA0:
            out += "\\~";
            continue;
        default:
            break;
        }
        // Tab, form feed and line breaks were handled above; the remaining control characters are
        // dropped.
        if (unit < 0x20)
            continue;
        if (unit < 0x80) {
            out.push_back(char(unit));
            continue;
        }
        // Code page 1252 as \'hh, which every reader knows; the rest as \uN with a "?" in hex,
        // as a literal "?" fallback makes some readers drop the space after it.
        if (const int byte = windows1252Byte(unit); byte >= 0) {
            out += hexByte(byte);
            continue;
        }
        out += "\\u" + std::to_string(int(int16_t(unit))) + "\\'3f";
    }
}

/// The font and colour tables, filled in a first pass over the text.
class Tables {
public:
    // Finds or appends. Entries are never moved or removed, so an index already written into the
    // body stays right.
    int fontIndex(const QString& family)
    {
        const QString name = family.isEmpty() ? QStringLiteral("Helvetica") : family;
        for (size_t i = 0; i < m_fonts.size(); ++i)
            if (m_fonts[i] == name)
                return int(i);
        m_fonts.push_back(name);
        return int(m_fonts.size()) - 1;
    }

    /// Entry 0 is the automatic colour, so the first real colour is 1.
    int colourIndex(const QColor& colour)
    {
        // Alpha is masked off, so colours that differ only in opacity share one entry.
        const QRgb rgb = colour.rgb() & 0xFFFFFF;
        for (size_t i = 0; i < m_colours.size(); ++i)
            if (m_colours[i] == rgb)
                return int(i) + 1;
        m_colours.push_back(rgb);
        return int(m_colours.size());
    }

    void write(std::string& out) const
    {
        out += "{\\fonttbl";
        for (size_t i = 0; i < m_fonts.size(); ++i) {
            out += "{\\f" + number(long(i)) + "\\fnil\\fcharset0 ";
            appendEscaped(out, m_fonts[i]);
            out += ";}";
        }
        // The lone semicolon is the empty entry 0, which is why colourIndex() counts from 1.
        out += "}\n{\\colortbl;";
        for (QRgb rgb : m_colours)
            out += "\\red" + number(qRed(rgb)) + "\\green" + number(qGreen(rgb)) + "\\blue" + number(qBlue(rgb)) + ";";
        out += "}\n";
    }

private:
    std::vector<QString> m_fonts;
    std::vector<QRgb> m_colours;
};

// Shared by collect() and characterProperties(), so both passes agree on which runs have a colour;
// the others get \cf0.
bool hasColour(const QTextCharFormat& format)
{
    return format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush;
}

void collect(Tables& tables, const QTextCharFormat& format)
{
    tables.fontIndex(familyOf(format));
    if (hasColour(format))
        tables.colourIndex(format.foreground().color());
}

/// Every character property of the format, each set or cleared, ending with a space. Not
/// \plain: some readers clear a field's link with it.
std::string characterProperties(Tables& tables, const QTextCharFormat& format)
{
    std::string out = "\\f" + number(tables.fontIndex(familyOf(format)));
    // \fs counts half points: 10.5 points give 21, and a format without a point size gets 24, that
    // is 12 points.
    const bool sized = format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0.0;
    out += "\\fs" + number(sized ? std::lround(format.fontPointSize() * 2.0) : 24);
    out += format.fontWeight() >= QFont::DemiBold ? "\\b" : "\\b0";
    out += format.fontItalic() ? "\\i" : "\\i0";
    out += format.fontUnderline() ? "\\ul" : "\\ulnone";
    out += format.fontStrikeOut() ? "\\strike" : "\\strike0";
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        out += "\\super";
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        out += "\\sub";
    else
        out += "\\nosupersub";
    const bool outline = format.hasProperty(QTextFormat::TextOutline) && format.textOutline().style() != Qt::NoPen;
    out += outline ? "\\outl" : "\\outl0";
    out += "\\cf" + number(hasColour(format) ? tables.colourIndex(format.foreground().color()) : 0);
    out += " ";
    return out;
}

std::string paragraphProperties(const QTextBlockFormat& format)
{
    // \pard resets the paragraph to defaults, so zero indents and margins below can be left out
    // without inheriting from the paragraph before.
    std::string out = "\\pard";
    const Qt::Alignment horizontal = format.alignment() & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignRight)
        out += "\\qr";
    else if (horizontal & Qt::AlignHCenter)
        out += "\\qc";
    else if (horizontal & Qt::AlignJustify)
        out += "\\qj";
    else
        out += "\\ql";
    if (const long value = twips(format.textIndent()))
        out += "\\fi" + number(value);
    if (const long value = twips(format.leftMargin()))
        out += "\\li" + number(value);
    if (const long value = twips(format.rightMargin()))
        out += "\\ri" + number(value);
    if (const long value = twips(format.topMargin()))
        out += "\\sb" + number(value);
    if (const long value = twips(format.bottomMargin()))
        out += "\\sa" + number(value);
    // 150 percent gives 360, while 100 percent gives 240 and is left out as the default. Other
    // line-height types write nothing.
    if (format.lineHeightType() == QTextBlockFormat::ProportionalHeight && format.lineHeight() > 0.0) {
        // \sl with \slmult1 is a multiple of single spacing, 240 for one line.
        const long value = std::lround(format.lineHeight() / 100.0 * 240.0);
        if (value != 240)
            out += "\\sl" + number(value) + "\\slmult1";
    }
    out += " ";
    return out;
}

// A plain quote would end the quoted HYPERLINK argument, so it is percent-encoded; backslash and
// braces are escaped to keep the group structure intact.
std::string linkTarget(const QString& href)
{
    std::string out;
    for (char c : href.toStdString()) {
        if (c == '"')
            out += "%22";
        else if (c == '\\' || c == '{' || c == '}')
            out += std::string("\\") + c;
        else
            out.push_back(c);
    }
    return out;
}

// A block's length includes its separator, so an empty block has length 1.
bool isLastEmptyBlock(const QTextBlock& block) { return !block.next().isValid() && block.length() <= 1; }

} // namespace

std::string writeRTF(const QTextDocument& document)
{
    Tables tables;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The block's own format is collected too, because the paragraph mark is written with it
        // and an empty block has no fragments.
        collect(tables, block.charFormat());
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            collect(tables, it.fragment().charFormat());
    }

    std::string body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (isLastEmptyBlock(block))
            break;
        body += paragraphProperties(block.blockFormat());
        // Target of the field now open, empty when none is. Neighbouring fragments with the same
        // target share one field.
        QString openLink;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString link = format.isAnchor() ? format.anchorHref() : QString();
            if (link != openLink && !openLink.isEmpty()) {
                // Closes the inner result group, \fldrslt and \field, the three groups left open
                // when the field was started.
                body += "}}}";
                openLink.clear();
            }
            if (!link.isEmpty() && link != openLink) {
                body += "{\\field{\\*\\fldinst{HYPERLINK \"" + linkTarget(link) + "\"}}{\\fldrslt{";
                openLink = link;
            }
            body += characterProperties(tables, format);
            appendEscaped(body, fragment.text());
        }
        // openLink ends with the block, so the field must close before \par; a link running on
        // into the next block opens a new one.
        if (!openLink.isEmpty())
            body += "}}}";
        // The last block gets no \par, as a reader would add an empty block after it.
        if (block.next().isValid())
            body += characterProperties(tables, block.charFormat()) + "\\par\n";
    }

    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n";
    tables.write(out);
    out += body;
    out += "}\n";
    return out;
}

} // namespace Q7_NS
