#pragma once

#include "core_engine/file/q7_document_file.h"
#include "core_engine/foundation/q7_content_digest.h"

#include <memory>
#include <string>
#include <string_view>

namespace Q7_NS {

class ApplicationManagerImpl;
class Document;

/// Error codes of a refused open, as the document controller reports them.
inline constexpr int kOpenErrorUnreadable = 259;
inline constexpr int kOpenErrorDeclined = 3072;
/// The read was stopped as long work was asked to stop: the open is abandoned, nothing said.
inline constexpr int kOpenErrorInterrupted = 3073;

/// The outcome of opening a file for the user: the document, or the error code with its
/// texts.
struct DocumentOpening {
    std::unique_ptr<Document> document;
    /// 0 when the document opened.
    int errorCode = 0;
    std::string failureReason;
    std::string recoverySuggestion;
    /// The digest of the bytes the document was read from.
    ContentDigest contentDigest;
};

/// Reads the file and asks the user, through the modal alerts, about what reading found: an
/// older format, repaired content, fonts that are not installed. Declining any of them refuses
/// the open (3072); a file that cannot be read is refused with 259 and the reader's reason; a
/// read that stopped because long work was asked to stop (workStopAsked), or a question
/// answered as it was, with 3073.
/// Accepting a warning leaves the document marked edited; a clean file opens unedited. The
/// opened document is added to the manager's open documents (which do not own it) and its fonts
/// to the recent fonts.
DocumentOpening openDocumentForUser(const std::string& path, ApplicationManagerImpl& manager,
                                    const DocumentOpenOptions& options = {});
/// The same for the file's bytes, read elsewhere (where a disk that lags stops no window);
/// `path` names the file in the questions.
DocumentOpening openDocumentDataForUser(const std::string& path, std::string_view data,
                                        ApplicationManagerImpl& manager, const DocumentOpenOptions& options = {});

/// The same for an autosave found at start-up: first asks whether to recover it (Cancel refuses
/// with 3072 and nothing read); a recovered document is always marked edited; every refusal
/// after the first question says that the autosave was discarded. Its read is never stopped
/// half-way, but once long work is asked to stop it asks nothing more and refuses with 3073,
/// which leaves the autosave where it is. The manager's restoring flag is set.
DocumentOpening recoverAutosavedDocument(const std::string& path, ApplicationManagerImpl& manager,
                                         const DocumentOpenOptions& options = {});

/// What the user chose for an autosave whose document's file was saved after it was made.
enum class OlderAutosaveAnswer {
    /// Opened as a new, untitled document; the file stays as it is.
    OpenCopy,
    Remove,
    /// Left for the next start (also when the program is to end and nothing was asked).
    Keep,
};

/// Tells the user that the document's file at `documentPath` was saved after the autosave at
/// `autosavePath` was made, so the file holds the newer work, and asks what to do with the
/// older autosave: open it as an untitled copy (the default), remove it, or keep it (Cancel).
/// No answer touches the file.
OlderAutosaveAnswer askAboutOlderAutosave(const std::string& autosavePath, const std::string& documentPath);

/// Reads an autosave as a new document the user asked for (an older autosave opened as a
/// copy): the questions that reading raises are asked as a recovery asks them, and a refusal
/// says that the autosave was discarded; the document is marked edited and the manager's
/// restoring flag is set.
DocumentOpening openAutosavedCopy(const std::string& path, ApplicationManagerImpl& manager,
                                  const DocumentOpenOptions& options = {});

/// The unavailable-fonts alert's two texts for the report's missing fonts; `autosaved` chooses
/// the second text of a recovery.
std::pair<std::string, std::string> unavailableFontsMessage(const std::string& path,
                                                            const DocumentOpenReport& report, bool autosaved);

} // namespace Q7_NS
