/*
 * Reads one document file through a DiskTask and brings the result back in a state block that the
 * job and the worker's closure both own. The worker fills the block and the job moves it out after
 * the task has ended, so no lock guards it; the abandoned flag is atomic because both sides may
 * use it at once. A silence timer started after the task reports a slow disk without stopping the
 * read.
 */
#include "ui/documents/OpenJob.h"

#include "ui/documents/DiskTask.h"

#include "core_engine/foundation/q7_interaction_services.h"

#include <QFileInfo>

#include <utility>

namespace Q7_NS {

namespace {

std::function<void(const QString&)>& diskHold()
{
    static std::function<void(const QString&)> hold;
    return hold;
}

} // namespace

OpenJob::OpenJob(QString path) : m_path(std::move(path)), m_shared(std::make_shared<Shared>())
{
    m_silence.setSingleShot(true);
    m_silence.setInterval(kSilence);
    connect(&m_silence, &QTimer::timeout, this, [this] {
        // A timeout that comes due as the read ends must not report silence.
        if (hasRead())
            return;
        m_silent = true;
        emit fellSilent();
    });
}

std::unique_ptr<OpenJob> OpenJob::start(const QString& path, Unusable unusable, std::string& error)
{
    // The constructor is private, so make_unique could not reach it.
    std::unique_ptr<OpenJob> job(new OpenJob(path));
    // The worker holds its own copies and the shared state only: a job given up goes at once.
    DiskTask::Work work = [shared = job->m_shared, path, unusable = std::move(unusable), hold = diskHold()] {
        if (hold)
            hold(path);
        // The program's end gives up every open, as it stops a read on the window's thread.
        const auto stop = [&shared] { return shared->abandoned.load() || workStopAsked(); };
        Found& found = shared->found;
        if (unusable)
            found.unusable = unusable(path);
        if (!found.unusable.isEmpty()) {
            found.missing = !QFileInfo::exists(path);
            return false;
        }
        found.file = DocumentProxy::readFile(path, stop);
        return found.file.bytes.has_value();
    };
    OpenJob* heard = job.get();
    job->m_task = DiskTask::start(std::move(work), *job, [heard] {
        heard->m_silence.stop();
        emit heard->read();
    }, error);
    if (!job->m_task)
        return nullptr;
    job->m_silence.start();
    return job;
}

OpenJob::~OpenJob()
{
    if (!m_task || m_task->hasEnded())
        return;
    // The worker's stop check sees this flag even after the job is gone, since its closure keeps
    // the shared state alive.
    m_shared->abandoned = true;
    DiskTask::handToProgram(std::move(m_task));
}

bool OpenJob::hasRead() const { return m_task && m_task->hasEnded(); }

OpenJob::Found OpenJob::take()
{
    // The result is moved out below, so a second call gets an empty Found, as one made too early
    // does.
    if (!hasRead() || m_taken)
        return Found();
    m_taken = true;
    return std::move(m_shared->found);
}

void OpenJob::setDiskHoldForTests(std::function<void(const QString& path)> hold) { diskHold() = std::move(hold); }

} // namespace Q7_NS
