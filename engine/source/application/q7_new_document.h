#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Q7_NS {

class ApplicationManagerImpl;
class Document;

/// What the new-document settings ask for, in millimetres: the paper, the pages, the margins
/// and the text frames to put on the pages.
struct NewDocumentSettings {
    double pageWidth = 210.0;
    double pageHeight = 297.0;
    /// The paper's name as the page setup gives it ("A4", "Custom Paper Size").
    std::string paperName;
    int64_t pageCount = 1;
    bool facingPages = false;
    double topMargin = 18.0;
    double bottomMargin = 18.0;
    double leftMargin = 18.0;
    double rightMargin = 18.0;
    bool createTextContainers = false;
    bool linkTextContainers = true;
    int64_t columns = 1;
    double gutter = 5.0;
};

/// The most pages a new document may have.
inline constexpr int64_t kMaxNewDocumentPages = 9999;
/// The most columns a new document's text frames may have.
inline constexpr int64_t kMaxTextColumns = 99;

/// Empty when a document can be made from the settings; otherwise what is wrong with them
/// (page count outside 1 to 9999, columns outside 1 to 99, a negative gutter, a page size or
/// margin that is not a finite number of the right sign).
std::string checkNewDocumentSettings(const NewDocumentSettings& settings);

/// The grid interval of a new document, in millimetres, for the working units: 5 mm, 0.25 in,
/// 0.2 in, 36 pt (5 mm for units outside that table).
double defaultGridInterval(int workingUnits);

/// The bleed every document starts from: 3 mm with 6 mm cut marks in a metric locale or one
/// that does not say, 1/8 in with 1/4 in cut marks otherwise; bleed off, cut marks exported.
void setupDefaultBleed(Document& document, std::optional<bool> localeUsesMetricSystem);

/// The outcome of making a new document.
struct NewDocumentResult {
    std::unique_ptr<Document> document;
    /// Why no document was made (the settings' fault); empty on success.
    std::string error;
    /// The text frames asked for did not fit within the margins; the document was made
    /// without them.
    bool textContainersFailed = false;
};

/// Makes the document the settings describe, named "Untitled-" and the manager's next new
/// document number, with the grid of the manager's working units and the default bleed, and
/// adds it to the manager's open documents (which do not own it). Settings that
/// checkNewDocumentSettings refuses make nothing and use no number.
NewDocumentResult createNewDocument(const NewDocumentSettings& settings, ApplicationManagerImpl& manager,
                                    std::optional<bool> localeUsesMetricSystem);

/// The alert shown when the text frames do not fit.
inline constexpr const char* kTextContainersFailedTitle = "Unable to create text containers";
inline constexpr const char* kTextContainersFailedMessage =
    "There is not enough space to create text containers to fit within the requested margins. ";

} // namespace Q7_NS
