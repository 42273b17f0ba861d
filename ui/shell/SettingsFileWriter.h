#pragma once

#include <QString>
#include <QVariantMap>

#include <chrono>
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
    /// The same, waiting no later than `deadline`; false when it came first.
    bool waitUntilWritten(std::chrono::steady_clock::time_point deadline);
    /// How many times the file was written.
    std::uint64_t writes() const;
    /// Writes what was handed over and ends the thread; what is handed over from then on is
    /// written by the caller, at once. Done for every writer as the application object goes:
    /// past that, the thread would write while the program's and Qt's own statics go.
    void finish();
    /// For a program that ends at once, from any thread, with std::_Exit next: returns once
    /// every writer has put what it was handed into its file and no settings file is being
    /// written, waiting no longer than `patience` (a settings disk that never answers does not
    /// hold the end), and from then on holds every write for good. So the end leaves no file
    /// half written and no lock (the file's ".lock") behind.
    static void holdWritesForExit(std::chrono::milliseconds patience);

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
