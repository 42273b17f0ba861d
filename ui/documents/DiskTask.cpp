#include "ui/documents/DiskTask.h"

#include "core_engine/foundation/q7_log.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

namespace Q7_NS {

namespace {

std::function<bool()>& threadRefusal()
{
    static std::function<bool()> refuse;
    return refuse;
}

/// The tasks handed to the program: their starters have gone, and the program's end waits for
/// them. Never destroyed: a task may be handed on while the statics go.
struct HandedOn {
    std::mutex mutex;
    std::vector<std::unique_ptr<DiskTask>> tasks;
};

HandedOn& handedOn()
{
    static HandedOn* const list = new HandedOn;
    return *list;
}

} // namespace

DiskTask::DiskTask() : m_shared(std::make_shared<Shared>()), m_started(Clock::now()) {}

std::unique_ptr<DiskTask> DiskTask::start(Work work, QObject& receiver, Ended ended, std::string& error,
                                          const DiskTask* after)
{
    std::unique_ptr<DiskTask> task(new DiskTask());
    task->m_shared->receiver = &receiver;
    task->m_shared->onEnded = std::move(ended);
    std::shared_ptr<Shared> before = after != nullptr ? after->m_shared : nullptr;
    try {
        if (threadRefusal() && threadRefusal()())
            throw std::system_error(EAGAIN, std::generic_category());
        // The worker holds what it touches: its work and the shared states, nothing of its
        // starter's.
        task->m_worker = std::thread([shared = task->m_shared, before = std::move(before), work = std::move(work)] {
            if (before) {
                std::unique_lock lock(before->mutex);
                before->changed.wait(lock, [&before] { return before->ended; });
            }
            bool succeeded = false;
            try {
                succeeded = work();
            } catch (...) {
                succeeded = false;
            }
            const std::lock_guard lock(shared->mutex);
            shared->ended = true;
            shared->succeeded = succeeded;
            shared->changed.notify_all();
            // Posted under the lock: whoever stops listening waits for it, so the receiver is
            // still there. What runs is looked at again on the receiver's thread.
            if (shared->receiver != nullptr)
                QMetaObject::invokeMethod(
                    shared->receiver,
                    [shared] {
                        // A copy: the call may end the task object, and the callback with it.
                        const Ended then = shared->receiver != nullptr ? shared->onEnded : Ended();
                        if (then)
                            then();
                    },
                    Qt::QueuedConnection);
        });
    } catch (const std::system_error& refused) {
        error = std::strerror(refused.code().value() != 0 ? refused.code().value() : EAGAIN);
        q7Log("DiskTask::start() NO THREAD: %s, line %d", error.c_str(), __LINE__);
        return nullptr;
    } catch (const std::bad_alloc&) {
        error = std::strerror(ENOMEM);
        q7Log("DiskTask::start() NO MEMORY FOR A THREAD, line %d", __LINE__);
        return nullptr;
    }
    return task;
}

DiskTask::~DiskTask()
{
    stopListening();
    if (m_worker.joinable())
        m_worker.join();
}

void DiskTask::stopListening()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->receiver = nullptr;
    m_shared->onEnded = nullptr;
}

bool DiskTask::hasEnded() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->ended;
}

bool DiskTask::succeeded() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->ended && m_shared->succeeded;
}

bool DiskTask::waitUntil(Clock::time_point deadline)
{
    std::unique_lock lock(m_shared->mutex);
    if (!m_shared->changed.wait_until(lock, deadline, [this] { return m_shared->ended; }))
        return false;
    m_shared->receiver = nullptr;
    m_shared->onEnded = nullptr;
    lock.unlock();
    if (m_worker.joinable())
        m_worker.join();
    return true;
}

bool DiskTask::waitForEnd(Clock::time_point deadline) const
{
    std::unique_lock lock(m_shared->mutex);
    // The worker posts `ended` under this lock, right after it marks the end: it is posted by now.
    return m_shared->changed.wait_until(lock, deadline, [this] { return m_shared->ended; });
}

void DiskTask::leave()
{
    stopListening();
    if (m_worker.joinable())
        m_worker.detach();
}

void DiskTask::handToProgram(std::unique_ptr<DiskTask> task)
{
    if (!task)
        return;
    task->stopListening();
    HandedOn& list = handedOn();
    const std::lock_guard lock(list.mutex);
    // Those that have ended meanwhile go now (their threads have returned: the joins are at
    // once), so that the list holds only what still runs.
    std::erase_if(list.tasks, [](const std::unique_ptr<DiskTask>& each) { return each->hasEnded(); });
    if (task->hasEnded())
        return;
    try {
        list.tasks.push_back(std::move(task));
    } catch (const std::bad_alloc&) {
        // Without room on the list it runs on unwaited for, as a task left at the end does.
        task->leave();
    }
}

bool DiskTask::endAll(Clock::time_point deadline)
{
    HandedOn& list = handedOn();
    std::vector<std::unique_ptr<DiskTask>> tasks;
    {
        const std::lock_guard lock(list.mutex);
        tasks.swap(list.tasks);
    }
    bool noneLeft = true;
    for (std::unique_ptr<DiskTask>& task : tasks) {
        if (task->waitUntil(deadline))
            continue;
        q7Log("DiskTask::endAll() A TASK ON THE DISK STILL RUNS AND IS LEFT TO ITSELF, line %d", __LINE__);
        task->leave();
        noneLeft = false;
    }
    return noneLeft;
}

int DiskTask::handedOnRunning()
{
    HandedOn& list = handedOn();
    const std::lock_guard lock(list.mutex);
    return static_cast<int>(
        std::count_if(list.tasks.begin(), list.tasks.end(), [](const auto& each) { return !each->hasEnded(); }));
}

bool DiskTask::heardOnThisThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

void DiskTask::setThreadRefusal(std::function<bool()> refuse) { threadRefusal() = std::move(refuse); }

} // namespace Q7_NS
