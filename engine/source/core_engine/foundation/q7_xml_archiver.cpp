#include "core_engine/foundation/q7_xml_archiver.h"

#include "core_engine/foundation/q7_content_stream_item.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <iterator>
#include <optional>

namespace Q7_NS {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;
/// Pending bytes go to the stream once there are this many: few writes, and little memory
/// however long the document.
constexpr std::size_t kSpillBytes = std::size_t{1} << 16;

// Calls emit(codePoint) for each code point of UTF-8 text; malformed sequences and code
// points XML forbids arrive as U+FFFD. ASCII, the common case, takes the short path.
template <typename Emit>
void forEachXMLCodePoint(std::string_view text, Emit emit)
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
    for (char32_t cp : decodeUTF8(text.substr(asciiEnd)))
        emit(isXMLChar(cp) ? static_cast<uint32_t>(cp) : kReplacement);
}

/// The bytes an attribute holds as they are: printable ASCII but the markup characters.
constexpr std::array<bool, 256> kPlainInAttribute = [] {
    std::array<bool, 256> plain{};
    for (int byte = 0x20; byte < 0x80; ++byte)
        plain[static_cast<std::size_t>(byte)] = true;
    for (const char markup : {'"', '&', '\'', '<', '>'})
        plain[static_cast<unsigned char>(markup)] = false;
    return plain;
}();

/// The code point as UTF-8, or U+FFFD for one that XML forbids.
inline void appendXMLCodePoint(uint32_t cp, std::string& out)
{
    if (cp >= 0x20 && cp < 0x80) {
        out.push_back(static_cast<char>(cp));
        return;
    }
    appendUTF8(isXMLChar(cp) ? cp : kReplacement, out);
}

/// Text inside CDATA, code point by code point. A section cannot hold "]]>", and a reader
/// would turn a raw CR into LF: where either comes the section ends, the character stands
/// outside it ("&gt;", "&#13;") and another section starts. Plain characters, nearly all of a
/// story's, are gathered and appended a block at a time.
class CDataSection {
public:
    explicit CDataSection(std::string& out) : m_out(out) { m_out += "<![CDATA["; }
    CDataSection(const CDataSection&) = delete;
    CDataSection& operator=(const CDataSection&) = delete;
    ~CDataSection()
    {
        release();
        m_out += "]]>";
    }

    /// Gathers a printable ASCII character but the two that may end a section; false, taking
    /// nothing, for any other.
    bool addPlain(uint32_t cp)
    {
        if (cp - 0x20 >= 0x60 || cp == ']' || cp == '>')
            return false;
        m_brackets = 0;
        m_gathered[m_count++] = static_cast<char>(cp);
        if (m_count == kGathered)
            release();
        return true;
    }

    void add(uint32_t cp)
    {
        if (cp >= 0x20 && cp < 0x80) {
            // The two brackets before the '>' are out already: the '>' ends the section.
            if (cp == '>' && m_brackets == 2) {
                release();
                m_out += ">]]&gt;<![CDATA[";
                m_brackets = 0;
                return;
            }
            m_brackets = cp == ']' ? std::min(m_brackets + 1, 2) : 0;
            m_gathered[m_count++] = static_cast<char>(cp);
            if (m_count == kGathered)
                release();
            return;
        }
        release();
        m_brackets = 0;
        if (cp == '\r') {
            m_out += "]]>&#13;<![CDATA[";
            return;
        }
        appendXMLCodePoint(cp, m_out);
    }

private:
    static constexpr std::size_t kGathered = 256;

    void release()
    {
        m_out.append(m_gathered, m_count);
        m_count = 0;
    }

    std::string& m_out;
    int m_brackets = 0;
    std::size_t m_count = 0;
    char m_gathered[kGathered];
};

} // namespace

/// One call of the archiver's: its bytes, and those of the calls made while it runs, go to the
/// stream when the outermost call ends.
class XMLArchiver::Call {
public:
    explicit Call(XMLArchiver& archiver) : m_archiver(archiver) { ++m_archiver.m_depth; }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    ~Call()
    {
        if (--m_archiver.m_depth != 0)
            return;
        // Also while an exception unwinds a writer: the elements its scopes closed are written.
        m_archiver.m_target = &m_archiver.m_pending;
        m_archiver.flush();
    }

private:
    XMLArchiver& m_archiver;
};

/// The "Text" runs of a stretch of items: a run ends where the style or the custom index
/// changes, and at an item that writes itself. Each holds its text in CDATA.
///
/// In a paragraph a reader takes U+E666 for a page number and drops U+E667 (a link comes from
/// its own element): a character typed with either code point (a private-use one, which icon
/// fonts use) starts a run marked plain, whose every code point reads back as the character.
/// Unmarked runs read as they always have, so a file of an earlier version keeps its fields.
class XMLArchiver::Runs {
public:
    /// With items that write themselves doing so, every code point left is a character, as in
    /// a paragraph, and plain runs are marked; otherwise (a code point for every item) none is.
    Runs(XMLArchiver& archiver, SelfWriting selfWriting)
        : m_archiver(archiver), m_markPlain(selfWriting == SelfWriting::Itself)
    {
    }
    Runs(const Runs&) = delete;
    Runs& operator=(const Runs&) = delete;
    ~Runs() { end(); }

    void add(const ContentStreamItem_IF::Reading& item)
    {
        const bool fieldCodePoint = m_markPlain && (item.codePoint == ContentStreamItem_IF::kPageNumberCodePoint ||
                                                    item.codePoint == ContentStreamItem_IF::kHyperlinkCodePoint);
        // A style written as the run's own goes on in the run, as the reader will join them.
        if (m_section && item.customIndex == m_custom && item.styleIndex != m_style && item.styleIndex > 0 &&
            m_style > 0 &&
            m_archiver.m_itemAlike(static_cast<uint32_t>(item.styleIndex)) ==
                m_archiver.m_itemAlike(static_cast<uint32_t>(m_style)))
            m_style = item.styleIndex;
        if (!m_section || item.styleIndex != m_style || item.customIndex != m_custom || (fieldCodePoint && !m_plain)) {
            end();
            m_style = item.styleIndex;
            m_custom = item.customIndex;
            // A plain run goes on across what follows in its style, as the plain characters do.
            m_plain = fieldCodePoint;
            m_archiver.noteItemStyle(m_style);
            m_archiver.writeTextRunStart(m_style, m_custom, m_plain);
            m_section.emplace(m_archiver.out());
        }
        m_section->add(static_cast<uint32_t>(item.codePoint));
    }
    /// A plain character of the run under way, as nearly every item of a story is: gathered
    /// at once. False, taking nothing, for any other item.
    bool addPlain(const ContentStreamItem_IF::Reading& item)
    {
        return m_section && item.styleIndex == m_style && item.customIndex == m_custom && item.extras == nullptr &&
               m_section->addPlain(static_cast<uint32_t>(item.codePoint));
    }
    void end()
    {
        if (!m_section)
            return;
        m_section.reset();
        m_archiver.out() += "</Text>";
    }

private:
    XMLArchiver& m_archiver;
    const bool m_markPlain;
    std::optional<CDataSection> m_section;
    int32_t m_style = 0;
    int32_t m_custom = 0;
    bool m_plain = false;
};

XMLArchiver::XMLArchiver(std::ostream& out)
    : m_out(out)
{
}

void XMLArchiver::flush()
{
    if (m_pending.empty())
        return;
    m_out.write(m_pending.data(), static_cast<std::streamsize>(m_pending.size()));
    m_pending.clear();
}

void XMLArchiver::spill()
{
    if (out().size() < kSpillBytes)
        return;
    if (m_target == &m_pending) {
        flush();
        return;
    }
    if (m_ahead != nullptr && m_target == &m_staging) {
        m_ahead->append(m_staging);
        m_staging.clear();
    }
}

void XMLArchiver::writeNumber(uint32_t value)
{
    char digits[10];
    const std::to_chars_result written = std::to_chars(std::begin(digits), std::end(digits), value);
    out().append(digits, written.ptr);
}

void XMLArchiver::writeEscaped(std::string_view text)
{
    std::string& bytes = out();
    // Names and numbers, nearly every attribute, go as they are.
    if (std::all_of(text.begin(), text.end(), [](char c) { return kPlainInAttribute[static_cast<unsigned char>(c)]; })) {
        bytes.append(text);
        return;
    }
    forEachXMLCodePoint(text, [&bytes](uint32_t cp) {
        switch (cp) {
        case '"': bytes += "&quot;"; return;
        case '&': bytes += "&amp;"; return;
        case '\'': bytes += "&apos;"; return;
        case '<': bytes += "&lt;"; return;
        case '>': bytes += "&gt;"; return;
        // A reader turns raw white space in an attribute value into blanks; references keep it.
        case '\t': bytes += "&#9;"; return;
        case '\n': bytes += "&#10;"; return;
        case '\r': bytes += "&#13;"; return;
        }
        appendXMLCodePoint(cp, bytes);
    });
}

void XMLArchiver::writeAttributes(const AttributeList& attributes)
{
    for (const Attribute& attribute : attributes) {
        writeEscaped(attribute.first);
        out() += "=\"";
        writeEscaped(attribute.second);
        out() += "\" ";
    }
}

void XMLArchiver::writeAttributes(const PlainAttributes& attributes)
{
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        writeEscaped(attributes.name(i));
        out() += "=\"";
        writeEscaped(attributes.value(i));
        out() += "\" ";
    }
}

void XMLArchiver::openElement(const std::string& name)
{
    const Call call(*this);
    out() += '<';
    out() += name;
    out() += ">\n";
}

template <class Attributes>
void XMLArchiver::writeTag(const std::string& name, const Attributes& attributes, const char* end)
{
    out() += '<';
    out() += name;
    out() += ' ';
    writeAttributes(attributes);
    out() += end;
}

void XMLArchiver::openElement(const std::string& name, const AttributeList& attributes)
{
    const Call call(*this);
    writeTag(name, attributes, ">\n");
}

void XMLArchiver::emptyElement(const std::string& name, const AttributeList& attributes)
{
    const Call call(*this);
    writeTag(name, attributes, "/>\n");
    spill();
}

void XMLArchiver::openPlainElement(const std::string& name, const PlainAttributes& attributes)
{
    const Call call(*this);
    writeTag(name, attributes, ">\n");
}

void XMLArchiver::emptyPlainElement(const std::string& name, const PlainAttributes& attributes)
{
    const Call call(*this);
    writeTag(name, attributes, "/>\n");
    spill();
}

void XMLArchiver::closeElement(const std::string& name)
{
    const Call call(*this);
    out() += "</";
    out() += name;
    out() += ">\n";
    spill();
}

void XMLArchiver::setStyleNumbers(FileStyleNumbers* items, FileStyleNumbers* paragraphs)
{
    m_itemNumbers = items;
    m_paraNumbers = paragraphs;
}

void XMLArchiver::setStyleForms(std::function<std::string(uint32_t)> itemForm,
                                std::function<std::string(uint32_t)> paraForm)
{
    m_itemAlike = Alike{std::move(itemForm), {}, {}};
    m_paraAlike = Alike{std::move(paraForm), {}, {}};
}

uint32_t XMLArchiver::Alike::operator()(uint32_t style)
{
    if (style == 0 || !form)
        return style;
    if (const auto found = first.find(style); found != first.end())
        return found->second;
    const uint32_t alike = byForm.emplace(form(style), style).first->second;
    first.emplace(style, alike);
    return alike;
}

uint32_t XMLArchiver::itemStyleNumber(uint32_t index)
{
    const uint32_t style = m_itemAlike(index);
    return m_itemNumbers != nullptr ? m_itemNumbers->numberFor(style) : style;
}

void XMLArchiver::writeTextRunStart(int32_t style, int32_t custom, bool plain)
{
    out() += "<Text style =\"";
    writeNumber(itemStyleNumber(static_cast<uint32_t>(style)));
    out() += '"';
    if (custom != 0) {
        out() += " custom =\"";
        writeNumber(static_cast<uint32_t>(custom));
        out() += '"';
    }
    if (plain)
        out() += " plain =\"1\"";
    out() += '>';
}

ContentItemPosition XMLArchiver::writeItems(ContentItemPosition first, ContentItemPosition last, ItemsEnd end,
                                            SelfWriting selfWriting)
{
    Runs runs(*this, selfWriting);
    for (; first != last; ++first) {
        const ContentStreamItem_IF& item = **first;
        const ContentStreamItem_IF::Reading values = item.read();
        if (runs.addPlain(values))
            continue;
        if (end == ItemsEnd::AtMark && values.codePoint == ContentStreamItem_IF::kParagraphSeparator)
            break;
        if (selfWriting == SelfWriting::Itself && values.extras && values.extras->writesItself()) {
            runs.end();
            noteItemStyle(values.styleIndex);
            item.persist(*this);
            continue;
        }
        runs.add(values);
    }
    return first;
}

void XMLArchiver::writeDeclaration()
{
    const Call call(*this);
    out() += "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";
}

void XMLArchiver::writeParagraphsTo(std::string& to, ContentItemPosition first, ContentItemPosition last)
{
    while (first != last) {
        // The paragraph's text is written before its start tag, which takes the style of the
        // mark that ends it: the items are walked once.
        m_paragraph.clear();
        m_target = &m_paragraph;
        const ContentItemPosition mark = writeItems(first, last, ItemsEnd::AtMark, SelfWriting::Itself);
        m_target = &to;
        // Items after the last mark (of a stream that does not end with one) make a paragraph
        // of the default style.
        const int32_t index = mark == last ? 0 : (*mark)->styleIndex();
        const uint32_t style = index >= 0 ? m_paraAlike(static_cast<uint32_t>(index)) : static_cast<uint32_t>(index);
        if (m_noting && mark != last && index >= 0)
            m_styles.paragraphs.insert(style);
        to += "<Para style=\"";
        writeNumber(m_paraNumbers != nullptr ? m_paraNumbers->numberFor(style) : style);
        to += "\" >\n";
        to += m_paragraph;
        to += "</Para>\n";
        spill();
        first = mark == last ? last : std::next(mark);
    }
}

void XMLArchiver::writeParagraphs(ContentItemPosition first, ContentItemPosition last)
{
    const Call call(*this);
    const auto prepared = std::find_if(m_prepared.begin(), m_prepared.end(), [&](const Prepared& each) {
        return each.first == first && each.last == last;
    });
    if (prepared == m_prepared.end()) {
        writeParagraphsTo(m_pending, first, last);
        return;
    }
    // Handed on as they are, after what came before them, and let go block by block: the
    // file's own blocks, growing meanwhile, take the ones let go instead of fresh pages.
    flush();
    prepared->bytes.drain([this](const char* data, std::size_t size) {
        m_out.write(data, static_cast<std::streamsize>(size));
        return true;
    });
    m_prepared.erase(prepared);
}

/// prepareParagraphs' state while it runs: what it sets goes when it ends, and paragraphs it
/// could not write whole are dropped with the exception that stopped it.
class XMLArchiver::Preparing {
public:
    Preparing(XMLArchiver& archiver, ContentItemPosition first, ContentItemPosition last) : m_archiver(archiver)
    {
        m_archiver.m_prepared.push_back(Prepared{first, last, ByteBlocks()});
        m_archiver.m_noting = true;
        m_archiver.m_ahead = &m_archiver.m_prepared.back().bytes;
        m_archiver.m_staging.clear();
    }
    Preparing(const Preparing&) = delete;
    Preparing& operator=(const Preparing&) = delete;
    ~Preparing()
    {
        if (!m_done)
            m_archiver.m_prepared.pop_back();
        m_archiver.m_noting = false;
        m_archiver.m_ahead = nullptr;
        m_archiver.m_staging.clear();
    }
    void done()
    {
        m_archiver.m_ahead->append(m_archiver.m_staging);
        m_done = true;
    }

private:
    XMLArchiver& m_archiver;
    bool m_done = false;
};

void XMLArchiver::prepareParagraphs(ContentItemPosition first, ContentItemPosition last)
{
    const Call call(*this);
    Preparing preparing(*this, first, last);
    writeParagraphsTo(m_staging, first, last);
    preparing.done();
}

void XMLArchiver::writeStyledText(ContentItemPosition first, ContentItemPosition last)
{
    const Call call(*this);
    if (first != last)
        writeItems(first, std::prev(last), ItemsEnd::AtLast, SelfWriting::Itself);
}

void XMLArchiver::writeStyledCharacters(ContentItemPosition first, ContentItemPosition end)
{
    const Call call(*this);
    writeItems(first, end, ItemsEnd::AtMark, SelfWriting::AsCharacter);
}

void XMLArchiver::writeCData(CodepointString::const_iterator first, CodepointString::const_iterator end)
{
    const Call call(*this);
    CDataSection section(out());
    for (auto it = first; it != end; ++it)
        section.add(static_cast<uint32_t>(*it));
}

void XMLArchiver::writeCData(const std::string& text)
{
    const Call call(*this);
    CDataSection section(out());
    forEachXMLCodePoint(text, [&section](uint32_t cp) { section.add(cp); });
}

void XMLArchiver::writeCodePoint(uint32_t codePoint)
{
    const Call call(*this);
    // The code point lands in element content, where markup characters would break the file
    // ("]]>" among them, hence '>') and a raw CR would be read back as LF.
    switch (codePoint) {
    case '<': out() += "&lt;"; return;
    case '&': out() += "&amp;"; return;
    case '>': out() += "&gt;"; return;
    case '\r': out() += "&#13;"; return;
    }
    appendXMLCodePoint(codePoint, out());
}

void XMLArchiver::writeTextElement(const std::string& name, const std::string& text)
{
    const Call call(*this);
    out() += '<';
    out() += name;
    out() += '>';
    writeCData(text);
    out() += "</";
    out() += name;
    out() += ">\n";
}

void XMLArchiver::writeElementWithText(const std::string& name, const AttributeList& attributes,
                                       const std::string& text)
{
    const Call call(*this);
    out() += '<';
    out() += name;
    out() += ' ';
    writeAttributes(attributes);
    out() += '>';
    writeCData(text);
    out() += "</";
    out() += name;
    out() += ">\n";
}

void XMLArchiver::writeBytes(const uint8_t* bytes, uint32_t count)
{
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const Call call(*this);
    out() += "<Bytes>";
    uint32_t i = 0;
    char group[4];
    // Compared as a difference: i + 3 would wrap round for a count near the top of the range.
    for (; count - i >= 3; i += 3) {
        const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        group[0] = kAlphabet[(v >> 18) & 63];
        group[1] = kAlphabet[(v >> 12) & 63];
        group[2] = kAlphabet[(v >> 6) & 63];
        group[3] = kAlphabet[v & 63];
        out().append(group, 4);
        // A picture of many megabytes goes to the stream as it is written, not whole.
        spill();
    }
    if (count - i == 1) {
        const uint32_t v = uint32_t(bytes[i]) << 16;
        group[0] = kAlphabet[(v >> 18) & 63];
        group[1] = kAlphabet[(v >> 12) & 63];
        group[2] = '=';
        group[3] = '=';
        out().append(group, 4);
    } else if (count - i == 2) {
        const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
        group[0] = kAlphabet[(v >> 18) & 63];
        group[1] = kAlphabet[(v >> 12) & 63];
        group[2] = kAlphabet[(v >> 6) & 63];
        group[3] = '=';
        out().append(group, 4);
    }
    out() += "</Bytes>\n";
}

} // namespace Q7_NS
