#include "ui/shell/DocumentController.h"

#include "ui/documents/DocumentProxy.h"

#include "application/q7_application_manager.h"
#include "application/q7_user_defaults_store_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_interaction_services.h"
#include "core_engine/foundation/q7_regular_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <ostream>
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

/// Where the document an autosave was made from lives: its ".origin" file beside it, one path;
/// empty when there is none, or it is no regular file.
QString originOf(const QString& autosavePath)
{
    constexpr std::uint64_t kLongestOrigin = 64 * 1024;
    const QString origin = autosavePath + QStringLiteral(".origin");
    if (!isRegularFile(origin, nullptr))
        return QString();
    std::string error;
    const auto bytes = readRegularFile(QFile::encodeName(origin).toStdString(), kLongestOrigin, error);
    if (!bytes)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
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
        struct timespec modified {};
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
                candidates.push_back({path, status.st_mtim});
        }
        ::closedir(listing);
    }
    // Oldest first.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return std::tie(a.modified.tv_sec, a.modified.tv_nsec, a.path) <
               std::tie(b.modified.tv_sec, b.modified.tv_nsec, b.path);
    });
    std::vector<FoundAutosave> found;
    for (const Candidate& candidate : candidates) {
        // A lock that is no regular file is nobody's to take, and reading it could block.
        const QString lock = candidate.path + QStringLiteral(".lock");
        const bool lockUsable = !pathExists(lock) || isRegularFile(lock, nullptr);
        found.push_back({candidate.path, originOf(candidate.path),
                         !lockUsable || DocumentProxy::autosaveInUse(candidate.path)});
    }
    return found;
}

std::vector<std::unique_ptr<DocumentProxy>> DocumentController::recoverAutosaves(ApplicationManagerImpl& manager)
{
    std::vector<std::unique_ptr<DocumentProxy>> recovered;
    for (const FoundAutosave& autosave : findAutosaves(DocumentProxy::autosaveFolder())) {
        if (autosave.inUse)
            continue;
        DocumentOpening refused;
        if (auto document = DocumentProxy::recover(autosave.autosavePath, autosave.originalPath, manager, refused))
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
        std::vector<FoundAutosave> found = findAutosaves(DocumentProxy::autosaveFolder());
        std::erase_if(found, [](const FoundAutosave& autosave) { return autosave.inUse; });
        if (found.empty())
            errors << "pagewick: no autosaved document to recover\n";
        for (const FoundAutosave& autosave : found) {
            DocumentOpening refused;
            document = DocumentProxy::recover(autosave.autosavePath, autosave.originalPath, manager, refused);
            if (document)
                break;
        }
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
