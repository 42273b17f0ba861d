#include "core_engine/foundation/q7_xml_archiver.h"

#include "core_engine/foundation/q7_content_stream_item.h"

namespace Q7_NS {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Calls emit(codePoint) for each code point of UTF-8 text; malformed sequences and code
// points XML forbids arrive as U+FFFD. ASCII, the common case, takes the short path.
template <typename Emit>
void forEachXMLCodePoint(const std::string& text, Emit emit)
{
    size_t asciiEnd = 0;
    while (asciiEnd < text.size()) {
        const auto byte = static_cast<unsigned char>(text[asciiEnd]);
        if (byte >= 0x80)
            break;
        emit(isXMLChar(byte) ? byte : kReplacement);
        ++asciiEnd;
    }
    if (asciiEnd == text.size())
        return;
    for (char32_t cp : decodeUTF8(std::string_view(text).substr(asciiEnd)))
        emit(isXMLChar(cp) ? static_cast<uint32_t>(cp) : kReplacement);
}

} // namespace

XMLArchiver::XMLArchiver(std::ostream& out)
    : m_out(out)
{
}

void XMLArchiver::writeXMLCodePoint(uint32_t codePoint)
{
    writeUTF8(isXMLChar(codePoint) ? codePoint : kReplacement, m_out);
}

void XMLArchiver::writeEscaped(const std::string& text)
{
    forEachXMLCodePoint(text, [this](uint32_t cp) {
        switch (cp) {
        case '"': m_out << "&quot;"; return;
        case '&': m_out << "&amp;"; return;
        case '\'': m_out << "&apos;"; return;
        case '<': m_out << "&lt;"; return;
        case '>': m_out << "&gt;"; return;
        // A reader turns raw white space in an attribute value into blanks; references keep it.
        case '\t': m_out << "&#9;"; return;
        case '\n': m_out << "&#10;"; return;
        case '\r': m_out << "&#13;"; return;
        }
        writeUTF8(cp, m_out);
    });
}

void XMLArchiver::writeAttributes(const AttributeList& attributes)
{
    for (const Attribute& attribute : attributes) {
        writeEscaped(attribute.first);
        m_out << "=\"";
        writeEscaped(attribute.second);
        m_out << "\" ";
    }
}

void XMLArchiver::openElement(const std::string& name)
{
    m_out << '<' << name << ">\n";
}

void XMLArchiver::openElement(const std::string& name, const AttributeList& attributes)
{
    m_out << '<' << name << ' ';
    writeAttributes(attributes);
    m_out << ">\n";
}

void XMLArchiver::emptyElement(const std::string& name, const AttributeList& attributes)
{
    m_out << '<' << name << ' ';
    writeAttributes(attributes);
    m_out << "/>\n";
}

void XMLArchiver::closeElement(const std::string& name)
{
    m_out << "</" << name << ">\n";
}

void XMLArchiver::writeTextRunStart(int32_t style, int32_t custom)
{
    m_out << "<Text style =\"" << static_cast<uint32_t>(style) << '"';
    if (custom != 0)
        m_out << " custom =\"" << static_cast<uint32_t>(custom) << '"';
    m_out << '>';
}

void XMLArchiver::writeStyledText(ContentItemPosition first, ContentItemPosition last)
{
    if (first == last)
        return;
    const ContentItemPosition stop = std::prev(last);
    ContentItemPosition current = first;
    CodepointString run;
    while (current != stop) {
        const ContentStreamItem_IF& item = **current;
        if (item.writesItself()) {
            item.persist(*this);
            ++current;
            continue;
        }
        const int32_t style = item.styleIndex();
        const int32_t custom = item.customIndex();
        run.clear();
        while (current != stop && !(*current)->writesItself() && (*current)->styleIndex() == style
               && (*current)->customIndex() == custom) {
            run.push_back(static_cast<char32_t>((*current)->getCodePoint()));
            ++current;
        }
        writeTextRunStart(style, custom);
        writeCData(run.cbegin(), run.cend());
        m_out << "</Text>";
    }
}

void XMLArchiver::writeStyledCharacters(ContentItemPosition first, ContentItemPosition end)
{
    if (first == end || (*first)->isParagraphSeparator())
        return;
    // Runs break where (style, custom) changes, so "]]>" is split only inside one run.
    CodepointString run;
    int32_t style = (*first)->styleIndex();
    int32_t custom = (*first)->customIndex();
    for (ContentItemPosition it = first; it != end && !(*it)->isParagraphSeparator(); ++it) {
        const ContentStreamItem_IF& item = **it;
        if (item.styleIndex() != style || item.customIndex() != custom) {
            writeTextRunStart(style, custom);
            writeCData(run.cbegin(), run.cend());
            m_out << "</Text>";
            run.clear();
            style = item.styleIndex();
            custom = item.customIndex();
        }
        run.push_back(static_cast<char32_t>(item.getCodePoint()));
    }
    writeTextRunStart(style, custom);
    writeCData(run.cbegin(), run.cend());
    m_out << "</Text>";
}

void XMLArchiver::writeCData(CodepointString::const_iterator first, CodepointString::const_iterator end)
{
    m_out << "<![CDATA[";
    for (auto it = first; it != end;) {
        if (*it == U']' && end - it >= 3 && it[1] == U']' && it[2] == U'>') {
            m_out << "]]>]]&gt;<![CDATA[";
            it += 3;
            continue;
        }
        // A reader turns a raw CR into LF even inside CDATA; a reference outside keeps it.
        if (*it == U'\r') {
            m_out << "]]>&#13;<![CDATA[";
            ++it;
            continue;
        }
        writeXMLCodePoint(static_cast<uint32_t>(*it));
        ++it;
    }
    m_out << "]]>";
}

void XMLArchiver::writeCData(const std::string& text)
{
    // Sanitising first keeps the "]]>" split simple and the output valid UTF-8.
    CodepointString codePoints;
    codePoints.reserve(text.size());
    forEachXMLCodePoint(text, [&codePoints](uint32_t cp) { codePoints.push_back(cp); });
    writeCData(codePoints.cbegin(), codePoints.cend());
}

void XMLArchiver::writeCodePoint(uint32_t codePoint)
{
    // The code point lands in element content, where markup characters would break the file
    // ("]]>" among them, hence '>') and a raw CR would be read back as LF.
    switch (codePoint) {
    case '<': m_out << "&lt;"; return;
    case '&': m_out << "&amp;"; return;
    case '>': m_out << "&gt;"; return;
    case '\r': m_out << "&#13;"; return;
    }
    writeXMLCodePoint(codePoint);
}

void XMLArchiver::writeTextElement(const std::string& name, const std::string& text)
{
    m_out << '<' << name << '>';
    writeCData(text);
    m_out << "</" << name << ">\n";
}

void XMLArchiver::writeElementWithText(const std::string& name, const AttributeList& attributes,
                                       const std::string& text)
{
    m_out << '<' << name << ' ';
    writeAttributes(attributes);
    m_out << '>';
    writeCData(text);
    m_out << "</" << name << ">\n";
}

void XMLArchiver::writeBytes(const uint8_t* bytes, uint32_t count)
{
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    m_out << "<Bytes>";
    uint32_t i = 0;
    char group[4];
    // Compared as a difference: i + 3 would wrap round for a count near the top of the range.
    for (; count - i >= 3; i += 3) {
        const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        group[0] = kAlphabet[(v >> 18) & 63];
        group[1] = kAlphabet[(v >> 12) & 63];
        group[2] = kAlphabet[(v >> 6) & 63];
        group[3] = kAlphabet[v & 63];
        m_out.write(group, 4);
    }
    if (count - i == 1) {
        const uint32_t v = uint32_t(bytes[i]) << 16;
        group[0] = kAlphabet[(v >> 18) & 63];
        group[1] = kAlphabet[(v >> 12) & 63];
        group[2] = '=';
        group[3] = '=';
        m_out.write(group, 4);
    } else if (count - i == 2) {
        const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
        group[0] = kAlphabet[(v >> 18) & 63];
        group[1] = kAlphabet[(v >> 12) & 63];
        group[2] = kAlphabet[(v >> 6) & 63];
        group[3] = '=';
        m_out.write(group, 4);
    }
    m_out << "</Bytes>\n";
}

} // namespace Q7_NS
