#pragma once

#include "core_engine/document/q7_document_file_format.h"
#include "core_engine/file/q7_document_writer.h"
#include "core_engine/foundation/q7_content_digest.h"

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Q7_NS {

class Document;
class RenderImage_IF;
class URLCache_IF;

/// The one-call entry to document files for the layers above the engine: open a path into a
/// new document, save a document atomically, and what an open found besides the document.

/// What opening a file found: the error that refused it, or the notices a user should see.
struct DocumentOpenReport {
    /// Empty when the file was read; otherwise what went wrong and, for faults in the file,
    /// the line and column.
    std::string error;
    /// One line per kind of repair made (with how often it was needed), the older-version
    /// notice, and one line per missing font.
    std::vector<std::string> warnings;
    std::set<std::string> missingFontNames;
    /// The fonts the document's text names, found or not.
    std::set<std::string> usedFontNames;
    bool olderVersion = false;
    /// Per kind of repair (RepairKind order), how often it was needed and the message of the
    /// first; kinds never needed are left out.
    struct Repair {
        int kind = 0;
        std::size_t count = 0;
        std::string message;
    };
    std::vector<Repair> repairs;
    /// The read stopped because long work was asked to stop (DocumentOpenOptions::interruptible);
    /// error says so.
    bool interrupted = false;
    /// The digest of the bytes the document was read from.
    ContentDigest contentDigest;
};

/// The settings of an open that come from the application rather than the file.
struct DocumentOpenOptions {
    URLCache_IF* urlCache = nullptr;
    const RenderImage_IF* brokenImagePlaceholder = nullptr;
    /// The body's flows are left pending (Flow::deferLayout) instead of laid out whole: for a
    /// window, which lays out the pages it shows first and the rest in its idle time. Whatever
    /// reads the whole layout (export, printing, search) finishes it first; a save writes no
    /// layout and leaves it pending.
    bool deferBodyLayout = false;
    /// The read asks between its pieces whether long work is to stop (workStopAsked), and
    /// stops with nothing kept when it is: for an open the user can do again, never for one
    /// whose source goes when it is refused.
    bool interruptible = false;
};

/// The reader and writer behind Document::readFromFile and Document::writeToStream, for the
/// engine's start-up to install. openDocument reads through them.
DocumentFileFormat documentFileFormat();

/// The whole file; a failure shows only in the stream's state. Its tables hold the colour
/// spaces and text styles the document uses: the grid colour, the five colours of every
/// element's style on every layer (layer roots included), the styles of every flow's text.
void writeDocument(std::ostream& out, const Document& document);

/// Saves atomically: the old file stays as it was unless the new one was written whole. False
/// with error naming the file and the reason.
bool saveDocument(const Document& document, const std::string& path, std::string& error);

/// A new document read from the file, or null with report.error set; nothing half-built is
/// ever handed out.
std::unique_ptr<Document> openDocument(const std::string& path, DocumentOpenReport& report,
                                       const DocumentOpenOptions& options = {});
/// The same for a file's bytes held in memory.
std::unique_ptr<Document> readDocumentData(std::string_view data, DocumentOpenReport& report,
                                           const DocumentOpenOptions& options = {});
/// A document file's bytes for readDocumentData, read where a disk that lags stops nobody (a
/// worker): what killed saves of it left goes first, as openDocument does, and the read refuses
/// what openDocument refuses, in the same words in `error`. `stop` (when given) is asked
/// between the pieces whether the read is given up.
std::optional<std::string> readDocumentFile(const std::string& path, std::string& error,
                                            const std::function<bool()>& stop = {});

} // namespace Q7_NS
