#pragma once

#include "core_engine/file/q7_document_version.h"
#include "core_engine/file/q7_xml_node_record.h"
#include "core_engine/foundation/q7_content_digest.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Q7_NS {

class Document;
class FlowManager;
class PWPath_IF;
class PageManager;
class RenderImage_IF;
class URLCache_IF;

/// The kinds of value that a read repairs; each has its own issue list.
enum RepairKind : int {
    kDeprecatedImageIssue = 0,
    kUndefinedXIssue = 1,
    kUndefinedYIssue = 2,
    kUndefinedImageXIssue = 3,
    kUndefinedImageYIssue = 4,
    kUndefinedImageScaleXIssue = 5,
    kUndefinedImageScaleYIssue = 6,
    kUndefinedMarginIssue = 7,
    kUndefinedBleedIssue = 8,
    kUndefinedCutMarkIssue = 9,
    kRelinkedFlowIssue = 10,
    kRemovedFlowIssue = 11,
    kThinnedPathIssue = 12,
    kFarCoordinateIssue = 13,
    kUndefinedAngleIssue = 14,
    kSmallGridIntervalIssue = 15,
    kSmallPageSizeIssue = 16,
};
inline constexpr int kRepairKindCount = 17;

/// A frame whose file named a flow that was not there to take it when the frame was read.
struct UnlinkedFrame {
    int64_t flowId = -1;
    int64_t indexInFlow = -1;
    /// The order the frames were read in.
    uint64_t order = 0;
};

/// Points a path read from a file may have. Drawing a self-crossing outline costs about the
/// square of its points, and one of this size already takes seconds; a path with more is
/// thinned to this many, with a warning.
inline constexpr std::size_t kMaxPathPoints = 10000;

/// The state of one document read, made by the caller and read back afterwards: the outcome
/// message, the version status, the repairs made and the fonts that were missing.
class XMLLoadContext {
public:
    using Issue = std::pair<int, std::string>;

    /// The version given is the newest this reader accepts (the application's own format).
    explicit XMLLoadContext(DocumentFormatVersion readable = currentDocumentFormatVersion());
    /// A read of a whole file into document (not owned), which should be newly made: its page
    /// sequences and settings are replaced by the file's.
    explicit XMLLoadContext(Document& document, DocumentFormatVersion readable = currentDocumentFormatVersion());

    /// The document being filled; null for reads of fragments, which refuse document elements.
    Document* document = nullptr;
    /// The page sequence that spreads and flows go into: the master or the body pages.
    PageManager* pageManager = nullptr;
    /// Whether a "Document" element was read, and which page sequences (1 "Master", 2 "Body").
    bool documentRead = false;
    int pageSequencesRead = 0;
    /// Whether the file frame's "Header" was read: only a file with one is a document of ours,
    /// however its root and "Document" elements are named.
    bool headerRead = false;

    /// The flow manager that layout containers and flows of the page manager being read
    /// belong to; null while none is known.
    FlowManager* flowManager = nullptr;
    /// Where the valid hyperlink URLs read go; none when null.
    URLCache_IF* urlCache = nullptr;
    /// The application's broken-image picture, which stands in for images of a format no
    /// longer read; without one such images are left out.
    const RenderImage_IF* brokenImagePlaceholder = nullptr;
    /// DocumentOpenOptions::deferBodyLayout.
    bool deferBodyLayout = false;
    /// DocumentOpenOptions::interruptible, and whether the read stopped for it.
    bool interruptible = false;
    bool interrupted = false;
    /// The digest of all the bytes read, once the read has taken them all.
    ContentDigest contentDigest;
    int64_t spreadIndex = 0;
    int64_t layerIndex = 0;

    /// The frames of the page sequence being read that are left without their flow, by the
    /// frame's address. The address is compared, never followed: the frame's element may have
    /// been dropped since.
    std::unordered_map<const void*, UnlinkedFrame> unlinkedFrames;
    /// How many frames were noted so far, which orders them.
    uint64_t framesRead = 0;

    /// (index in the file, index in the running pool), searched in order.
    std::vector<std::pair<uint32_t, uint32_t>> itemStyleMap;
    std::vector<std::pair<uint32_t, uint32_t>> paraStyleMap;
    std::vector<std::pair<int64_t, int64_t>> colourspaceMap;

    /// The last error or notice.
    std::string message;
    /// Whether a failure's message gets the line and column appended.
    bool positionInMessage = true;
    std::array<std::vector<Issue>, kRepairKindCount> issues;

    DocumentFormatVersion fileVersion;
    /// Still true after a read of a file older than the format this application writes (or of
    /// one without a version).
    bool olderVersion = true;
    std::set<std::string> missingFontNames;
    std::set<std::string> usedFontNames;

    const DocumentFormatVersion& readableVersion() const { return m_readable; }

    /// When set, objects whose parent element does not take them (a "Flow" outside a page
    /// manager, a "Graphic" outside an element) are kept here instead of being dropped, in
    /// the order their elements ended: for reading fragments of a document.
    bool keepDetachedObjects = false;
    std::vector<std::pair<std::string, std::unique_ptr<NodeObject>>> detachedObjects;

    /// Takes (or drops) an object that its parent did not take.
    void detach(XMLNodeRecord& record);
    /// Hands a hyperlink's URL to the URL cache when it forms a valid URL.
    void noteURL(const std::string& url);
    /// Thins a path of more than kMaxPathPoints points to that many and records the repair.
    void limitPathPoints(PWPath_IF& path);
    /// Whether any repair was made.
    bool hasIssues() const;

private:
    DocumentFormatVersion m_readable;
};

} // namespace Q7_NS
