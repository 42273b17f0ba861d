#pragma once

#include "ui/shell/UniqueFd.h"

#include <QObject>

#include <functional>
#include <memory>

class QSessionManager;
class QSocketNotifier;

namespace Q7_NS {

/// The system asking the program to end (SIGTERM from a shutdown or `kill`, SIGHUP from a
/// logout or a closed terminal) or the desktop session ending: every edited document is
/// autosaved first, nothing is asked or told, and the program ends with status 0, leaving the
/// autosaves for the next start to offer. A logout never costs more than a crash.
class TerminationRequest : public QObject {
    Q_OBJECT
public:
    /// Writes what must outlive the program; how many documents it wrote.
    using Autosave = std::function<int()>;
    /// Ends the program once the autosaves are written.
    using End = std::function<void()>;

    /// From now on the signals and the session's end are taken here (by one object at a time;
    /// a second one catches nothing). Unless given, `autosave` is autosaveEditedDocuments and
    /// `end` ends every event loop running, so that the program returns from its main loop
    /// with status 0; each question up answers as if dismissed, and no other loop starts.
    explicit TerminationRequest(Autosave autosave = {}, End end = {}, QObject* parent = nullptr);
    /// The signals end the program at once again, as they did before.
    ~TerminationRequest() override;
    TerminationRequest(const TerminationRequest&) = delete;
    TerminationRequest& operator=(const TerminationRequest&) = delete;

    /// Whether the signals are caught: false when another object catches them, or the pipe
    /// could not be made.
    bool catching() const { return bool(m_readEnd); }
    /// Autosaves, then ends the program; once, however often it is asked and from whatever
    /// loop.
    void endProgram(const char* why);
    /// Whether endProgram() has run.
    bool ending() const { return m_ending; }
    /// Every edited document shown in a window, autosaved in place.
    static int autosaveEditedDocuments();

private:
    static void caught(int signal);
    void readSignals();
    void sessionEnds(QSessionManager& session);

    Autosave m_autosave;
    End m_end;
    UniqueFd m_readEnd;
    UniqueFd m_writeEnd;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_ending = false;
};

} // namespace Q7_NS
