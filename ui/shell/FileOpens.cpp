#include "ui/shell/FileOpens.h"

#include "ui/documents/DocumentProxy.h"
#include "ui/documents/OpenJob.h"
#include "ui/services/TopLevelLoop.h"
#include "ui/shell/ProgramWindow.h"
#include "ui/window/DocWindowController.h"

#include "application/q7_document_opening.h"
#include "core_engine/document/q7_document.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>

#include <algorithm>
#include <utility>

namespace Q7_NS {

/// One request's opens, told together once the last has ended.
struct FileOpens::Batch {
    int asked = 0;
    int pending = 0;
    int shown = 0;
    /// Every file of the request was asked for (until then an early end waits).
    bool requested = false;
    bool done = false;
    /// The refusals by the place of their file in the request: told in its order.
    std::map<int, OpenErrorText::Refusal> refused;
    std::function<void(int shown)> ended;
};

/// One file being opened.
struct FileOpens::Opening {
    QString path;
    /// Its place in its request.
    int place = 0;
    /// Until its read is taken.
    std::unique_ptr<OpenJob> job;
    /// The file read, once its read is taken.
    std::optional<FileIdentity> file;
    std::shared_ptr<Batch> batch;
    /// The window that says it is being opened (null while none does), and that window as an
    /// object, known still while it is being destroyed.
    QPointer<QWidget> teller;
    const QObject* tellerObject = nullptr;
    bool recent = false;
    /// Its read has ended, and its build is due (asked of the program's loop).
    bool read = false;
    bool due = false;
    /// Offered to the program's window to tell, once.
    bool offered = false;
    /// Read and being built: its questions may be up; nothing gives it up any more.
    bool building = false;
};

FileOpens::FileOpens(ApplicationManagerImpl& manager, Program program, QObject* parent)
    : QObject(parent), m_manager(manager), m_program(std::move(program))
{
    m_untold.setSingleShot(true);
    m_untold.setInterval(kTellAfter);
    connect(&m_untold, &QTimer::timeout, this, &FileOpens::tellUntold);
}

FileOpens::~FileOpens()
{
    for (auto& [object, teller] : m_tellers) {
        QObject::disconnect(teller.gone);
        delete teller.escape.data();
    }
}

QWidget* FileOpens::tellerOf(QWidget* asker)
{
    QWidget* window = asker != nullptr ? asker->window() : nullptr;
    if (window == nullptr || !window->isVisible())
        return nullptr;
    if (qobject_cast<DocWindowController*>(window) != nullptr || qobject_cast<ProgramWindow*>(window) != nullptr)
        return window;
    return nullptr;
}

int FileOpens::open(Request request)
{
    auto batch = std::make_shared<Batch>();
    batch->asked = static_cast<int>(request.paths.size());
    batch->ended = std::move(request.ended);
    QWidget* teller = tellerOf(request.asker);
    int taken = 0;
    for (int place = 0; place < request.paths.size(); ++place) {
        const QString& path = request.paths[place];
        const QString absolute = QFileInfo(path).absoluteFilePath();
        // By its name alone: which file the name reaches is the worker's look.
        if (DocWindowController* window = m_program.windowOf(absolute, std::nullopt)) {
            m_program.bringForward(*window);
            ++batch->shown;
            ++taken;
            continue;
        }
        // Asked again while its open is under way: that open shows it.
        if (byPath(absolute) != nullptr) {
            ++batch->shown;
            ++taken;
            continue;
        }
        std::string error;
        std::unique_ptr<OpenJob> job = OpenJob::start(absolute, &OpenErrorText::unusableFileReason, error);
        if (!job) {
            const QString reason = tr("The file could not be read: the system gives no thread for it (%1).")
                                       .arg(QString::fromStdString(error));
            batch->refused.emplace(place, OpenErrorText::Refusal{absolute, reason});
            continue;
        }
        auto opening = std::make_unique<Opening>();
        opening->path = absolute;
        opening->place = place;
        opening->batch = batch;
        opening->recent = request.recent;
        opening->teller = teller;
        opening->tellerObject = teller;
        connect(job.get(), &OpenJob::read, this, [this, heardOf = opening.get()] {
            heardOf->read = true;
            buildWhatIsDue();
        });
        connect(job.get(), &OpenJob::fellSilent, this, [this] {
            tell();
            buildWhatIsDue();
            settleWhenDue();
        });
        opening->job = std::move(job);
        m_openings.push_back(std::move(opening));
        ++batch->pending;
        ++taken;
    }
    batch->requested = true;
    tell();
    endIfDone(batch);
    return taken;
}

bool FileOpens::underWay(const QString& path) const { return byPath(path) != nullptr; }

FileOpens::Opening* FileOpens::byPath(const QString& path) const
{
    for (const std::unique_ptr<Opening>& opening : m_openings) {
        if (opening->path == path)
            return opening.get();
    }
    return nullptr;
}

FileOpens::Opening* FileOpens::beingBuilt(const FileIdentity& file, const Opening& besides) const
{
    for (const std::unique_ptr<Opening>& opening : m_openings) {
        if (opening.get() != &besides && opening->building && opening->file == file)
            return opening.get();
    }
    return nullptr;
}

void FileOpens::buildWhatIsDue()
{
    // Looked for afresh after each: a build may run at once and end opens, this one's too.
    for (;;) {
        const auto next = std::find_if(m_openings.cbegin(), m_openings.cend(), [this](const auto& opening) {
            return opening->read && !opening->due && inTurn(*opening);
        });
        if (next == m_openings.cend())
            return;
        Opening* due = next->get();
        due->due = true;
        // Built from the program's own loop: a question of this open never stacks inside
        // another's loop. A give-up meanwhile takes the job, and this with it.
        TopLevelLoop::run(due->job.get(), [this, due] { build(*due); });
    }
}

bool FileOpens::inTurn(const Opening& opening) const
{
    // The files of one request show in its order (their questions too), but for one whose disk
    // does not answer: the others go ahead of it.
    return std::none_of(m_openings.cbegin(), m_openings.cend(), [&opening](const std::unique_ptr<Opening>& other) {
        return other->batch == opening.batch && other->place < opening.place && !other->due && other->job &&
               !other->job->silent();
    });
}

void FileOpens::build(Opening& opening)
{
    OpenJob::Found found = opening.job->take();
    // Its end may be what runs this: it goes once that has returned.
    opening.job.release()->deleteLater();
    opening.building = true;
    if (m_program.ending && m_program.ending()) {
        end(opening, /*shown=*/false);
        return;
    }
    if (const FileStamp& stamp = found.file.seen.stamp; stamp.exists)
        opening.file = FileIdentity(stamp.device, stamp.inode);
    if (settledByLook(opening, found.unusable, found.missing))
        return;
    DocumentOpening refusal;
    std::unique_ptr<DocumentProxy> document = DocumentProxy::opened(std::move(found.file), m_manager, refusal);
    if (document) {
        m_program.show(std::move(document));
        end(opening, /*shown=*/true);
        return;
    }
    // A warning the user declined, or an open the program's end stopped, needs no further word.
    if (refusal.errorCode == kOpenErrorDeclined || refusal.errorCode == kOpenErrorInterrupted) {
        end(opening, /*shown=*/false);
        return;
    }
    end(opening, /*shown=*/false, OpenErrorText::readerReason(QString::fromStdString(refusal.recoverySuggestion)));
}

bool FileOpens::settledByLook(Opening& opening, const QString& unusable, bool missing)
{
    if (!unusable.isEmpty()) {
        if (!opening.recent || !missing) {
            end(opening, /*shown=*/false, unusable);
            return true;
        }
        m_program.forgetRecent(opening.path);
        end(opening, /*shown=*/false, tr("The file is no longer there."));
        return true;
    }
    // One document per file, however it was reached: a second one would save over the first.
    if (DocWindowController* window = m_program.windowOf(opening.path, opening.file)) {
        m_program.bringForward(*window);
        end(opening, /*shown=*/true);
        return true;
    }
    // Reached by another name while that open asks its questions: it shows the file.
    if (opening.file && beingBuilt(*opening.file, opening) != nullptr) {
        end(opening, /*shown=*/true);
        return true;
    }
    return false;
}

void FileOpens::end(Opening& opening, bool shown, const QString& refusal)
{
    std::shared_ptr<Batch> batch = opening.batch;
    if (shown)
        ++batch->shown;
    if (!refusal.isEmpty())
        batch->refused.emplace(opening.place, OpenErrorText::Refusal{opening.path, refusal});
    --batch->pending;
    std::erase_if(m_openings, [&opening](const std::unique_ptr<Opening>& each) { return each.get() == &opening; });
    tell();
    buildWhatIsDue();
    endIfDone(batch);
    settleWhenDue();
}

void FileOpens::endIfDone(const std::shared_ptr<Batch>& batch)
{
    if (!batch->requested || batch->pending > 0 || batch->done)
        return;
    batch->done = true;
    QList<OpenErrorText::Refusal> refused;
    for (const auto& [place, refusal] : batch->refused)
        refused.append(refusal);
    if (!refused.isEmpty())
        m_program.refuse(refused, batch->asked);
    if (batch->ended)
        batch->ended(batch->shown);
}

void FileOpens::giveUpIn(const QObject* window)
{
    giveUp([window](const Opening& opening) { return opening.tellerObject == window; });
}

void FileOpens::giveUp(const std::function<bool(const Opening&)>& matches)
{
    std::vector<std::shared_ptr<Batch>> touched;
    std::erase_if(m_openings, [&matches, &touched](const std::unique_ptr<Opening>& opening) {
        if (opening->building || !matches(*opening))
            return false;
        --opening->batch->pending;
        touched.push_back(opening->batch);
        return true;
    });
    if (touched.empty())
        return;
    tell();
    // What waited for the requests goes on from the loop: this may run in the window's
    // destruction.
    QTimer::singleShot(0, this, [this, touched] {
        buildWhatIsDue();
        for (const std::shared_ptr<Batch>& batch : touched)
            endIfDone(batch);
        settleWhenDue();
    });
}

void FileOpens::settleThen(std::function<void()> then)
{
    m_settled = std::move(then);
    settleWhenDue();
}

void FileOpens::settleWhenDue()
{
    if (!m_settled)
        return;
    const bool waiting = std::any_of(m_openings.cbegin(), m_openings.cend(), [](const auto& opening) {
        return opening->building || !opening->job || opening->job->hasRead() || !opening->job->silent();
    });
    if (waiting)
        return;
    giveUp([](const Opening&) { return true; });
    TopLevelLoop::post(this, std::exchange(m_settled, nullptr));
}

void FileOpens::tellerGone(const QObject* window)
{
    // Nothing here touches the window again: it is being destroyed.
    m_tellers.erase(window);
    if (m_placeToTell.data() == window)
        m_placeToTell = nullptr;
    // An open past its read goes on untold: its questions may be up already.
    for (const std::unique_ptr<Opening>& opening : m_openings) {
        if (opening->tellerObject != window || !opening->building)
            continue;
        opening->teller = nullptr;
        opening->tellerObject = nullptr;
        opening->offered = true;
    }
    giveUpIn(window);
}

void FileOpens::tell()
{
    struct Note {
        QPointer<QWidget> window;
        QStringList names;
        bool silent = false;
    };
    std::map<const QObject*, Note> notes;
    bool untold = false;
    for (const std::unique_ptr<Opening>& opening : m_openings) {
        if (opening->tellerObject == nullptr) {
            untold = untold || (opening->job && !opening->offered);
            continue;
        }
        Note& note = notes[opening->tellerObject];
        note.window = opening->teller;
        note.names.append(QFileInfo(opening->path).fileName());
        note.silent = note.silent || (opening->job && opening->job->silent());
    }
    for (auto told = m_tellers.begin(); told != m_tellers.end();) {
        if (notes.contains(told->first)) {
            ++told;
            continue;
        }
        if (QWidget* window = told->second.window)
            setNote(*window, {}, false);
        QObject::disconnect(told->second.gone);
        delete told->second.escape.data();
        told = m_tellers.erase(told);
    }
    for (const auto& [object, note] : notes) {
        if (note.window.isNull())
            continue;
        setNote(*note.window, note.names, note.silent);
        Teller& teller = m_tellers[object];
        if (!teller.window.isNull())
            continue;
        teller.window = note.window;
        // Escape there gives up what it tells, and so does its close.
        teller.escape = new QShortcut(QKeySequence(Qt::Key_Escape), note.window, nullptr, nullptr, Qt::WindowShortcut);
        connect(teller.escape, &QShortcut::activated, this, [this, object] { giveUpIn(object); });
        teller.gone = connect(note.window, &QObject::destroyed, this, [this, object] { tellerGone(object); });
    }
    if (untold && !m_untold.isActive())
        m_untold.start();
    if (!m_placeToTell.isNull() && !notes.contains(m_placeToTell.data())) {
        m_placeToTell = nullptr;
        if (m_program.placeToTellDone)
            m_program.placeToTellDone();
    }
}

void FileOpens::tellUntold()
{
    std::vector<Opening*> untold;
    for (const std::unique_ptr<Opening>& opening : m_openings) {
        if (opening->tellerObject != nullptr || !opening->job || opening->offered)
            continue;
        opening->offered = true;
        untold.push_back(opening.get());
    }
    if (untold.empty())
        return;
    QWidget* place = m_placeToTell.isNull() && m_program.showPlaceToTell ? m_program.showPlaceToTell()
                                                                         : m_placeToTell.data();
    if (place == nullptr)
        return;
    m_placeToTell = place;
    for (Opening* opening : untold) {
        opening->teller = place;
        opening->tellerObject = place;
    }
    tell();
}

void FileOpens::setNote(QWidget& window, const QStringList& names, bool silent)
{
    if (auto* document = qobject_cast<DocWindowController*>(&window)) {
        // The title names no file: the window's own name stays the one a title search finds.
        const QString note = names.isEmpty() ? QString()
                             : silent        ? tr(" \u2014 Opening\u2026 the disk does not answer")
                                             : tr(" \u2014 Opening\u2026");
        document->setOpeningNote(note);
        return;
    }
    auto* program = qobject_cast<ProgramWindow*>(&window);
    if (program == nullptr)
        return;
    if (names.isEmpty()) {
        program->setOpeningNote(QString());
        return;
    }
    QStringList quoted;
    for (const QString& name : names)
        quoted.append(QStringLiteral("\u201C%1\u201D").arg(name));
    QString words = tr("Opening %1\u2026").arg(quoted.join(QStringLiteral(", ")));
    if (silent)
        words += tr("\n\nThe disk does not answer. Escape stops the opening.");
    program->setOpeningNote(words);
}

} // namespace Q7_NS
