#include "ui/shell/SettingsFileWriter.h"

#include <QCoreApplication>
#include <QSettings>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace Q7_NS {

namespace {

// The writers alive, so that each can end its thread before the program's statics go: a store
// kept until then would otherwise write while Qt's own are going. Never destroyed, for the
// same reason.
std::timed_mutex& liveMutex()
{
    static auto* mutex = new std::timed_mutex;
    return *mutex;
}

// Held while a settings file is written, by whichever thread writes it: an end at once takes
// it for good, so that no write is cut short (leaving the file's lock behind) and none starts
// after. Never destroyed, as the writers may write while the statics go.
std::timed_mutex& fileMutex()
{
    static auto* mutex = new std::timed_mutex;
    return *mutex;
}

std::vector<SettingsFileWriter*>& liveWriters()
{
    static auto* writers = new std::vector<SettingsFileWriter*>;
    return *writers;
}

void finishLiveWriters()
{
    const std::lock_guard lock(liveMutex());
    for (SettingsFileWriter* writer : liveWriters())
        writer->finish();
}

void writeFile(const QString& path, const QVariantMap& values)
{
    const std::lock_guard writing(fileMutex());
    // A settings object of its own, made for each write: it holds nothing between writes
    // that another could have changed.
    QSettings file(path, QSettings::IniFormat);
    file.clear();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        file.setValue(it.key(), it.value());
    file.sync();
}

} // namespace

SettingsFileWriter::SettingsFileWriter(QString path)
    : m_path(std::move(path))
    , m_thread([this] { run(); })
{
    // Finished as the application object goes, or at the program's exit where it never goes
    // (a test's): registered once the first settings file was read, so before Qt's own
    // statics behind QSettings are destroyed.
    static const bool routinesAdded = (qAddPostRoutine(finishLiveWriters), std::atexit(finishLiveWriters), true);
    (void)routinesAdded;
    const std::lock_guard lock(liveMutex());
    liveWriters().push_back(this);
}

SettingsFileWriter::~SettingsFileWriter()
{
    finish();
    const std::lock_guard lock(liveMutex());
    std::erase(liveWriters(), this);
}

void SettingsFileWriter::finish()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_finished)
            return;
        m_ending = true;
    }
    m_changed.notify_all();
    m_thread.join();
    const std::lock_guard lock(m_mutex);
    m_finished = true;
}

void SettingsFileWriter::write(const QVariantMap& values)
{
    {
        std::unique_lock lock(m_mutex);
        if (m_finished) {
            lock.unlock();
            writeFile(m_path, values);
            lock.lock();
            ++m_writes;
            return;
        }
        m_pending = values;
    }
    m_changed.notify_all();
}

void SettingsFileWriter::waitUntilWritten()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_finished || (!m_pending && !m_writing); });
}

bool SettingsFileWriter::waitUntilWritten(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_until(lock, deadline, [this] { return m_finished || (!m_pending && !m_writing); });
}

void SettingsFileWriter::holdWritesForExit(std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // The list is held while the program's own end finishes a writer, which may take as long as
    // its last write: looked at only within the patience.
    if (std::unique_lock live(liveMutex(), deadline); live.owns_lock()) {
        for (SettingsFileWriter* writer : liveWriters())
            writer->waitUntilWritten(deadline);
    }
    // Never let go: the program ends next. A write that is still stuck past the patience is
    // left to the end.
    [[maybe_unused]] const bool held = fileMutex().try_lock_until(deadline);
}

std::uint64_t SettingsFileWriter::writes() const
{
    const std::lock_guard lock(m_mutex);
    return m_writes;
}

void SettingsFileWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_pending || m_ending; });
        if (!m_pending)
            return;
        const QVariantMap values = std::move(*m_pending);
        m_pending.reset();
        m_writing = true;
        lock.unlock();
        writeFile(m_path, values);
        lock.lock();
        m_writing = false;
        ++m_writes;
        m_changed.notify_all();
    }
}

} // namespace Q7_NS
