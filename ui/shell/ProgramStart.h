#pragma once

#include <QStringList>

#include <iosfwd>

namespace Q7_NS {

/// The desktop program's start: the engine with the desktop's platform services, then one
/// window for each document named on the command line.
class ProgramStart {
public:
    /// Starts the engine for the desktop: platform services, fonts, hyphenation resources and
    /// the platform timer. Needs the QApplication; call once, before the first document opens.
    static void startEngine();
    /// Opens each file into a window of its own and shows it. A file that cannot be read gets
    /// a line naming it and the reason on `errors`, as does each warning of a file that opens.
    /// Returns the number of windows opened.
    static int openDocuments(const QStringList& paths, std::ostream& errors);
    /// Every registered user default, one "key=value" a line, in registration order.
    static void dumpDefaults(std::ostream& out);
    /// Starts counting the active time of this launch into the settings and the pacing of
    /// review requests on it (after the documents of the command line have opened, when
    /// launching has finished).
    static void startUsageMetrics();
    /// The program's main: with --dump-defaults prints the registered defaults and exits 0.
    /// Otherwise shows the welcome panel when the settings ask for it, then opens the named
    /// documents (exits 1 when none of them opens) or, with none named, follows the start-up
    /// action (exits 0 when it leaves no window open); then runs until the last window closes.
    static int run(int& argc, char** argv);
};

} // namespace Q7_NS
