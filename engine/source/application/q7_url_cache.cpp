/*
 * Sorts URLs into sets by scheme, and offers percent coding and mailto parsing. addURL picks the
 * set from the text before the first colon and, for a mail URL, also records the recipient that
 * parameterDictionaryForMailTo splits out. The sets drop duplicates and keep their items sorted,
 * so the lists in the description do not depend on the order of adding.
 */
#include "application/q7_url_cache.h"

#include "core_engine/foundation/q7_text.h"

#include <cstring>

namespace Q7_NS {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string scheme(const std::string& url)
{
    const std::string::size_type colon = url.find(':');
    // Text without a colon has an empty scheme, which addURL files among the other URLs.
    return colon == std::string::npos ? std::string() : url.substr(0, colon);
}

// Empty pieces are kept: "a&&b" gives three pieces, and empty text gives one empty piece.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    while (true) {
        const std::string::size_type at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return pieces;
        start = at + 1;
    }
}

std::string describeSet(const std::set<std::string>& set)
{
    std::string text = "{(";
    const char* separator = "\n    ";
    for (const std::string& item : set) {
        text += separator + item;
        separator = ",\n    ";
    }
    return text + "\n)}";
}

const std::string kAsterisks(60, '*');

} // namespace

std::optional<std::string> percentDecoded(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::string::size_type at = 0; at < text.size(); ++at) {
        // A plus sign is copied like other characters, not read as a space.
        if (text[at] != '%') {
            bytes += text[at];
            continue;
        }
        // Two characters must follow the percent sign. In "a%4" it stands at 1, and 1 + 2 reaches
        // the size of 3, so the whole text is refused.
        if (at + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[at + 1]);
        const int low = hexValue(text[at + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // For "%4A" the digits are 4 and 10, giving 4 * 16 + 10 = 74, the letter J.
        bytes += static_cast<char>(high * 16 + low);
        // Steps over the two digits; the loop's own increment steps over the percent sign.
        at += 2;
    }
    // Malformed bytes come back from the round trip as U+FFFD, so they differ.
    if (encodeUTF8(decodeUTF8(bytes)) != bytes)
        return std::nullopt;
    return bytes;
}

std::map<std::string, std::string> parameterDictionaryForMailTo(const std::string& url)
{
    // Drops the seven characters of "mailto:" without looking at them, so the caller must already
    // know the scheme.
    const std::string rest = url.size() > 7 ? url.substr(7) : std::string();
    std::map<std::string, std::string> fields;
    const std::string::size_type question = rest.find('?');
    if (question == std::string::npos) {
        fields["recipient"] = rest;
        return fields;
    }
    // The recipient stays as written, with its percent escapes; only the field names and values
    // below are decoded.
    fields["recipient"] = rest.substr(0, question);
    for (const std::string& piece : split(rest.substr(question + 1), '&')) {
        const std::vector<std::string> parts = split(piece, '=');
        // Only a piece with a single equals sign splits in two, so "subject" and "a=b=c" are
        // passed over.
        if (parts.size() != 2)
            continue;
        std::optional<std::string> key = percentDecoded(parts[0]);
        std::optional<std::string> value = percentDecoded(parts[1]);
        // A field that does not decode is dropped rather than stored half-read.
        if (!key || !value)
            continue;
        // When a key comes more than once, the last value stays.
        fields[*key] = *value;
    }
    return fields;
}

std::string encodeString(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    static const char kEscaped[] = "\"<>[\\]^`{|};/?:@&=$+,";
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        // Made unsigned so that the shift below gives an index from 0 to 15; a negative char would
        // index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        // Escapes controls, the space, DEL, bytes beyond ASCII and the listed marks. Each byte is
        // coded by itself, so the two UTF-8 bytes C3 A9 become "%C3%A9".
        if (byte <= 0x20 || byte >= 0x7f || std::strchr(kEscaped, c)) {
            result += '%';
            result += kHex[byte >> 4];
            result += kHex[byte & 0xf];
        } else {
            result += c;
        }
    }
    return result;
}

void PWURLCache::addURL(const std::string& url)
{
    const std::string kind = scheme(url);
    if (kind == "http" || kind == "https") {
        m_WebURLs.insert(url);
    } else if (kind == "mailto") {
        m_MailURLs.insert(url);
        // The parser sets "recipient" on both of its paths, so the lookup finds it.
        // "mailto:?subject=x" records an empty recipient.
        m_MailRecipients.insert(parameterDictionaryForMailTo(url)["recipient"]);
    } else if (kind == "file") {
        m_FileURLs.insert(url);
    } else if (kind == "zoziveduvezivazar") {
        m_InternalPageURLs.insert(url);
    } else {
        m_OtherURLs.insert(url);
    }
    // Updated even when the set already held the URL.
    m_lastAddedURL = url;
}

// Empties the sets only; the last added URL keeps its value.
void PWURLCache::clear()
{
    m_WebURLs.clear();
    m_MailURLs.clear();
    m_MailRecipients.clear();
    m_FileURLs.clear();
    m_InternalPageURLs.clear();
    m_OtherURLs.clear();
}

bool PWURLCache::hasURLs() const
{
    // The recipients need no test, since addURL adds one only together with a mail URL.
    return !m_WebURLs.empty() || !m_MailURLs.empty() || !m_FileURLs.empty() || !m_InternalPageURLs.empty()
        || !m_OtherURLs.empty();
}

std::string PWURLCache::description() const
{
    if (!hasURLs())
        return kAsterisks + "\n NO URLS in cache";
    std::string text = kAsterisks;
    text += "\n Web URLS in cache: \n" + describeSet(m_WebURLs);
    text += "\n\n Mail URLS in cache: \n" + describeSet(m_MailURLs);
    text += "\n\n File URLS in cache: \n" + describeSet(m_FileURLs);
    text += "\n\n Internal Page URLS in cache: \n" + describeSet(m_InternalPageURLs);
    text += "\n\n Other URLS in cache: \n" + describeSet(m_OtherURLs);
    return text + "\n" + kAsterisks;
}

} // namespace Q7_NS
