#include "ui/shell/DocumentController.h"

#include "ui/documents/DiskTask.h"
#include "ui/documents/DocumentAutosave.h"
#include "ui/documents/DocumentProxy.h"

#include "application/q7_application_manager.h"
#include "application/q7_document_opening.h"
#include "application/q7_user_defaults_store_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_interaction_services.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_regular_file.h"

#include <QFile>
#include <QLockFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string_view>
#include <tuple>

#include <dirent.h>
#include <sys/stat.h>

namespace Q7_NS {

namespace {

/// Answers alerts by the words of the command line, matched to the buttons' texts, and prints
/// each alert so that a run leaves a record of what it was asked.
class WordAnswers : public ModalAlert_IF {
public:
    WordAnswers(QStringList words, std::ostream& out) : m_words(std::move(words)), m_out(out) {}

    int runModalAlert(const std::string& title, const std::string& message,
                      const std::vector<std::string>& buttons) override
    {
        m_out << "pagewick: alert \"" << title << "\": " << message << "\n";
        if (m_words.isEmpty())
            return 0;
        const QString word = m_words.takeFirst();
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (QString::fromStdString(buttons[i]).compare(word, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        m_out << "pagewick: the answer \"" << word.toStdString() << "\" names no button; taking the default\n";
        return 0;
    }

private:
    QStringList m_words;
    std::ostream& m_out;
};

/// What lstat says of the path, without following a link; true for a regular file.
bool isRegularFile(const QString& path, struct stat* status)
{
    struct stat found {};
    if (::lstat(QFile::encodeName(path).constData(), &found) != 0 || !S_ISREG(found.st_mode))
        return false;
    if (status)
        *status = found;
    return true;
}

bool pathExists(const QString& path)
{
    struct stat found {};
    return ::lstat(QFile::encodeName(path).constData(), &found) == 0 || errno != ENOENT;
}

/// What the companion beside an autosave says of where it came from; nothing (a document never
/// saved) when there is none, or it is no regular file.
AutosaveOrigin originOf(const QString& autosavePath)
{
    constexpr std::uint64_t kLongestOrigin = 64 * 1024;
    const QString origin = DocumentAutosave::companionOf(autosavePath);
    if (!isRegularFile(origin, nullptr))
        return {};
    std::string error;
    const auto bytes = readRegularFile(QFile::encodeName(origin).toStdString(), kLongestOrigin, error);
    if (!bytes)
        return {};
    return AutosaveOrigin::fromBytes(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

/// How long the start waits for a look at the files the autosaves came from: a file on a share
/// that does not answer by then is taken as not looked at, and the start goes on.
constexpr std::chrono::seconds kFileLookWait{3};

/// The files at the paths as they are now, each looked at on a worker of its own, so that one
/// share that does not answer holds up neither the others nor the start for long; a file whose
/// look has not answered in time is missing from the answer.
std::map<std::string, FileStamp> lookAtFiles(const std::set<std::string>& paths)
{
    QObject receiver;
    struct Look {
        std::string path;
        std::shared_ptr<FileStamp> found;
        std::unique_ptr<DiskTask> task;
    };
    std::vector<Look> looks;
    for (const std::string& path : paths) {
        auto found = std::make_shared<FileStamp>();
        std::string reason;
        std::unique_ptr<DiskTask> task = DiskTask::start(
            [found, path] {
                *found = FileStamp::of(path);
                return true;
            },
            receiver, {}, reason);
        if (task)
            looks.push_back({path, std::move(found), std::move(task)});
    }
    std::map<std::string, FileStamp> answered;
    const DiskTask::Clock::time_point deadline = DiskTask::Clock::now() + kFileLookWait;
    for (Look& look : looks) {
        if (look.task->waitUntil(deadline)) {
            answered[look.path] = *look.found;
            continue;
        }
        q7Log("DocumentController: %s DOES NOT ANSWER AT THE START, line %d", look.path.c_str(), __LINE__);
        // Its worker holds what it writes: it may go on alone.
        look.task->leave();
    }
    return answered;
}

/// Removes an autosave the start has done with, under its lock, and the note of its removal.
void removeAutosave(const QString& autosavePath)
{
    const std::unique_ptr<QLockFile> lock = DocumentAutosave::lockFor(autosavePath);
    if (!lock->tryLock(0))
        return;
    DocumentAutosave::discard(autosavePath);
    DocumentAutosave::forgetRemoval(autosavePath);
}

/// The autosave a lock, companion or temporary in the autosave folder belongs to, by its name
/// alone ("X.xml.lock", "X.xml.origin", ".X.xml.tmp-…", ".X.xml.origin.tmp-…" give "X.xml");
/// empty for any other name.
std::string autosaveOfLeftover(std::string_view name)
{
    constexpr std::string_view kXml = ".xml";
    if (!name.starts_with('.')) {
        for (const std::string_view companion : {std::string_view(".xml.lock"), std::string_view(".xml.origin")}) {
            if (name.size() > companion.size() && name.ends_with(companion))
                return std::string(name.substr(0, name.size() - companion.size() + kXml.size()));
        }
        return std::string();
    }
    const std::size_t temporary = name.rfind(".tmp-");
    if (temporary == std::string_view::npos)
        return std::string();
    std::string_view target = name.substr(1, temporary - 1);
    if (target.ends_with(".origin"))
        target.remove_suffix(std::string_view(".origin").size());
    return target.size() > kXml.size() && target.ends_with(kXml) && !target.starts_with('.') ? std::string(target)
                                                                                              : std::string();
}

/// Removes what an autosave that is not there left, once its lock shows its owner gone: its
/// companion and the temporaries of killed writes of either, then the lock.
void sweepOrphan(const QString& autosavePath)
{
    // A lock that is no regular file is nobody's to take, and reading it could block.
    const QString lockPath = autosavePath + QStringLiteral(".lock");
    if (pathExists(lockPath) && !isRegularFile(lockPath, nullptr))
        return;
    const std::unique_ptr<QLockFile> lock = DocumentAutosave::lockFor(autosavePath);
    if (!lock->tryLock(0))
        return;
    // Looked at again under the lock: no program of this kind writes it now.
    if (pathExists(autosavePath))
        return;
    const QString companion = DocumentAutosave::companionOf(autosavePath);
    if (isRegularFile(companion, nullptr))
        QFile::remove(companion);
    AtomicFileWriter::removeLeftovers(QFile::encodeName(autosavePath).toStdString());
    AtomicFileWriter::removeLeftovers(QFile::encodeName(companion).toStdString());
}

/// What the start knows of one autosave beyond the folder: the note of its removal left
/// undone, and the files as they are now.
struct Knowledge {
    std::map<std::string, AutosaveRemovalNote> notes;
    std::map<std::string, FileStamp> files;

    const AutosaveRemovalNote* noteOf(const QString& autosavePath) const
    {
        const auto found = notes.find(QFile::encodeName(autosavePath).toStdString());
        return found == notes.end() ? nullptr : &found->second;
    }
    std::optional<FileStamp> fileNow(const std::string& path) const
    {
        const auto found = files.find(path);
        return found == files.end() ? std::nullopt : std::optional<FileStamp>(found->second);
    }
};

Knowledge gatherKnowledge(const std::vector<DocumentController::FoundAutosave>& found)
{
    Knowledge known;
    for (AutosaveRemovalNote& note : DocumentAutosave::leftRemovals())
        known.notes[note.autosavePath] = std::move(note);
    std::set<std::string> paths;
    for (const DocumentController::FoundAutosave& autosave : found) {
        if (!autosave.origin.documentPath.empty())
            paths.insert(autosave.origin.documentPath);
        if (const AutosaveRemovalNote* note = known.noteOf(autosave.autosavePath); note && !note->savedTo.empty())
            paths.insert(note->savedTo);
    }
    known.files = lookAtFiles(paths);
    return known;
}

/// Whether the autosave's removal was asked for and is to be done now: the user gave its changes
/// up, or the document was saved to a file that still holds that save or later work. An
/// autosave whose removal a save asked for was begun before that save (the next one takes a new
/// file), even when its commit landed after it; the saved file's own times tell, and the
/// autosave's time where the save could not tell what it put in place.
bool removalLeftUndone(const DocumentController::FoundAutosave& autosave, const Knowledge& known)
{
    const AutosaveRemovalNote* note = known.noteOf(autosave.autosavePath);
    if (note == nullptr)
        return false;
    if (note->savedTo.empty())
        return true;
    const std::optional<FileStamp> now = known.fileNow(note->savedTo);
    return now && now->exists && modifiedNotBefore(*now, note->saved.value_or(autosave.stamp));
}

/// Offers one autosave as the start does; the document taken back, if any.
std::unique_ptr<DocumentProxy> offer(const DocumentController::FoundAutosave& autosave, const Knowledge& known,
                                     ApplicationManagerImpl& manager)
{
    if (removalLeftUndone(autosave, known)) {
        removeAutosave(autosave.autosavePath);
        return nullptr;
    }
    // The note told what it knew; from here the autosave is judged by its file.
    if (known.noteOf(autosave.autosavePath) != nullptr)
        DocumentAutosave::forgetRemoval(autosave.autosavePath);
    DocumentOpening refused;
    const AutosaveOrigin& origin = autosave.origin;
    const std::optional<FileStamp> fileNow = known.fileNow(origin.documentPath);
    if (!fileSavedAfterAutosave(origin, autosave.stamp, fileNow))
        return DocumentProxy::recover(autosave.autosavePath, origin, manager, refused,
                                      DocumentProxy::Recovery::AsDocument, fileNow);
    switch (askAboutOlderAutosave(QFile::encodeName(autosave.autosavePath).toStdString(), origin.documentPath)) {
    case OlderAutosaveAnswer::OpenCopy:
        return DocumentProxy::recover(autosave.autosavePath, origin, manager, refused,
                                      DocumentProxy::Recovery::AsUntitledCopy);
    case OlderAutosaveAnswer::Remove:
        removeAutosave(autosave.autosavePath);
        return nullptr;
    case OlderAutosaveAnswer::Keep:
        return nullptr;
    }
    return nullptr;
}

} // namespace

std::vector<DocumentController::FoundAutosave> DocumentController::findAutosaves(const QString& folder)
{
    // Read at every start, before any window: of the folder only the names are read, and only
    // what is named as an autosave is looked at, never through a link and never opened unless
    // it is a regular file. Whatever else lies there (a pipe, a link to a mount that does not
    // answer, a folder nobody may read) cannot hold the start.
    struct Candidate {
        QString path;
        struct stat status {};
    };
    std::vector<Candidate> candidates;
    const QByteArray folderName = QFile::encodeName(folder);
    if (DIR* listing = ::opendir(folderName.constData())) {
        while (const dirent* entry = ::readdir(listing)) {
            const std::string_view name = entry->d_name;
            if (name.starts_with('.') || !name.ends_with(".xml"))
                continue;
            const QString path = folder + QLatin1Char('/') + QFile::decodeName(entry->d_name);
            struct stat status {};
            if (isRegularFile(path, &status))
                candidates.push_back({path, status});
        }
        ::closedir(listing);
    }
    // Oldest first.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return std::tie(a.status.st_mtim.tv_sec, a.status.st_mtim.tv_nsec, a.path) <
               std::tie(b.status.st_mtim.tv_sec, b.status.st_mtim.tv_nsec, b.path);
    });
    std::vector<FoundAutosave> found;
    for (const Candidate& candidate : candidates) {
        // A lock that is no regular file is nobody's to take, and reading it could block.
        const QString lock = candidate.path + QStringLiteral(".lock");
        const bool lockUsable = !pathExists(lock) || isRegularFile(lock, nullptr);
        found.push_back({candidate.path, originOf(candidate.path), FileStamp::ofStatus(candidate.status),
                         !lockUsable || DocumentProxy::autosaveInUse(candidate.path)});
    }
    return found;
}

void DocumentController::sweepLeftovers(const QString& folder)
{
    // By name first, as findAutosaves reads the folder: nothing else there is looked at.
    std::set<std::string> orphans;
    if (DIR* listing = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* entry = ::readdir(listing)) {
            const std::string autosave = autosaveOfLeftover(entry->d_name);
            if (!autosave.empty())
                orphans.insert(autosave);
        }
        ::closedir(listing);
    }
    for (const std::string& name : orphans) {
        const QString autosavePath = folder + QLatin1Char('/') + QFile::decodeName(name.c_str());
        if (!pathExists(autosavePath))
            sweepOrphan(autosavePath);
    }
}

std::vector<std::unique_ptr<DocumentProxy>> DocumentController::recoverAutosaves(ApplicationManagerImpl& manager,
                                                                                 Recovering recovering)
{
    const QString folder = DocumentProxy::autosaveFolder();
    sweepLeftovers(folder);
    std::vector<FoundAutosave> found = findAutosaves(folder);
    std::erase_if(found, [](const FoundAutosave& autosave) { return autosave.inUse; });
    const Knowledge known = gatherKnowledge(found);
    std::vector<std::unique_ptr<DocumentProxy>> recovered;
    for (const FoundAutosave& autosave : found) {
        if (recovering == Recovering::First && !recovered.empty())
            break;
        if (auto document = offer(autosave, known, manager))
            recovered.push_back(std::move(document));
    }
    manager.setRestoring(false);
    return recovered;
}

double DocumentController::autosaveDelay(const UserDefaultsStore_IF& defaults)
{
    // The timer counts whole milliseconds in an int: a period beyond 24 days is taken as 24 days.
    constexpr double kLongestPeriod = 24.0 * 24 * 3600;
    const double seconds = defaults.doubleForKey("AutosaveDelay");
    return std::isfinite(seconds) ? std::clamp(seconds, 0.0, kLongestPeriod) : 0.0;
}

int DocumentController::runHeadless(const QStringList& arguments, std::ostream& errors)
{
    QStringList answers;
    NewDocumentSettings settings;
    bool makeNew = false;
    bool recover = false;
    QString openPath;
    QString savePath;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--headless")
            continue;
        if (argument == "--new")
            makeNew = true;
        else if (argument == "--facing")
            settings.facingPages = true;
        else if (argument == "--recover")
            recover = true;
        else if (argument == "--pages" && hasValue) {
            bool number = false;
            settings.pageCount = arguments[++i].toLongLong(&number);
            if (!number) {
                errors << "pagewick: --pages takes a number\n";
                return 2;
            }
        } else if (argument == "--answer" && hasValue)
            answers << arguments[++i];
        else if (argument == "--open" && hasValue)
            openPath = arguments[++i];
        else if (argument == "--save" && hasValue)
            savePath = arguments[++i];
        else {
            errors << "pagewick: unknown argument " << argument.toStdString() << "\n";
            return 2;
        }
    }
    if (int(makeNew) + int(recover) + int(!openPath.isEmpty()) != 1) {
        errors << "usage: pagewick --headless [--answer WORD]... (--new [--pages N] [--facing] | --open FILE | "
                  "--recover) [--save OUT]\n";
        return 2;
    }
    WordAnswers alerts(answers, errors);
    ModalAlert_IF* previous = setModalAlert(&alerts);
    ApplicationManagerImpl manager;
    std::unique_ptr<DocumentProxy> document;
    int status = 0;
    if (makeNew) {
        QString error;
        document = DocumentProxy::createNew(settings, manager, error);
        if (!document)
            errors << "pagewick: " << error.toStdString() << "\n";
    } else if (!openPath.isEmpty()) {
        DocumentOpening refused;
        document = DocumentProxy::open(openPath, manager, refused);
        if (!document)
            errors << "pagewick: " << openPath.toStdString() << ": error " << refused.errorCode << ": "
                   << (refused.recoverySuggestion.empty() ? std::string("opening was declined")
                                                          : refused.recoverySuggestion)
                   << "\n";
    } else {
        const std::vector<FoundAutosave> found = findAutosaves(DocumentProxy::autosaveFolder());
        if (std::none_of(found.begin(), found.end(), [](const FoundAutosave& autosave) { return !autosave.inUse; }))
            errors << "pagewick: no autosaved document to recover\n";
        std::vector<std::unique_ptr<DocumentProxy>> recovered = recoverAutosaves(manager, Recovering::First);
        if (!recovered.empty())
            document = std::move(recovered.front());
    }
    if (!document)
        status = 1;
    if (document && !savePath.isEmpty()) {
        QString error;
        int code = 0;
        if (!document->save(savePath, &error, &code)) {
            errors << "pagewick: error " << code << ": " << error.toStdString() << "\n";
            status = 1;
        }
    }
    if (document && status == 0)
        document->closeCleanly();
    document.reset();
    setModalAlert(previous);
    return status;
}

} // namespace Q7_NS
