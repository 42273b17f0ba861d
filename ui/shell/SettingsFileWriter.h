#pragma once

#include <QString>
#include <QVariantMap>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

namespace Q7_NS {

/// Writes the settings file on a thread of its own. A write of the file ends by flushing it to
/// the disk, which holds the caller for tens of milliseconds on a busy disk and far longer on a
/// slow one, and the program writes its settings at every change (a save noting a recent
/// document, the window coming to the front): the window would stop each time.
class SettingsFileWriter {
public:
    /// Writes to the INI file at `path`.
    explicit SettingsFileWriter(QString path);
    /// Writes what was handed over and not yet written, then ends its thread (see finish).
    ~SettingsFileWriter();
    SettingsFileWriter(const SettingsFileWriter&) = delete;
    SettingsFileWriter& operator=(const SettingsFileWriter&) = delete;

    /// The whole settings to be written: the file will hold exactly these. Values handed over
    /// before they were written are passed over for the newer ones.
    void write(const QVariantMap& values);
    /// Returns once everything handed over so far is in the file.
    void waitUntilWritten();
    /// How many times the file was written.
    std::uint64_t writes() const;
    /// Writes what was handed over and ends the thread; what is handed over from then on is
    /// written by the caller, at once. Done for every writer as the application object goes:
    /// past that, the thread would write while the program's and Qt's own statics go.
    void finish();

private:
    void run();

    const QString m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<QVariantMap> m_pending;
    bool m_writing = false;
    bool m_ending = false;
    bool m_finished = false;
    std::uint64_t m_writes = 0;
    std::thread m_thread;
};

} // namespace Q7_NS
