/*
 * Checks how documents are made from settings, opened from files, recovered from autosaves and
 * written through a sink. The opening tests take the bytes of a freshly made document, alter one
 * attribute by text replacement, write them into a folder of the test's own and open them while a
 * scripted alert answers the questions. The manager lists open documents by plain pointer and the
 * result object owns them, so a test takes a document off the list before its owner goes. The
 * alert and the interruption are installed for as long as an object lives. The saving tests use a
 * sink in memory that fails on request, so no disk has to be full.
 */
#include "application/q7_application_manager.h"
#include "application/q7_document_opening.h"
#include "application/q7_document_saving.h"
#include "application/q7_new_document.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_page_settings.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/foundation/q7_interaction_services.h"
#include "support/fake_interaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Q7_NS;
namespace fs = std::filesystem;

// Binary mode keeps the bytes exactly as given on every platform. The unnamed stream is destroyed
// at the end of the statement, so the file is closed before the caller opens it. An existing file
// is overwritten, which lets one path serve several steps of a test.
void writeAll(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Changes only the first occurrence of `from`. If it does not occur, the test is marked failed and
// the text comes back unchanged, so a change in the written format shows up here and not as a
// puzzling failure later.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    // An EXPECT, since the ASSERT macros return without a value and cannot be used in a function
    // that returns a string.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

struct DocumentsFixture : ::testing::Test {
    ApplicationManagerImpl manager;
    fs::path folder;

    DocumentsFixture()
    {
        // The name of the running test goes into the path, so differently named tests do not meet
        // in one folder. Whatever an aborted run left behind is removed before the folder is made
        // afresh.
        folder = fs::temp_directory_path() /
                 ("pw_documents_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~DocumentsFixture() override { fs::remove_all(folder); }

    /// A clean file of the current format.
    std::string cleanFile()
    {
        NewDocumentSettings settings;
        settings.pageCount = 2;
        // A manager of its own keeps the fixture's manager untouched: tests that call this still
        // expect zero new documents counted and an empty list of open ones.
        ApplicationManagerImpl other;
        NewDocumentResult made = createNewDocument(settings, other, true);
        std::ostringstream out;
        made.document->writeToStream(out);
        // Must come before the return, after which `made` destroys the document and the pointer in
        // the list would dangle.
        other.removeOpenDocument(made.document.get());
        return out.str();
    }
};

TEST_F(DocumentsFixture, NewDocumentsAreNumberedAndBuiltFromTheirSettings)
{
    // Set before the document is made. The grid expected below is a quarter of an inch, 25.4 / 4 =
    // 6.35 mm.
    manager.getAppRuntimeConfig().setWorkingUnits(kUnitsInches);
    NewDocumentSettings settings;
    settings.pageWidth = 297.0;
    settings.pageHeight = 210.0;
    settings.pageCount = 3;
    settings.facingPages = true;
    settings.leftMargin = 19.05;
    NewDocumentResult first = createNewDocument(settings, manager, false);
    ASSERT_TRUE(first.document) << first.error;
    EXPECT_EQ(first.document->name, "Untitled-1");
    EXPECT_EQ(first.document->getBodyPages().getPageCount(), 3u);
    EXPECT_TRUE(first.document->getBodyPages().isFacingPages());
    EXPECT_DOUBLE_EQ(first.document->getPageSize().width, 297.0);
    EXPECT_DOUBLE_EQ(first.document->getMargins().left, 19.05);
    EXPECT_DOUBLE_EQ(first.document->getGrid().horizontalInterval, 6.35);
    // An eighth of an inch, 25.4 / 8 = 3.175 mm, for a document made with false as the third
    // argument. The second document has the same settings and working units but passes nullopt,
    // and its bleed is 3.0.
    EXPECT_DOUBLE_EQ(first.document->getBleed().left, 3.175);
    EXPECT_DOUBLE_EQ(first.document->getBleed().cutMarkLength, 6.35);
    EXPECT_FALSE(first.document->getBleed().use);

    // The order matters: the list finds the document by its pointer, so it is removed while the
    // pointer is still valid. With the list empty again, the name Untitled-2 below shows that the
    // number comes from a running count and not from how many documents are open.
    manager.removeOpenDocument(first.document.get());
    first.document.reset();
    NewDocumentResult second = createNewDocument(settings, manager, std::nullopt);
    ASSERT_TRUE(second.document);
    EXPECT_EQ(second.document->name, "Untitled-2") << "numbers are never reused";
    EXPECT_DOUBLE_EQ(second.document->getBleed().left, 3.0);
    EXPECT_EQ(manager.getOpenDocuments(), std::vector<Document*>{second.document.get()});
    manager.removeOpenDocument(second.document.get());
}

TEST_F(DocumentsFixture, SettingsOutsideTheirLimitsMakeNoDocumentAndUseNoNumber)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*spoil)(NewDocumentSettings&);
    };
    // Each case starts from default settings and spoils one value, so a refusal can be put down to
    // that value. The column and gutter cases also switch text containers on.
    const Case cases[] = {
        {"no pages", [](NewDocumentSettings& s) { s.pageCount = 0; }},
        {"10000 pages", [](NewDocumentSettings& s) { s.pageCount = 10000; }},
        {"no columns", [](NewDocumentSettings& s) { s.createTextContainers = true; s.columns = 0; }},
        {"negative gutter", [](NewDocumentSettings& s) { s.createTextContainers = true; s.gutter = -1.0; }},
        {"NaN margin", [](NewDocumentSettings& s) { s.topMargin = std::nan(""); }},
        {"zero width", [](NewDocumentSettings& s) { s.pageWidth = 0.0; }},
    };
    for (const Case& c : cases) {
        NewDocumentSettings settings;
        c.spoil(settings);
        NewDocumentResult result = createNewDocument(settings, manager, true);
        EXPECT_FALSE(result.document) << c.what;
        EXPECT_FALSE(result.error.empty()) << c.what;
    }
    // Six refusals have left the count at zero, so a number is taken only once the settings have
    // passed.
    EXPECT_EQ(manager.getNewDocumentCount(), 0u);
    EXPECT_TRUE(manager.getOpenDocuments().empty());

    // 9999 pages pass while 10000 are refused above, which pins the upper limit from both sides.
    // An empty string means that the settings are accepted.
    NewDocumentSettings bounds;
    bounds.pageCount = 9999;
    EXPECT_EQ(checkNewDocumentSettings(bounds), "");
    NewDocumentSettings crowded;
    crowded.createTextContainers = true;
    // The margin passes the settings check but leaves no room for text frames. The result then
    // carries both a document and the failure flag, so a caller has to look at the flag even when
    // it got a document.
    crowded.leftMargin = 200.0;
    NewDocumentResult noRoom = createNewDocument(crowded, manager, true);
    ASSERT_TRUE(noRoom.document) << "a document is made even when its frames do not fit";
    EXPECT_TRUE(noRoom.textContainersFailed);
    manager.removeOpenDocument(noRoom.document.get());
}

TEST_F(DocumentsFixture, ACleanFileOpensWithoutQuestionsAndUnedited)
{
    const fs::path path = folder / "clean.xml";
    writeAll(path, cleanFile());
    // Given no answers, since no question is expected; the check on `asked` below confirms it.
    pw_test::ScriptedModalAlert alerts;
    DocumentOpening opening = openDocumentForUser(path.string(), manager);
    ASSERT_TRUE(opening.document) << opening.recoverySuggestion;
    EXPECT_TRUE(alerts.asked.empty());
    // Reading the file and adding the document to the manager's list must not count as an edit.
    EXPECT_FALSE(opening.document->isModified());
    EXPECT_EQ(opening.document->getBodyPages().getPageCount(), 2u);
    EXPECT_EQ(manager.getOpenDocuments(), std::vector<Document*>{opening.document.get()});
    EXPECT_EQ(manager.getNewDocumentCount(), 0u) << "opening a file uses no new-document number";
    manager.removeOpenDocument(opening.document.get());
}

TEST_F(DocumentsFixture, EachWarningAcceptedMarksTheDocumentEditedAndDeclinedRefusesIt)
{
    const std::string clean = cleanFile();
    struct Case {
        const char* name;
        std::string bytes;
        const char* title;
    };
    // Both files come from the same clean bytes with one attribute changed: an earlier year brings
    // the version warning, and a margin that is not a number brings the repair warning.
    const Case cases[] = {
        {"older", replaced(clean, "year=\"2026\"", "year=\"2019\""), "Version Update Warning"},
        {"repaired", replaced(clean, "left_margin=\"18.000000\"", "left_margin=\"nan\""), "Document Opening Warning"},
    };
    for (const Case& c : cases) {
        const fs::path path = folder / (std::string(c.name) + ".xml");
        writeAll(path, c.bytes);
        {
            // Answers are indexes into the buttons checked below: 0 is Accept and 1 is Decline.
            // The braces end this alert's life before the next one is made.
            pw_test::ScriptedModalAlert alerts({0});
            DocumentOpening opening = openDocumentForUser(path.string(), manager);
            ASSERT_TRUE(opening.document) << c.name;
            ASSERT_EQ(alerts.asked.size(), 1u) << c.name;
            EXPECT_EQ(alerts.asked[0].title, c.title);
            EXPECT_EQ(alerts.asked[0].buttons, (std::vector<std::string>{"Accept", "Decline"}));
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test.
            EXPECT_EQ(alerts.asked[0].message.rfind(path.string(), 0), 0u) << "the message starts with the path";
            // The document in memory now differs from its file, by its update or its repair, so it
            // counts as edited although the user has changed nothing.
            EXPECT_TRUE(opening.document->isModified()) << c.name;
            manager.removeOpenDocument(opening.document.get());
        }
        {
            pw_test::ScriptedModalAlert alerts({1});
            DocumentOpening opening = openDocumentForUser(path.string(), manager);
            EXPECT_FALSE(opening.document) << c.name;
            // Declining has a code of its own, apart from an unreadable file, and leaves nothing
            // in the manager's list.
            EXPECT_EQ(opening.errorCode, kOpenErrorDeclined);
            EXPECT_TRUE(manager.getOpenDocuments().empty());
        }
    }
    // The repaired file, still in the folder from the loop, is opened once more to check the
    // wording of its message.
    pw_test::ScriptedModalAlert alerts({0});
    const fs::path path = folder / "repaired.xml";
    DocumentOpening opening = openDocumentForUser(path.string(), manager);
    ASSERT_EQ(alerts.asked.size(), 1u);
    // The margin was 18 before it was spoilt, and the repair sets 15: a fixed value takes its
    // place, as the original cannot be known. The text is searched for anywhere because the
    // message begins with the path.
    EXPECT_NE(alerts.asked[0].message.find("\u2022  Invalid value found (number of occurrences: 1) - Margin found "
                                           "with an undefined value. This has been set to 15.\n\n"
                                           "Accept to continue, or Decline"),
              std::string::npos)
        << alerts.asked[0].message;
    manager.removeOpenDocument(opening.document.get());
}

TEST_F(DocumentsFixture, UnreadableAndNewerFilesAreRefusedWithTheReadersReason)
{
    const fs::path newer = folder / "newer.xml";
    writeAll(newer, replaced(cleanFile(), "year=\"2026\"", "year=\"2099\""));
    const fs::path broken = folder / "broken.xml";
    writeAll(broken, "<q7:File");
    pw_test::ScriptedModalAlert alerts;
    // Three different causes, a later year, XML cut short and a file that was never written, give
    // the same code and the same failure reason. Only the recovery suggestion is left to tell them
    // apart, so it must not be empty.
    for (const fs::path& path : {newer, broken, folder / "missing.xml"}) {
        DocumentOpening opening = openDocumentForUser(path.string(), manager);
        EXPECT_FALSE(opening.document) << path;
        EXPECT_EQ(opening.errorCode, kOpenErrorUnreadable) << path;
        EXPECT_EQ(opening.failureReason, "The contents of the document are incompatible with this application");
        EXPECT_FALSE(opening.recoverySuggestion.empty()) << path;
    }
    // Refusals come back in the result alone; no question is put to the user for them.
    EXPECT_TRUE(alerts.asked.empty());
    EXPECT_TRUE(manager.getOpenDocuments().empty());
}

/// Says whether long work is to stop (the program is to end); registered while it lives.
class EndOfProgram final : public WorkInterruption_IF {
public:
    // The setter hands back what was registered before, and the destructor puts that back, so such
    // objects can be nested as long as they end in reverse order. Copying is forbidden because a
    // copy would restore the same predecessor twice.
    EndOfProgram() : m_previous(setWorkInterruption(this)) {}
    ~EndOfProgram() override { setWorkInterruption(m_previous); }
    EndOfProgram(const EndOfProgram&) = delete;
    EndOfProgram& operator=(const EndOfProgram&) = delete;
    bool stopAsked() const override { return asked; }

    // Public so that a test can set it beforehand and the alert below can set it in the middle of
    // a question.
    bool asked = false;

private:
    WorkInterruption_IF* m_previous;
};

/// Answers each question as a box put away unanswered does (the escape button, the last),
/// the program's end coming while the question titled `endDuring` is up; records the titles.
class QuestionsAtTheEnd final : public ModalAlert_IF {
public:
    // Keeps a reference to `end`, which therefore has to be declared first and outlive this
    // object.
    QuestionsAtTheEnd(EndOfProgram& end, std::string endDuring, int answerBefore)
        : m_end(end), m_endDuring(std::move(endDuring)), m_answerBefore(answerBefore),
          m_previous(setModalAlert(this))
    {
    }
    ~QuestionsAtTheEnd() override { setModalAlert(m_previous); }
    QuestionsAtTheEnd(const QuestionsAtTheEnd&) = delete;
    QuestionsAtTheEnd& operator=(const QuestionsAtTheEnd&) = delete;

    int runModalAlert(const std::string& title, const std::string&, const std::vector<std::string>& buttons) override
    {
        asked.push_back(title);
        // Questions with another title get the fixed answer, which lets a recovery pass its first
        // question and reach the second.
        if (title != m_endDuring)
            return m_answerBefore;
        // Set before the answer is returned, so the caller finds the end already asked for when it
        // looks at that answer. With two buttons the value returned is 1, the same as a real press
        // of the last one; only the flag tells the two apart.
        m_end.asked = true;
        return static_cast<int>(buttons.size()) - 1;
    }

    std::vector<std::string> asked;

private:
    EndOfProgram& m_end;
    std::string m_endDuring;
    int m_answerBefore;
    ModalAlert_IF* m_previous;
};

// An open or a recovery that meets the program's end is abandoned as it stands, with a code
// of its own that nobody tells the user about: a read stops, nothing more is asked, and an
// answer given as the end put its question away is nobody's (a recovery declined so would
// lose the autosave).
TEST_F(DocumentsFixture, AnOpenOrARecoveryThatMeetsTheProgramsEndIsAbandonedAsItStands)
{
    const fs::path older = folder / "older.xml";
    writeAll(older, replaced(cleanFile(), "year=\"2026\"", "year=\"2019\""));
    const fs::path clean = folder / "clean.xml";
    writeAll(clean, cleanFile());
    struct Case {
        const char* name;
        bool recovery;
        // Also decides the starting state: an empty title makes the loop set the flag before
        // anything is opened.
        fs::path path;
        /// The question the end comes during; none when it came before.
        std::string endDuring;
        std::vector<std::string> asked;
    };
    // The older file raises a version question both when opened and when recovered, under
    // different titles. The clean file is enough where the end comes during the recovery's first
    // question.
    const Case cases[] = {
        {"an open, the end before it", false, older, "", {}},
        {"a recovery, the end before it", true, older, "", {}},
        {"an open, the end during its question", false, older, "Version Update Warning", {"Version Update Warning"}},
        {"a recovery, the end during its first question", true, clean, "Found Autosaved Document",
         {"Found Autosaved Document"}},
        {"a recovery, the end during its second question", true, older, "Autosaved Document Version Update Warning",
         {"Found Autosaved Document", "Autosaved Document Version Update Warning"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndOfProgram end;
        end.asked = c.endDuring.empty();
        // Declared after `end`, so it is destroyed first and its reference stays valid. The 0
        // accepts whatever is asked before the chosen question.
        QuestionsAtTheEnd questions(end, c.endDuring, 0);
        DocumentOpening opening = c.recovery ? recoverAutosavedDocument(c.path.string(), manager)
                                             : openDocumentForUser(c.path.string(), manager);
        EXPECT_FALSE(opening.document);
        // Where a question was up, its last button was returned, and yet the code is not the
        // declined one: the interruption has to be checked before the answer is used.
        EXPECT_EQ(opening.errorCode, kOpenErrorInterrupted);
        // The whole list is compared, so a further question or notice after the end would fail
        // here too.
        EXPECT_EQ(questions.asked, c.asked);
        EXPECT_TRUE(manager.getOpenDocuments().empty());
    }
}

TEST_F(DocumentsFixture, AnAutosaveIsRecoveredEditedOrDiscardedAsAnswered)
{
    const fs::path path = folder / "autosave.xml";
    writeAll(path, cleanFile());
    {
        pw_test::ScriptedModalAlert alerts({1});
        DocumentOpening opening = recoverAutosavedDocument(path.string(), manager);
        EXPECT_FALSE(opening.document);
        EXPECT_EQ(opening.errorCode, kOpenErrorDeclined);
        ASSERT_EQ(alerts.asked.size(), 1u) << "Cancel reads nothing and shows nothing more";
        EXPECT_EQ(alerts.asked[0].title, "Found Autosaved Document");
        // The manager reports that it is restoring even though this recovery was cancelled.
        EXPECT_TRUE(manager.isRestoring());
    }
    {
        // Two answers: one for the offer to recover, one for the notice that follows it.
        pw_test::ScriptedModalAlert alerts({0, 0});
        DocumentOpening opening = recoverAutosavedDocument(path.string(), manager);
        ASSERT_TRUE(opening.document);
        // The same bytes opened as an ordinary file are unedited; recovered from an autosave they
        // count as edited.
        EXPECT_TRUE(opening.document->isModified());
        ASSERT_EQ(alerts.asked.size(), 2u);
        EXPECT_EQ(alerts.asked[1].title, "Autosaved Document Recovered");
        manager.removeOpenDocument(opening.document.get());
    }
    // Replaces the autosave with something that cannot be read. The offer is still made first, as
    // the file is read only after it is accepted, and the second notice then says discarded.
    writeAll(path, "not a document");
    pw_test::ScriptedModalAlert alerts({0, 0});
    DocumentOpening opening = recoverAutosavedDocument(path.string(), manager);
    EXPECT_FALSE(opening.document);
    ASSERT_EQ(alerts.asked.size(), 2u);
    EXPECT_EQ(alerts.asked[1].title, "Autosaved Document Discarded");
}

/// Writes into memory and fails where a test says: at open, after some bytes, at commit; or
/// claims a size of its choice, as a file of 2 GB would have.
class FaultySink : public DocumentFileSink_IF {
public:
    bool open(const std::string&) override { return !failOpen; }
    bool write(const char* data, std::size_t size) override
    {
        // The piece is refused whole, before any of it is stored. With a limit of 100 and 90 bytes
        // held, a piece of 20 would make 110 and is turned away, leaving 90.
        if (failWriteAfter && bytes.size() + size > *failWriteAfter)
            return false;
        bytes.append(data, size);
        return true;
    }
    // A claimed size hides the real one, so the size limit can be tested without 2 GB of memory.
    uint64_t size() const override { return claimedSize ? *claimedSize : bytes.size(); }
    bool commit() override
    {
        if (failCommit)
            return false;
        committed = true;
        return true;
    }
    // Only recorded; the bytes stay so that a test can look at them afterwards.
    void cancel() override { cancelled = true; }
    std::string errorString() const override { return "injected"; }

    bool failOpen = false;
    // Unset means no limit.
    std::optional<std::size_t> failWriteAfter;
    bool failCommit = false;
    std::optional<uint64_t> claimedSize;
    std::string bytes;
    bool committed = false;
    bool cancelled = false;
};

TEST_F(DocumentsFixture, WritesCommitOnlyWholeFilesBelowTheSizeLimit)
{
    Document document(210.0, 297.0, 2, 1, false);
    struct Case {
        const char* what;
        void (*arrange)(FaultySink&);
        FileWriteStatus status;
        bool committed;
        bool cancelled;
    };
    // A cancel is expected only when the sink was opened and the trouble came before the commit,
    // as with a full disk or too large a file. After a failed open or a failed commit none is
    // expected. The limit itself is still written, and one byte more is refused.
    const Case cases[] = {
        {"whole", [](FaultySink&) {}, kFileWritten, true, false},
        {"open fails", [](FaultySink& s) { s.failOpen = true; }, kFileOpenFailed, false, false},
        {"disk full", [](FaultySink& s) { s.failWriteAfter = 100; }, kFileWriteFailed, false, true},
        {"rename fails", [](FaultySink& s) { s.failCommit = true; }, kFileWriteFailed, false, false},
        {"2^31 bytes", [](FaultySink& s) { s.claimedSize = kMaxDocumentFileSize + 1; }, kFileTooLarge, false, true},
        {"2^31 - 1 bytes", [](FaultySink& s) { s.claimedSize = kMaxDocumentFileSize; }, kFileWritten, true, false},
    };
    for (const Case& c : cases) {
        // A new sink for each case, as the flags and the bytes of the last one would otherwise
        // carry over.
        FaultySink sink;
        c.arrange(sink);
        uint64_t size = 0;
        EXPECT_EQ(writeDocumentFile(document, sink, "doc.xml", size), c.status) << c.what;
        EXPECT_EQ(sink.committed, c.committed) << c.what;
        EXPECT_EQ(sink.cancelled, c.cancelled) << c.what;
    }
    FaultySink whole;
    uint64_t size = 0;
    writeDocumentFile(document, whole, "doc.xml", size);
    EXPECT_EQ(size, whole.bytes.size());
    // Reading the bytes back shows that the sink received a complete document and not just the
    // right number of bytes.
    DocumentOpenReport report;
    EXPECT_TRUE(readDocumentData(whole.bytes, report)) << report.error;
}

/// The split a save job needs: the whole document written into the temporary and left there,
/// neither committed nor cancelled, for the caller to commit on another thread; and the size
/// of the whole file told without writing one, for a save that failed part-way.
TEST_F(DocumentsFixture, TheTemporaryIsWrittenWholeAndLeftForTheCallerToCommit)
{
    Document document(210.0, 297.0, 3, 1, false);
    document.title = "measured";
    FaultySink sink;
    uint64_t size = 0;
    // The status is the same as for a finished file, but here it means only that the temporary is
    // complete; the commit is still to come.
    ASSERT_EQ(writeDocumentTemporary(document, sink, "doc.xml", size), kFileWritten);
    EXPECT_FALSE(sink.committed);
    EXPECT_FALSE(sink.cancelled);
    EXPECT_EQ(size, sink.bytes.size());
    EXPECT_EQ(documentFileSize(document), sink.bytes.size());

    FaultySink full;
    full.failWriteAfter = 100;
    uint64_t written = 0;
    EXPECT_EQ(writeDocumentTemporary(document, full, "doc.xml", written), kFileWriteFailed);
    // On failure the function cancels the sink itself, so the caller has a temporary to commit
    // only when the status is kFileWritten.
    EXPECT_TRUE(full.cancelled);
    EXPECT_LT(written, size) << "what was written before the disk was full";
    EXPECT_EQ(documentFileSize(document), size) << "the whole document's size is still known";
}

TEST_F(DocumentsFixture, FailedSavesNameTheirCauseAndLargeFilesAreWarnedByBand)
{
    // The sizes are handed in as finished text and go into the message as they stand.
    const auto tooLarge = saveErrorFor(kFileTooLarge, "/d.xml", "2.15 GB", "2.15 GB");
    ASSERT_TRUE(tooLarge);
    EXPECT_EQ(tooLarge->code, 263);
    EXPECT_EQ(tooLarge->message.rfind("/d.xml\n\nDocument file size: 2.15 GB \n(maximum allowable size: 2.15 GB)\n\n"
                                      "This document is too large to save.",
                                      0),
              0u)
        << tooLarge->message;
    EXPECT_EQ(saveErrorFor(kFileOpenFailed, "p", "s", "m")->code, 512);
    EXPECT_EQ(saveErrorFor(kFileWriteFailed, "p", "s", "m")->code, 640);
    // A successful write gives no error at all, so callers can test the result directly.
    EXPECT_FALSE(saveErrorFor(kFileWritten, "p", "s", "m"));

    FileSizeWarnings warnings;
    // One byte below the lower band. This save is not counted either, since the first save inside
    // the band still warns.
    EXPECT_FALSE(warnings.afterSave(999999999ULL, "p", "s", "m"));
    std::vector<int> lowerWarnedAt;
    for (int save = 1; save <= 21; ++save)
        if (warnings.afterSave(1000000000ULL, "p", "s", "m"))
            lowerWarnedAt.push_back(save);
    // The first save in the band warns and then every tenth after it: 1, 11, 21. The saves between
    // stay silent so that the user is not told each time.
    EXPECT_EQ(lowerWarnedAt, (std::vector<int>{1, 11, 21}));
    EXPECT_TRUE(warnings.afterSave(1800000000ULL, "p", "s", "m")) << "the upper band counts on its own";
    EXPECT_FALSE(warnings.afterSave(1800000000ULL, "p", "s", "m"));
    // The save just before was held back by the upper band's count, yet this one at the maximum
    // size warns at once.
    const auto upper = warnings.afterSave(kMaxDocumentFileSize, "/d.xml", "2.15 GB", "2.15 GB");
    ASSERT_TRUE(upper);
    EXPECT_NE(upper->find("(maximum allowable size: 2.15 GB).\n\nThis document is very large and getting close"),
              std::string::npos)
        << *upper;
}

} // namespace
