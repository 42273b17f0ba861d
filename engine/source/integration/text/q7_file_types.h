#pragma once

#include "core_engine/document/q7_content_stream.h"

#include <cstdint>
#include <string>

namespace Q7_NS {

/// The groups of file types that isFileOfType tells apart. A file's type comes from its name's
/// extension through the shared MIME database; the file itself is not opened.
enum FileTypeGroup : int {
    kBitmapFileGroup = 0,
    kVectorFileGroup = 1,
    kEPSFileGroup = 3,
    kPlainTextFileGroup = 4,
    kSourceCodeFileGroup = 5,
    kMarkedUpTextFileGroup = 6,
    kRTFFileGroup = 7,
};

/// The most text, in bytes, that a text file or the clipboard may bring in at once. The bound
/// is set by memory: every character becomes a content item (about 60 bytes) and, once laid
/// out, a node (about 100 more), so 64 MB of text already takes gigabytes.
inline constexpr std::uint64_t kMaxInsertedTextMegabytes = 64;
inline constexpr std::uint64_t kMaxInsertedTextBytes = kMaxInsertedTextMegabytes * 1024 * 1024;

/// False for a group number outside the table.
bool isFileOfType(const std::string& path, int group);
/// Bitmap or vector (PDF, EPS, Illustrator) images; such files become render images through
/// createRenderImageFromFile.
bool isImageFile(const std::string& path);
/// Plain text, source code or marked-up text (RTF, HTML, XML).
bool isTextFile(const std::string& path);

/// Appends a text file's text, ending with a paragraph mark: the mark of its last line break,
/// or one in the default paragraph style when it ends without one. RTF is
/// read with its styles; other text (HTML and XML as their source) is decoded as UTF-8, as
/// UTF-16 after a byte-order mark, else as Latin-1, line breaks becoming paragraph marks.
/// False, the target unchanged, for a file that is not text or RTF that cannot be read
/// (errorText untouched), and for a file that cannot be read at all or holds more than 64 MB
/// (errorText says why when given).
bool insertTextFile(ContentStream_IF& target, const std::string& path, std::string* errorText = nullptr);

/// Writes the whole stream as RTF to path (UTF-8), atomically: a failed write leaves any
/// earlier file in place. False with errorText set when nothing could be written, also for an
/// empty stream.
bool writeContentStreamAsRTFFile(const ContentStream_IF& stream, const std::string& path, std::string& errorText);

} // namespace Q7_NS
