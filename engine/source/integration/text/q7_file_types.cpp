/*
 * Sorts files into groups by the MIME type their names suggest, and carries text between files and
 * content streams. The public tests look the type up once with typeOf() and judge it with
 * isOfGroup(). insertTextFile() checks type and size, reads, decodes and closes the last
 * paragraph, in that order, so a file refused for its type, its size or a failed read leaves the
 * target stream untouched. writeContentStreamAsRTFFile() goes the other way, converting all the
 * text before it opens a writer.
 */
#include "integration/text/q7_file_types.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/foundation/q7_atomic_file.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_regular_file.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "integration/text/q7_platform_utils.h"

#include <QMimeDatabase>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace Q7_NS {

namespace {

/// Text files larger than this are refused rather than read into memory whole.
constexpr std::uint64_t kMaxTextMegabytes = kMaxInsertedTextMegabytes;
constexpr std::uint64_t kMaxTextFileSize = kMaxInsertedTextBytes;

const char* const kBitmapTypes[] = {
    "image/x-icns", "image/bmp", "image/gif",  "image/vnd.microsoft.icon", "image/jpeg", "image/jp2",
    "image/jpx",    "image/jpm", "image/vnd.adobe.photoshop", "image/png", "image/tiff"};
const char* const kVectorTypes[] = {"application/pdf", "image/x-eps", "application/illustrator"};
// These count as text whether or not they descend from text/plain, and are kept out of the plain
// text group.
const char* const kMarkedUpTypes[] = {"application/rtf", "text/rtf", "text/html", "application/xhtml+xml",
                                      "application/xml", "text/xml"};
/// Source code whose MIME types do not derive from C source.
const char* const kSourceCodeTypes[] = {
    "text/x-java", "text/x-python", "text/x-python3", "application/x-shellscript", "application/x-perl",
    "text/x-perl", "application/x-ruby", "text/x-asm", "application/javascript", "text/javascript",
    "text/x-objcsrc", "text/x-objc++src", "text/x-swift", "text/x-go", "text/rust", "text/x-pascal",
    "text/x-fortran", "text/x-csharp", "text/x-php", "application/x-php", "text/x-lua"};

// Compares exact names, so a type that merely descends from a listed one is no member.
template <size_t N>
bool isMember(const QMimeType& type, const char* const (&names)[N])
{
    const QString name = type.name();
    return std::any_of(std::begin(names), std::end(names), [&](const char* member) { return name == member; });
}

// Looks at the name and not the contents, so a file need not exist to get a type; an unknown
// extension gives Qt's default type, which belongs to no group here.
QMimeType typeOf(const std::string& path)
{
    static const QMimeDatabase database;
    return database.mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchExtension);
}

bool isRTF(const QMimeType& type) { return type.inherits(QStringLiteral("application/rtf")) || type.name() == "text/rtf"; }

/// What counts as a text file: plain text and its descendants but not pictures, which some
/// (EPS, PostScript) are in the MIME tree, and marked-up text.
bool conformsToText(const QMimeType& type)
{
    // Pictures must be ruled out first, because inherits() below would let in those that descend
    // from text/plain.
    if (isMember(type, kBitmapTypes) || isMember(type, kVectorTypes) || type.name() == "application/postscript")
        return false;
    return type.inherits(QStringLiteral("text/plain")) || isMember(type, kMarkedUpTypes);
}

// Groups overlap: an EPS file is in both the vector and the EPS group, and a C source file is both
// plain text and source code. An unknown group number matches nothing.
bool isOfGroup(const QMimeType& type, int group)
{
    switch (group) {
    case kBitmapFileGroup:
        return isMember(type, kBitmapTypes);
    case kVectorFileGroup:
        return isMember(type, kVectorTypes);
    case kEPSFileGroup:
        return type.name() == "image/x-eps";
    case kPlainTextFileGroup:
        return conformsToText(type) && !isMember(type, kMarkedUpTypes);
    case kSourceCodeFileGroup:
        return conformsToText(type)
            && (type.inherits(QStringLiteral("text/x-csrc")) || type.inherits(QStringLiteral("text/x-chdr"))
                || isMember(type, kSourceCodeTypes));
    case kMarkedUpTextFileGroup:
        return isMember(type, kMarkedUpTypes);
    case kRTFFileGroup:
        return isRTF(type);
    default:
        return false;
    }
}

/// UTF-8 (after an optional byte-order mark), UTF-16 after its byte-order mark, else Latin-1.
QString decodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        return decoder(bytes.mid(2));
    }
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // waiting for more input.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(body);
    if (!utf8.hasError())
        return text;
    // Latin-1 has a character for every byte, so this last resort cannot fail: the bytes 63 61 66
    // E9 are not valid UTF-8 and become "café" here.
    return QString::fromLatin1(body);
}

void setError(std::string* errorText, const std::string& text)
{
    q7Log("insertTextFile() %s, line %d", text.c_str(), __LINE__);
    if (errorText)
        *errorText = text;
}

} // namespace

bool isFileOfType(const std::string& path, int group) { return isOfGroup(typeOf(path), group); }

bool isImageFile(const std::string& path)
{
    const QMimeType type = typeOf(path);
    return isOfGroup(type, kBitmapFileGroup) || isOfGroup(type, kVectorFileGroup);
}

bool isTextFile(const std::string& path)
{
    const QMimeType type = typeOf(path);
    return isOfGroup(type, kPlainTextFileGroup) || isOfGroup(type, kSourceCodeFileGroup)
        || isOfGroup(type, kMarkedUpTextFileGroup);
}

// A false result does not always come with a message: errorText stays as it was when the type is
// not text or the RTF conversion fails.
bool insertTextFile(ContentStream_IF& target, const std::string& path, std::string* errorText)
{
    const QMimeType type = typeOf(path);
    if (!conformsToText(type))
        return false;
    std::error_code sizeError;
    const bool regular = std::filesystem::is_regular_file(path, sizeError);
    // Anything but a regular file counts as size 0, passes the size check and is left to
    // readRegularFile(), which gets the same limit.
    const std::uint64_t size = regular ? std::filesystem::file_size(path, sizeError) : 0;
    if (regular && !sizeError && size > kMaxTextFileSize) {
        // The size is rounded up to whole megabytes, so that a slight excess still shows: 10485761
        // bytes are reported as 11 MB.
        setError(errorText, "The file \"" + path + "\" is too large to insert as text: it holds " +
                                std::to_string((size + 1024 * 1024 - 1) / (1024 * 1024)) + " MB, and at most " +
                                std::to_string(kMaxTextMegabytes) + " MB of text can be inserted.");
        return false;
    }
    std::string readError;
    const std::optional<std::vector<std::uint8_t>> read = readRegularFile(path, kMaxTextFileSize, readError);
    if (!read) {
        setError(errorText, readError);
        return false;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(read->data()), qsizetype(read->size()));
    // Taken before anything is added, so that the check at the end can tell whether the file
    // brought any items: an empty file still gets one paragraph mark, and a separator already in
    // the target is not mistaken for the file's own.
    const std::size_t before = target.size();
    if (isRTF(type)) {
        if (!PlatformUtils::getContentStreamFromRTFData(target, bytes.toStdString()))
            return false;
    } else {
        PlatformUtils::appendQStringToContentStream(decodeText(bytes), target);
    }
    // The file's last line ends a paragraph: with a line break of its own (nearly every text
    // file ends so) its mark is there already, and another would add an empty paragraph.
    if (target.size() == before || !(*std::prev(std::as_const(target).end()))->isParagraphSeparator())
        target.pushBack(std::make_unique<CodePointCSItem>(
            ContentStreamItem_IF::kParagraphSeparator,
            int32_t(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex()), 0));
    return true;
}

bool writeContentStreamAsRTFFile(const ContentStream_IF& stream, const std::string& path, std::string& errorText)
{
    // Refused before the writer is made, so the file at path is left alone.
    if (stream.isEmpty()) {
        errorText = "There is no text to write.";
        return false;
    }
    const std::string rtf = PlatformUtils::getRTFDataFromContentStream(stream, stream.begin(), stream.end());
    AtomicFileWriter file(path);
    file.write(rtf.data(), rtf.size());
    // Success is judged by commit() alone, and the writer's reason is passed on when it fails.
    if (!file.commit()) {
        errorText = file.error();
        return false;
    }
    return true;
}

} // namespace Q7_NS
