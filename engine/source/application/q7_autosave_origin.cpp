#include "application/q7_autosave_origin.h"

#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <tuple>
#include <vector>

namespace Q7_NS {

namespace {

/// The first line of a companion of this form: an earlier version's companion is a path alone,
/// which is absolute or empty and so never starts this way.
constexpr std::string_view kOriginHeading = "pagewick-autosave-origin";
constexpr std::string_view kRemovalHeading = "pagewick-autosave-removal";

/// A value on one line: '%', line breaks and the other control bytes as "%XX", so that any
/// path (a file name may hold a line break) stays one line. UTF-8 passes as it is.
std::string escaped(std::string_view value)
{
    constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string line;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F && c != '%') {
            line += c;
            continue;
        }
        line += '%';
        line += kHex[byte >> 4];
        line += kHex[byte & 0x0F];
    }
    return line;
}

std::optional<std::string> unescaped(std::string_view line)
{
    std::string value;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '%') {
            value += line[i];
            continue;
        }
        unsigned byte = 0;
        if (line.size() - i < 3)
            return std::nullopt;
        const auto [end, error] = std::from_chars(line.data() + i + 1, line.data() + i + 3, byte, 16);
        if (error != std::errc() || end != line.data() + i + 3)
            return std::nullopt;
        value += static_cast<char>(byte);
        i += 2;
    }
    return value;
}

/// The lines after the heading as (name, value) pairs; empty when the heading is not there.
std::optional<std::vector<std::pair<std::string_view, std::string_view>>> fieldsOf(std::string_view bytes,
                                                                                   std::string_view heading)
{
    std::vector<std::pair<std::string_view, std::string_view>> fields;
    bool headed = false;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view line = bytes.substr(0, end);
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        if (!headed) {
            if (line != heading)
                return std::nullopt;
            headed = true;
            continue;
        }
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos)
            fields.emplace_back(line, std::string_view());
        else
            fields.emplace_back(line.substr(0, space), line.substr(space + 1));
    }
    if (!headed)
        return std::nullopt;
    return fields;
}

template <typename Number>
bool readNumber(std::string_view& text, Number& number)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc())
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

std::string baseLine(const FileStamp& stamp)
{
    if (!stamp.exists)
        return "none";
    return std::to_string(stamp.device) + " " + std::to_string(stamp.inode) + " " + std::to_string(stamp.size) + " " +
           std::to_string(stamp.modifiedSeconds) + " " + std::to_string(stamp.modifiedNanoseconds) + " " +
           std::to_string(stamp.changedSeconds) + " " + std::to_string(stamp.changedNanoseconds);
}

std::optional<FileStamp> baseOf(std::string_view text)
{
    if (text == "none")
        return FileStamp();
    FileStamp stamp;
    stamp.exists = true;
    if (!readNumber(text, stamp.device) || !readNumber(text, stamp.inode) || !readNumber(text, stamp.size) ||
        !readNumber(text, stamp.modifiedSeconds) || !readNumber(text, stamp.modifiedNanoseconds) ||
        !readNumber(text, stamp.changedSeconds) || !readNumber(text, stamp.changedNanoseconds) || !text.empty())
        return std::nullopt;
    return stamp;
}

std::string digestLine(const ContentDigest& digest)
{
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016" PRIx64, digest.value);
    return hex;
}

ContentDigest digestOf(std::string_view text)
{
    ContentDigest digest;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), digest.value, 16);
    digest.known = error == std::errc() && end == text.data() + text.size() && !text.empty();
    if (!digest.known)
        digest.value = 0;
    return digest;
}

/// The fields the system keeps for a file; whatever else a stamp may come to carry is left out.
bool sameFileState(const FileStamp& a, const FileStamp& b)
{
    return std::tie(a.exists, a.device, a.inode, a.size, a.modifiedSeconds, a.modifiedNanoseconds, a.changedSeconds,
                    a.changedNanoseconds) == std::tie(b.exists, b.device, b.inode, b.size, b.modifiedSeconds,
                                                      b.modifiedNanoseconds, b.changedSeconds, b.changedNanoseconds);
}

} // namespace

std::string AutosaveOrigin::toBytes() const
{
    std::string bytes = std::string(kOriginHeading) + "\ndocument " + escaped(documentPath) + "\n";
    if (base)
        bytes += "base " + baseLine(*base) + "\n";
    if (base && content.known)
        bytes += "digest " + digestLine(content) + "\n";
    return bytes;
}

AutosaveOrigin AutosaveOrigin::fromBytes(std::string_view bytes)
{
    AutosaveOrigin origin;
    const auto fields = fieldsOf(bytes, kOriginHeading);
    if (!fields) {
        origin.documentPath = std::string(bytes);
        return origin;
    }
    for (const auto& [name, value] : *fields) {
        if (name == "document")
            origin.documentPath = unescaped(value).value_or(std::string());
        else if (name == "base")
            origin.base = baseOf(value);
        else if (name == "digest")
            origin.content = digestOf(value);
    }
    // A base without its file says nothing, and a digest without its base.
    if (origin.documentPath.empty())
        origin.base.reset();
    if (!origin.base)
        origin.content = ContentDigest();
    return origin;
}

bool modifiedNotBefore(const FileStamp& file, const FileStamp& autosave)
{
    return std::tie(file.modifiedSeconds, file.modifiedNanoseconds) >=
           std::tie(autosave.modifiedSeconds, autosave.modifiedNanoseconds);
}

bool fileSavedAfterAutosave(const AutosaveOrigin& origin, const FileStamp& autosave,
                            const std::optional<FileStamp>& fileNow)
{
    if (origin.documentPath.empty() || !fileNow || !fileNow->exists)
        return false;
    // The file the changes were made to, whatever its times say: the autosave is newer.
    if (origin.base && sameFileState(*origin.base, *fileNow))
        return false;
    // A file rewritten before the autosave was made (another program wrote it while the
    // document was edited) holds older work: the autosave's save asks about it.
    return modifiedNotBefore(*fileNow, autosave);
}

std::string AutosaveRemovalNote::toBytes() const
{
    std::string bytes = std::string(kRemovalHeading) + "\nautosave " + escaped(autosavePath) + "\n";
    if (savedTo.empty())
        return bytes;
    bytes += "saved " + escaped(savedTo) + "\n";
    if (saved)
        bytes += "stamp " + baseLine(*saved) + "\n";
    return bytes;
}

std::optional<AutosaveRemovalNote> AutosaveRemovalNote::fromBytes(std::string_view bytes)
{
    const auto fields = fieldsOf(bytes, kRemovalHeading);
    if (!fields)
        return std::nullopt;
    AutosaveRemovalNote note;
    for (const auto& [name, value] : *fields) {
        if (name == "stamp") {
            note.saved = baseOf(value);
            continue;
        }
        const std::optional<std::string> text = unescaped(value);
        if (!text)
            return std::nullopt;
        if (name == "autosave")
            note.autosavePath = *text;
        else if (name == "saved")
            note.savedTo = *text;
    }
    if (note.autosavePath.empty())
        return std::nullopt;
    if (note.savedTo.empty())
        note.saved.reset();
    return note;
}

} // namespace Q7_NS
