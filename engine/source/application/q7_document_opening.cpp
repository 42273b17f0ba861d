/*
 * Turns a document file, its bytes or an autosave into an opened document, putting to the user
 * whatever the reading turned up. The entry points funnel into one sequence, readAndAsk, and hand
 * it a Reader, so that it need not know where the content comes from. That sequence reads, asks
 * its questions one after another, and registers the document with the manager only when none was
 * declined. A failure comes back as a null document with an error code. After each question the
 * code first checks whether the program is ending, and only then uses the answer.
 */
#include "application/q7_document_opening.h"

#include "application/q7_application_manager.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/file/q7_xml_load_context.h"
#include "core_engine/foundation/q7_interaction_services.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_font_manager.h"

#include <functional>
#include <vector>

namespace Q7_NS {

namespace {

// The labels go to the alert in this order, and accepted() counts on Accept having index 0.
constexpr const char* kAccept = "Accept";
constexpr const char* kDecline = "Decline";

// It is appended straight to the path, so the leading line feeds are what sets the two apart.
const std::string kEarlierVersion = "\n\nThis document was last edited by an earlier version of Pagewick Vuzuzuzaz."
                                    " Pagewick Vuzuzuzaz will now update the document file format.\n\n"
                                    "IMPORTANT: After updating the document file format you will no longer be able to "
                                    "open this document with earlier versions of Pagewick Vuzuzuzaz.";

// True only for the first button; any other result of the alert counts as a refusal, so reordering
// the list would turn the answers round.
bool accepted(const std::string& title, const std::string& message)
{
    return runModalAlert(title, message, {kAccept, kDecline}) == 0;
}

/// Whether the program's end came while a question was up: its answer is nobody's, and the
/// open is abandoned as it stands.
bool endedMeanwhile()
{
    return workStopAsked();
}

// Each repair becomes one bullet and a blank line: a deprecated image issue with count 3 reads
// "Deprecated image format found (number of occurrences: 3) - " and then its message. The caller
// appends the question itself.
std::string issuesText(const std::string& path, const DocumentOpenReport& report)
{
    std::string text = path + "\n\nThe issue(s) listed below were encountered and corrective measures were applied.\n\n";
    for (const DocumentOpenReport::Repair& repair : report.repairs) {
        // Two wordings cover every kind: whatever is not kDeprecatedImageIssue is shown as an
        // invalid value, so a new kind needs a case here to be told apart.
        text += repair.kind == kDeprecatedImageIssue ? "\u2022  Deprecated image format found (number of occurrences: "
                                                     : "\u2022  Invalid value found (number of occurrences: ";
        text += std::to_string(repair.count) + ") - " + repair.message + "\n\n";
    }
    return text;
}

// Null gives an empty name, so callers can pass the result of a font lookup straight in.
std::string fontDisplayName(const Font_IF* font)
{
    return font != nullptr ? font->getNames().displayName : std::string();
}

// Leaves the document null, which is how the callers below recognise a refusal; the code must not
// be 0, since 0 stands for an opened document.
DocumentOpening refuse(int code, std::string reason = {}, std::string suggestion = {})
{
    DocumentOpening opening;
    opening.errorCode = code;
    opening.failureReason = std::move(reason);
    opening.recoverySuggestion = std::move(suggestion);
    return opening;
}

/// The texts of the three questions, which differ between an open and a recovery.
struct Questions {
    // Titles are used alone, while the second texts are joined to the end of a message that starts
    // with the path and what was found.
    const char* versionTitle;
    std::string versionSecond;
    const char* issuesTitle;
    std::string issuesSecond;
};

/// Reads the document into a new one: from the file at the path, or from its bytes.
using Reader = std::function<std::unique_ptr<Document>(DocumentOpenReport&, const DocumentOpenOptions&)>;

// The document belongs to this function until the last question is answered, so each early return
// destroys it before the manager or the recent fonts have heard of it. The `autosaved` flag
// decides three things: the wording, whether the read may be stopped, and whether the document
// starts out edited.
DocumentOpening readAndAsk(const std::string& path, const Reader& read, ApplicationManagerImpl& manager,
                           const DocumentOpenOptions& options, bool autosaved)
{
    const Questions questions =
        autosaved ? Questions{"Autosaved Document Version Update Warning",
                              "Choose Accept to update the document file format, or Decline to cancel opening the "
                              "autosaved document and discard the unsaved changes.",
                              "Autosaved Document Opening Warning",
                              "Choose Accept to correct these issues and continue, or Decline to cancel opening the "
                              "autosaved document and discard the unsaved changes."}
                  : Questions{"Version Update Warning",
                              "Choose Accept to update the document file format, or Decline to cancel opening the "
                              "document.\n\nTIP: Choose Decline if you need to open this document with an older "
                              "version of Pagewick Vuzuzuzaz (e.g. on an older computer).\n",
                              "Document Opening Warning",
                              "Accept to continue, or Decline to cancel opening the document. \n\nTIP: If you "
                              "choose Decline try opening the document in an older version of Pagewick Vuzuzuzaz.\n"};
    DocumentOpenReport report;
    DocumentOpenOptions reading = options;
    // Overrides whatever the caller's options say: an ordinary open may be stopped half-way, an
    // autosave is read to its end.
    reading.interruptible = !autosaved;
    std::unique_ptr<Document> document = read(report, reading);
    // Must come before the plain null test: a stopped read gives no document either, and would
    // otherwise be reported as unreadable (259) instead of interrupted (3073).
    if (!document && report.interrupted)
        return refuse(kOpenErrorInterrupted, {}, report.error);
    // The user gets a fixed sentence as the reason, and the reader's own error goes into the
    // suggestion.
    if (!document)
        return refuse(kOpenErrorUnreadable, "The contents of the document are incompatible with this application",
                      report.error);
    // Marked even when no question follows, because a recovered autosave holds changes that were
    // not saved.
    if (autosaved)
        document->setModified();
    // Each answer given as the program ends is nobody's: a declined recovery would lose the
    // autosave.
    if (report.olderVersion) {
        const bool yes = accepted(questions.versionTitle, path + kEarlierVersion + "\n\n" + questions.versionSecond);
        // Looked at before `yes`: were the order reversed, an alert closed by the program's end
        // could pass for Decline and give 3072, which the autosave callers announce as a discarded
        // autosave.
        if (endedMeanwhile())
            return refuse(kOpenErrorInterrupted);
        if (!yes)
            return refuse(kOpenErrorDeclined);
        // Having accepted the new format, the user has a document that differs from the file it
        // was read from, hence the edited mark.
        document->setModified();
    }
    // The questions are independent: a document can raise all three, and the first one declined
    // ends the open without asking the rest.
    if (!report.repairs.empty()) {
        const bool yes = accepted(questions.issuesTitle, issuesText(path, report) + questions.issuesSecond);
        if (endedMeanwhile())
            return refuse(kOpenErrorInterrupted);
        if (!yes)
            return refuse(kOpenErrorDeclined);
        document->setModified();
    }
    if (!report.missingFontNames.empty()) {
        const auto [first, second] = unavailableFontsMessage(path, report, autosaved);
        // The second text starts with a line feed of its own, so this one makes a blank line
        // between the two.
        const bool yes = accepted("Document Contains Unavailable Fonts", first + "\n" + second);
        if (endedMeanwhile())
            return refuse(kOpenErrorInterrupted);
        if (!yes)
            return refuse(kOpenErrorDeclined);
        document->setModified();
    }
    // The manager gets a plain pointer. Moving the unique_ptr into the result below leaves the
    // document at the same address, so that pointer stays good.
    manager.addOpenDocument(document.get());
    FontManagerImpl::instance().addRecentFontNames(
        std::vector<std::string>(report.usedFontNames.begin(), report.usedFontNames.end()));
    DocumentOpening opening;
    opening.document = std::move(document);
    opening.contentDigest = report.contentDigest;
    return opening;
}

/// The file at the path, read here.
Reader fileAt(const std::string& path)
{
    // Holds a reference to the path, not a copy, so the reader must not outlive the caller's
    // string; readAndAsk uses it only during its own call.
    return [&path](DocumentOpenReport& report, const DocumentOpenOptions& options) {
        return openDocument(path, report, options);
    };
}

} // namespace

// Sorts the missing names into two lists by their first character, and each list gets its heading
// only when it has entries. With ".A" and "B" missing, "B" is listed as not available on this
// computer and ".A" as a system font.
std::pair<std::string, std::string> unavailableFontsMessage(const std::string& path,
                                                            const DocumentOpenReport& report, bool autosaved)
{
    std::vector<std::string> unavailable;
    std::vector<std::string> system;
    FontManagerImpl& fonts = FontManagerImpl::instance();
    for (const std::string& name : report.missingFontNames) {
        // The empty test guards front(), which is undefined on an empty string; an empty name
        // lands among the unavailable fonts.
        if (!name.empty() && name.front() == '.') {
            const Font_IF* font = fonts.getFontByName(name);
            // A system font that the manager still finds is shown by its display name, otherwise
            // by the raw name with its dot.
            system.push_back(font != nullptr ? fontDisplayName(font) : name);
        } else {
            unavailable.push_back(name);
        }
    }
    std::string text = path + "\n";
    if (!unavailable.empty()) {
        text += "\nThe following fonts are not available on this computer:\n";
        for (const std::string& name : unavailable)
            text += "\u2022  " + name + "\n";
    }
    if (!system.empty()) {
        text += "\nThe following system fonts can no longer be used:\n";
        for (const std::string& name : system)
            text += "\u2022  " + name + "\n";
    }
    std::string first = text + "\nChoose Accept to replace these unavailable fonts with your current default font, "
                               "which is " +
                        fontDisplayName(fonts.getDefaultFont()) + ".";
    // Returns early because the advice below is about opening the document again, while declining
    // here discards the autosave.
    if (autosaved)
        return {first, "\nChoose Decline to cancel opening the autosaved document and discard the unsaved changes."};
    std::string second = "\nChoose Decline if you want to do any of the following to the document:\n\u2022  Cancel "
                         "opening it.";
    // Left out when only system fonts are missing, as the advice to install applies to the other
    // list.
    if (!unavailable.empty())
        second += "\n\u2022  Install any missing fonts before opening it again.\n    You must restart Pagewick "
                  "Vuzuzuzaz for any newly\n    installed fonts to be found.";
    second += "\n\u2022  Change your default font in Preferences before\n    opening it again.\n";
    return {first, second};
}

DocumentOpening openDocumentForUser(const std::string& path, ApplicationManagerImpl& manager,
                                    const DocumentOpenOptions& options)
{
    return readAndAsk(path, fileAt(path), manager, options, false);
}

// The path only appears in the questions; nothing is read from it here. The bytes must stay in
// place until this returns.
DocumentOpening openDocumentDataForUser(const std::string& path, std::string_view data,
                                        ApplicationManagerImpl& manager, const DocumentOpenOptions& options)
{
    // Copies the view, that is a pointer and a length, not the bytes.
    const Reader fromData = [data](DocumentOpenReport& report, const DocumentOpenOptions& reading) {
        return readDocumentData(data, report, reading);
    };
    return readAndAsk(path, fromData, manager, options, false);
}

// Only reports the choice; removing or opening the autosave is left to the caller.
OlderAutosaveAnswer askAboutOlderAutosave(const std::string& autosavePath, const std::string& documentPath)
{
    // Checked before the alert too, so that no question comes up once the program is ending.
    if (endedMeanwhile())
        return OlderAutosaveAnswer::Keep;
    const int answer = runModalAlert(
        "Document Saved After Its Autosave",
        autosavePath + "\n\nThe document \u201C" + documentPath +
            "\u201D was saved after this autosave was made: the saved document is newer, and it stays as it "
            "is.\n\nChoose Open Copy to open the older autosave as an untitled document beside it, Remove to "
            "discard the autosave, or Cancel to keep it for the next start.",
        {"Open Copy", "Remove", "Cancel"});
    // An answer given as the program ends is nobody's: the autosave stays.
    if (endedMeanwhile())
        return OlderAutosaveAnswer::Keep;
    if (answer == 0)
        return OlderAutosaveAnswer::OpenCopy;
    // Index 1 is Remove; Cancel and any other result keep the autosave, so nothing is lost without
    // an explicit choice.
    return answer == 1 ? OlderAutosaveAnswer::Remove : OlderAutosaveAnswer::Keep;
}

// Differs from a recovery in having no first question and no closing message on success, as the
// user has already chosen to open the copy.
DocumentOpening openAutosavedCopy(const std::string& path, ApplicationManagerImpl& manager,
                                  const DocumentOpenOptions& options)
{
    manager.setRestoring(true);
    if (endedMeanwhile())
        return refuse(kOpenErrorInterrupted);
    DocumentOpening opening = readAndAsk(path, fileAt(path), manager, options, true);
    // An interrupted open leaves the autosave in place, so calling it discarded would be untrue;
    // 259 and 3072 do get the message.
    if (!opening.document && opening.errorCode != kOpenErrorInterrupted)
        runModalAlert("Autosaved Document Discarded", path, {"OK"});
    return opening;
}

DocumentOpening recoverAutosavedDocument(const std::string& path, ApplicationManagerImpl& manager,
                                         const DocumentOpenOptions& options)
{
    manager.setRestoring(true);
    // Asked nothing once the program is to end: the autosave stays for the next start.
    if (endedMeanwhile())
        return refuse(kOpenErrorInterrupted);
    const int answer = runModalAlert("Found Autosaved Document",
                                     path + "\n\nChoose OK to recover this document, or Cancel to remove it and "
                                            "discard any unsaved changes.",
                                     {"OK", "Cancel"});
    if (endedMeanwhile())
        return refuse(kOpenErrorInterrupted);
    // Returns with nothing read and no "discarded" alert, since the user has just asked for the
    // removal.
    if (answer != 0)
        return refuse(kOpenErrorDeclined);
    DocumentOpening opening = readAndAsk(path, fileAt(path), manager, options, true);
    // Three endings: opened, with a reminder to save; refused, with the discarded notice;
    // interrupted, with silence.
    if (opening.document)
        runModalAlert("Autosaved Document Recovered", path + "\n\nSave the document before continuing.", {"OK"});
    else if (opening.errorCode != kOpenErrorInterrupted)
        runModalAlert("Autosaved Document Discarded", path, {"OK"});
    return opening;
}

} // namespace Q7_NS
